/*
 * Runs a modal loop in which the user types a length, and hands the text back once the field takes
 * it and, where the target rewrites lengths, the rewritten length fits the range as well. The
 * field's key handlers end the call-out with a result code, which the loop reads. A refusal puts a
 * bubble on the target and opens the same field again.
 */
#include "MeasurementCallOut.h"

#include "CallOut.h"
#include "KVLookAndFeel.h"
#include "OrderBubble.h"
#include "VtlMeasurement.h"
#include "VtlText.h"

namespace KV
{
    void MeasurementCallOutField::textEditorReturnKeyPressed(juce::TextEditor& editor)
    {
        // The call-out closes: the field keeps no focus of its own.
        juce::Label::textEditorReturnKeyPressed(editor);
        // Comes after the base handler, so that the label has taken over the editor's text before
        // the modal loop goes on to read it.
        close_call_out(*this, accepted);
    }

    void MeasurementCallOutField::editorAboutToBeHidden(juce::TextEditor* editor)
    {
        // Copied before the base class runs, while the editor still holds the text as it was
        // typed.
        if (editor != nullptr)
            typed_text = editor->getText();
        MeasurementLabel::editorAboutToBeHidden(editor);
    }

    void MeasurementCallOutField::textEditorEscapeKeyPressed(juce::TextEditor& editor)
    {
        juce::Label::textEditorEscapeKeyPressed(editor);
        close_call_out(*this, escaped);
    }


    bool refuse_call_out_length(MeasurementLabel& field, const std::string& name, juce::Component& target)
    {
        const std::string refused = field.refusal(name);
        if (refused.empty())
            return false;
        show_order_bubble(target, juce::String::fromUTF8(refused.c_str()));
        return true;
    }

    namespace
    {
        /// Why a length the field takes is refused once the target has made of it what it stores;
        /// empty when that length lies within `range`, or when the text is stored as it is.
        std::string stored_refusal(MeasurementLabel& field, const std::string& name, const std::string& text,
                                   const std::string& stored, const LengthRange& range)
        {
            // With a range up to 144" (3657.6 mm), a typed 144" that is stored as 144 1/4" reads
            // back as 3663.95 mm and is refused, although the field itself took it. A stored text
            // that does not parse is refused too, unless it equals the typed one.
            double mm = 0.0;
            if (Vtl::trimmed(stored) == text || (Vtl::measurementToMm(stored, mm) && range.holds(mm)))
                return {};
            return "The " + name + " \"" + text + "\" becomes " + Vtl::trimmed(stored) + ", which is not a length from "
                   + length_range_text(field.format_value(range.min_mm), field.format_value(range.max_mm)) + ".";
        }
    }

    std::optional<EnteredLength> edit_length_in_call_out(double mm, const std::string& name, juce::Component& target,
                                                         juce::Rectangle<int> area, const LengthRange& range,
                                                         const std::function<std::string(const std::string&)>& stored_text)
    {
        MeasurementCallOutField field(mm);
        field.set_limits(range.min_mm, range.max_mm);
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
            // Comes before the check of the stored text, so that stored_text is handed only a text
            // the field takes.
            if (refuse_call_out_length(field, name, target))
                continue;
            const std::string text = Vtl::trimmed(field.getText().toStdString());
            // An untouched length skips the stored check: rounding it could refuse a value that
            // nobody typed.
            const bool unchanged = text == Vtl::trimmed(field.get_default_text().toStdString());
            if (!unchanged && stored_text)
                if (const auto refused = stored_refusal(field, name, text, stored_text(text), range); !refused.empty())
                {
                    show_order_bubble(target, juce::String::fromUTF8(refused.c_str()));
                    continue;
                }
            return EnteredLength{text, unchanged};
        }
    }
}
