#pragma once
#include <cstdint>

#include <juce_gui_basics/juce_gui_basics.h>

#include "FieldEditor.h"
#include "TextLabel.h"

namespace KV
{
    /// The find box: a field for an order number above a description of the order it names (when it
    /// was updated, when its status was set, who holds its editing lock) on the order's colour. Return
    /// opens the order; after five seconds on a number that names no order, the number is completed to
    /// the most recently updated order whose number ends with it. The main window shows it in a
    /// call-out box, which owns it. Message thread only.
    class FindComponent : public juce::Component, public juce::Timer, public juce::TextEditor::Listener
    {
    public:
        /// Reads the lowest and highest order ids, takes the keyboard focus and starts the timer
        /// (250 ms). 320 × 80.
        FindComponent();
        ~FindComponent() override;

        /// Brings the document of order `order_id` to the front, or opens an editor for it in the
        /// document area (which takes its lock and loads it); false when no order row has that id.
        static bool open_order(std::uint64_t order_id);

        /// Describes the typed text once it has rested a quarter of a second; waits for the next tick
        /// while the program-wide connection holds an open transaction.
        void timerCallback() override;
        void textEditorTextChanged(juce::TextEditor&) override;
        void textEditorReturnKeyPressed(juce::TextEditor&) override;
        void textEditorEscapeKeyPressed(juce::TextEditor&) override;

        FieldEditor orderid;
        TextLabel description;
        /// System clock in milliseconds: the last change of the text, and the last time the timer
        /// acted on it.
        juce::int64 last_change = 0;
        juce::int64 last_handled = 0;
        long long min_id = 0;
        long long max_id = 0;

    private:
        void end_modal_parent();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FindComponent)
    };
}
