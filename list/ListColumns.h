#pragma once
#include <string>
#include <vector>

#include "ListRow.h"

// The forty columns of the order list and how they sort. Plain data and functions; any thread.
namespace KV
{
    enum class ListAlignment
    {
        left,
        centred,
        right
    };

    struct ListColumn
    {
        int id;
        const char* title;
        /// Shown when no header state is stored; the hidden ones hold the sortable forms.
        bool shown;
        ListAlignment alignment;
    };

    /// The columns in id order (index 0 is column 1).
    const std::vector<ListColumn>& list_columns();

    /// The column whose cells a click on `column` sorts by: 13 → 12, 32 → 31, 34 → 33, 36 → 35,
    /// 38 → 39; every other column by itself.
    int list_sort_key(int column);
    /// Whether a key column compares as numbers (1, 11, 22 to 28, 39 and 40) rather than as bytes.
    bool is_numeric_list_column(int key_column);
    /// A numeric cell's value: 0 for the empty text and for text that holds no number, else the decimal
    /// floating-point number it starts with (the C locale's form, whatever the program's locale).
    double list_cell_number(const std::string& text);

    /// Sorts `rows` stably by the sort key of `column`, ascending when `forwards`, else descending;
    /// rows with equal keys keep their relative order.
    void sort_list_rows(std::vector<ListRow>& rows, int column, bool forwards);
}
