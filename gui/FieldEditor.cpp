#include "FieldEditor.h"

#include <utility>

#include "KVKeyPresses.h"
#include "KVXKeyboard.h"

namespace KV
{
    FieldEditor::FieldEditor(const juce::String& name) : TextField(name)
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
            return press(juce::KeyPress(key.getKeyCode(), key.getModifiers(), 0));
        return press(key);
    }

    bool FieldEditor::press(const juce::KeyPress& key)
    {
        typed = Typed::nothing;
        const auto before = getText();
        const bool used = juce::TextEditor::keyPressed(key);
        if (key == juce::KeyPress('z', juce::ModifierKeys::commandModifier, 0))
            select_opening_text_after_undo(before);
        const auto met = std::exchange(typed, Typed::nothing);
        // The label may close this editor, which deletes it: nothing of it is used afterwards.
        if (auto* label = met != Typed::nothing ? label_listener() : nullptr)
        {
            if (met == Typed::return_key)
                label->textEditorReturnKeyPressed(*this);
            else
                label->textEditorEscapeKeyPressed(*this);
        }
        return used;
    }

    void FieldEditor::performPopupMenuAction(int item)
    {
        const auto before = getText();
        juce::TextEditor::performPopupMenuAction(item);
        if (item == juce::StandardApplicationCommandIDs::undo)
            select_opening_text_after_undo(before);
    }

    void FieldEditor::focusGained(FocusChangeType cause)
    {
        if (!opening_text)
            opening_text = getText();
        TextField::focusGained(cause);
    }

    void FieldEditor::select_opening_text_after_undo(const juce::String& before)
    {
        // The framework's undo puts back what the first key replaced, with the caret at its start and
        // nothing selected.
        const auto now = getText();
        if (opening_text && now != before && now == *opening_text)
            setHighlightedRegion({0, getTotalNumChars()});
    }

    void FieldEditor::set_label(juce::Label& editing, juce::TextEditor::Listener& label_as_listener)
    {
        label = &editing;
        told = &label_as_listener;
    }

    juce::TextEditor::Listener* FieldEditor::label_listener() const
    {
        return label != nullptr && label->getCurrentTextEditor() == this ? told : nullptr;
    }

    void FieldEditor::returnPressed()
    {
        if (label_listener() != nullptr)
            typed = Typed::return_key;
        else
            juce::TextEditor::returnPressed();
    }

    void FieldEditor::escapePressed()
    {
        if (label_listener() != nullptr)
            typed = Typed::escape_key;
        else
            juce::TextEditor::escapePressed();
    }

    FieldEditor* make_field_editor(juce::Label& label, juce::TextEditor::Listener& label_as_listener)
    {
        auto* editor = new FieldEditor(label.getName());
        editor->set_label(label, label_as_listener);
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

    bool ComboBoxText::keyPressed(const juce::KeyPress& key)
    {
        return FocusOwner::open_for_key(*this, key);
    }

    juce::TextEditor* ComboBoxText::createEditorComponent()
    {
        return make_field_editor(*this, *this);
    }
}
