/*
 * Lists and edits the row of default values. The editor is driven by one table, `fields`: its
 * constructor builds the form and loads the row from it, and save() turns each entry into an SQL
 * value according to its kind. A new entry therefore reaches form, loading and saving at once,
 * while the list's headings and SELECT have to be extended by hand.
 */
#include "AdminTabDefaultValues.h"

#include "AdminStatements.h"
#include "KVDatabaseAccess.h"
#include "KVUtilities.h"

namespace
{
    // Decides only how save() converts a field; on the form every kind is a plain text field.
    enum class Kind
    {
        id,          ///< a row that must be named
        optional_id, ///< a row, or none for an empty field
        percentage,  ///< a sales tax in percent (5 is 5 %)
        text
    };

    // The column name serves both to read the stored value and to write it back. The ids must be
    // unique within the table, since fields are found by them.
    struct Field
    {
        const char* caption_id;
        const char* caption;
        const char* value_id;
        const char* column;
        Kind kind;
    };

    const Field fields[] = {
        {"A", "customer id", "B", "customers_id", Kind::id},
        {"C", "wood id", "D", "wood_types_id", Kind::id},
        {"E", "finish type id", "F", "finish_types_id", Kind::id},
        {"G", "finish detail id", "H", "finish_details_id", Kind::optional_id},
        {"I", "frame profile id", "J", "frame_profiles_id", Kind::id},
        {"K", "panel profile id", "L", "panel_profiles_id", Kind::id},
        {"M", "outside profile id", "N", "outside_profiles_id", Kind::optional_id},
        {"O", "misc item id", "P", "misc_items_id", Kind::id},
        {"U", "gst (percentage)", "V", "gst", Kind::percentage},
        {"W", "hst (percentage)", "X", "hst", Kind::percentage},
        {"Y", "pst (percentage)", "Z", "pst", Kind::percentage},
        {"AA", "gst registration number", "AB", "gst_number", Kind::text},
        {"AC", "hst registration number", "AD", "hst_number", Kind::text},
        {"AE", "pst registration number", "AF", "pst_number", Kind::text},
    };
}

KVAdmin::AdminTabDefaultValues::AdminTabDefaultValues() : AdminTabBase("default values")
{
    // The headings stand in the order of the columns selected in reload().
    add_columns({{"Customer ID", 10},
                 {"Wood Type ID", 10},
                 {"Finish Type ID", 10},
                 {"Finish Detail ID", 10},
                 {"Frame Profile ID", 10},
                 {"Panel Profile ID", 10},
                 {"Outside Profile ID", 10},
                 {"Misc Item ID", 10},
                 {"GST (%)", 10},
                 {"HST (%)", 10},
                 {"PST (%)", 10},
                 {"GST Registration", 10},
                 {"HST Registration", 10},
                 {"PST Registration", 10}});
    hide_add_button();
}

void KVAdmin::AdminTabDefaultValues::reload()
{
    reload_from("SELECT customers_id, wood_types_id, finish_types_id, finish_details_id, frame_profiles_id, "
                "panel_profiles_id, outside_profiles_id, misc_items_id, gst, hst, pst, gst_number, hst_number, "
                "pst_number FROM kelvane.default_values ORDER BY name");
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabDefaultValues::create_editor(int row, std::uint64_t db_id)
{
    return std::make_unique<AdminEditDefaultValues>(row, db_id);
}

std::string KVAdmin::AdminTabDefaultValues::editor_title(int, std::uint64_t)
{
    return get_tab_name() + ": editing the one row";
}

KVAdmin::AdminEditDefaultValues::AdminEditDefaultValues(int, std::uint64_t)
{
    std::vector<FormRow> rows;
    for (const auto& f : fields)
        rows.push_back({f.caption_id, f.caption, f.value_id, FieldKind::text});
    build_form({FormStyle::anchored, 200}, rows);
    setSize(300, 400);
    // LIMIT 1 keeps this to a single row even if the table holds more.
    const auto result = admin_database().exec1("SELECT * FROM kelvane.default_values LIMIT 1", "");
    // Columns are looked up by name, so the order of `fields` affects only the form.
    for (const auto& f : fields)
        show_stored(f.value_id, f.column, result[0][f.column]);
}

void KVAdmin::AdminEditDefaultValues::save(std::uint64_t)
{
    KV::DBT t(admin_database(), "save default values");
    const auto esc = escape_for(t);
    ColumnValues values;
    for (const auto& f : fields)
    {
        std::string value;
        switch (f.kind)
        {
        case Kind::id:
        case Kind::optional_id:
            // The flag lets an empty field stand for "none"; for the other ids a row has to be
            // named.
            value = id_of(f.value_id, f.kind == Kind::optional_id);
            break;
        case Kind::percentage:
            // With false the tax stays in percent, so 5 is stored as 5. The customers' discount
            // passes true and is stored as a fraction.
            value = percent(f.value_id, span::tax_percent, false);
            break;
        case Kind::text:
            value = quoted(esc, text(f.value_id));
            break;
        }
        values.push_back({f.column, value, f.value_id});
    }
    // Goes through the same transaction as the change record below, so one commit stores both.
    store_only_row(t, "default_values", values);
    record_admin_change(t, "save default values");
    t.commit();
}
