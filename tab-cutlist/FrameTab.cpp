/*
 * Builds the rails-and-stiles cut list of an order from its saved door and drawer rows, then shows
 * it as group boxes or sums it for printing. recalculate reads the group rows, add_order_frames
 * loads the pieces of each group and hands them to build_frame_parts, and the finished maps
 * replace the old ones. rebuild_tab and write_html only read maps, so they show what the last
 * completed recalculation left there.
 */
#include "FrameTab.h"

#include <ostream>

#include "CutlistTexts.h"
#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"

KV::FrameTab::FrameTab(OrderEditor& editor, CutlistOwner& owner_) : CutlistTab(editor, owner_, "frame cl")
{
    // Called here and not left to the base constructor, because by now maps exists and the call
    // reaches this class's version. An override in a further derived class would not be reached
    // from here.
    rebuild_tab();
}

void KV::FrameTab::recalculate(const OrderIds& order_ids)
{
    // The stamp is taken before the rows are read. If a save lands in between, the older stamp is
    // the one recorded, so a later call can still notice the change.
    const std::string stamp = last_updated_text(order_ids);
    if (!needs_recalculation(order_ids, stamp))
        return;

    // Read once, so that all groups of this run are counted in the same mode.
    const int rounding = owner.get_cutlist_rounding();
    const std::string order = std::to_string(order_ids.id);
    const auto doors = database_access->exec("SELECT * FROM kelvane.door_orders\tWHERE orders_id=" + order, "get doors");
    const auto drawers =
        database_access->exec("SELECT * FROM kelvane.drawer_orders\tWHERE orders_id=" + order, "get drawers");

    // Everything is collected in locals first. If a query or a conversion below throws, maps, the
    // additions and the recorded stamp keep their previous state.
    FrameCutlistMaps fresh;
    std::vector<CutlistAddition> fresh_additions;
    for (const auto& row : doors)
        add_door_order_frames(order_ids, rounding, row, fresh, fresh_additions);
    for (const auto& row : drawers)
        add_drawer_order_frames(order_ids, rounding, row, fresh, fresh_additions);

    maps = std::move(fresh);
    recalculated_at(stamp, std::move(fresh_additions));
    KV_LOG_TRACE << order_ids.id << ": r+s cutlist: done re-calculating the frame cutlist for doors and drawers";
}

void KV::FrameTab::add_door_order_frames(const OrderIds& order_ids, int rounding_mode, const pqxx::row& door_order,
                                         FrameCutlistMaps& into, std::vector<CutlistAddition>& additions)
{
    add_order_frames(order_ids, rounding_mode, door_order, true, into, additions);
}

void KV::FrameTab::add_drawer_order_frames(const OrderIds& order_ids, int rounding_mode, const pqxx::row& drawer_order,
                                           FrameCutlistMaps& into, std::vector<CutlistAddition>& additions)
{
    add_order_frames(order_ids, rounding_mode, drawer_order, false, into, additions);
}

void KV::FrameTab::add_order_frames(const OrderIds& order_ids, int rounding_mode, const pqxx::row& group_row,
                                    bool doors, FrameCutlistMaps& into, std::vector<CutlistAddition>& additions)
{
    // The word also forms the table and column names: "door" gives kelvane.doors and
    // door_orders_id. It therefore has to match the database schema, not just read well in the
    // log.
    const std::string kind = doors ? "door" : "drawer";
    const RailsStilesRec group = group_rails_and_stiles(group_row);
    const auto shape_id = group_row["shapes_id"].as<std::uint64_t>();
    const auto group_id = group_row["id"].as<std::uint64_t>();

    const auto rows = database_access->exec(
        "SELECT * FROM kelvane." + kind + "s WHERE " + kind + "_orders_id=" + std::to_string(group_id), "");
    KV_LOG_TRACE << order_ids.id << ": r+s cutlist: number of " << kind << "s matching " << kind << "_orders_id #"
                 << group_id << ": " << rows.size();

    // A frame profile that is not in the cache counts as not mitred.
    const auto profile = profiles.find(order_ids.frame_profiles_id);
    const bool mitre = profile != profiles.end() && profile->second.is_mitre_frame;
    // Null marks a drawer. For a door the pointer is always set, to a default record if the shape
    // is not in the cache; no_shape is declared out here so that it outlives the loop using the
    // pointer.
    const DoorShapeRec* shape = nullptr;
    DoorShapeRec no_shape;
    if (doors)
    {
        const auto found = door_shapes.find(shape_id);
        shape = found != door_shapes.end() ? &found->second : &no_shape;
    }

    for (const auto& row : rows)
    {
        const auto id = row["id"].as<std::uint64_t>();
        const FramedPiece piece = doors ? FramedPiece::door(id, DoorRec(id)) : FramedPiece::drawer(id, DrawerRec(id));
        CutlistAddition addition;
        addition.key = id;
        addition.type = piece.kind;
        // The call fills addition.parts, so the move comes after it. A piece for which it returns
        // false leaves no entry in additions.
        if (build_frame_parts(piece, group, mitre, shape, rounding_mode, into, addition.parts))
            additions.push_back(std::move(addition));
    }
}

void KV::FrameTab::rebuild_tab()
{
    // One layout position is handed from call to call, so clear_canvas comes first and fit_canvas
    // last, and the groups appear in the order in which they are added.
    int x = 10, y = 10, row_bottom = 10;
    clear_canvas(x, y, row_bottom);

    const auto order_id = owner.get_order_id();
    // Two different reasons for an empty tab: no recalculation has completed yet, or one has but
    // found no frame parts.
    if (!was_recalculated())
        show_message(cutlist_not_found_message(order_id), x, y, row_bottom);
    else if (!maps.has_parts())
        show_message(cutlist_empty_message(order_id, "frames"), x, y, row_bottom);

    const int rounding = owner.get_cutlist_rounding();
    // Without a config the setting reads as empty. Empty and any value other than "all" or "mid"
    // lead to the last branch, with nine separate groups.
    const std::string combined = config != nullptr ? config->get_string(key::CutlistCombined, "").toStdString() : "";
    const auto add = [&](const CutlistMap& group, const std::string& name) {
        add_group_labels(group, name, rounding, x, y, row_bottom, false);
    };
    if (combined == "all")
    {
        // Merged into a local map, so maps keeps its nine groups for write_html. Mullions stay a
        // group of their own in every mode.
        CutlistMap frames;
        for (const auto* map : {&maps.stiles, &maps.rails, &maps.mid_stiles, &maps.mid_rails, &maps.glass_stiles,
                                &maps.glass_rails, &maps.glass_mid_stiles, &maps.glass_mid_rails})
            merge_cutlist_maps(*map, frames);
        add(frames, "F");
        add(maps.mullions, "Mul");
    }
    else if (combined == "mid")
    {
        // Unlike "all", this mode keeps glass parts apart from the others; only mid stiles and mid
        // rails are joined.
        CutlistMap mids, glass_mids;
        merge_cutlist_maps(maps.mid_stiles, mids);
        merge_cutlist_maps(maps.mid_rails, mids);
        merge_cutlist_maps(maps.glass_mid_stiles, glass_mids);
        merge_cutlist_maps(maps.glass_mid_rails, glass_mids);
        add(maps.stiles, "S");
        add(maps.glass_stiles, "Glass S");
        add(maps.rails, "R");
        add(maps.glass_rails, "Glass R");
        add(mids, "M");
        add(glass_mids, "Glass M");
        add(maps.mullions, "Mul");
    }
    else
    {
        add(maps.stiles, "S");
        add(maps.glass_stiles, "Glass S");
        add(maps.rails, "R");
        add(maps.glass_rails, "Glass R");
        add(maps.mid_stiles, "MS");
        add(maps.glass_mid_stiles, "Glass MS");
        add(maps.mid_rails, "MR");
        add(maps.glass_mid_rails, "Glass MR");
        add(maps.mullions, "Mul");
    }

    fit_canvas(row_bottom);
    KV_LOG_TRACE << "rebuilt frame cutlist tab";
}

void KV::FrameTab::write_group_html(std::ostream&, const std::string&, const CutlistMap& group, FrameTotals& totals)
{
    totals.add_group(group, owner.get_cutlist_rounding());
}

void KV::FrameTab::write_html(std::ostream& stream)
{
    // One object collects all nine groups before anything is printed, so parts of equal rounded
    // width share a line and are rounded up once. Stiles of 400 mm and rails of 400 mm make 800
    // mm, 2.62 feet, written as 3; rounding each group would give 2 + 2. The CutlistCombined
    // setting plays no part here.
    FrameTotals totals;
    write_group_html(stream, "S", maps.stiles, totals);
    write_group_html(stream, "Glass S", maps.glass_stiles, totals);
    write_group_html(stream, "R", maps.rails, totals);
    write_group_html(stream, "Glass R", maps.glass_rails, totals);
    write_group_html(stream, "MS", maps.mid_stiles, totals);
    write_group_html(stream, "Glass MS", maps.glass_mid_stiles, totals);
    write_group_html(stream, "MR", maps.mid_rails, totals);
    write_group_html(stream, "Glass MR", maps.glass_mid_rails, totals);
    write_group_html(stream, "Mul", maps.mullions, totals);
    totals.write_html(stream);
}
