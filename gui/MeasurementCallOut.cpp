#include "MeasurementCallOut.h"

#include "KVLookAndFeel.h"
#include "VtlMeasurement.h"

namespace KV
{
    void MeasurementCallOutField::textEditorReturnKeyPressed(juce::TextEditor& editor)
    {
        MeasurementLabel::textEditorReturnKeyPressed(editor);
        close_call_out(accepted);
    }

    void MeasurementCallOutField::textEditorEscapeKeyPressed(juce::TextEditor& editor)
    {
        MeasurementLabel::textEditorEscapeKeyPressed(editor);
        close_call_out(escaped);
    }

    void MeasurementCallOutField::close_call_out(int result)
    {
        if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
            box->exitModalState(result);
    }

    std::optional<std::string> edit_length_in_call_out(double mm, juce::Rectangle<int> area)
    {
        MeasurementCallOutField field(mm);
        field.setSize(80, row_height);
        for (;;)
        {
            int result = 0;
            {
                juce::CallOutBox box(field, area, nullptr);
                if (look_and_feel != nullptr)
                    box.setLookAndFeel(look_and_feel);
                box.setVisible(true);
                field.showEditor();
                if (auto* editor = field.getCurrentTextEditor())
                    editor->grabKeyboardFocus();
                result = box.runModalLoop();
                box.setLookAndFeel(nullptr);
                // Escape has thrown the typed text away already; a click outside keeps it.
                field.hideEditor(result == MeasurementCallOutField::escaped);
                box.removeChildComponent(&field);
            }
            if (result == MeasurementCallOutField::escaped)
                return std::nullopt;
            field.update_appearance();
            const std::string text = field.getText().toStdString();
            if (Vtl::isMeasurement(text))
                return text;
        }
    }
}
