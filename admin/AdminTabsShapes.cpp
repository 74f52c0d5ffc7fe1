/*
 * Lets an administrator list, edit and delete the door and drawer shapes kept in the database. A
 * tab's reload() fills its table from a SELECT, and create_editor() opens a form for the database
 * id of one row. The form's constructor builds the fields and loads the stored row into them;
 * save() reads the fields back, stores them and records the change under one transaction object.
 * The letters given to build_form link these steps, so a field renamed there must also be renamed
 * where it is loaded and saved.
 */
#include "AdminTabsShapes.h"

#include "AdminStatements.h"
#include "KVDatabaseAccess.h"
#include "KVUtilities.h"

// Door shapes

KVAdmin::AdminTabDoorShapes::AdminTabDoorShapes() : AdminTabBase("door shapes")
{
    // The headings stand in the order of the columns that reload() selects, so a column added to
    // one needs the same place in the other.
    add_columns({{"ID", 10},
                 {"Name", 50},
                 {"Sort Index", 50},
                 {"Add To Top Rail (mm)", 50},
                 {"Add To Bottom Rail (mm)", 50}});
    set_delete({DeleteKind::guarded, DeleteRule::first_row, "door_shapes", "door shape",
                "(Is this door shape still used in an order in the database?)", "",
                "KVAdmin::AdminTabDoorShapes::delete_id"});
}

void KVAdmin::AdminTabDoorShapes::reload()
{
    // The sort index decides the order and the name settles ties: two shapes with idx 3 appear by
    // name. PostgreSQL puts rows with a null idx last.
    reload_from("SELECT id, name, idx, add_to_top_rail_mm, add_to_bottom_rail_mm FROM kelvane.door_shapes "
                "ORDER BY idx, name");
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabDoorShapes::create_editor(int row, std::uint64_t db_id)
{
    return std::make_unique<AdminEditDoorShapes>(row, db_id);
}

KVAdmin::AdminEditDoorShapes::AdminEditDoorShapes(int, std::uint64_t db_id)
{
    build_form({FormStyle::chained, 175, 0}, {{"A", "id", "B", FieldKind::id_label},
                                              {"C", "name", "D", FieldKind::text},
                                              {"E", "sort index", "F", FieldKind::text},
                                              {"G", "add to top rail (mm)", "H", FieldKind::text},
                                              {"I", "add to bottom rail (mm)", "J", FieldKind::text}});
    setSize(400, 175);
    // The pairs tie a field to a column by its name, so SELECT * does not depend on the order of
    // the table's columns.
    load_row("SELECT * FROM kelvane.door_shapes WHERE id=", db_id,
             {{"B", "id"}, {"D", "name"}, {"F", "idx"}, {"H", "add_to_top_rail_mm"}, {"J", "add_to_bottom_rail_mm"}});
}

void KVAdmin::AdminEditDoorShapes::save(std::uint64_t db_id)
{
    KV::DBT t(admin_database(), "save door shapes");
    const auto name = picked_name(t, "D", "door_shapes", db_id);
    // An entry holds the column, its new value and the id of the field that the value came from.
    store_row(t, "door_shapes",
              {{"name", name, "D"},
               {"idx", whole("F", span::integer_column), "F"},
               {"add_to_top_rail_mm", length_mm("H", span::size_mm), "H"},
               {"add_to_bottom_rail_mm", length_mm("J", span::size_mm), "J"}},
              db_id);
    // The change record goes through the same t as the row and before the commit, so that the two
    // are committed together.
    record_admin_change(t, "save door shape " + name);
    t.commit();
}

// Drawer shapes

KVAdmin::AdminTabDrawerShapes::AdminTabDrawerShapes() : AdminTabBase("drawer shapes")
{
    add_columns({{"ID", 10}, {"Name", 50}, {"Sort Index", 50}, {"Rails", 50}, {"Stiles", 50}, {"MDF", 50}});
    set_delete({DeleteKind::guarded, DeleteRule::first_row, "drawer_shapes", "drawer shape",
                "(Is this drawer shape still used in an order in the database?)", "",
                "KVAdmin::AdminTabDrawerShapes::delete_id"});
}

void KVAdmin::AdminTabDrawerShapes::reload()
{
    // The ELSE branch catches null as well as false, so a shape whose flag was never set is listed
    // as 'false'.
    reload_from("SELECT id, name, idx, CASE WHEN has_rails  THEN 'TRUE' ELSE 'false' END AS has_rails, CASE WHEN "
                "has_stiles THEN 'TRUE' ELSE 'false' END AS has_stiles, CASE WHEN may_be_mdf THEN 'TRUE' ELSE "
                "'false' END AS may_be_mdf FROM kelvane.drawer_shapes ORDER BY idx, name");
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabDrawerShapes::create_editor(int row, std::uint64_t db_id)
{
    return std::make_unique<AdminEditDrawerShapes>(row, db_id);
}

KVAdmin::AdminEditDrawerShapes::AdminEditDrawerShapes(int, std::uint64_t db_id)
{
    // The three slot labels have no text of their own: they mark the places in the form for the
    // toggles added below.
    build_form({FormStyle::chained, 75, 0}, {{"A", "id", "B", FieldKind::id_label},
                                             {"C", "name", "D", FieldKind::text},
                                             {"E", "sort index", "F", FieldKind::text},
                                             {"G", "", "rails_slot", FieldKind::plain_label},
                                             {"I", "", "stiles_slot", FieldKind::plain_label},
                                             {"K", "", "mdf_slot", FieldKind::plain_label}});
    // The first id names the slot and the second the toggle itself; set() and get() use the second
    // one, here H, J and L.
    toggles.add(*this, "rails_slot", "H", "has rails");
    toggles.add(*this, "stiles_slot", "J", "has stiles");
    toggles.add(*this, "mdf_slot", "L", "may be mdf");
    setSize(300, 200);
    // The columns are bound before the early return, so a form opened with id 0, which has no row
    // to load, has its bindings too.
    bind_column("D", "name");
    bind_column("F", "idx");
    if (db_id == 0)
        return;
    const auto result = admin_database().exec1("SELECT * FROM kelvane.drawer_shapes WHERE id=" + KV::id_or_null(db_id), "");
    const auto row = result[0];
    set_text("B", field_text(row["id"]));
    show_stored("D", "name", row["name"]);
    show_stored("F", "idx", row["idx"]);
    toggles.set("H", read_bool(row["has_rails"]));
    toggles.set("J", read_bool(row["has_stiles"]));
    toggles.set("L", read_bool(row["may_be_mdf"]));
}

void KVAdmin::AdminEditDrawerShapes::save(std::uint64_t db_id)
{
    KV::DBT t(admin_database(), "save drawer shapes");
    const auto name = picked_name(t, "D", "drawer_shapes", db_id);
    // The flags come from the toggles by their own ids, not from the slot labels, and share one
    // spelling for the statement.
    store_row(t, "drawer_shapes",
              {{"name", name, "D"},
               {"idx", whole("F", span::integer_column), "F"},
               {"has_rails", bool_text(toggles.get("H"), BoolSpelling::bare_upper), "H"},
               {"has_stiles", bool_text(toggles.get("J"), BoolSpelling::bare_upper), "J"},
               {"may_be_mdf", bool_text(toggles.get("L"), BoolSpelling::bare_upper), "L"}},
              db_id);
    record_admin_change(t, "save drawer shape " + name);
    t.commit();
}
