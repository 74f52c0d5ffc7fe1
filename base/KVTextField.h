#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace KV
{
    /// A one-line field that holds a value (kv-admin's row editors, the settings window, every field
    /// editor of kv: its look-up fields and the editors its fields open).
    /// Reached by Tab, its whole text is selected, as on every desktop, so that what is typed replaces
    /// the value instead of landing after it; a click puts the caret where it lands, and the focus
    /// coming back to the field (a box closed, another window left) finds its caret and selection as
    /// they were. A field of several lines keeps the framework's way.
    class TextField : public juce::TextEditor
    {
    public:
        using juce::TextEditor::TextEditor;

        void focusGained(FocusChangeType cause) override
        {
            juce::TextEditor::focusGained(cause);
            if (cause == focusChangedByTabKey && !isMultiLine())
                selectAll();
        }
    };
}
