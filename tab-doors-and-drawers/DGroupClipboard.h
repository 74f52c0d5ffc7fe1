#pragma once
#include <string>
#include <vector>

namespace KV
{
    /// One row as it travels through the clipboard: its quantity and width only.
    struct DClipboardRow
    {
        int quantity = 0;
        double width_mm = 0.0;
    };

    /// The clipboard text of a door or drawer group: a JSON object with "app" "kv", "type" "dgroup",
    /// "version" (the program's), "height_mm" and "group", one object of "quantity" and "width_mm" per
    /// row, written multi-line with at most 20 decimal places.
    std::string group_clipboard_text(double height_mm, const std::vector<DClipboardRow>& rows);

    /// What a paste found in the clipboard text.
    struct DPastedGroup
    {
        /// JSON with "app" exactly "kv" and "type" exactly "dgroup"; nothing else is pasted.
        bool accepted = false;
        double height_mm = 0.0;
        std::vector<DClipboardRow> rows;
    };

    /// Reads clipboard text written by any door or drawer group. A missing or non-numeric member reads
    /// as 0 (an incomplete row); a numeric quantity is clamped to the field's limits 1 to 9999 before
    /// it becomes a whole number, and a width that is not finite reads as 0.
    DPastedGroup parse_group_clipboard(const std::string& text);
}
