#pragma once
#include <array>
#include <map>
#include <ostream>
#include <string>

#include "KVOrderRecords.h"

// The dovetail-box cut list as plain code: the eleven cell texts of one stored box line and the table
// of the printed cut list with its totals row. No window, no database.
namespace KV
{
    /// The cell texts of one row, by column id 1 to 11 at index 0 to 10.
    using BoxCutlistRow = std::array<std::string, 11>;

    /// The column headers, in column order.
    extern const std::array<const char*, 11> box_cutlist_headers;

    /// The row of a box line: quantity; height, depth and width; the bottom's depth and width (13/16"
    /// less); the height of the sides (1/8" less); the square feet of the sides; the depth to cut (1/2"
    /// less) and the width; the square feet of the bottom. Lengths as Vtl::mmToText mode 4 writes them,
    /// square feet with two decimals. Nothing is rounded up.
    BoxCutlistRow box_cutlist_row(const BoxRec& box);

    /// The printed cut list: nothing without rows, else a table in <div id="boxes"> with the headers,
    /// one row per entry in index order and a totals row of the quantities and of the two square-foot
    /// columns (their two-decimal texts added). Every line ends with std::endl.
    void write_box_cutlist_html(std::ostream& stream, const std::map<int, BoxCutlistRow>& rows);
}
