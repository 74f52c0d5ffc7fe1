/*
 * Builds the SQL text for loading and saving the lines of a shape, without running any of it. The
 * kind is spliced into table and column names, so one function serves doors and drawers. The
 * statements that find rows by order and shape share one condition, which keeps the lookup and the
 * deletions on the same rows. The deletions depend on order: used rail and stile ids are read
 * first, then pieces, shape order rows and finally the rail and stile rows go.
 */
#include "DStatements.h"

#include "DPieces.h"
#include "KVUtilities.h"
#include "VtlText.h"

namespace
{
    std::string shape_order_condition(std::uint64_t order_id, std::uint64_t shape_id)
    {
        // An id of 0 is written as NULL, and a comparison with NULL is true for no row, so an
        // order without an id matches nothing.
        return "orders_id=" + KV::id_or_null(order_id) + " AND shapes_id=" + KV::id_or_null(shape_id);
    }

    std::string shape_order_ids(const std::string& kind, std::uint64_t order_id, std::uint64_t shape_id)
    {
        return "(SELECT id FROM kelvane." + kind + "_orders WHERE " + shape_order_condition(order_id, shape_id) + ")";
    }

    // The quoted form is an untyped literal that PostgreSQL converts to the column's type; it is
    // used for the detail flags. The bare keyword below is used for the rail and stile flags.
    const char* flag(bool on) { return on ? "'TRUE'" : "'FALSE'"; }
    const char* boolean(bool on) { return on ? "TRUE" : "FALSE"; }
}

std::string KV::DSql::select_shape_order(const std::string& kind, std::uint64_t order_id, std::uint64_t shape_id)
{
    return "SELECT id, rails_and_stiles_id FROM kelvane." + kind + "_orders WHERE "
           + shape_order_condition(order_id, shape_id);
}

std::string KV::DSql::select_pieces(const std::string& kind, std::uint64_t shape_order_id)
{
    return "SELECT id FROM kelvane." + kind + "s WHERE " + kind + "_orders_id=" + id_or_null(shape_order_id)
           + " ORDER BY id";
}

std::string KV::DSql::select_piece(const std::string& kind, std::uint64_t piece_id)
{
    return "SELECT * FROM kelvane." + kind + "s WHERE id=" + id_or_null(piece_id);
}

std::string KV::DSql::select_pieces_in_full(const std::string& kind, std::uint64_t shape_order_id)
{
    // The left joins keep pieces that have no custom sizes or no detail. LATERAL lets the inner
    // query refer to the current piece, and its LIMIT 1 keeps a piece with two detail rows from
    // coming back twice and being counted twice. The aliases keep the three id columns apart; the
    // load looks columns up by name, so renaming one here needs the same change there.
    return "SELECT p.id, p.quantity, p.height_mm, p.width_mm, p.rails_and_stiles_id, rs.id AS rails_and_stiles_found,"
           " rs.top_rail_mm, rs.bottom_rail_mm, rs.mid_rail_mm, rs.left_stile_mm, rs.right_stile_mm, rs.mid_stile_mm,"
           " rs.is_auto_reduced, rs.prevent_auto_reduction, d.id AS detail_id, d.sample, d.reframe, d.remake,"
           " d.no_charge, d.use_mini_profile, d.grain_direction, d.glass_panels, d.vertical_panels,"
           " d.horizontal_panels, d.mullions_count, d.mullions_width_mm, d.detail_comment FROM kelvane."
           + kind + "s p LEFT JOIN kelvane.rails_and_stiles rs ON rs.id=p.rails_and_stiles_id LEFT JOIN LATERAL"
           " (SELECT * FROM kelvane." + kind + "_details WHERE " + kind + "s_id=p.id ORDER BY id LIMIT 1) d ON TRUE"
           " WHERE p." + kind + "_orders_id=" + id_or_null(shape_order_id) + " ORDER BY p.id";
}

std::string KV::DSql::select_used_rails_and_stiles(const std::string& kind, std::uint64_t order_id,
                                                   std::uint64_t shape_id)
{
    // UNION drops duplicates, so an id used by several rows is returned once. Only the first half
    // filters out NULL; the shape order half can still return one, which the save skips.
    return "SELECT rails_and_stiles_id FROM kelvane." + kind + "s WHERE rails_and_stiles_id IS NOT NULL AND " + kind
           + "_orders_id IN " + shape_order_ids(kind, order_id, shape_id)
           + " UNION SELECT rails_and_stiles_id FROM kelvane." + kind + "_orders WHERE "
           + shape_order_condition(order_id, shape_id);
}

std::string KV::DSql::delete_pieces(const std::string& kind, std::uint64_t order_id, std::uint64_t shape_id)
{
    // The tabs line the log's statements up.
    const std::string gap = kind == "door" ? "\t\t\t" : "\t\t";
    // Has to run before the shape order rows are deleted: the subquery finds the pieces through
    // those rows and would come back empty afterwards.
    return "DELETE FROM kelvane." + kind + "s" + gap + "WHERE " + kind + "_orders_id IN "
           + shape_order_ids(kind, order_id, shape_id);
}

std::string KV::DSql::delete_shape_order(const std::string& kind, std::uint64_t order_id, std::uint64_t shape_id)
{
    return "DELETE FROM kelvane." + kind + "_orders\tWHERE " + shape_order_condition(order_id, shape_id);
}

// The text goes into the statement as it stands, so it must be a plain id; the save passes on what
// it read from the id column.
std::string KV::DSql::delete_rails_and_stiles(const std::string& id_text)
{
    return "DELETE FROM kelvane.rails_and_stiles WHERE id=" + id_text;
}

std::string KV::DSql::insert_shape_order(const std::string& kind, std::uint64_t order_id, std::uint64_t shape_id,
                                         std::uint64_t rails_and_stiles_id)
{
    return "INSERT INTO kelvane." + kind + "_orders (orders_id, shapes_id, rails_and_stiles_id) VALUES ("
           + id_or_null(order_id) + ", " + id_or_null(shape_id) + ", " + id_or_null(rails_and_stiles_id)
           + ") RETURNING id";
}

std::string KV::DSql::insert_piece(const std::string& kind, std::uint64_t shape_order_id, std::int32_t quantity,
                                   double height_mm, double width_mm)
{
    // The rail and stile reference is not among the columns; a piece with custom sizes gets it by
    // a later update, which needs the id returned here.
    return "INSERT INTO kelvane." + kind + "s (" + kind + "_orders_id, quantity, height_mm, width_mm) VALUES ("
           + id_or_null(shape_order_id) + ", " + std::to_string(quantity) + ", " + number_to_string(height_mm) + ", "
           + number_to_string(width_mm) + ") RETURNING id";
}

std::string KV::DSql::point_piece_to_rails_and_stiles(const std::string& kind, std::uint64_t piece_id,
                                                      std::uint64_t rails_and_stiles_id)
{
    // The two ids treat 0 differently: as the new value it clears the reference, as the piece id
    // it matches no row.
    return "UPDATE kelvane." + kind + "s SET rails_and_stiles_id=" + id_or_null(rails_and_stiles_id)
           + " WHERE id=" + id_or_null(piece_id);
}

std::string KV::DSql::insert_details(const std::string& kind, std::uint64_t piece_id, const FramedDetailFields& d,
                                     const std::function<std::string(const std::string&)>& esc)
{
    std::string sql = "INSERT INTO kelvane.XYZ_details (XYZs_id, sample, reframe, remake, no_charge, "
                      "use_mini_profile, grain_direction, glass_panels, vertical_panels, horizontal_panels, "
                      "mullions_count, mullions_width_mm, detail_comment) VALUES (";
    // Only the template's own "XYZ" are replaced: the values are added after.
    for (std::size_t at = sql.find("XYZ"); at != std::string::npos; at = sql.find("XYZ", at + kind.size()))
        sql.replace(at, 3, kind);
    sql += id_or_null(piece_id) + ", ";
    // The first flag is wrapped in a string because two plain character pointers cannot be added.
    // From here on the values must follow the column list exactly: five flags, two texts, four
    // numbers and the comment.
    sql += std::string(flag(d.sample)) + ", " + flag(d.reframe) + ", " + flag(d.remake) + ", " + flag(d.no_charge)
           + ", " + flag(d.use_mini_profile);
    sql += ", ";
    sql += "'" + grain_direction_text(d.grain_direction) + "', ";
    sql += "'" + glass_panels_text(d.glass_panels) + "', ";
    sql += std::to_string(d.vertical_panels) + ", " + std::to_string(d.horizontal_panels) + ", "
           + std::to_string(d.mullions_count) + ", " + number_to_string(d.mullions_width_mm) + ", ";
    // The comment is free text and may hold quotes. The enclosing quotes are added here, so esc
    // must return the text without its own.
    sql += "'" + esc(d.detail_comment) + "' ";
    sql += ")";
    return sql;
}

std::string KV::DSql::insert_rails_and_stiles()
{
    // The one DEFAULT stands for the first column; PostgreSQL fills the remaining columns with
    // their defaults as well.
    return "INSERT INTO kelvane.rails_and_stiles VALUES ( DEFAULT ) RETURNING id";
}

std::string KV::DSql::update_rails_and_stiles(std::uint64_t id, const RailsStilesRec& r)
{
    // Writes all six widths and both flags each time, so the record must be complete. With an id
    // of 0 the condition matches nothing and no row changes.
    return "UPDATE kelvane.rails_and_stiles SET top_rail_mm=" + number_to_string(r.top_rail_mm)
           + ", bottom_rail_mm=" + number_to_string(r.bottom_rail_mm) + ", mid_rail_mm="
           + number_to_string(r.mid_rail_mm) + ", left_stile_mm=" + number_to_string(r.left_stile_mm)
           + ", right_stile_mm=" + number_to_string(r.right_stile_mm) + ", mid_stile_mm="
           + number_to_string(r.mid_stile_mm) + ", is_auto_reduced=" + boolean(r.is_auto_reduced)
           + ", prevent_auto_reduction=" + boolean(r.prevent_auto_reduction) + " WHERE id=" + id_or_null(id);
}
