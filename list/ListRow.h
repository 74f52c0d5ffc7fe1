#pragma once
#include <array>
#include <string>

namespace KV
{
    /// The columns of the order list, numbered 1 to 40 as the table's column ids.
    inline constexpr int list_column_count = 40;

    /// One order as the list shows it. Every cell is text, the numeric ones too; index 0 stays empty.
    struct ListRow
    {
        /// The order was open as a document when the row was loaded (or was opened from this row since).
        bool is_open = false;
        /// One of the order's five time stamps lies within the recent period.
        bool is_recent = false;
        std::array<std::string, list_column_count + 1> cells;
    };
}
