#include "TextLabel.h"

#include "BaseTab.h"
#include "FieldEditor.h"
#include "KVLogging.h"
#include "KVLookAndFeel.h"
#include "VtlMeasurement.h"
#include "KVXKeyboard.h"

namespace KV
{
    TextLabel::TextLabel(const juce::String& text)
        : juce::Label("label", text),
          default_text(text),
          last_changed(juce::Time::currentTimeMillis())
    {
        setColour(juce::Label::backgroundColourId, juce::Colours::white.withAlpha(0.5f));
        addListener(this);
    }

    TextLabel::~TextLabel()
    {
        setComponentEffect(nullptr);
        removeListener(this);
    }

    void TextLabel::focusGained(FocusChangeType cause)
    {
        // While the editor is open the typing belongs there: a window that takes the focus back gives
        // it to its first field, the label, not to the editor that held it. TAB passes through the
        // label on its way on and is left alone.
        auto* editor = getCurrentTextEditor();
        if (editor != nullptr && cause != focusChangedByTabKey)
        {
            FocusOwner::move_to(*this, "the field's editor is open");
            return;
        }
        focus_on_label = true;
        juce::Label::focusGained(cause);
        show_glow(Glow::focus);
    }

    void TextLabel::focusLost(FocusChangeType)
    {
        update_appearance();
    }

    void TextLabel::focusOfChildComponentChanged(FocusChangeType cause)
    {
        // Seen as it happens, while the framework handles the window's loss of the keyboard: what the
        // editor learns of it later, the window may already have the keyboard back. Another window of
        // this program (a box, the keyboard-shortcuts window) may have taken the keyboard straight
        // from the field, before the window system told the field's window of its loss.
        const auto* focused = juce::Component::getCurrentlyFocusedComponent();
        window_lost_keyboard = !hasKeyboardFocus(true)
                               && (focused == nullptr ? !juce::Process::isForegroundProcess() : in_other_window(focused));
        // When the label itself held the focus, the framework has just run focusLost.
        if (!hasKeyboardFocus(true) && !focus_on_label)
            focusLost(cause);
    }

    void TextLabel::childrenChanged()
    {
        juce::Label::childrenChanged();
        if (isBeingEdited())
            focus_on_label = false;
    }

    void TextLabel::editorShown(juce::TextEditor* editor)
    {
        if (editor != nullptr)
        {
            editor->addKeyListener(this);
            // Keys reach this label before the editor takes them, so the glow is brought up to date
            // again once the editor's text has changed.
            editor->onTextChange = [this] { labelTextChanged(this); };
        }
        juce::Label::editorShown(editor);
    }

    juce::TextEditor* TextLabel::createEditorComponent()
    {
        return make_field_editor(*this, *this);
    }

    void TextLabel::textEditorReturnKeyPressed(juce::TextEditor& editor)
    {
        // Return typed into the field, rather than the framework taking the text on the way of a TAB or
        // a click elsewhere (which move the focus on) or after the focus has left the field.
        const bool typed_here = !settling_input && editor.hasKeyboardFocus(false);
        const juce::Component::SafePointer<TextLabel> self(this);
        juce::Label::textEditorReturnKeyPressed(editor);
        // The closing editor gave the focus away to nothing: the field takes it back at once.
        if (typed_here && self != nullptr)
            self->keep_focus();
    }

    void TextLabel::textEditorEscapeKeyPressed(juce::TextEditor& editor)
    {
        // Escape typed into the field throws the typing away and leaves the field open with its old
        // text selected, so that the next keys replace it.
        if (!settling_input && editor.hasKeyboardFocus(false) && &editor == getCurrentTextEditor())
        {
            // Nothing typed to throw away: in a call-out, Escape closes it as it does from its buttons.
            if (editor.getText() == getText())
                if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
                {
                    box->exitModalState(0);
                    return;
                }
            editor.setText(getText(), false);
            editor.selectAll();
            labelTextChanged(this);
            return;
        }
        juce::Label::textEditorEscapeKeyPressed(editor);
    }

    void TextLabel::textEditorFocusLost(juce::TextEditor& editor)
    {
        // Told after the loss, by a message: on a loaded machine the window may have the keyboard back
        // by now, the framework having handed the focus back to the editor, or having left it on
        // nothing while it still took the window for minimised. Why the focus
        // left decides, as it was when the framework handled the loss (window_lost_keyboard): the
        // window lost the keyboard to another program or another window, not to another field, and
        // the editor stays open with what was typed.
        if (editor.hasKeyboardFocus(false))
        {
            KV_LOG_TRACE << "the field's editor lost the keyboard and has it again: the typing goes on";
            return;
        }
        const bool stays = editor_waits_for_window();
        KV_LOG_TRACE << "the field's editor lost the keyboard: "
                     << (stays ? "it stays open with what was typed" : "what was typed is taken");
        if (!stays)
        {
            juce::Label::textEditorFocusLost(editor);
            return;
        }
        // The program has heard that the window has the keyboard back already, and nothing holds the
        // focus: the next keys belong in the editor, and nothing else will hand it the focus (the
        // window's report has been handled).
        FocusOwner::take_if_left(editor, "the field's window has the keyboard back: the typing goes on in the field");
    }

    void TextLabel::inputAttemptWhenModal()
    {
        const juce::Component::SafePointer<TextLabel> self(this);
        settling_input = true;
        juce::Label::inputAttemptWhenModal();
        if (self != nullptr)
            settling_input = false;
    }

    bool TextLabel::canModalEventBeSentToComponent(const juce::Component* target)
    {
        return target != nullptr && in_other_window(target);
    }

    void TextLabel::keep_focus()
    {
        // Only while the field's own window holds the keyboard: a field never takes it from another
        // program, nor from another window of this one.
        if (getWantsKeyboardFocus())
            FocusOwner::take_if_left(*this, "the field keeps the focus");
    }

    bool TextLabel::editor_waits_for_window() const
    {
        return window_lost_keyboard && getCurrentTextEditor() != nullptr && keyboard_in_no_field_of_this_window()
               && KV::shown_but_for_its_window(*this);
    }

    bool TextLabel::in_other_window(const juce::Component* component) const
    {
        return component->getTopLevelComponent() != getTopLevelComponent();
    }

    bool TextLabel::keyboard_in_no_field_of_this_window() const
    {
        const auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused == nullptr || in_other_window(focused);
    }

    bool TextLabel::is_valid()
    {
        return true;
    }

    void TextLabel::set_value(double mm)
    {
        set_text(juce::String(format_value(mm)));
    }

    void TextLabel::set_text(const juce::String& text)
    {
        set_text(text, juce::sendNotification);
    }

    void TextLabel::set_text(const juce::String& text, juce::NotificationType notification)
    {
        juce::Label::setText(text, notification);
        touch();
    }

    void TextLabel::set_default_value(double mm)
    {
        set_default_text(juce::String(format_value(mm)));
    }

    void TextLabel::set_default_text(const juce::String& text)
    {
        default_text = text;
        set_text(text);
        labelTextChanged(this);
    }

    void TextLabel::update_appearance()
    {
        const auto shown = get_shown_text();
        show_glow(label_glow(shown.toStdString(), default_text.toStdString(), is_valid()));
        update_background(shown);
    }

    void TextLabel::commit_text()
    {
        set_default_text(get_shown_text());
        labelTextChanged(this);
    }

    void TextLabel::touch()
    {
        last_changed = juce::Time::currentTimeMillis();
    }

    void TextLabel::set_outline(bool outline)
    {
        if (outline)
            setColour(juce::Label::outlineColourId, juce::Colours::black);
        else
            removeColour(juce::Label::outlineColourId);
    }

    std::string TextLabel::format_value(double mm)
    {
        if (order_component == nullptr)
            order_component = find_order_editor(*this);
        if (order_component != nullptr)
            return order_component->format_length(mm);
        return Vtl::mmToText(mm, 4);
    }

    std::string TextLabel::format_text(const std::string& text)
    {
        double mm = 0.0;
        if (Vtl::measurementToMm(text, mm))
            return format_value(mm);
        return text;
    }

    juce::String TextLabel::format_text(const juce::String& text)
    {
        return juce::String(format_text(text.toStdString()));
    }

    void TextLabel::labelTextChanged(juce::Label*)
    {
        touch();
        update_appearance();
    }

    bool TextLabel::keyPressed(const juce::KeyPress&, juce::Component*)
    {
        touch();
        labelTextChanged(this);
        return false;
    }

    bool TextLabel::keyPressed(const juce::KeyPress& key)
    {
        return FocusOwner::open_for_key(*this, key);
    }

    void TextLabel::show_glow(Glow glow)
    {
        setComponentEffect(glow_effect(glow));
    }

    void TextLabel::update_background(const juce::String& shown)
    {
        if (shown.isNotEmpty())
            setColour(juce::Label::backgroundColourId, juce::Colours::white.withAlpha(0.5f));
        else
            removeColour(juce::Label::backgroundColourId);
    }

    void edit_with_keyboard(juce::Label& field)
    {
        field.showEditor();
        if (auto* editor = field.getCurrentTextEditor())
        {
            FocusOwner::move_to(field, "\"" + field.getComponentID() + "\" is edited with the keyboard");
            editor->selectAll();
        }
    }
}
