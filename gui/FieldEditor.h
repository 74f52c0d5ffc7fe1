#pragma once
#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "KVTextField.h"

namespace KV
{
    /// The text editor of every field that is typed into: the framework's editor (a TextField: reached by
    /// Tab, its text is selected whole), except that the
    /// program's shortcuts (is_shortcut) go on to the field's line, tab, order and window as they do
    /// while no field is being edited, and that a key held with CTRL never types text (CTRL + 1 would
    /// type "1", and CTRL + 8 the control character DEL). The editing keys held with CTRL (copy, cut,
    /// paste, select all, undo, a word left or right) still work. An undo (CTRL + Z or the editor's
    /// menu) that brings back the text the editor opened with selects it all again, as it was when the
    /// editor opened: the next key replaces it rather than landing in front of it (a field's
    /// placeholder is no text to type into).
    ///
    /// In a field's editor (one a label opens), Return and Escape are told to the label as they are
    /// typed: the framework tells them by a message, after the keys that were typed next and have
    /// reached the program meanwhile (on a slow machine), so that these would land in the field that
    /// Return or Escape has closed or reset. Message thread only.
    class FieldEditor : public TextField
    {
    public:
        explicit FieldEditor(const juce::String& name = {});

        bool keyPressed(const juce::KeyPress& key) override;
        using juce::TextEditor::keyPressed;

        /// The label whose editor this is: Return and Escape are told to it as they are typed, not by
        /// the framework's message.
        void set_label(juce::Label& label, juce::TextEditor::Listener& label_as_listener);

        void performPopupMenuAction(int item) override;
        /// Notes the text the editor holds when it first takes the focus: the text it opened with.
        void focusGained(FocusChangeType cause) override;

    protected:
        void returnPressed() override;
        void escapePressed() override;

    private:
        /// The framework's handling of a key; then the Return or Escape it met is told to the label
        /// (which may delete this editor).
        bool press(const juce::KeyPress& key);
        /// The label this editor edits, null for an editor of its own.
        juce::TextEditor::Listener* label_listener() const;
        /// After an undo that changed the text: all of it selected when it is the opening text again.
        void select_opening_text_after_undo(const juce::String& before);

        enum class Typed
        {
            nothing,
            return_key,
            escape_key
        };
        /// Return or Escape met by the framework's handling of the key being pressed, to be told.
        Typed typed = Typed::nothing;
        juce::Component::SafePointer<juce::Label> label;
        juce::TextEditor::Listener* told = nullptr;
        /// The text the editor opened with, once it has had the focus.
        std::optional<juce::String> opening_text;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FieldEditor)
    };

    /// A FieldEditor for the label `label` opens, made up as the framework makes a label's editor: the
    /// label's name, font and colours, and its editing colours where it has them. Return and Escape go
    /// to `label_as_listener`, the label itself (the framework's labels hear their editors through a
    /// base that only they can reach).
    FieldEditor* make_field_editor(juce::Label& label, juce::TextEditor::Listener& label_as_listener);

    /// The text box of a drop-down list whose text can be typed: a framework label whose editor is a
    /// FieldEditor. The program's look-and-feel gives every drop-down list one.
    class ComboBoxText : public juce::Label
    {
    public:
        ComboBoxText() = default;

        /// A key typed on the text box itself, its editor closed: a key that types text opens the
        /// editor of a typed drop-down list and goes into it (FocusOwner::open_for_key).
        bool keyPressed(const juce::KeyPress& key) override;

    protected:
        juce::TextEditor* createEditorComponent() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ComboBoxText)
    };
}
