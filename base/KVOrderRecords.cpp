/*
 * Reads the saved lines of an order into plain record values, one row per statement, over the
 * shared KV::database_access. A constructor given id 0 leaves the member initialisers as they are;
 * any other id fetches the row, copies its columns and, for a product line, goes on to look for a
 * detail row that points back to it. Doors and drawers share one template for this, because their
 * tables have the same columns. Whether a column is read with or without a default is part of the
 * contract: with one, NULL becomes that value, and without one, NULL throws out of the
 * constructor.
 */
#include "KVOrderRecords.h"

#include "KVDatabaseAccess.h"
#include "KVUtilities.h"
#include "VtlMeasurement.h"

namespace
{
    /// The single row of `select` with the id appended; no row, or more than one, is the statement's
    /// failure (already reported).
    pqxx::row read_row(const std::string& select, const std::string& description, std::uint64_t id)
    {
        // The id goes on the end of the text, so the select has to stop right after "id=", as in
        // "... WHERE id=" plus 42. The returned row keeps its result's data alive by itself, so it
        // stays readable after the temporary result is gone.
        return KV::database_access->exec1(select + std::to_string(id), description)[0];
    }

    /// The id of the first detail row of a line, or 0 when the line has none. The tabs write at most
    /// one; should there be more, the first the server returns is taken.
    std::uint64_t first_detail_id(const std::string& select, std::uint64_t line_id)
    {
        // No row is a normal answer here, so this uses exec and not the exec1 of read_row, which
        // would treat a line without details as a failure.
        const auto result = KV::database_access->exec(select + std::to_string(line_id), "");
        return result.empty() ? 0 : result[0]["id"].as<std::uint64_t>();
    }

    /// Fills `detail` from the line's detail row, when there is one.
    template <typename Detail>
    void read_detail(const std::string& select, std::uint64_t line_id, bool& has_detail, Detail& detail)
    {
        // Takes two statements for a line with details: one for the id of the detail row, one
        // inside Detail's constructor for the row itself. A line without details costs only the
        // first.
        const auto detail_id = first_detail_id(select, line_id);
        if (detail_id == 0)
            return;
        // The flag is only ever raised here, never lowered, so the caller must pass one that still
        // holds its initial false.
        has_detail = true;
        detail = Detail(detail_id);
    }

    /// A framed line (door or drawer): sizes, quantity, custom rails and stiles, detail.
    template <typename Line>
    void read_framed_line(Line& line, const std::string& table, const std::string& description,
                          const std::string& detail_table, const std::string& parent_column, std::uint64_t id)
    {
        // Table and column names are joined into the statement as they stand; both callers below
        // pass literals. The row is read first because it holds the link to the rails and stiles.
        const auto row = read_row("SELECT * FROM kelvane." + table + " WHERE id=", description, id);
        line.height_mm = row["height_mm"].as<double>();
        line.width_mm = row["width_mm"].as<double>();
        line.quantity = row["quantity"].as<std::int32_t>();
        // The two side rows are linked in opposite directions: the line holds the id of its rails
        // and stiles, while a detail row holds the id of its line. That is why one is tested for
        // NULL and the other has to be searched for.
        const auto rails_and_stiles_id = row["rails_and_stiles_id"];
        if (!rails_and_stiles_id.is_null())
        {
            line.has_rails_and_stiles = true;
            line.rails_and_stiles = KV::RailsStilesRec(rails_and_stiles_id.as<std::uint64_t>());
        }
        read_detail("SELECT id FROM kelvane." + detail_table + " WHERE " + parent_column + "=", id, line.has_detail,
                    line.detail);
    }

    std::string single_line_text(const pqxx::row& row, const char* column)
    {
        // NULL turns into "" before the text is made single-line in place, so the helper works on
        // a real string in either case.
        auto text = row[column].as<std::string>("");
        KV::to_single_line(text);
        return text;
    }
}

KV::GrainDirection KV::to_grain_direction(const std::string& text)
{
    return text == "vertical" ? GrainDirection::vertical : GrainDirection::horizontal;
}

KV::GlassPanels KV::to_glass_panels(const std::string& text)
{
    if (text == "all")
        return GlassPanels::all;
    if (text == "left")
        return GlassPanels::left;
    if (text == "right")
        return GlassPanels::right;
    if (text == "top")
        return GlassPanels::top;
    if (text == "bottom")
        return GlassPanels::bottom;
    return GlassPanels::none;
}

// ------------------------------------------------------------------------------ rails and stiles

KV::RailsStilesRec::RailsStilesRec(std::uint64_t id)
{
    // Fetches the row and hands it to the row constructor below, so the column names and their
    // defaults stand in one place for both ways of loading.
    if (id != 0)
        *this = RailsStilesRec(read_row("SELECT * FROM kelvane.rails_and_stiles WHERE id=", "building RailsStilesRec", id));
}

KV::RailsStilesRec::RailsStilesRec(const pqxx::row& row)
{
    // Without this return the lookups by name below would have no column to find.
    if (row.empty())
        return;
    // The default stands in for NULL only; a column that the row lacks still throws. A row with 70
    // in top_rail_mm and NULL in the other widths gives 70 and five times 55.5625.
    top_rail_mm = row["top_rail_mm"].as<double>(standard_width_mm);
    bottom_rail_mm = row["bottom_rail_mm"].as<double>(standard_width_mm);
    mid_rail_mm = row["mid_rail_mm"].as<double>(standard_width_mm);
    left_stile_mm = row["left_stile_mm"].as<double>(standard_width_mm);
    right_stile_mm = row["right_stile_mm"].as<double>(standard_width_mm);
    mid_stile_mm = row["mid_stile_mm"].as<double>(standard_width_mm);
    is_auto_reduced = row["is_auto_reduced"].as<bool>(false);
    prevent_auto_reduction = row["prevent_auto_reduction"].as<bool>(false);
}

bool KV::RailsStilesRec::is_zero() const
{
    // One width away from 0 settles it, so five zeros and a 55.5625 give false. A new record gives
    // false too, as its widths start at the standard value.
    for (const double width : {top_rail_mm, bottom_rail_mm, mid_rail_mm, left_stile_mm, right_stile_mm, mid_stile_mm})
        if (!Vtl::mmApproximatelyEqual(width, 0.0))
            return false;
    return true;
}

// ------------------------------------------------------------------------------- doors and drawers

void KV::FramedDetailFields::read(const std::string& table, const std::string& description, std::uint64_t id)
{
    read(read_row("SELECT * FROM kelvane." + table + " WHERE id=", description, id));
}

void KV::FramedDetailFields::read(const pqxx::row& row)
{
    // The fields are filled in place and in order. If a NULL throws half way, the exception leaves
    // the constructor that called this, and the partly filled record goes with it.
    vertical_panels = row["vertical_panels"].as<std::int32_t>();
    horizontal_panels = row["horizontal_panels"].as<std::int32_t>();
    sample = row["sample"].as<bool>();
    reframe = row["reframe"].as<bool>();
    remake = row["remake"].as<bool>();
    no_charge = row["no_charge"].as<bool>();
    use_mini_profile = row["use_mini_profile"].as<bool>();
    // A NULL grain is read as "", which to_grain_direction turns into horizontal. A stored door
    // detail with no grain therefore reads horizontal, although a new door detail starts vertical.
    grain_direction = to_grain_direction(row["grain_direction"].as<std::string>(""));
    glass_panels = to_glass_panels(row["glass_panels"].as<std::string>(""));
    mullions_count = row["mullions_count"].as<std::int32_t>();
    mullions_width_mm = row["mullions_width_mm"].as<double>();
    detail_comment = row["detail_comment"].as<std::string>("");
}

KV::DoorDetailRec::DoorDetailRec() : FramedDetailFields(GrainDirection::vertical) {}

// Delegating to the default constructor first sets the vertical grain, which is then what id 0
// keeps.
KV::DoorDetailRec::DoorDetailRec(std::uint64_t id) : DoorDetailRec()
{
    if (id != 0)
        read("door_details", "building DoorDetailRec", id);
}

KV::DoorDetailRec::DoorDetailRec(const pqxx::row& row) : DoorDetailRec()
{
    // There is no test for a row without columns here, unlike in RailsStilesRec, so the caller
    // must pass a row that has the detail columns.
    read(row);
}

KV::DrawerDetailRec::DrawerDetailRec() : FramedDetailFields(GrainDirection::horizontal) {}

KV::DrawerDetailRec::DrawerDetailRec(std::uint64_t id) : DrawerDetailRec()
{
    if (id != 0)
        read("drawer_details", "building DrawerDetailRec", id);
}

KV::DrawerDetailRec::DrawerDetailRec(const pqxx::row& row) : DrawerDetailRec()
{
    read(row);
}

KV::DoorRec::DoorRec(std::uint64_t id)
{
    // A door with both custom rails and details takes four statements: the line, its rails and
    // stiles, the detail's id and the detail. With neither it takes two.
    if (id != 0)
        read_framed_line(*this, "doors", "building DoorRec", "door_details", "doors_id", id);
}

KV::DrawerRec::DrawerRec(std::uint64_t id)
{
    if (id != 0)
        read_framed_line(*this, "drawers", "building DrawerRec", "drawer_details", "drawers_id", id);
}

// ---------------------------------------------------------------------------- dovetail boxes

KV::BoxDetailRec::BoxDetailRec(std::uint64_t id)
{
    if (id == 0)
        return;
    const auto row = read_row("SELECT * FROM kelvane.box_details WHERE id=", "building BoxDetailRec", id);
    scoop = row["scoop"].as<bool>();
    remake = row["remake"].as<bool>();
    notch = row["notch"].as<std::string>("none");
    // The notch sizes are read without a default, so a NULL throws here and does not fall back to
    // the 31.75 of a new line.
    back_notch_mm = row["back_notch_mm"].as<double>();
    front_notch_mm = row["front_notch_mm"].as<double>();
    detail_comment = row["detail_comment"].as<std::string>("");
}

KV::BoxRec::BoxRec(std::uint64_t id)
{
    if (id == 0)
        return;
    const auto row = read_row("SELECT * FROM kelvane.boxes WHERE id=", "building BoxRec", id);
    height_mm = row["height_mm"].as<double>();
    depth_mm = row["depth_mm"].as<double>();
    width_mm = row["width_mm"].as<double>();
    quantity = row["quantity"].as<std::int32_t>();
    read_detail("SELECT id FROM kelvane.box_details WHERE boxes_id=", id, has_detail, detail);
}

// ---------------------------------------------------------------------------- butcher blocks

KV::ButcherBlockDetailRec::ButcherBlockDetailRec(std::uint64_t id)
{
    if (id == 0)
        return;
    const auto row = read_row("SELECT * FROM kelvane.butcher_block_details WHERE id=",
                              "building ButcherBlockDetailRec", id);
    // Each column of this row is read with its own default. Dropping one would turn a stored NULL
    // from a value into an exception.
    profile_long = row["profile_long"].as<std::int32_t>(0);
    profile_wide = row["profile_wide"].as<std::int32_t>(0);
    round_corners = row["round_corners"].as<std::int32_t>(0);
    round_corners_hours = row["round_corners_hours"].as<double>(0.0);
    angle_cuts = row["angle_cuts"].as<bool>(false);
    angle_cuts_hours = row["angle_cuts_hours"].as<double>(0.0);
    build_down_long = row["build_down_long"].as<std::int32_t>(0);
    build_down_wide = row["build_down_wide"].as<std::int32_t>(0);
    build_down_add_mm = row["build_down_add_mm"].as<double>(0.0);
    build_down_hours = row["build_down_hours"].as<double>(0.0);
    detail_comment = row["detail_comment"].as<std::string>("");
}

KV::ButcherBlockRec::ButcherBlockRec(std::uint64_t id)
{
    if (id == 0)
        return;
    const auto row = read_row("SELECT * FROM kelvane.butcher_blocks WHERE id=", "building ButcherBlockRec", id);
    // Sizes and quantity must be present in the stored line; only the detail columns above accept
    // NULL.
    width_mm = row["width_mm"].as<double>();
    quantity = row["quantity"].as<std::int32_t>();
    length_mm = row["length_mm"].as<double>();
    read_detail("SELECT id FROM kelvane.butcher_block_details WHERE butcher_blocks_id=", id, has_detail, detail);
}

// ---------------------------------------------------------------------------- solids

KV::SolidDetailRec::SolidDetailRec(std::uint64_t id)
{
    if (id == 0)
        return;
    const auto row = read_row("SELECT * FROM kelvane.solid_details WHERE id=", "building SolidDetailRec", id);
    spray_type = row["spray_type"].as<std::string>("S2S");
    profile_long = row["profile_long"].as<std::int32_t>(0);
    profile_wide = row["profile_wide"].as<std::int32_t>(0);
    round_corners = row["round_corners"].as<std::int32_t>(0);
    round_corners_hours = row["round_corners_hours"].as<double>(0.0);
    angle_cuts = row["angle_cuts"].as<bool>(false);
    angle_cuts_hours = row["angle_cuts_hours"].as<double>(0.0);
    detail_comment = row["detail_comment"].as<std::string>("");
}

KV::SolidRec::SolidRec(std::uint64_t id)
{
    if (id == 0)
        return;
    const auto row = read_row("SELECT * FROM kelvane.solid WHERE id=", "building SolidRec", id);
    // The type is the one column of the line that accepts NULL; the sizes and the quantity below
    // throw on it.
    solid_type = row["solid_type"].as<std::string>("");
    width_mm = row["width_mm"].as<double>();
    length_mm = row["length_mm"].as<double>();
    quantity = row["quantity"].as<std::int32_t>();
    read_detail("SELECT id FROM kelvane.solid_details WHERE solid_id=", id, has_detail, detail);
}

// ---------------------------------------------------------------------------- plywood

KV::PlywoodDetailRec::PlywoodDetailRec(std::uint64_t id)
{
    if (id == 0)
        return;
    const auto row = read_row("SELECT * FROM kelvane.plywood_details WHERE id=", "building PlywoodDetailRec", id);
    tape_type = row["tape_type"].as<std::string>("none");
    spray_type = row["spray_type"].as<std::string>("S2S");
    detail_comment = row["detail_comment"].as<std::string>("");
}

KV::PlywoodRec::PlywoodRec(std::uint64_t id)
{
    if (id == 0)
        return;
    const auto row = read_row("SELECT * FROM kelvane.plywood WHERE id=", "building PlywoodRec", id);
    plywood_type = row["plywood_type"].as<std::string>("");
    width_mm = row["width_mm"].as<double>();
    length_mm = row["length_mm"].as<double>();
    quantity = row["quantity"].as<std::int32_t>();
    read_detail("SELECT id FROM kelvane.plywood_details WHERE plywood_id=", id, has_detail, detail);
}

// ---------------------------------------------------------------------------- miscellaneous items

KV::MiscOrderRec::MiscOrderRec(const pqxx::row& row)
    : id(row["id"].as<std::uint64_t>()),
      orders_id(row["orders_id"].as<std::uint64_t>()),
      misc_items_id(row["misc_items_id"].as<std::uint64_t>()),
      comments(single_line_text(row, "comments")),
      quantity(row["quantity"].as<double>()),
      quantity_text(single_line_text(row, "quantity_text")),
      unit_price(row["unit_price"].as<std::string>("")),
      unit_text(single_line_text(row, "unit_text")),
      subtotal(row["subtotal"].as<std::string>(""))
{
}
