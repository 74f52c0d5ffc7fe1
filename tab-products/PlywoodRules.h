#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "KVOrderRecords.h"
#include "ProductPattern.h"
#include "WidthTypeRules.h"

// The rules of the plywood tab as plain code: its values in the product pattern, the codes typed after
// a length, the summary of a line against the tab's Tape and Spray texts, the merge of stored lines,
// and the measures of pricing (edge tape, sprayed area, square feet per thickness). No window, no
// database.
namespace KV
{
    /// "plywood": groups 150 wide from y 45, keyed by width and plywood type.
    const ProductValues& plywood_values();
    /// The type of a group just added.
    inline const char* const default_plywood_type = "5/8\"";

    /// What a typed code sets: the tape or the spray of the line's custom details.
    struct PlywoodCode
    {
        enum Field
        {
            tape,
            spray
        };
        Field field = tape;
        std::string value;
    };
    /// The code a word typed after a length stands for, ignoring case ("tn", "1L1W", "S12"…); none for
    /// a word that is no code.
    std::optional<PlywoodCode> plywood_code(const std::string& word);

    /// What typing `words` after a length does to a line: a line without custom details first gets
    /// them, with the tab's tape and spray (`tab_tape`, `tab_spray`) and no comment; then each known
    /// code, in order, sets its field. Returns the words that are no code, in order. No words: no
    /// change.
    std::vector<std::string> apply_plywood_codes(PlywoodRec& line, const std::vector<std::string>& words,
                                                 const std::string& tab_tape, const std::string& tab_spray);

    /// The custom details a line gets when the user first asks for them: the tab's tape and spray and
    /// no comment.
    PlywoodDetailRec plywood_detail_from_tab(const std::string& tab_tape, const std::string& tab_spray);

    /// The spray as a row's summary shows it: "Spray: " before a text that does not begin
    /// with "S".
    std::string spray_text(const std::string& spray);

    /// The lines under a line's labels: nothing without custom details; else "Tape: " and the tape
    /// when it differs from the tab's, the spray (spray_text) when it differs from the tab's, and the
    /// comment's lines.
    std::vector<std::string> plywood_summary_lines(const PlywoodRec& line, const std::string& tab_tape,
                                                   const std::string& tab_spray);

    /// Whether a stored line belongs to the row `row` on load: the same type, width and length exactly
    /// equal (the row writes its own for every line it stands for), custom details in both or neither,
    /// and for details the same tape, spray and comment. Quantities are not compared.
    bool plywood_lines_match(const PlywoodRec& row, const PlywoodRec& line);

    /// The tape and spray of a line: its details' when it has custom details, else the tab's.
    std::string line_tape(const PlywoodRec& line, const std::string& tab_tape);
    std::string line_spray(const PlywoodRec& line, const std::string& tab_spray);

    /// Millimetres of edge tape on one part W by L for a tape text: W for "1W", 2W for "2W", L for
    /// "1L", 2L for "2L" in the text; "all" is "2W 2L".
    double plywood_edge_mm(const std::string& tape, double width_mm, double length_mm);

    /// One complete line as pricing and the summary read it: the group's type and width, the row's
    /// length and quantity, its tape and spray as line_tape and line_spray give them.
    struct PlywoodPart
    {
        std::string type;
        double width_mm = 0.0;
        double length_mm = 0.0;
        int quantity = 0;
        std::string tape;
        std::string spray;
    };

    /// What one part adds up to.
    struct PlywoodPartMeasure
    {
        /// Width and length rounded up to the next half inch.
        double width_mm = 0.0;
        double length_mm = 0.0;
        /// Square feet of one part, at least the minimum, not rounded.
        double square_feet = 0.0;
        /// The tape text, "all" written "2W 2L".
        std::string tape;
        /// Edge tape of one part.
        double edge_mm = 0.0;
        /// The sprayed area of all the line's parts: faces of the area of the rounded square feet, and
        /// the taped edges wrapped (a part without tape gets no wrap).
        double finish_mm2 = 0.0;
    };
    PlywoodPartMeasure measure_plywood_part(const PlywoodPart& part, double minimum_square_feet);

    /// The totals of a tab's parts.
    struct PlywoodTotals
    {
        ThicknessTotals thickness;
        double edge_total_mm = 0.0;
        double finish_total_mm2 = 0.0;
    };
    /// Adds one part (its type read as a thickness; a type that is no length counts as 0).
    void add_plywood_part(PlywoodTotals& totals, const PlywoodPart& part, const PlywoodPartMeasure& measure);

    /// Feet of a length in millimetres, in hundredths.
    double mm_to_feet(double mm);
}
