/*
 * Computes the panel blanks of an order from its saved door and drawer rows, then shows them as
 * group boxes or writes them as HTML. recalculate reads the group rows, add_order_panels loads the
 * pieces of each group and passes them to build_panel_part, and the complete maps replace the old
 * ones. rebuild_tab and write_html take the sizes from maps but ask the owner for the profile and
 * rounding mode at the time of the call. A profile or shape missing from its cache gives an empty
 * name or a default record, not an error.
 */
#include "PanelTab.h"

#include "CutlistTexts.h"
#include "KVDatabaseAccess.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"

namespace
{
    std::string profile_name(std::uint64_t id)
    {
        // find leaves the cache as it is, where operator[] would insert an empty record for an
        // unknown id.
        const auto found = KV::profiles.find(id);
        return found == KV::profiles.end() ? std::string() : found->second.name;
    }
}

KV::PanelTab::PanelTab(OrderEditor& editor, CutlistOwner& owner_) : CutlistTab(editor, owner_, "panel cl")
{
    rebuild_tab();
}

void KV::PanelTab::recalculate(const OrderIds& order_ids)
{
    // Taken before the queries, so a save that happens while they run is not hidden behind a newer
    // stamp.
    const std::string stamp = last_updated_text(order_ids);
    if (!needs_recalculation(order_ids, stamp))
        return;

    const int rounding = owner.get_cutlist_rounding();
    const std::string order = std::to_string(order_ids.id);
    const auto doors = database_access->exec("SELECT * FROM kelvane.door_orders   WHERE orders_id=" + order, "get doors");
    const auto drawers = database_access->exec("SELECT * FROM kelvane.drawer_orders WHERE orders_id=" + order, "get drawers");

    // Filled apart from maps, so an exception halfway through leaves the shown cut list and its
    // stamp as they were.
    PanelCutlistMaps fresh;
    std::vector<CutlistAddition> fresh_additions;
    for (const auto& row : doors)
        add_door_order_panels(order_ids, rounding, row, fresh, fresh_additions);
    for (const auto& row : drawers)
        add_drawer_order_panels(order_ids, rounding, row, fresh, fresh_additions);

    maps = std::move(fresh);
    recalculated_at(stamp, std::move(fresh_additions));
    KV_LOG_TRACE << order_ids.id << ": panel cutlist: done re-calculating the panel cutlist for doors and drawers";
}

void KV::PanelTab::add_door_order_panels(const OrderIds& order_ids, int rounding_mode, const pqxx::row& door_order,
                                         PanelCutlistMaps& into, std::vector<CutlistAddition>& additions)
{
    add_order_panels(order_ids, rounding_mode, door_order, true, into, additions);
}

void KV::PanelTab::add_drawer_order_panels(const OrderIds& order_ids, int rounding_mode, const pqxx::row& drawer_order,
                                           PanelCutlistMaps& into, std::vector<CutlistAddition>& additions)
{
    add_order_panels(order_ids, rounding_mode, drawer_order, false, into, additions);
}

void KV::PanelTab::add_order_panels(const OrderIds& order_ids, int rounding_mode, const pqxx::row& group_row,
                                    bool doors, PanelCutlistMaps& into, std::vector<CutlistAddition>& additions)
{
    // Used for the SQL names as well as the log: "drawer" gives kelvane.drawers and
    // drawer_orders_id.
    const std::string kind = doors ? "door" : "drawer";
    const RailsStilesRec group = group_rails_and_stiles(group_row);
    const auto shape_id = group_row["shapes_id"].as<std::uint64_t>();
    const auto group_id = group_row["id"].as<std::uint64_t>();

    const auto rows = database_access->exec(
        "SELECT * FROM kelvane." + kind + "s WHERE " + kind + "_orders_id=" + std::to_string(group_id), "");
    KV_LOG_TRACE << order_ids.id << ": panel cutlist: number of " << kind << "s matching " << kind << "_orders_id #"
                 << group_id << ": " << rows.size();

    // The same shapes_id column is looked up in different caches for doors and drawers, so the
    // flag has to match the table the row came from. An unknown id leaves the name empty.
    std::string shape_name;
    if (doors)
    {
        const auto found = door_shape_names.find(shape_id);
        if (found != door_shape_names.end())
            shape_name = found->second;
    }
    else
    {
        const auto found = drawer_shapes.find(shape_id);
        if (found != drawer_shapes.end())
            shape_name = found->second.name;
    }
    const auto profile = profiles.find(order_ids.panel_profiles_id);
    // A named local, because panel_profile may refer to it throughout the loop below. The profile
    // belongs to the order, so all pieces of the group share it.
    const ProfileRec no_profile;
    const ProfileRec& panel_profile = profile != profiles.end() ? profile->second : no_profile;

    for (const auto& row : rows)
    {
        const auto id = row["id"].as<std::uint64_t>();
        const FramedPiece piece = doors ? FramedPiece::door(id, DoorRec(id)) : FramedPiece::drawer(id, DrawerRec(id));
        // Every piece yields an addition here, whereas the frame tab skips some. The builder gets
        // the door or drawer map as the target and also the whole set, which gives it access to
        // glass and mini_panels.
        additions.push_back(build_panel_part(piece, group, panel_profile, shape_name, rounding_mode,
                                             doors ? into.door_panels : into.drawer_panels, into));
    }
}

std::string KV::PanelTab::panel_profile_name() const
{
    return profile_name(owner.get_panel_profiles_id());
}

std::string KV::PanelTab::mini_profile_name() const
{
    // If panel profile 7 has related_mini_id 12, the result is the name of profile 12, or empty
    // when 12 is not in the cache; it does not fall back to 7 then. Only a related id of 0 gives
    // the name of 7 itself.
    const auto found = profiles.find(owner.get_panel_profiles_id());
    if (found == profiles.end())
        return "";
    if (found->second.related_mini_id != 0)
        return profile_name(found->second.related_mini_id);
    return found->second.name;
}

void KV::PanelTab::rebuild_tab()
{
    int x = 10, y = 10, row_bottom = 10;
    clear_canvas(x, y, row_bottom);

    const auto order_id = owner.get_order_id();
    if (!was_recalculated())
        show_message(cutlist_not_found_message(order_id), x, y, row_bottom);
    else if (!maps.has_parts())
        show_message(cutlist_empty_message(order_id, "panels"), x, y, row_bottom);

    const std::string mini = mini_profile_name();
    const int rounding = owner.get_cutlist_rounding();
    // The tab puts glass before the mini profile's panels, while write_html prints them the other
    // way round.
    add_group_labels(maps.door_panels, "Door", rounding, x, y, row_bottom, true);
    add_group_labels(maps.drawer_panels, "Drawer", rounding, x, y, row_bottom, true);
    add_group_labels(maps.glass, "Glass", rounding, x, y, row_bottom, true);
    add_group_labels(maps.mini_panels, mini, rounding, x, y, row_bottom, true);

    fit_canvas(row_bottom);
    KV_LOG_TRACE << "rebuilt panel cutlist tab";
}

void KV::PanelTab::write_group_html(std::ostream& stream, const std::string& group_name, const CutlistMap& group)
{
    // The owner serves as the formatter of the sizes, and its rounding mode is read anew for each
    // group instead of being kept from recalculate.
    write_panel_group_html(stream, group_name, group, owner, owner.get_cutlist_rounding());
}

void KV::PanelTab::write_html(std::ostream& stream)
{
    // The names are passed on as they are, because write_panel_group_html escapes them and doing
    // it here would escape them twice. With an unknown profile the heading is just " door panel".
    const std::string panel = panel_profile_name();
    write_group_html(stream, panel + " door panel", maps.door_panels);
    write_group_html(stream, panel + " drawer panel", maps.drawer_panels);
    write_group_html(stream, mini_profile_name() + " panel", maps.mini_panels);
    write_group_html(stream, "Glass", maps.glass);
}
