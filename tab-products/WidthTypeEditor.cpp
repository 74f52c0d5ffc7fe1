/*
 * Shows a width and a type side by side in a modal call-out and gives back what the user settled
 * on. One editor object lives through the whole loop, so the chosen type carries over when a
 * refused width opens the box again. A round ends in one of three ways: Escape returns nothing, a
 * refused width starts another round, and an accepted one is normalised, reported through the
 * callback and returned with the type.
 */
#include "WidthTypeEditor.h"

#include "CallOut.h"
#include "KVLookAndFeel.h"
#include "PlaceChildren.h"
#include "WidthTypeRules.h"

KV::WidthTypeEditor::WidthTypeEditor(double width_mm, const std::vector<std::string>& types, const std::string& shown)
    : width(width_mm)
{
    add_combobox_items(type, types);
    type.set_saved_text(shown);
    place_children(*this, {
        {width, "A", "2, 2, left + 70, top + 20", "Width."},
        {at, "B", "A.right + 2, A.top, left + 25, A.bottom", ""},
        {type, "C", "B.right + 2, B.top, left + 70, B.bottom", "Type."},
    });
    setSize(type.getRight() + 2, type.getBottom() + 2);
    // Return and Escape pressed in the drop-down reach keyPressed through this registration.
    type.addKeyListener(this);
}

KV::WidthTypeEditor::~WidthTypeEditor()
{
    type.removeKeyListener(this);
}

// Other keys give false, which leaves them to the drop-down's own handling.
bool KV::WidthTypeEditor::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    if (key == juce::KeyPress(juce::KeyPress::returnKey))
        close_call_out(*this, MeasurementCallOutField::accepted);
    else if (key == juce::KeyPress(juce::KeyPress::escapeKey))
        close_call_out(*this, MeasurementCallOutField::escaped);
    else
        return false;
    return true;
}

std::optional<KV::WidthAndType> KV::edit_width_and_type(double width_mm, const std::vector<std::string>& types,
                                                        const std::string& type, juce::Component& target,
                                                        juce::Rectangle<int> area, const LengthRange& range,
                                                        const std::function<void()>& length_taken)
{
    WidthTypeEditor editor(width_mm, types, type);
    editor.width.set_limits(range.min_mm, range.max_mm);
    for (;;)
    {
        // Text remembered from a refused round would otherwise be judged below in place of what
        // the field now holds.
        editor.width.forget_typed_text();
        const int result = run_call_out(editor, target, area, [&editor] { edit_with_keyboard(editor.width); });
        // Escape has thrown the typed text away already; Return or a click outside keeps it, as when
        // the focus leaves the field.
        if (editor.width.isBeingEdited())
            editor.width.hideEditor(result == MeasurementCallOutField::escaped);
        if (result == MeasurementCallOutField::escaped)
            return std::nullopt;
        editor.width.update_appearance();
        // The text as typed decides whether the box shows again: the field has rewritten it already
        // when its editor lost the focus.
        const juce::String typed =
            editor.width.get_typed_text().isNotEmpty() ? editor.width.get_typed_text() : editor.width.getText();
        const WidthEditStep step = width_edit_step(typed.toStdString());
        if (refuse_call_out_length(editor.width, "group width", target))
            continue;
        // This runs only past the refusal, because step.normal is empty for a text that is no
        // length; the synchronous notification is finished before length_taken runs.
        editor.width.set_text(step.normal, juce::sendNotificationSync);
        if (length_taken)
            length_taken();
        break;
    }
    return WidthAndType{editor.width.get_value(), editor.type.getText().toStdString()};
}

