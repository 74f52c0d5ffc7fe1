#include "MeasurementCallOut.h"

#include "CallOut.h"
#include "KVLookAndFeel.h"
#include "VtlMeasurement.h"
#include "VtlText.h"

namespace KV
{
    void MeasurementCallOutField::textEditorReturnKeyPressed(juce::TextEditor& editor)
    {
        // The call-out closes: the field keeps no focus of its own.
        juce::Label::textEditorReturnKeyPressed(editor);
        close_call_out(*this, accepted);
    }

    void MeasurementCallOutField::editorAboutToBeHidden(juce::TextEditor* editor)
    {
        if (editor != nullptr)
            typed_text = editor->getText();
        MeasurementLabel::editorAboutToBeHidden(editor);
    }

    void MeasurementCallOutField::textEditorEscapeKeyPressed(juce::TextEditor& editor)
    {
        juce::Label::textEditorEscapeKeyPressed(editor);
        close_call_out(*this, escaped);
    }


    std::optional<EnteredLength> edit_length_in_call_out(double mm, juce::Component& target, juce::Rectangle<int> area)
    {
        MeasurementCallOutField field(mm);
        field.setComponentID("length");
        field.setSize(80, row_height);
        for (;;)
        {
            const int result = run_call_out(field, target, area, [&field] { edit_with_keyboard(field); });
            // Escape has thrown the typed text away already; a click outside keeps it.
            field.hideEditor(result == MeasurementCallOutField::escaped);
            if (result == MeasurementCallOutField::escaped)
                return std::nullopt;
            field.update_appearance();
            const std::string text = Vtl::trimmed(field.getText().toStdString());
            if (Vtl::isMeasurement(text))
                return EnteredLength{text, text == Vtl::trimmed(field.get_default_text().toStdString())};
        }
    }
}
