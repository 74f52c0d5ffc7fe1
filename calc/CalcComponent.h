#pragma once
#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace KVCalc
{
    /// The calculator's one view: an editor for a sum of lengths and two result lines below it, inches
    /// on the left ("B") and millimetres on the right ("C"). Every edit recalculates at once; Return
    /// puts the exact total into the editor, selected, and copies it to the clipboard.
    ///
    /// The editor takes only the keys of a sum (KVCalc::accepted_keys). A key it drops leaves a text
    /// that is not what was typed ("38.1 cm" shows "38.1 m"): the editor then shows the text invalid,
    /// with no total, until the user mends it by deleting or replacing text.
    class CalcComponent : public juce::Component, public juce::TextEditor::Listener
    {
    public:
        /// Height of the editor's font; the window is three of these plus 10 pixels high.
        static constexpr int font_height = 25;

        /// Builds the editor and the result lines, sets the utility library's metric limit to 120 and
        /// starts with the sample sum, selected, calculated and holding the keyboard focus.
        CalcComponent();
        ~CalcComponent() override;

        void textEditorTextChanged(juce::TextEditor& editor) override;
        void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
        void textEditorEscapeKeyPressed(juce::TextEditor&) override {}
        void textEditorFocusLost(juce::TextEditor&) override {}

    private:
        /// Lets through the accepted keys of what is typed or pasted; tells the component, before the
        /// editor changes, when it dropped a key or when the text replaces a selection.
        class KeyFilter : public juce::TextEditor::InputFilter
        {
        public:
            juce::String filterNewText(juce::TextEditor& editor, const juce::String& typed) override;
            std::function<void()> on_drop;
            std::function<void()> on_replace;
        };

        /// The editor of the sum: tells the component of a key that deletes text before it acts.
        class SumEditor : public juce::TextEditor
        {
        public:
            bool keyPressed(const juce::KeyPress& key) override;
            std::function<void()> on_delete;
        };

        void calculate();

        const juce::Font font;
        KeyFilter key_filter;
        SumEditor editor;
        /// A key was dropped and no text deleted or replaced since: the text shows invalid. Set and
        /// cleared as the keys arrive, before the editor's change messages.
        bool key_dropped = false;
        bool valid = false;
        juce::Label imperial_line;
        juce::Label metric_line;
        /// The exact total of the last valid input, in mm.
        double exact_total_mm = 0.0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CalcComponent)
    };
}
