#include "FieldEditor.h"

#include "KVKeyPresses.h"

namespace KV
{
    FieldEditor::FieldEditor(const juce::String& name) : juce::TextEditor(name)
    {
    }

    bool FieldEditor::keyPressed(const juce::KeyPress& key)
    {
        // Left to the components around the field, as when no field is open.
        if (is_shortcut(key))
            return false;
        // A key held with CTRL, or one whose character is a control character, may still be an editing
        // key; the framework's editor would type its character when it is not.
        const auto character = key.getTextCharacter();
        if (key.getModifiers().isCtrlDown() || (character >= 0x7f && character < 0xa0))
            return juce::TextEditor::keyPressed(juce::KeyPress(key.getKeyCode(), key.getModifiers(), 0));
        return juce::TextEditor::keyPressed(key);
    }

    FieldEditor* make_field_editor(juce::Label& label)
    {
        auto* editor = new FieldEditor(label.getName());
        editor->applyFontToAllText(label.getLookAndFeel().getLabelFont(label));
        label.copyAllExplicitColoursTo(*editor);
        const auto copy = [&](int from, int to) {
            if (label.isColourSpecified(from) || label.getLookAndFeel().isColourSpecified(from))
                editor->setColour(to, label.findColour(from));
        };
        copy(juce::Label::textWhenEditingColourId, juce::TextEditor::textColourId);
        copy(juce::Label::backgroundWhenEditingColourId, juce::TextEditor::backgroundColourId);
        copy(juce::Label::outlineWhenEditingColourId, juce::TextEditor::focusedOutlineColourId);
        return editor;
    }

    juce::TextEditor* ComboBoxText::createEditorComponent()
    {
        return make_field_editor(*this);
    }
}
