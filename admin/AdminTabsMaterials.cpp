/*
 * Maintains four lists of materials: wood types, finish types, finish details and mouldings, each
 * with a tab and an editor. Editors with text fields alone are filled by load_row; those with a
 * yes/no column place a toggle and use load_with_toggle, which reads fields and toggle from one
 * row. Every save follows the same order: open a transaction, obtain the name through picked_name,
 * store the row, record the change, commit. The field ids given to build_form are the link between
 * loading and saving.
 */
#include "AdminTabsMaterials.h"

#include "AdminStatements.h"
#include "KVDatabaseAccess.h"
#include "KVUtilities.h"

namespace
{
    using namespace KVAdmin;


    /// Adds a toggle button under its component id at a relative-rectangle position.
    void place_toggle(juce::Component& parent, juce::ToggleButton& toggle, const char* id, const char* position)
    {
        // The order matters: relative positions find their neighbours by component id within the
        // parent, so the toggle needs its id and its parent before the rectangle is applied.
        toggle.setComponentID(id);
        parent.addAndMakeVisible(toggle);
        juce::RelativeRectangle(position).applyToComponent(toggle);
    }

    /// Reads row `db_id` (none for 0) into the editor's fields and its toggle; a NULL boolean cannot be
    /// read and throws.
    void load_with_toggle(AdminEditBase& editor, const std::string& sql, std::uint64_t db_id,
                          const std::vector<std::pair<std::string, std::string>>& columns, juce::ToggleButton& toggle,
                          const char* flag_column)
    {
        // Done before the early return, so that the fields of a new row are bound to their columns
        // as well.
        for (const auto& [id, column] : columns)
            editor.bind_column(id, column);
        if (db_id == 0)
            return;
        // The id is appended to the text, so sql has to end in "WHERE id=". The query must also
        // return flag_column besides the listed columns.
        const auto result = admin_database().exec1(sql + KV::id_or_null(db_id), "");
        const auto row = result[0];
        for (const auto& [id, column] : columns)
            editor.show_stored(id, column, row[column]);
        // Filling the form is not a user's click, so listeners are not told.
        toggle.setToggleState(read_bool(row[flag_column]), juce::dontSendNotification);
    }
}

// Wood types

KVAdmin::AdminTabWood::AdminTabWood() : AdminTabBase("wood")
{
    add_columns({{"ID", 10}, {"Name", 50}});
    set_delete({DeleteKind::guarded, DeleteRule::first_row, "wood_types", "wood type",
                "(Is this wood type still referenced in the cost table or in an order in the database?)", "",
                "KVAdmin::AdminTabWood::delete_id"});
}

void KVAdmin::AdminTabWood::reload()
{
    reload_from("SELECT id, name FROM kelvane.wood_types ORDER BY name");
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabWood::create_editor(int row, std::uint64_t db_id)
{
    return std::make_unique<AdminEditWood>(row, db_id);
}

KVAdmin::AdminEditWood::AdminEditWood(int, std::uint64_t db_id)
{
    build_form({FormStyle::chained, 75, 0}, {{"A", "id", "B", FieldKind::id_label}, {"C", "name", "D", FieldKind::text}});
    setSize(300, 110);
    // The query below selects the name alone, so the id label is filled from db_id here. For a new
    // row it is left as the form made it.
    if (db_id != 0)
        set_text("B", KV::id_or_null(db_id));
    load_row("SELECT name FROM kelvane.wood_types WHERE id=", db_id, {{"D", "name"}});
}

void KVAdmin::AdminEditWood::save(std::uint64_t db_id)
{
    KV::DBT t(admin_database(), "save wood");
    // Reads field D; the resulting name is used both for the row and in the change record.
    const auto name = picked_name(t, "D", "wood_types", db_id);
    store_row(t, "wood_types", {{"name", name, "D"}}, db_id);
    record_admin_change(t, "save wood type " + name);
    t.commit();
}

// Finish types

KVAdmin::AdminTabFinishTypes::AdminTabFinishTypes() : AdminTabBase("finish types")
{
    add_columns({{"ID", 10}, {"Name", 50}, {"Colour", 50}, {"Type", 50}, {"Cost Adjusted", 50}});
}

void KVAdmin::AdminTabFinishTypes::reload()
{
    // Static, so the position among the four sort orders survives from one reload to the next and
    // is shared by all tabs of this class.
    static int counter = 0;
    // The later columns of an order settle ties: finishes of the same colour, for instance, are
    // sorted by name.
    reload_rotating("SELECT id, name, colour, fin_type, can_be_adjusted FROM kelvane.finish_types",
                    {{"name", "name"},
                     {"colour, name", "colour"},
                     {"fin_type, name", "type"},
                     {"can_be_adjusted, fin_type, name", "cost adjusted"}},
                    counter);
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabFinishTypes::create_editor(int row, std::uint64_t db_id)
{
    return std::make_unique<AdminEditFinishTypes>(row, db_id);
}

KVAdmin::AdminEditFinishTypes::AdminEditFinishTypes(int, std::uint64_t db_id)
{
    build_form({FormStyle::chained, 100, 0}, {{"A", "id", "B", FieldKind::id_label},
                                              {"C", "name", "D", FieldKind::text},
                                              {"E", "colour", "F", FieldKind::text},
                                              {"G", "finish type", "H", FieldKind::text}});
    // Needs field H from build_form, since it takes its sides from there: 5 pixels below H,
    // equally wide and 20 high. With H ending at 95 the toggle runs from 100 to 120.
    place_toggle(*this, adjustable, "I", "H.left, H.bottom + 5, H.right, top + 20");
    setSize(300, 170);
    // The toggle is not among the pairs, which are for text fields; its column is passed
    // separately.
    load_with_toggle(*this, "SELECT * FROM kelvane.finish_types WHERE id=", db_id,
                     {{"B", "id"}, {"D", "name"}, {"F", "colour"}, {"H", "fin_type"}}, adjustable, "can_be_adjusted");
}

void KVAdmin::AdminEditFinishTypes::save(std::uint64_t db_id)
{
    KV::DBT t(admin_database(), "save finish types");
    const auto esc = escape_for(t);
    const auto name = picked_name(t, "D", "finish_types", db_id);
    // The id "I" given with can_be_adjusted is the one the toggle received in the constructor.
    store_row(t, "finish_types",
              {{"name", name, "D"},
               {"colour", quoted(esc, text("F")), "F"},
               {"fin_type", quoted(esc, text("H")), "H"},
               {"can_be_adjusted", bool_text(adjustable.getToggleState(), BoolSpelling::quoted_lower), "I"}},
              db_id);
    record_admin_change(t, "save finish type " + name);
    t.commit();
}

// Finish details

KVAdmin::AdminTabFinishDetails::AdminTabFinishDetails() : AdminTabBase("finish details")
{
    add_columns({{"ID", 10}, {"Name", 50}});
}

void KVAdmin::AdminTabFinishDetails::reload()
{
    reload_from("SELECT id, name FROM kelvane.finish_details ORDER BY name");
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabFinishDetails::create_editor(int row, std::uint64_t db_id)
{
    return std::make_unique<AdminEditFinishDetails>(row, db_id);
}

KVAdmin::AdminEditFinishDetails::AdminEditFinishDetails(int, std::uint64_t db_id)
{
    build_form({FormStyle::chained, 75, 0}, {{"A", "id", "B", FieldKind::id_label}, {"C", "name", "D", FieldKind::text}});
    setSize(300, 90);
    // The id is selected as well, so its label is filled like any other field and stays untouched
    // for a new row.
    load_row("SELECT id, name FROM kelvane.finish_details WHERE id=", db_id, {{"B", "id"}, {"D", "name"}});
}

void KVAdmin::AdminEditFinishDetails::save(std::uint64_t db_id)
{
    KV::DBT t(admin_database(), "save finish details");
    // Runs inside the transaction that stores the row, as in the other editors here.
    const auto name = picked_name(t, "D", "finish_details", db_id);
    store_row(t, "finish_details", {{"name", name, "D"}}, db_id);
    record_admin_change(t, "save finish detail " + name);
    t.commit();
}

// Mouldings

KVAdmin::AdminTabMoulding::AdminTabMoulding() : AdminTabBase("moulding")
{
    add_columns({{"ID", 10}, {"Name", 50}, {"Onlay", 50}, {"Cost", 50}});
    set_delete({DeleteKind::guarded, DeleteRule::first_row, "moulding", "moulding",
                "(Is this moulding still referenced by an existing order in the database?)", "",
                "KVAdmin::AdminTabMoulding::delete_id"});
}

void KVAdmin::AdminTabMoulding::reload()
{
    // A NULL onlay falls to the ELSE branch and is listed as 'false'. The editor reads the raw
    // column instead of this text.
    reload_from("SELECT id, name, CASE WHEN onlay THEN 'TRUE' ELSE 'false' END AS onlay, cost FROM kelvane.moulding "
                "ORDER BY name");
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabMoulding::create_editor(int row, std::uint64_t db_id)
{
    return std::make_unique<AdminEditMoulding>(row, db_id);
}

KVAdmin::AdminEditMoulding::AdminEditMoulding(int, std::uint64_t db_id)
{
    // Shared by both build_form calls, so the cost row gets the same measures as the rows above
    // it.
    const FormGrid grid{FormStyle::chained, 75, 0};
    build_form(grid, {{"A", "id", "B", FieldKind::id_label}, {"C", "name", "D", FieldKind::text}});
    // Placed between the two calls because it hangs below D, and the cost row in turn hangs below
    // it.
    place_toggle(*this, onlay, "E", "D.left, D.bottom + 5, D.right, top + 20");
    // The cost row sits under the toggle, which has no caption.
    build_form(grid, {{"F", "cost", "G", FieldKind::text}});
    // Replaces the position build_form gave the cost row. The caption keeps the left and right
    // edges of C, the field those of the toggle E, both 5 pixels below E: with E ending at 70 they
    // run from 75 to 95.
    juce::RelativeRectangle("C.left, E.bottom + 5, C.right, top + 20").applyToComponent(*find("F"));
    juce::RelativeRectangle("E.left, E.bottom + 5, E.right, top + 20").applyToComponent(*find("G"));
    setSize(250, 150);
    load_with_toggle(*this, "SELECT * FROM kelvane.moulding WHERE id=", db_id, {{"B", "id"}, {"D", "name"}, {"G", "cost"}},
                     onlay, "onlay");
}

void KVAdmin::AdminEditMoulding::save(std::uint64_t db_id)
{
    KV::DBT t(admin_database(), "save moulding");
    const auto name = picked_name(t, "D", "moulding", db_id);
    // The cost passes through amount with the range span::cost, while the toggle's state becomes
    // an unquoted upper-case SQL boolean.
    store_row(t, "moulding",
              {{"name", name, "D"},
               {"onlay", bool_text(onlay.getToggleState(), BoolSpelling::bare_upper), "E"},
               {"cost", amount("G", span::cost), "G"}},
              db_id);
    record_admin_change(t, "save moulding " + name);
    t.commit();
}
