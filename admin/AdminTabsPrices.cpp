/*
 * Lists and edits the price tables: minimum square footage, dovetail drawer boxes, wood costs and
 * the two finish cost tables. Rows can belong to a customer, and the lists join the customer's
 * name and can put rows without one first. Each tab supplies headings, a delete description and a
 * query, and creates the editor that loads one row by id and saves it with a change record in a
 * single transaction. The plywood columns of the wood costs are driven by one table, and the
 * finish tabs share helpers that differ only by a small description of their tables. Field ids
 * link form, loading and saving, so a change to one has to be carried through all three.
 */
#include "AdminTabsPrices.h"

#include "AdminStatements.h"
#include "KVDatabaseAccess.h"
#include "KVUtilities.h"

namespace
{
    using namespace KVAdmin;


    /// The nine plywood thicknesses: column, editor caption and list title.
    struct Plywood
    {
        // Used for both loading and saving in the wood-cost editor, so it must be the exact column
        // name in wood_costs.
        const char* column;
        const char* caption;
        const char* title;
    };
    // The order counts twice. The titles become the last nine list headings, so they must follow
    // the plywood columns in the wood-cost query, and position i here belongs to position i in the
    // field ids below. A new thickness needs an entry in both arrays and a column in that query.
    const Plywood plywoods[] = {
        {"plywood_cost_5_2_mm", "plywood 5.2 mm", "Plywood 5.2 mm"},
        {"plywood_cost_3_16", "plywood 3/16\"", "Plywood 3/16\""},
        {"plywood_cost_1_4", "plywood 1/4\"", "Plywood 1/4\""},
        {"plywood_cost_3_8", "plywood 3/8\"", "Plywood 3/8\""},
        {"plywood_cost_1_2", "plywood 1/2\"", "Plywood 1/2\""},
        {"plywood_cost_5_8", "plywood 5/8\"", "Plywood 5/8\""},
        {"plywood_cost_3_4", "plywood 3/4\"", "Plywood 3/4\""},
        {"plywood_cost_1", "plywood 1\"", "Plywood 1\""},
        {"plywood_cost_1_1_4", "plywood 1 1/4\"", "Plywood 1 1/4\""},
    };
    /// Caption and field ids of the plywood rows of the wood-cost editor.
    const std::pair<const char*, const char*> plywood_ids[] = {{"K", "L"}, {"M", "N"}, {"O", "P"},
                                                               {"Q", "R"}, {"S", "T"}, {"U", "V"},
                                                               {"W", "X"}, {"Y", "Z"}, {"AA", "AB"}};
}

// Minimum square footage

KVAdmin::AdminTabMSF::AdminTabMSF() : AdminTabBase("msf")
{
    add_columns({{"ID", 10},
                 {"Customer ID", 50},
                 {"Customer Name", 50},
                 {"Door MSF", 50},
                 {"Drawer MSF", 50},
                 {"Plywood", 50},
                 {"Butcher Block MSF", 50},
                 {"Solid MSF", 50}});
    // The customer rule and the plain kind set this apart from the guarded deletes of named lists:
    // a row here is a price setting and is described by its number instead of a name.
    set_delete({DeleteKind::plain, DeleteRule::customer, "minimum_square_footage", "delete msf", "",
                "delete minimum square footage #", "KVAdmin::AdminTabMSF::delete_id"});
}

void KVAdmin::AdminTabMSF::reload()
{
    // The outer join keeps rows that have no customer, with an empty customer name. PostgreSQL
    // sorts NULL last in ascending order, so NULLS FIRST is what brings those rows to the top.
    reload_from("SELECT msf.id, customers_id, customers.name AS cust_name, door_msf, drawer_msf, plywood_msf, "
                "bblock_msf, solid_msf FROM kelvane.minimum_square_footage AS msf LEFT OUTER JOIN kelvane.customers "
                "AS customers ON msf.customers_id=customers.id ORDER BY cust_name NULLS FIRST");
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabMSF::create_editor(int row, std::uint64_t db_id)
{
    return std::make_unique<AdminEditMSF>(row, db_id);
}

KVAdmin::AdminEditMSF::AdminEditMSF(int, std::uint64_t db_id)
{
    build_form({FormStyle::chained, 150, 0}, {{"A", "id", "B", FieldKind::id_label},
                                              {"C", "customer id", "D", FieldKind::text},
                                              {"E", "door msf", "F", FieldKind::text},
                                              {"G", "drawer msf", "H", FieldKind::text},
                                              {"I", "plywood msf", "J", FieldKind::text},
                                              {"K", "butcher block msf", "L", FieldKind::text},
                                              {"M", "solid msf", "N", FieldKind::text}});
    setSize(250, 245);
    // With SELECT * the fields are matched by column name, so the order of columns in the table
    // does not matter here, unlike in the list query.
    load_row("SELECT * FROM kelvane.minimum_square_footage WHERE id=", db_id,
             {{"B", "id"},
              {"D", "customers_id"},
              {"F", "door_msf"},
              {"H", "drawer_msf"},
              {"J", "plywood_msf"},
              {"L", "bblock_msf"},
              {"N", "solid_msf"}});
}

void KVAdmin::AdminEditMSF::save(std::uint64_t db_id)
{
    KV::DBT t(admin_database(), "save msf");
    // A minimum of nothing is no minimum: 0 is stored as not set.
    const auto area = [this](const std::string& id) {
        // The comparison is between texts, so it relies on decimal() giving zero as "0" or "-0". A
        // typed 0 becomes NULL, while 12.5 passes through unchanged. The five areas all go through
        // this one function and so treat zero alike.
        const auto typed = decimal(id, span::square_feet, true);
        return typed == "0" || typed == "-0" ? std::string("NULL") : typed;
    };
    // Updated in place: a row saved anew under another id would be gone for another user's editor.
    store_row(t, "minimum_square_footage",
              {{"customers_id", id_of("D", true), "D"},
               {"door_msf", area("F"), "F"},
               {"drawer_msf", area("H"), "H"},
               {"plywood_msf", area("J"), "J"},
               {"bblock_msf", area("L"), "L"},
               {"solid_msf", area("N"), "N"}},
              db_id);
    // The record carries neither row nor customer id, so it tells that a minimum was saved but not
    // which one.
    record_admin_change(t, "save minimum square footage");
    t.commit();
}

// Dovetail drawer boxes

KVAdmin::AdminTabDTDB::AdminTabDTDB() : AdminTabBase("dtdb")
{
    // Eleven headings, matched by position with the eleven expressions in reload().
    add_columns({{"ID", 10},
                 {"Customer ID", 50},
                 {"Customer Name", 50},
                 {"Minimum Height (mm)", 50},
                 {"Minimum Width (mm)", 50},
                 {"Minimum Depth (mm)", 50},
                 {"Base Build Cost", 50},
                 {"Base Cost Over Min.", 50},
                 {"Cost Increase/Inch Over Min.", 50},
                 {"Cost Increase/Inch_Of_Height", 50},
                 {"Discount When Unfinished", 50}});
    set_delete({DeleteKind::plain, DeleteRule::customer, "dtdb_prices", "delete dtdb", "", "delete DTDB #",
                "KVAdmin::AdminTabDTDB::delete_id"});
}

void KVAdmin::AdminTabDTDB::reload()
{
    // "id" is qualified because both joined tables have one and a bare id would be ambiguous.
    // Columns found only in the price table can stay bare. Rows without a customer come first, as
    // in the minimum square footage list.
    reload_from("SELECT dtdb_prices.id, customers_id, customers.name AS cust_name, minimum_height_mm, "
                "minimum_width_mm, minimum_depth_mm, build_cost, base_cost_per_inch_over_minimum, "
                "cost_increase_per_inch_over_minimum, cost_increase_per_inch_of_height, adjustment_when_unfinished "
                "FROM kelvane.dtdb_prices LEFT OUTER JOIN kelvane.customers ON customers_id=customers.id ORDER BY "
                "cust_name NULLS FIRST");
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabDTDB::create_editor(int row, std::uint64_t db_id)
{
    return std::make_unique<AdminEditDTDB>(row, db_id);
}

KVAdmin::AdminEditDTDB::AdminEditDTDB(int, std::uint64_t db_id)
{
    build_form({FormStyle::chained, 250, 0}, {{"A", "id", "B", FieldKind::id_label},
                                              {"C", "customer id", "D", FieldKind::text},
                                              {"E", "min. height (mm)", "F", FieldKind::text},
                                              {"G", "min. width (mm)", "H", FieldKind::text},
                                              {"I", "min. depth (mm)", "J", FieldKind::text},
                                              {"K", "build cost", "L", FieldKind::text},
                                              {"M", "base cost over minimum", "N", FieldKind::text},
                                              {"O", "cost increase / inch over minimum", "P", FieldKind::text},
                                              {"Q", "cost increase / inch of height", "R", FieldKind::text},
                                              {"S", "discount when unfinished", "T", FieldKind::text}});
    setSize(350, 280);
    // Some captions are shorter than the column names or worded differently, such as "discount
    // when unfinished" for adjustment_when_unfinished, so this list is the place to see which
    // field feeds which column.
    load_row("SELECT * FROM kelvane.dtdb_prices WHERE id=", db_id,
             {{"B", "id"},
              {"D", "customers_id"},
              {"F", "minimum_height_mm"},
              {"H", "minimum_width_mm"},
              {"J", "minimum_depth_mm"},
              {"L", "build_cost"},
              {"N", "base_cost_per_inch_over_minimum"},
              {"P", "cost_increase_per_inch_over_minimum"},
              {"R", "cost_increase_per_inch_of_height"},
              {"T", "adjustment_when_unfinished"}});
}

void KVAdmin::AdminEditDTDB::save(std::uint64_t db_id)
{
    KV::DBT t(admin_database(), "save DTDB");
    // Three groups with different rules: the minimum sizes are lengths in millimetres, the build
    // and increase costs are amounts within the cost span, and the unfinished adjustment is an
    // amount with a span of its own. The field ids here must name the same columns as in the
    // constructor, or a value would be saved under another heading than it was shown.
    store_row(t, "dtdb_prices",
              {{"customers_id", id_of("D", true), "D"},
               {"minimum_height_mm", length_mm("F", span::size_mm), "F"},
               {"minimum_width_mm", length_mm("H", span::size_mm), "H"},
               {"minimum_depth_mm", length_mm("J", span::size_mm), "J"},
               {"build_cost", amount("L", span::cost), "L"},
               {"base_cost_per_inch_over_minimum", amount("N", span::cost), "N"},
               {"cost_increase_per_inch_over_minimum", amount("P", span::cost), "P"},
               {"cost_increase_per_inch_of_height", amount("R", span::cost), "R"},
               {"adjustment_when_unfinished", amount("T", span::adjustment), "T"}},
              db_id);
    record_admin_change(t, "save DTDB");
    t.commit();
}

// Wood costs

KVAdmin::AdminTabWoodCost::AdminTabWoodCost() : AdminTabBase("wood cost")
{
    // Seven fixed headings; the loop below adds nine for plywood, which makes sixteen, the number
    // of expressions in the list query.
    std::vector<std::pair<std::string, int>> columns = {{"ID", 10},
                                                        {"Wood ID", 50},
                                                        {"Wood Name", 50},
                                                        {"Customer ID", 50},
                                                        {"Customer Name", 50},
                                                        {"Cost Multiplier", 50},
                                                        {"Flat Panel Surcharge", 50}};
    for (const auto& p : plywoods)
        columns.push_back({p.title, 50});
    add_columns(columns);
    set_delete({DeleteKind::plain, DeleteRule::customer, "wood_costs", "delete wood cost", "", "delete wood cost #",
                "KVAdmin::AdminTabWoodCost::delete_id"});
}

void KVAdmin::AdminTabWoodCost::reload()
{
    // Static, so the value outlives the tab object and is shared by all instances of this class; a
    // reopened tab goes on from the same count.
    static int counter = 0;
    // The statement ends without ORDER BY because the sort orders are passed separately, each with
    // the label that describes it. They use the aliases wood_name and customer_name, so the
    // aliases must stay. TO_CHAR affects the list alone: 1.5 shows as 1.50 and 1.234 as 1.23,
    // while the editor reads the unrounded column and does not save a rounded value back.
    reload_rotating("SELECT wood_costs.id, wood_types_id, wood_types.name AS wood_name, customers_id, customers.name "
                    "AS customer_name, TO_CHAR( multiplier, '0.00' ) AS multiplier, flat_panel_surcharge, "
                    "plywood_cost_5_2_mm, plywood_cost_3_16, plywood_cost_1_4, plywood_cost_3_8, plywood_cost_1_2, "
                    "plywood_cost_5_8, plywood_cost_3_4, plywood_cost_1, plywood_cost_1_1_4 FROM kelvane.wood_costs "
                    "LEFT JOIN kelvane.wood_types ON wood_types_id=wood_types.id LEFT JOIN kelvane.customers ON "
                    "customers_id=customers.id",
                    {{"customer_name NULLS FIRST, wood_name", "customer name"},
                     {"wood_name, customer_name NULLS FIRST", "wood type"}},
                    counter);
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabWoodCost::create_editor(int row, std::uint64_t db_id)
{
    return std::make_unique<AdminEditWoodCost>(row, db_id);
}

KVAdmin::AdminEditWoodCost::AdminEditWoodCost(int, std::uint64_t db_id)
{
    // The fixed rows and the column list after them grow side by side in the loop, and both are
    // complete before the form is built.
    std::vector<FormRow> rows = {{"A", "id", "B", FieldKind::id_label},
                                 {"C", "wood id", "D", FieldKind::text},
                                 {"E", "customer id", "F", FieldKind::text},
                                 {"G", "multiplier", "H", FieldKind::text},
                                 {"I", "flat panel surcharge", "J", FieldKind::text}};
    std::vector<std::pair<std::string, std::string>> columns = {{"B", "id"},
                                                                {"D", "wood_types_id"},
                                                                {"F", "customers_id"},
                                                                {"H", "multiplier"},
                                                                {"J", "flat_panel_surcharge"}};
    // Pairs the two arrays by index. For i = 0 the row has caption "K", text "plywood 5.2 mm" and
    // field "L", loaded from plywood_cost_5_2_mm; for i = 8 it is "AA" and "AB" with
    // plywood_cost_1_1_4. The bound is the size of plywoods, so plywood_ids must be at least as
    // long.
    for (std::size_t i = 0; i < std::size(plywoods); ++i)
    {
        rows.push_back({plywood_ids[i].first, plywoods[i].caption, plywood_ids[i].second, FieldKind::text});
        columns.push_back({plywood_ids[i].second, plywoods[i].column});
    }
    // The form has to exist before load_row() can fill its fields.
    build_form({FormStyle::chained, 150, 0}, rows);
    setSize(250, 400);
    load_row("SELECT * FROM kelvane.wood_costs WHERE id=", db_id, columns);
}

void KVAdmin::AdminEditWoodCost::save(std::uint64_t db_id)
{
    KV::DBT t(admin_database(), "save wood cost");
    // Kept in a variable because it is needed again for the change record after the row is stored.
    const auto wood_id = id_of("D", false);
    ColumnValues values = {{"wood_types_id", wood_id, "D"},
                           {"customers_id", id_of("F", true), "F"},
                           {"multiplier", decimal("H", span::multiplier), "H"},
                           {"flat_panel_surcharge", amount("J", span::cost), "J"}};
    // Runs over the same index pairs as the constructor, so each price returns to the column it
    // was loaded from. Unlike the surcharge above, these calls also pass "NULL" to amount(), the
    // SQL word for no price as opposed to a price of 0.
    for (std::size_t i = 0; i < std::size(plywoods); ++i)
        values.push_back({plywoods[i].column, amount(plywood_ids[i].second, span::cost, "NULL"), plywood_ids[i].second});
    store_row(t, "wood_costs", values, db_id);
    // The number in this record is that of the wood type, not of the cost row.
    record_admin_change(t, "save cost for wood type #" + wood_id);
    t.commit();
}

// Finish costs: one design over two tables

namespace
{
    /// What the finish-type and the finish-detail costs do not share.
    struct FinishCostKind
    {
        // The cost table without its schema; the query adds "kelvane." in front, and the table
        // also goes into the delete description and store_row() in this form.
        const char* table;
        // Column of the cost table that holds the finish id; it serves as join key and as the
        // written column.
        const char* reference;
        // Table that the join reads the finish name from.
        const char* name_table;
        // Editor caption of the finish id field.
        const char* caption;
    };
    const FinishCostKind type_costs{"finish_types_costs", "finish_types_id", "finish_types", "finish type id"};
    const FinishCostKind detail_costs{"finish_details_costs", "finish_details_id", "finish_details",
                                      "finish details id"};

    // Builds the list query for either table. With type_costs it selects finish_types_costs.id,
    // finish_types_id and finish_types.name AS finish_name, and joins on
    // finish_types_id=finish_types.id. The parts are pasted in unquoted, so a kind may hold plain
    // identifiers only. The common alias finish_name is what lets both tables use the same sort
    // orders.
    std::string finish_cost_select(const FinishCostKind& kind)
    {
        return std::string("SELECT ") + kind.table + ".id, " + kind.reference + ", " + kind.name_table
               + ".name AS finish_name, customers_id, customers.name AS customer_name, cost_per_sq_ft FROM kelvane."
               + kind.table + " LEFT JOIN kelvane." + kind.name_table + " ON " + kind.reference + "="
               + kind.name_table + ".id LEFT JOIN kelvane.customers ON customers_id=customers.id";
    }

    // Only the label of the second order differs between the two tabs; the sort terms depend on
    // the aliases in finish_cost_select(). The third order lists the dearest first and breaks ties
    // by finish and then customer: 4.00 stands before 2.50, and two rows at 4.00 follow the finish
    // name.
    std::vector<SortEntry> finish_cost_rotation(const std::string& second_label)
    {
        return {{"customer_name NULLS FIRST, finish_name", "customer name"},
                {"finish_name, customer_name NULLS FIRST", second_label},
                {"cost_per_sq_ft DESC, finish_name, customer_name NULLS FIRST", "cost"}};
    }

    // The form is passed in beside the editor because this is a free function, and the editors'
    // constructors hand over their own. It builds and sizes but does not load, so the caller must
    // follow it with load_row().
    void build_finish_cost_form(AdminEditBase& editor, FormFields& form, const FinishCostKind& kind)
    {
        // The fields "B", "D", "F" and "H" are relied on by the load_row() calls of both editors
        // and by save_finish_cost(), so renaming one here affects all of them.
        form.build(editor, {FormStyle::chained, 150, 0},
                   {{"A", "id", "B", FieldKind::id_label},
                    {"C", kind.caption, "D", FieldKind::text},
                    {"E", "customer id", "F", FieldKind::text},
                    {"G", "cost / sq ft (S1S)", "H", FieldKind::text}});
        editor.setSize(250, 150);
    }

    /// Saves the cost row and returns the finish id as written.
    std::string save_finish_cost(KV::DBT& t, const AdminEditBase& editor, const FinishCostKind& kind,
                                 std::uint64_t db_id)
    {
        // Works in the caller's transaction and does not commit, which leaves room for the change
        // record to join the same transaction.
        const auto finish_id = editor.id_of("D", false);
        editor.store_row(t, kind.table,
                         {{kind.reference, finish_id, "D"},
                          {"customers_id", editor.id_of("F", true), "F"},
                          {"cost_per_sq_ft", editor.amount("H", span::cost), "H"}},
                         db_id);
        return finish_id;
    }
}

KVAdmin::AdminTabFinishTypesCost::AdminTabFinishTypesCost() : AdminTabBase("finish cost")
{
    // Six headings for the six expressions of finish_cost_select(), in that order; the finish
    // detail tab has the same layout.
    add_columns({{"ID", 10},
                 {"Finish Type ID", 50},
                 {"Finish Type Name", 50},
                 {"Customer ID", 50},
                 {"Customer Name", 50},
                 {"Cost Per Sq Ft", 50}});
    // The table name comes from the same description as the query, so listing and deleting cannot
    // address different tables.
    set_delete({DeleteKind::plain, DeleteRule::customer, type_costs.table, "delete finish cost", "",
                "delete finish type cost #", "KVAdmin::AdminTabFinishTypesCost::delete_id"});
}

void KVAdmin::AdminTabFinishTypesCost::reload()
{
    // Separate from the counter in the finish detail tab, so sorting one list leaves the order of
    // the other alone.
    static int counter = 0;
    reload_rotating(finish_cost_select(type_costs), finish_cost_rotation("finish type"), counter);
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabFinishTypesCost::create_editor(int row, std::uint64_t db_id)
{
    return std::make_unique<AdminEditFinishTypesCost>(row, db_id);
}

KVAdmin::AdminEditFinishTypesCost::AdminEditFinishTypesCost(int, std::uint64_t db_id)
{
    build_finish_cost_form(*this, form, type_costs);
    // Table and id column are spelled out here instead of taken from type_costs, so a change to
    // that description has to be repeated in this call.
    load_row("SELECT * FROM kelvane.finish_types_costs WHERE id=", db_id,
             {{"B", "id"}, {"D", "finish_types_id"}, {"F", "customers_id"}, {"H", "cost_per_sq_ft"}});
}

void KVAdmin::AdminEditFinishTypesCost::save(std::uint64_t db_id)
{
    KV::DBT t(admin_database(), "save finish cost");
    // The returned id is the value just written to the row, which spares reading the field a
    // second time for the record.
    const auto finish_id = save_finish_cost(t, *this, type_costs, db_id);
    record_admin_change(t, "save finish type cost " + finish_id);
    t.commit();
}

KVAdmin::AdminTabFinishDetailsCost::AdminTabFinishDetailsCost() : AdminTabBase("finish cost")
{
    add_columns({{"ID", 10},
                 {"Finish Detail ID", 50},
                 {"Finish Detail Name", 50},
                 {"Customer ID", 50},
                 {"Customer Name", 50},
                 {"Cost Per Sq Ft", 50}});
    // Shares its tab title and prompt with the finish type tab; the text "delete finish detail
    // cost #" and the operation name tell the two apart.
    set_delete({DeleteKind::plain, DeleteRule::customer, detail_costs.table, "delete finish cost", "",
                "delete finish detail cost #", "KVAdmin::AdminTabFinishDetailsCost::delete_id"});
}

void KVAdmin::AdminTabFinishDetailsCost::reload()
{
    static int counter = 0;
    // The same query builder and sort orders as for finish types, with detail_costs choosing the
    // tables and the label naming the second order.
    reload_rotating(finish_cost_select(detail_costs), finish_cost_rotation("finish detail"), counter);
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabFinishDetailsCost::create_editor(int row,
                                                                                       std::uint64_t db_id)
{
    return std::make_unique<AdminEditFinishDetailsCost>(row, db_id);
}

KVAdmin::AdminEditFinishDetailsCost::AdminEditFinishDetailsCost(int, std::uint64_t db_id)
{
    // The form must be built with detail_costs so that field "D" is captioned as a finish details
    // id, the column it is loaded from next.
    build_finish_cost_form(*this, form, detail_costs);
    load_row("SELECT * FROM kelvane.finish_details_costs WHERE id=", db_id,
             {{"B", "id"}, {"D", "finish_details_id"}, {"F", "customers_id"}, {"H", "cost_per_sq_ft"}});
}

void KVAdmin::AdminEditFinishDetailsCost::save(std::uint64_t db_id)
{
    KV::DBT t(admin_database(), "save finish cost");
    // Writes the row only; the record and the commit below complete the transaction, and nothing
    // is committed if an exception leaves this function earlier.
    save_finish_cost(t, *this, detail_costs, db_id);
    record_admin_change(t, "save finish detail cost #" + std::to_string(db_id));
    t.commit();
}
