#pragma once
#include <cstdint>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "FieldRules.h"

namespace KV
{
    class OrderEditor;

    /// The root of the editable fields: a read-only framework label that remembers the saved text (the
    /// value the database holds) beside the shown one and glows when they differ: green while the
    /// shown text is valid, red when not, blue while the label has the keyboard focus, nothing while
    /// the two are equal. Lengths are formatted in the display mode of the order whose tab holds the
    /// label. Register a framework label listener to hear of every change. Message thread only.
    ///
    /// Use: build and place it; when an order loads, set_default_text (or set_default_value) with the
    /// stored value; when the order is saved, read the shown text and commit_text.
    class TextLabel : public juce::Label, public juce::Label::Listener, public juce::KeyListener
    {
    public:
        /// A label named "label" showing `text`, which is also its saved text; half-transparent white
        /// background, no outline, not editable, no glow.
        explicit TextLabel(const juce::String& text = {});
        ~TextLabel() override;

        /// The framework's handling (a single-click-editable label reached by TAB opens its editor),
        /// then the focus glow. While the editor is open, the editor takes the focus instead.
        void focusGained(FocusChangeType cause) override;
        /// The appearance rule.
        void focusLost(FocusChangeType cause) override;
        /// The framework tells a label only of the focus it loses itself, not of the focus its open
        /// editor loses; when the focus leaves the field from the editor, this runs focusLost, so
        /// that the field's focus-loss handling runs however the focus leaves it.
        void focusOfChildComponentChanged(FocusChangeType cause) override;
        /// Notes that an opened editor holds the focus from now on rather than the label itself.
        void childrenChanged() override;
        /// Listens to the keys of the editor the framework just opened, then tells the listeners.
        void editorShown(juce::TextEditor* editor) override;

        /// Whether the shown text is acceptable; the base accepts every text.
        virtual bool is_valid();
        /// Shows a length formatted by format_value, telling the listeners.
        virtual void set_value(double mm);
        /// Shows a text, telling the listeners.
        virtual void set_text(const juce::String& text);
        /// Shows a text with the given notification (nothing happens when it is already shown).
        virtual void set_text(const juce::String& text, juce::NotificationType notification);
        /// set_default_text of a length formatted by format_value.
        virtual void set_default_value(double mm);
        /// Makes the text the saved one, shows it and re-evaluates the glow (which goes away).
        virtual void set_default_text(const juce::String& text);
        /// No glow when the shown text equals the saved one, else green or red by is_valid; a
        /// half-transparent white background behind a non-empty text, none behind an empty one.
        virtual void update_appearance();
        /// Makes the shown text (the editor's contents while it is open) the saved one.
        virtual void commit_text();
        /// Records the time of a change.
        virtual void touch();
        /// An opaque black outline, or none.
        virtual void set_outline(bool outline);
        /// A length written in the owning order's display mode; Vtl::mmToText mode 4 while the label is
        /// in no order tab.
        virtual std::string format_value(double mm);
        /// A text that is a length becomes format_value of it; any other text comes back unchanged.
        virtual std::string format_text(const std::string& text);
        virtual juce::String format_text(const juce::String& text);
        /// The same for a literal (which would be ambiguous between the two above).
        std::string format_text(const char* text) { return format_text(std::string(text)); }

        /// The label's own change handler: touch, then the appearance rule.
        void labelTextChanged(juce::Label* label) override;
        /// Every key typed into the editor runs touch and the change handler; the key goes on to the
        /// editor.
        bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
        /// A key typed on the label itself, its editor closed: a key that types text opens the
        /// editor of a label that takes typing and goes into it (FocusOwner::open_for_key).
        bool keyPressed(const juce::KeyPress& key) override;

        /// The saved text.
        const juce::String& get_default_text() const { return default_text; }
        /// The shown text: the editor's contents while the editor is open.
        juce::String get_shown_text() const { return getText(true); }
        /// Milliseconds since the epoch of the latest change.
        std::int64_t get_last_changed() const { return last_changed; }

    protected:
        /// A FieldEditor: the program's shortcuts act while the field is being typed into, and CTRL
        /// never types text.
        juce::TextEditor* createEditorComponent() override;
        /// The framework's handling (the typed text taken, the editor closed: the focus leaves the
        /// field, which runs its focus-loss handling); then, when Return was typed into the field, the
        /// field takes the keyboard focus back (keep_focus), so that the keys of its line, tab and order
        /// go on working.
        void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
        /// Escape typed into the field: the typed text is thrown away and the editor stays open with
        /// the label's text, selected; with nothing typed, in a call-out box, the box closes (0). Otherwise
        /// (the framework discarding on a focus loss) the framework's handling.
        void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
        /// While the field's window has lost the keyboard to another program or another window of this
        /// one (as the framework handled the loss, whenever this notice comes), nothing is taken: the
        /// editor stays open, and takes the focus again with the window, at once when the window has
        /// the keyboard back already. Otherwise the framework's handling (the typed text taken, the
        /// editor closed).
        void textEditorFocusLost(juce::TextEditor& editor) override;
        /// The framework's handling of a click or TAB elsewhere while the editor is open (the typed
        /// text taken, the editor closed); the focus goes on where the input went.
        void inputAttemptWhenModal() override;
        /// The open editor keeps only the field's own window from its input: another window of the
        /// program (one the user opened with a key while typing here) takes its clicks and the keyboard,
        /// and the editor waits for its window with what was typed.
        bool canModalEventBeSentToComponent(const juce::Component* target) override;
        /// The field takes the keyboard focus when nothing holds it, only while the field's own window
        /// is the active one; nothing is asked of the window system otherwise.
        void keep_focus();
        /// True while the field's editor is open and the field's window has lost the keyboard to another
        /// window: the editor is to stay open with what was typed, neither read nor rewritten, since it
        /// takes the focus again with the window.
        bool editor_waits_for_window() const;
        /// Whether `component` is in another window than the field.
        bool in_other_window(const juce::Component* component) const;
        /// Nothing holds the keyboard focus, or a component of another window does.
        bool keyboard_in_no_field_of_this_window() const;
        /// Shows a glow (or none) as the label's component effect.
        void show_glow(Glow glow);
        /// The half-transparent white background behind a non-empty text, none behind an empty one.
        void update_background(const juce::String& shown);

        juce::String default_text;
        std::int64_t last_changed = 0;
        /// The order editor whose tab holds the label; found on first use, then kept.
        OrderEditor* order_component = nullptr;

    private:
        /// True while the focus is (or was last) on the label itself rather than on its editor.
        bool focus_on_label = false;
        /// True while the framework closes the editor because input went elsewhere.
        bool settling_input = false;
        /// True when the focus last left the field, or its editor, because the field's window lost the
        /// keyboard to another window (of another program or of this one), as the framework handled it.
        bool window_lost_keyboard = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TextLabel)
    };

    /// Opens the editor of `field` with its text selected and gives it the keyboard focus, so that
    /// the next key typed replaces the text.
    void edit_with_keyboard(juce::Label& field);
}
