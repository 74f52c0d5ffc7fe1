#pragma once
#include <functional>
#include <string>
#include <vector>

#include "KVOrderRecords.h"

// The rules of the rail and stile widgets as plain code: the one-line description of a record and
// the widths a restricted frame accepts.
namespace KV
{
    /// Writes a length as the order displays it (KV::OrderEditor::format_length).
    using LengthFormat = std::function<std::string(double)>;

    /// The description of a rail and stile record, its six widths written by `format` and compared as
    /// texts: "2 3/16\" rails and stiles" when all six are equal; otherwise the rails part ("… rails",
    /// "… top+bottom rails, … mid rails" or "… top rail, … bottom rail, … mid rails"), a comma, a line
    /// break when the text so far is longer than 39 characters (else a blank), and the stiles part
    /// ("… stiles", "… left+right stiles, … mid stiles" or "… left stile, … right stile, … mid stiles").
    std::string describe_rails_and_stiles(const RailsStilesRec& record, const LengthFormat& format);

    /// The width a restricted frame takes for a typed `value_mm`: the first allowed width within 1/48
    /// inch of it counts as a match and `value_mm` stays; with no match the first allowed width
    /// (`matched` false). An empty list accepts every value.
    double restricted_width(double value_mm, const std::vector<double>& allowed_mm, bool& matched);

    /// "Rails and stiles must be 2 1/4\" or 2 3/4\"." with every allowed width written by `format`.
    std::string restricted_widths_text(const std::vector<double>& allowed_mm, const LengthFormat& format);

    /// Sets all six widths of the record to `width_mm`.
    void set_all_widths(RailsStilesRec& record, double width_mm);
}
