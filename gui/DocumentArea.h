#pragma once
#include <cstdint>
#include <memory>
#include <set>

#include <juce_gui_basics/juce_gui_basics.h>

namespace KV
{
    /// What the order editor, the find field, the order list and the production schedule need of the
    /// main window's document area, whose documents are the open order editors, each named "#" and its
    /// order id. The shell's area implements it and sets document_area while it lives; the windows
    /// that open orders reach it only through here. Message thread only.
    class DocumentArea
    {
    public:
        virtual ~DocumentArea() = default;

        /// Adds an order editor as a document in `colour`, owned (and deleted when removed) by the area,
        /// and makes it the active one. When the area is full the user is told, the editor is deleted
        /// and false comes back. A null editor is ignored (false).
        virtual bool add_order_document(std::unique_ptr<juce::Component> editor, juce::Colour colour) = 0;
        /// Whether another document fits; when it does not, tells the user so (without waiting).
        virtual bool has_room_for_another() = 0;
        /// Makes the document of the order `order_id` the active one; false when none is open.
        virtual bool show_order_document(std::uint64_t order_id) = 0;
        /// The ids read from the document names, ascending; repeated ids collapse into one.
        virtual std::set<std::uint64_t> get_open_order_ids() const = 0;
        /// Whether a document carries that id (0 while an unsaved new order is open).
        virtual bool is_order_open(std::uint64_t order_id) const = 0;
        /// Whether `document` is one of the area's documents.
        virtual bool holds_document(const juce::Component& document) const = 0;
        /// Colours the tab of `document`; nothing when it is none of the area's.
        virtual void set_document_colour(const juce::Component& document, juce::Colour colour) = 0;
        /// Closes `document` without asking (the area deletes it after the current message), then makes
        /// the first remaining document the active one. Nothing when it is none of the area's.
        virtual void close_document(juce::Component& document) = 0;
        /// Brings the document at `position` (from 0) to the front, the last one when past the end;
        /// nothing while there is none.
        virtual void show_document_at(int position) = 0;

    protected:
        DocumentArea() = default;
        DocumentArea(const DocumentArea&) = default;
        DocumentArea& operator=(const DocumentArea&) = default;
    };

    /// The main window's document area while it exists, else null.
    extern DocumentArea* document_area;
}
