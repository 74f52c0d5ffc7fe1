/*
 * Describes the order list's columns and sorts its rows by one of them. sort_list_rows() maps the
 * chosen column to its key column, then compares that key's cells as numbers or as text. Column
 * ids also index a row's cells, so the table, the mapping and the numeric test have to change
 * together.
 */
#include "ListColumns.h"

#include <algorithm>
#include <charconv>
#include <utility>

const std::vector<KV::ListColumn>& KV::list_columns()
{
    using A = ListAlignment;
    // Built on the first call and kept, so the returned reference stays valid. The five entries
    // marked false are the keys that list_sort_key() gives for other columns: 12, 31, 33, 35 and
    // 39.
    static const std::vector<ListColumn> columns = {
        {1, "Order ID", true, A::centred},
        {2, "Customer", true, A::left},
        {3, "Ship To", true, A::left},
        {4, "Purchase Order", true, A::left},
        {5, "Late", true, A::left},
        {6, "Status", true, A::left},
        {7, "Status Comment", true, A::left},
        {8, "Order Comment", true, A::left},
        {9, "Ship Together", true, A::left},
        {10, "Barcode Names", true, A::left},
        {11, "Scans", true, A::right},
        {12, "Barcode", false, A::left},
        {13, "Barcode [2]", true, A::left},
        {14, "Special Instructions", true, A::left},
        {15, "Wood", true, A::left},
        {16, "Finish Type", true, A::left},
        {17, "Finish Detail", true, A::left},
        {18, "Frame Profile", true, A::left},
        {19, "Panel Profile", true, A::left},
        {20, "Outside Profile", true, A::left},
        {21, "MDF", true, A::left},
        {22, "Doors", true, A::right},
        {23, "Drawers", true, A::right},
        {24, "Solids", true, A::right},
        {25, "Plywood", true, A::right},
        {26, "DTDB", true, A::right},
        {27, "Butcher Blocks", true, A::right},
        {28, "Misc Items", true, A::right},
        {29, "Moulding", true, A::left},
        {30, "Created By", true, A::left},
        {31, "Created", false, A::left},
        {32, "Created [2]", true, A::left},
        {33, "Updated", false, A::left},
        {34, "Updated [2]", true, A::left},
        {35, "Ship", false, A::left},
        {36, "Ship [2]", true, A::left},
        {37, "Locked", true, A::left},
        {38, "Total Cost", true, A::right},
        {39, "Total Cost [Numeric]", false, A::right},
        {40, "Number Of Matches", true, A::right},
    };
    return columns;
}

// Column 38, for example, sorts by 39, which is compared as a number.
int KV::list_sort_key(int column)
{
    switch (column)
    {
    case 13: return 12;
    case 32: return 31;
    case 34: return 33;
    case 36: return 35;
    case 38: return 39;
    default: return column;
    }
}

// Expects a key from list_sort_key(), not the chosen column: 38 gives false, its key 39 true.
bool KV::is_numeric_list_column(int key_column)
{
    return key_column == 1 || key_column == 11 || (key_column >= 22 && key_column <= 28) || key_column == 39
           || key_column == 40;
}

double KV::list_cell_number(const std::string& text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars accepts neither leading spaces nor a plus sign, so they are skipped first.
    while (first != last && (*first == ' ' || *first == '+'))
        ++first;
    double value = 0.0;
    // Empty, unreadable or out-of-range text counts as 0. So does NaN, the one value unequal to
    // itself, which would break the ordering the sort relies on. Text after the number is ignored.
    if (std::from_chars(first, last, value).ec != std::errc() || value != value)
        return 0.0;
    return value;
}

void KV::sort_list_rows(std::vector<ListRow>& rows, int column, bool forwards)
{
    // A column whose key is outside 1 to list_column_count leaves the rows as they are.
    const int key = list_sort_key(column);
    if (key < 1 || key > list_column_count)
        return;
    if (is_numeric_list_column(key))
    {
        // Each number is read once, not at every comparison.
        std::vector<std::pair<double, std::size_t>> keys;
        keys.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            keys.emplace_back(list_cell_number(std::as_const(rows[i]).cells[key]), i);
        std::stable_sort(keys.begin(), keys.end(), [forwards](const auto& a, const auto& b) {
            // Backwards swaps the operands instead of negating the result, so equal rows keep
            // their earlier order in both directions.
            return forwards ? a.first < b.first : b.first < a.first;
        });
        std::vector<ListRow> sorted;
        sorted.reserve(rows.size());
        // Each index occurs once in `keys`, so no row is moved from twice.
        for (const auto& k : keys)
            sorted.push_back(std::move(rows[k.second]));
        rows = std::move(sorted);
        return;
    }
    // std::string compares as unsigned bytes (char_traits<char>::compare works like memcmp), and a
    // prefix sorts before the longer text.
    std::stable_sort(rows.begin(), rows.end(), [key, forwards](const ListRow& a, const ListRow& b) {
        return forwards ? a.cells[key] < b.cells[key] : b.cells[key] < a.cells[key];
    });
}
