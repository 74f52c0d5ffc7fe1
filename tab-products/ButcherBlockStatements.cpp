/*
 * Builds the SQL texts for an order's butcher blocks as plain strings: a header row for the order,
 * line rows under the header and a detail row under a line. No statement is run here;
 * ButcherBlockTab executes the texts. A save sends the header first, then delete_lines, then
 * insert_line with insert_details for a line that has details. The inserts of a header and of a
 * line end in RETURNING id because the rows below them need that id as their key.
 */
#include "ButcherBlockStatements.h"

#include "KVUtilities.h"
#include "VtlText.h"

// The caller reads id, thickness_mm and grain_type from this row by column name, so a renamed
// column shows up only when an order is loaded.
std::string KV::ButcherBlockSql::select_header(std::uint64_t order_id)
{
    return "SELECT * from kelvane.butcher_block_orders WHERE orders_id=" + std::to_string(order_id);
}

std::string KV::ButcherBlockSql::select_line_ids(std::uint64_t header_id)
{
    return "SELECT id FROM kelvane.butcher_blocks WHERE butcher_block_orders_id=" + id_or_null(header_id);
}

// Grain and thickness are left to update_header, which save_order runs after this insert as well
// as on later saves.
std::string KV::ButcherBlockSql::insert_header(std::uint64_t order_id)
{
    return "INSERT INTO kelvane.butcher_block_orders (orders_id) VALUES (" + std::to_string(order_id)
           + ") RETURNING id";
}

std::string KV::ButcherBlockSql::update_header(std::uint64_t header_id, const std::string& grain, double thickness_mm,
                                               const Escape& esc)
{
    // The grain is one of the enum's values from the drop-down; it is quoted all the same.
    return "UPDATE kelvane.butcher_block_orders SET grain_type='" + esc(grain)
           + "', thickness_mm=" + number_to_string(thickness_mm) + " WHERE id=" + id_or_null(header_id);
}

std::string KV::ButcherBlockSql::delete_lines(std::uint64_t header_id)
{
    return "DELETE FROM kelvane.butcher_blocks WHERE butcher_block_orders_id=" + id_or_null(header_id);
}

std::string KV::ButcherBlockSql::insert_line(std::uint64_t header_id, int quantity, double width_mm, double length_mm)
{
    return "INSERT INTO kelvane.butcher_blocks (butcher_block_orders_id, quantity, width_mm, length_mm) VALUES ("
           + id_or_null(header_id) + ", " + std::to_string(quantity) + ", " + number_to_string(width_mm) + ", "
           + number_to_string(length_mm) + ") RETURNING id";
}

// The values are matched to the columns by position alone: twelve columns, twelve values. A new
// field has to go into both lists at the same place. The quotes around the comment are written
// here, because esc gives only the text between them.
std::string KV::ButcherBlockSql::insert_details(std::uint64_t line_id, const ButcherBlockDetailRec& d, const Escape& esc)
{
    return "INSERT INTO kelvane.butcher_block_details (butcher_blocks_id, profile_long, profile_wide, round_corners, "
           "round_corners_hours, angle_cuts, angle_cuts_hours, build_down_long, build_down_wide, build_down_add_mm, "
           "build_down_hours, detail_comment ) VALUES ("
           + id_or_null(line_id) + ", " + std::to_string(d.profile_long) + ", " + std::to_string(d.profile_wide) + ", "
           + std::to_string(d.round_corners) + ", " + number_to_string(d.round_corners_hours) + ", "
           + (d.angle_cuts ? "TRUE" : "FALSE") + ", " + number_to_string(d.angle_cuts_hours) + ", "
           + std::to_string(d.build_down_long) + ", " + std::to_string(d.build_down_wide) + ", "
           + number_to_string(d.build_down_add_mm) + ", " + number_to_string(d.build_down_hours) + ", '"
           + esc(d.detail_comment) + "' )";
}
