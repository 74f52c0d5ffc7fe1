/*
 * Lists misc categories and misc items from the database and edits one row at a time. Each tab's
 * constructor sets the headings and the delete description, reload() runs the list query, and
 * create_editor() hands the caller an editor for one database id. An editor builds its form first
 * and then loads the row into it, because the short field ids such as "D" are what ties form,
 * loaded columns and saved values together. save() writes the row and a record of the change in
 * one transaction and commits last.
 */
#include "AdminTabsMisc.h"

#include "AdminStatements.h"
#include "KVDatabaseAccess.h"
#include "KVUtilities.h"

// Categories

KVAdmin::AdminTabMiscCategories::AdminTabMiscCategories() : AdminTabBase("misc categories")
{
    add_columns({{"ID", 10}, {"Name", 50}});
    // Deletion is described here rather than coded: the table, the noun for messages, the hint
    // about remaining references and the name of the calling operation all travel in this one
    // description.
    set_delete({DeleteKind::guarded, DeleteRule::first_row, "misc_categories", "misc category",
                "(Is this category still referenced by a misc item in the database?)", "",
                "KVAdmin::AdminTabMiscCategories::delete_id"});
}

void KVAdmin::AdminTabMiscCategories::reload()
{
    // Two expressions for two headings, in the same order; a new column needs a change in both
    // places.
    reload_from("SELECT id, name FROM kelvane.misc_categories ORDER BY name");
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabMiscCategories::create_editor(int row, std::uint64_t db_id)
{
    return std::make_unique<AdminEditMiscCategories>(row, db_id);
}

KVAdmin::AdminEditMiscCategories::AdminEditMiscCategories(int, std::uint64_t db_id)
{
    build_form({FormStyle::chained, 75, 0}, {{"A", "id", "B", FieldKind::id_label}, {"C", "name", "D", FieldKind::text}});
    setSize(300, 90);
    // The id is appended to this text, so the statement has to end with "WHERE id=". "B" and "D"
    // must be ids that build_form() has already created.
    load_row("SELECT id, name FROM kelvane.misc_categories WHERE id=", db_id, {{"B", "id"}, {"D", "name"}});
}

void KVAdmin::AdminEditMiscCategories::save(std::uint64_t db_id)
{
    KV::DBT t(admin_database(), "save misc categories");
    // The name is picked once, inside the transaction, and used for both the row and the change
    // record, so the two cannot differ.
    const auto name = picked_name(t, "D", "misc_categories", db_id);
    store_row(t, "misc_categories", {{"name", name, "D"}}, db_id);
    record_admin_change(t, "save misc category " + name);
    t.commit();
}

// Items

KVAdmin::AdminTabMiscItems::AdminTabMiscItems() : AdminTabBase("misc items")
{
    add_columns({{"ID", 10},
                 {"Category ID", 10},
                 {"Category Name", 50},
                 {"Name", 50},
                 {"Cost", 50},
                 {"Unit", 50},
                 {"Show In Comment", 50},
                 {"Count In Schedule", 50},
                 {"Assembly Shifts", 50},
                 {"Custom Shifts", 50}});
    auto deleting_items = DeleteDescription{DeleteKind::guarded, DeleteRule::first_row, "misc_items", "misc item",
                                            "(Is this item still used in an order in the database?)", "",
                                            "KVAdmin::AdminTabMiscItems::delete_id"};
    // The list query returns "cat_name" and "item_name" but no plain "name", so the column that
    // names a row has to be given here. Renaming the alias in reload() means changing it here too.
    deleting_items.name_column = "item_name";
    set_delete(deleting_items);
}

void KVAdmin::AdminTabMiscItems::reload()
{
    // Ten expressions follow the order of the ten headings. Flags show blank when true and NO
    // otherwise, a NULL flag included, so only the exceptions stand out. A shift count of 0 is
    // blank while 3 shows as "3"; the cast to TEXT is needed because both branches of a CASE must
    // have one type, and '' is not a number. Items without a matching category have a NULL
    // cat_name, which PostgreSQL sorts last.
    reload_from("SELECT item.id, misc_categories_id AS cat_id, cat.name AS cat_name, item.name AS item_name, "
                "unit_price, unit_text, CASE WHEN show_in_comment_box THEN '' ELSE 'NO' END AS show_in_comment_box, "
                "CASE WHEN count_in_schedule THEN '' ELSE 'NO' END AS count_in_schedule, CASE WHEN assembly_shifts=0 "
                "THEN '' ELSE assembly_shifts::TEXT END, CASE WHEN custom_shifts=0 THEN '' ELSE custom_shifts::TEXT "
                "END FROM kelvane.misc_items AS item LEFT OUTER JOIN kelvane.misc_categories AS cat ON "
                "item.misc_categories_id=cat.id ORDER BY cat_name, item_name");
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabMiscItems::create_editor(int row, std::uint64_t db_id)
{
    return std::make_unique<AdminEditMiscItems>(row, db_id);
}

KVAdmin::AdminEditMiscItems::AdminEditMiscItems(int, std::uint64_t db_id)
{
    build_form({FormStyle::chained, 125, 0}, {{"A", "id", "B", FieldKind::id_label},
                                              {"C", "category", "D", FieldKind::text},
                                              {"E", "name", "F", FieldKind::text},
                                              {"G", "cost", "H", FieldKind::text},
                                              {"I", "unit", "J", FieldKind::text},
                                              {"K_caption", "", "K_slot", FieldKind::plain_label},
                                              {"L_caption", "", "L_slot", FieldKind::plain_label},
                                              {"M", "assembly shifts", "N", FieldKind::text},
                                              {"O", "custom shifts", "P", FieldKind::text}});
    // "K_slot" and "L_slot" are rows of the form just built, so the toggles can only be added
    // after build_form(). From here on they are addressed as "K" and "L".
    toggles.add(*this, "K_slot", "K", "show in comment box");
    toggles.add(*this, "L_slot", "L", "count when generating schedules");
    setSize(350, 265);
    const std::vector<std::pair<std::string, std::string>> fields = {{"D", "misc_categories_id"},
                                                                     {"F", "name"},
                                                                     {"H", "unit_price"},
                                                                     {"J", "unit_text"},
                                                                     {"N", "assembly_shifts"},
                                                                     {"P", "custom_shifts"}};
    // Binding comes before the early return below, so the fields of a new item are bound to their
    // columns as well.
    for (const auto& [id, column] : fields)
        bind_column(id, column);
    // Id 0 stands for an item not yet stored: there is no row to read and the form keeps its
    // initial state.
    if (db_id == 0)
        return;
    const auto result = admin_database().exec1("SELECT * FROM kelvane.misc_items WHERE id=" + KV::id_or_null(db_id), "");
    const auto row = result[0];
    set_text("B", field_text(row["id"]));
    for (const auto& [id, column] : fields)
        show_stored(id, column, row[column]);
    // The two flags live in toggles, not text fields, so they are missing from the list above and
    // are set one by one.
    toggles.set("K", read_bool(row["show_in_comment_box"]));
    toggles.set("L", read_bool(row["count_in_schedule"]));
}

void KVAdmin::AdminEditMiscItems::save(std::uint64_t db_id)
{
    KV::DBT t(admin_database(), "save misc items");
    const auto esc = escape_for(t);
    const auto name = picked_name(t, "F", "misc_items", db_id);
    // Each entry holds the column, the value as SQL text and the id of the field it came from. The
    // unit is free text and goes through quoted(), so an apostrophe in it cannot end the literal
    // early.
    store_row(t, "misc_items",
              {{"misc_categories_id", id_of("D", false), "D"},
               {"name", name, "F"},
               {"unit_price", amount("H", span::cost), "H"},
               {"unit_text", quoted(esc, text("J")), "J"},
               {"show_in_comment_box", bool_text(toggles.get("K"), BoolSpelling::quoted_upper), "K"},
               {"count_in_schedule", bool_text(toggles.get("L"), BoolSpelling::quoted_upper), "L"},
               {"assembly_shifts", whole("N", span::shifts), "N"},
               {"custom_shifts", whole("P", span::shifts), "P"}},
              db_id);
    record_admin_change(t, "save misc item " + name);
    t.commit();
}
