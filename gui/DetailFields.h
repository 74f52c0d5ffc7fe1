#pragma once
#include <string>

#include "KVOrderRecords.h"
#include "MeasurementLabel.h"
#include "QuantityLabel.h"

// How the editors of a line's custom details, which write every change straight into the line's
// record, take a typed number or length: a text the field's reader takes goes into the record; any
// other text is kept, with its refusal, in the record's refused texts, and the record's value stays
// the last one taken. The line's save check then refuses the line (first_refusal). Message thread.
namespace KV
{
    /// The field's number into `value` when it takes its text (its refused text, if any, dropped);
    /// else its text and refusal into `refused` under `name`, and `value` unchanged. True when taken.
    bool take_detail_number(QuantityLabel& field, const std::string& name, double& value, RefusedTexts& refused);
    /// The same for a whole number.
    bool take_detail_number(QuantityLabel& field, const std::string& name, std::int32_t& value,
                            RefusedTexts& refused);
    /// The same for a length in millimetres.
    bool take_detail_length(MeasurementLabel& field, const std::string& name, double& mm, RefusedTexts& refused);
    /// Shows the text refused under `name`, when there is one, in place of the saved value: the
    /// editor opens on what the user typed. The field is known by `name` from then on
    /// (edit_refused_field).
    void show_refused_text(TextLabel& field, const std::string& name, const RefusedTexts& refused);
    /// The refusal of the first refused text (by field name); empty when there is none.
    std::string first_refusal(const RefusedTexts& refused);
    /// Opens the field of `editor` (an editor of details, whose fields show_refused_text showed) that
    /// the first refused text of `refused` was typed into, and gives it the keyboard focus: where the
    /// refusal that first_refusal names is mended. False when `editor` holds no such field.
    bool edit_refused_field(juce::Component& editor, const RefusedTexts& refused);
}
