#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "VtlException.h"

// The rule by which a save and the pricing of a product tab take its lines: which lines are left
// out, which are written, and which stop the save, with the texts that name the line. Plain code: the
// tabs describe their fields, these functions decide. Any thread.
namespace KV
{
    /// One editable field of a line as it stands.
    struct LineField
    {
        /// The field's name in messages: "quantity", "length".
        std::string name;
        /// The text it shows, trimmed.
        std::string shown;
        /// Its typing limits as the user reads them: "1 to 9999", "1\" to 144\"".
        std::string limits;
        /// Empty or 0, as a new line shows it.
        bool blank = false;
        /// Shows the value the order was loaded with.
        bool as_loaded = false;
        /// A value within the typing limits.
        bool valid = false;
        /// A text that is no value at all (nothing typed, or not a number or a length).
        bool unreadable = false;
        /// Why the text is no value, when more can be said than the limits: the words after a length
        /// that are no codes ("\"S1S11\" after the length is no code"). Named in place of the limits.
        std::string reason;
    };

    /// The lengths a field or a group's size takes, in millimetres, both ends included.
    struct LengthRange
    {
        double min_mm = 0.0;
        double max_mm = 0.0;

        bool holds(double mm) const { return min_mm <= mm && mm <= max_mm; }
    };

    /// What the shop makes of a part: 1" to 144" (12 feet).
    constexpr LengthRange part_length_range{25.4, 3657.6};
    /// What the shop makes of a butcher block: 1" to 600" (50 feet).
    constexpr LengthRange butcher_block_length_range{25.4, 15240.0};
    /// The length of a dovetail box's back or front notch: none up to 12", a part of a box's depth.
    constexpr LengthRange notch_length_range{0.0, 304.8};
    /// The height a build-down adds under a butcher block's edges: none up to 12".
    constexpr LengthRange build_down_height_range{0.0, 304.8};
    /// The width of a rail, stile or mullion of a door or drawer front: 1/4" up to the largest door,
    /// 144".
    constexpr LengthRange frame_width_range{6.35, 3657.6};

    /// The range of a length field as the user reads it, each end as the order shows lengths, and how
    /// a bare number is read: "1\" to 144\" (a bare number up to 120 is inches, above it
    /// millimetres)", the number being the imperial/metric limit (Vtl::metric_limit).
    std::string length_range_text(const std::string& min_text, const std::string& max_text);

    /// What the save does with a line.
    enum class LineState
    {
        /// Every field blank: the line is left out.
        blank,
        /// Every field valid: written.
        complete,
        /// Outside the typing limits (or in a group that lacks what lines need), but every field and the
        /// group's size show what was stored: written back unchanged.
        stored,
        /// Anything else: the save stops before its transaction.
        refused
    };

    /// The state of a line with `fields`; `ready` is false when the line's group lacks what every line
    /// needs (a door group without a height), which refuses any line that is not blank and not stored;
    /// `group_as_loaded` is true while the group's size (and type) is the one the lines were stored with,
    /// which counts as one more of the line's stored values.
    LineState line_state(const std::vector<LineField>& fields, bool ready, bool group_as_loaded);

    /// Whether a group's size `shown_mm` is still the size `stored_mm` it was loaded with: equal, or both
    /// not a number.
    bool is_same_size(double shown_mm, double stored_mm);

    /// "<where>: line <line> (<shown> × <shown>) is out of range: quantity 1 to 9999." naming every
    /// field that is not valid; "is incomplete" when one of them is blank or holds no value; `missing` (when not
    /// empty) is what the line lacks outside its fields ("the group's height").
    std::string line_problem_text(const std::string& where, std::size_t line, const std::vector<LineField>& fields,
                                  const std::string& missing = {});

    /// The longest stored length pricing takes, in millimetres.
    constexpr double priceable_length_limit_mm = 100000.0;

    /// Whether a stored length can be priced: finite and at most priceable_length_limit_mm. Longer ones
    /// load and show, but neither the pricing nor the save takes them.
    bool is_priceable_length(double mm);

    /// A line that a save or pricing does not take; its text is the sentence naming the line, as the
    /// user is shown it. The work that met it tells the user in a box of its own: it passes the
    /// tabs' guarded wrappers unreported.
    class LineRefused : public Vtl::Exception
    {
    public:
        using Vtl::Exception::Exception;
    };

    /// Throws a LineRefused "<where>: line <line>: the size <sizes joined by " × "> cannot be
    /// priced." when any of `sizes_mm` is not priceable; each size written by `format`.
    void check_priceable(const std::string& where, std::size_t line, const std::vector<double>& sizes_mm,
                         const std::function<std::string(double)>& format);

    /// What a save and pricing make of one line that is `line` of the group at `where`: blank (left
    /// out, no text), or the text of what stops it (a size that cannot be priced first, then a refusal
    /// of line_state, then `detail_refusal`, the refusal of a text typed into the line's custom
    /// details, as "<where>: line <line>: <detail_refusal>"), or written (no text). `missing` as for
    /// line_problem_text (and, when not empty, the group is not ready); `group_as_loaded` as for
    /// line_state; `sizes_mm` written by `format`, the group's size first, then the sizes the line's
    /// own fields hold (`sizes_mm[i]` is the value of `fields[i]` for i ≥ 1). `field` is the index in
    /// `fields` of the field the text names first, where the user mends the line: the first size that
    /// cannot be priced when a field holds it, else the first field that is not valid, else the first
    /// field.
    struct LineVerdict
    {
        bool blank = false;
        std::string problem;
        std::size_t field = 0;
        /// The problem is a text refused in the line's own details (rails and stiles, custom
        /// details), not in `field`: the focus goes to the details' field the refusal names.
        bool detail = false;
        /// The problem names the group's size first (it cannot be priced, or the line lacks it and
        /// every field of the line is valid), not `field`: the group's size is mended in its editor.
        bool group_size = false;
    };
    LineVerdict line_verdict(const std::string& where, std::size_t line, const std::vector<LineField>& fields,
                             const std::string& missing, bool group_as_loaded, const std::vector<double>& sizes_mm,
                             const std::function<std::string(double)>& format, const std::string& detail_refusal = {});

    /// Whether a line of quantity `quantity` can take `more` pieces: the sum is still a quantity (a
    /// 32-bit integer, as a line and the order's piece counts hold it). A load merges equal lines only
    /// then and keeps them apart otherwise.
    inline bool quantity_can_take(std::int32_t quantity, std::int32_t more)
    {
        const std::int64_t sum = std::int64_t{quantity} + more;
        return sum >= std::numeric_limits<std::int32_t>::min() && sum <= std::numeric_limits<std::int32_t>::max();
    }

    /// Where the quantities of one product's lines, added up in their order, leave what the order's
    /// piece count of the product holds (a 32-bit integer, as a quantity): the index of the first line
    /// with which the running sum passes the limit that the whole sum passes, and whether that is the
    /// upper one. None while the whole sum fits (lines of opposite sign may pass a limit and come back).
    struct QuantityOverflow
    {
        std::size_t index = 0;
        bool above = true;
    };
    std::optional<QuantityOverflow> quantity_overflow(const std::vector<std::int32_t>& quantities);

    /// "<where>: line <line> (<shown> × <shown>) brings the order's <product> to more than 2147483647."
    /// (or "to less than -2147483648." when not `above`): the line at which quantity_overflow finds the
    /// quantities of a product leaving the order's piece count. The save and the invoice refuse the order.
    std::string quantity_total_text(const std::string& where, std::size_t line, const std::vector<LineField>& fields,
                                    const std::string& product, bool above);

    /// The text of the same refusal, or empty when every size is priceable.
    std::string unpriceable_text(const std::string& where, std::size_t line, const std::vector<double>& sizes_mm,
                                 const std::function<std::string(double)>& format);
}
