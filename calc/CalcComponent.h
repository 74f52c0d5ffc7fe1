#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace KVCalc
{
    /// The calculator's one view: an editor for a sum of lengths and two result lines below it, inches
    /// on the left ("B") and millimetres on the right ("C"). Every edit recalculates at once; Return
    /// puts the exact total into the editor, selected, and copies it to the clipboard.
    ///
    /// The editor keeps every key typed, so that it shows what the user typed; a sum that cannot be
    /// added up shows red, and its result lines say why: the first part that is no length, and what
    /// to type instead.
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
        void calculate();

        const juce::Font font;
        juce::TextEditor editor;
        bool valid = false;
        juce::Label imperial_line;
        juce::Label metric_line;
        /// The exact total of the last valid input, in mm.
        double exact_total_mm = 0.0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CalcComponent)
    };
}
