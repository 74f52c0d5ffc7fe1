#include "WidthTypeEditor.h"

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
}

KV::WidthAndType KV::edit_width_and_type(double width_mm, const std::vector<std::string>& types,
                                         const std::string& type, juce::Rectangle<int> area,
                                         const std::function<void()>& length_taken)
{
    WidthTypeEditor editor(width_mm, types, type);
    for (;;)
    {
        {
            juce::CallOutBox box(editor, area, nullptr);
            if (look_and_feel != nullptr)
                box.setLookAndFeel(look_and_feel);
            box.runModalLoop();
            box.setLookAndFeel(nullptr);
            // Whatever is typed in the open field counts, as when the focus leaves it.
            if (editor.width.isBeingEdited())
                editor.width.hideEditor(false);
            box.removeChildComponent(&editor);
        }
        editor.width.update_appearance();
        const std::string typed = editor.width.getText().toStdString();
        const WidthEditStep step = width_edit_step(typed);
        if (!step.is_length)
            continue;
        editor.width.set_text(step.normal, juce::sendNotificationSync);
        if (length_taken)
            length_taken();
        if (step.done)
            break;
    }
    return {editor.width.get_value(), editor.type.getText().toStdString()};
}
