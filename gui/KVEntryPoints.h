#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

// The doors from the main window (and the chat and history windows) into the parts of kv that stand
// beside the shell: the order editor and the find field (filled by the order library), the order list
// (the list library) and the production schedule (the prodsched library). They are declared below all
// of them, so that none of those libraries links the shell. Message thread only.
namespace KV
{
    /// A new order editor as a framework component named "#" and the id, for the document area to own;
    /// id 0 makes a new, unsaved order. A stored order is loaded into it; one that cannot be read has
    /// been reported and leaves as a Vtl::Exception.
    std::unique_ptr<juce::Component> create_order_editor(std::uint64_t order_id);

    /// The field for opening an order by its number (320 × 80), for a call-out box to own.
    std::unique_ptr<juce::Component> create_find_component();

    /// Brings the document of the existing order `order_id` to the front, or opens an editor for it in
    /// the document area; false when no order row has that id. A failure to open it has been
    /// reported and is thrown on.
    bool open_order_document(std::uint64_t order_id);

    /// Shows the one order-list window, made on first use, and brings it to the front.
    void show_list_window();

    /// Runs a production-schedule window modally and stores its state under "ProdSchedWnd".
    /// `about_text` is the about window's text, which the schedule's exports print.
    void show_production_schedule_window(const std::string& about_text);

    /// Tells the user plainly that `feature` is not part of this build.
    void show_feature_missing(const juce::String& feature);
}
