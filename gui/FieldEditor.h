#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace KV
{
    /// The text editor of every field that is typed into: the framework's editor, except that the
    /// program's shortcuts (is_shortcut) go on to the field's line, tab, order and window as they do
    /// while no field is being edited, and that a key held with CTRL never types text (CTRL + 1 would
    /// type "1", and CTRL + 8 the control character DEL). The editing keys held with CTRL (copy, cut,
    /// paste, select all, undo, a word left or right) still work. Message thread only.
    class FieldEditor : public juce::TextEditor
    {
    public:
        explicit FieldEditor(const juce::String& name = {});

        bool keyPressed(const juce::KeyPress& key) override;
        using juce::TextEditor::keyPressed;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FieldEditor)
    };

    /// A FieldEditor for the label `label` opens, made up as the framework makes a label's editor: the
    /// label's name, font and colours, and its editing colours where it has them.
    FieldEditor* make_field_editor(juce::Label& label);

    /// The text box of a drop-down list whose text can be typed: a framework label whose editor is a
    /// FieldEditor. The program's look-and-feel gives every drop-down list one.
    class ComboBoxText : public juce::Label
    {
    public:
        ComboBoxText() = default;

    protected:
        juce::TextEditor* createEditorComponent() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ComboBoxText)
    };
}
