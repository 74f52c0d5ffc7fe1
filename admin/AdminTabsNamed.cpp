/*
 * Lists and edits five small tables: credit terms, shipping types, named costs, named values and
 * HTML texts. Each has a tab that sets up headings and runs the list query, and an editor that
 * builds a form, loads one row by id and saves it. The field ids given to the form are reused when
 * loading and saving, so they have to agree across an editor's constructor and its save(). Saving
 * opens a transaction, converts the typed fields to SQL values, stores the row, records the change
 * and then commits. Costs and values differ from the rest in that their name is shown as a caption
 * and is not written back.
 */
#include "AdminTabsNamed.h"

#include "AdminStatements.h"
#include "KVDatabaseAccess.h"
#include "KVUtilities.h"

// Credit terms

KVAdmin::AdminTabCreditTerms::AdminTabCreditTerms() : AdminTabBase("credit terms")
{
    add_columns({{"ID", 10}, {"Name", 50}});
    // The bracketed question points at the likely reason for a refused delete: customers and
    // orders refer to credit terms by id.
    set_delete({DeleteKind::guarded, DeleteRule::first_row, "credit_terms", "credit term",
                "(Is this credit term still referenced by a customer or an existing order in the database?)", "",
                "KVAdmin::AdminTabCreditTerms::delete_id"});
}

void KVAdmin::AdminTabCreditTerms::reload()
{
    reload_from("SELECT id, name FROM kelvane.credit_terms ORDER BY name");
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabCreditTerms::create_editor(int row, std::uint64_t db_id)
{
    // Ownership of the editor passes to the caller. The editor uses only the id; its constructor
    // leaves the row number unnamed.
    return std::make_unique<AdminEditCreditTerms>(row, db_id);
}

KVAdmin::AdminEditCreditTerms::AdminEditCreditTerms(int, std::uint64_t db_id)
{
    build_form({FormStyle::anchored, 75},
               {{"id_txt", "id", "id_ef", FieldKind::id_label}, {"name_txt", "name", "name_ef", FieldKind::text}});
    setSize(300, 100);
    // The statement is completed with the id, so nothing may follow "WHERE id=".
    load_row("SELECT id, name FROM kelvane.credit_terms WHERE id=", db_id, {{"id_ef", "id"}, {"name_ef", "name"}});
}

void KVAdmin::AdminEditCreditTerms::save(std::uint64_t db_id)
{
    KV::DBT t(admin_database(), "save credit terms");
    // Takes the id along with the table and field, and runs in the same transaction as the write
    // that follows.
    const auto name = picked_name(t, "name_ef", "credit_terms", db_id);
    store_row(t, "credit_terms", {{"name", name, "name_ef"}}, db_id);
    record_admin_change(t, "save credit term " + name);
    t.commit();
}

// Shipping types

KVAdmin::AdminTabShipVia::AdminTabShipVia() : AdminTabBase("ship via")
{
    add_columns({{"ID", 10},
                 {"Name", 50},
                 {"Packaging Fee % (non-DTDB)", 50},
                 {"Packaging Fee % (DTDB)", 50},
                 {"Packaging Fee Minimum", 50}});
    // These are result column names of the query in reload(), not headings, and must be spelled as
    // they are there. A stored 0.05 is listed as 5. The packaging fee minimum is left out because
    // it is an amount, not a fraction.
    show_as_percent({"packaging_fee_percentage", "packaging_fee_percentage_dtdb"});
    set_delete({DeleteKind::guarded, DeleteRule::first_row, "shipping_types", "shipping type",
                "(Is this shipping type still referenced by a customer or an existing order in the database?)", "",
                "KVAdmin::AdminTabShipVia::delete_id"});
}

void KVAdmin::AdminTabShipVia::reload()
{
    // Five expressions in the order of the five headings; the two percentage columns keep their
    // own names so that the percent display can find them.
    reload_from("SELECT id, name, packaging_fee_percentage, packaging_fee_percentage_dtdb, packaging_fee_minimum "
                "FROM kelvane.shipping_types ORDER BY name");
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabShipVia::create_editor(int row, std::uint64_t db_id)
{
    return std::make_unique<AdminEditShipVia>(row, db_id);
}

KVAdmin::AdminEditShipVia::AdminEditShipVia(int, std::uint64_t db_id)
{
    build_form({FormStyle::anchored, 125}, {{"id_txt", "id", "id_ef", FieldKind::id_label},
                                            {"name_txt", "name", "name_ef", FieldKind::text},
                                            {"fee_percent_txt", "fee (%)", "fee_percent_ef", FieldKind::text},
                                            {"fee_dtdb_txt", "fee (%, dtdb)", "fee_dtdb_ef", FieldKind::text},
                                            {"fee_minimum_txt", "fee (minimum)", "fee_minimum_ef", FieldKind::text}});
    setSize(300, 200);
    // The fees are stored as the fractions kv works with, and typed and shown as the percents their
    // captions ask for.
    load_row("SELECT * FROM kelvane.shipping_types WHERE id=", db_id,
             {{"id_ef", "id"},
              {"name_ef", "name"},
              {"fee_percent_ef", "packaging_fee_percentage"},
              {"fee_dtdb_ef", "packaging_fee_percentage_dtdb"},
              {"fee_minimum_ef", "packaging_fee_minimum"}},
             {"fee_percent_ef", "fee_dtdb_ef"});
}

void KVAdmin::AdminEditShipVia::save(std::uint64_t db_id)
{
    KV::DBT t(admin_database(), "save ship via");
    const auto name = picked_name(t, "name_ef", "shipping_types", db_id);
    // The two percentages go through percent(), the counterpart of the percent list given to
    // load_row(): 0.05 is shown as 5 and 5 is stored as 0.05. Changing only one side would make a
    // plain open and save turn 0.05 into 5, a fee of 500 %. The minimum uses amount() on both ways
    // and is not scaled.
    store_row(t, "shipping_types",
              {{"name", name, "name_ef"},
               {"packaging_fee_percentage", percent("fee_percent_ef", span::percent_of_goods, true), "fee_percent_ef"},
               {"packaging_fee_percentage_dtdb", percent("fee_dtdb_ef", span::percent_of_goods, true), "fee_dtdb_ef"},
               {"packaging_fee_minimum", amount("fee_minimum_ef", span::cost), "fee_minimum_ef"}},
              db_id);
    record_admin_change(t, "save shipping " + name);
    t.commit();
}

// Named costs

KVAdmin::AdminTabNamedCosts::AdminTabNamedCosts() : AdminTabBase("other costs")
{
    add_columns({{"ID", 10}, {"Name", 50}, {"Cost", 50}});
    // No delete description is set in this constructor either, so the set of names stays as the
    // database has it.
    hide_add_button();
}

void KVAdmin::AdminTabNamedCosts::reload()
{
    reload_from("SELECT id, name, cost FROM kelvane.named_costs ORDER BY name");
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabNamedCosts::create_editor(int row, std::uint64_t db_id)
{
    return std::make_unique<AdminEditNamedCosts>(row, db_id);
}

KVAdmin::AdminEditNamedCosts::AdminEditNamedCosts(int, std::uint64_t db_id)
{
    // "C" is the caption beside the cost field and starts out empty; load_row() puts the stored
    // name into it. The name is thus visible but has no text field to type in.
    build_form({FormStyle::chained, 250, 5},
               {{"A", "id", "B", FieldKind::id_label}, {"C", "", "D", FieldKind::text}});
    setSize(350, 100);
    load_row("SELECT id, name, cost FROM kelvane.named_costs WHERE id=", db_id,
             {{"B", "id"}, {"C", "name"}, {"D", "cost"}});
}

void KVAdmin::AdminEditNamedCosts::save(std::uint64_t db_id)
{
    KV::DBT t(admin_database(), "save named cost");
    // Only the cost is in the list of written columns, so the name in the row stays untouched.
    store_row(t, "named_costs", {{"cost", amount("D", span::cost), "D"}}, db_id);
    // Reads the name back from the caption that loading filled, which gives the record a readable
    // name without another query.
    record_admin_change(t, "save cost " + text("C"));
    t.commit();
}

// Named values

KVAdmin::AdminTabNamedValues::AdminTabNamedValues() : AdminTabBase("other values")
{
    add_columns({{"ID", 10}, {"Name", 50}, {"Value", 50}});
    // The names matter beyond display: the editor's save() decides from the name how a value is
    // read.
    hide_add_button();
}

void KVAdmin::AdminTabNamedValues::reload()
{
    reload_from("SELECT id, name, value FROM kelvane.numbers ORDER BY name");
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabNamedValues::create_editor(int row, std::uint64_t db_id)
{
    return std::make_unique<AdminEditNamedValues>(row, db_id);
}

KVAdmin::AdminEditNamedValues::AdminEditNamedValues(int, std::uint64_t db_id)
{
    // As with the costs, the empty caption "C" receives the row's name on loading. Here save()
    // depends on it for more than the change record.
    build_form({FormStyle::chained, 350, 5},
               {{"A", "id", "B", FieldKind::id_label}, {"C", "", "D", FieldKind::text}});
    setSize(450, 100);
    load_row("SELECT * FROM kelvane.numbers WHERE id=", db_id, {{"B", "id"}, {"C", "name"}, {"D", "value"}});
}

void KVAdmin::AdminEditNamedValues::save(std::uint64_t db_id)
{
    KV::DBT t(admin_database(), "save named value");
    // Each value is read as what its name says it is: the schedule counts whole shifts, and no size or
    // multiplier is below nothing.
    std::string value;
    // The kind comes from the caption text, so the row must have been loaded before saving. A
    // shift count is read with whole() and a size with length_mm(), while multipliers and other
    // numbers both use decimal() but with different permitted spans. A new kind needs its own
    // case, or value stays an empty string and reaches the statement that way.
    switch (named_value_kind(text("C")))
    {
    case NamedValueKind::multiplier:
        value = decimal("D", span::multiplier);
        break;
    case NamedValueKind::shift_count:
        value = whole("D", span::shifts);
        break;
    case NamedValueKind::size_mm:
        value = length_mm("D", span::size_mm);
        break;
    case NamedValueKind::number:
        value = decimal("D", span::priced_number);
        break;
    }
    // One column takes all four kinds, so the distinction between them exists only in the checks
    // above and not in the table.
    store_row(t, "numbers", {{"value", value, "D"}}, db_id);
    record_admin_change(t, "save value " + text("C"));
    t.commit();
}

// HTML snippets

KVAdmin::AdminTabHtmlText::AdminTabHtmlText() : AdminTabBase("html text")
{
    add_columns({{"ID", 10}, {"Name", 50}, {"Content", 30}});
}

void KVAdmin::AdminTabHtmlText::reload()
{
    // Sorted by id, so renaming a text does not move it in the list.
    reload_from("SELECT id, name, content FROM kelvane.html_text ORDER BY id");
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabHtmlText::create_editor(int row, std::uint64_t db_id)
{
    return std::make_unique<AdminEditHtmlText>(row, db_id);
}

KVAdmin::AdminEditHtmlText::AdminEditHtmlText(int, std::uint64_t db_id)
{
    // The content gets a multi-line field because a snippet can run over several lines.
    build_form({FormStyle::anchored, 75}, {{"id_txt", "id", "id_ef", FieldKind::id_label},
                                           {"name_txt", "name", "name_ef", FieldKind::text},
                                           {"content_txt", "content", "content_ef", FieldKind::multi_line}});
    load_row("SELECT id, name, content FROM kelvane.html_text WHERE id=", db_id,
             {{"id_ef", "id"}, {"name_ef", "name"}, {"content_ef", "content"}});
}

void KVAdmin::AdminEditHtmlText::save(std::uint64_t db_id)
{
    KV::DBT t(admin_database(), "save html text");
    const auto esc = escape_for(t);
    const auto name = picked_name(t, "name_ef", "html_text", db_id);
    // The content is free text, and HTML is full of quotes: quoted() makes it one SQL literal, so
    // that an apostrophe in the markup does not end the statement's string. The name is used as
    // picked_name() returned it.
    store_row(t, "html_text", {{"name", name, "name_ef"}, {"content", quoted(esc, text("content_ef")), "content_ef"}},
              db_id, ",");
    // Only the name goes into the record, not the content, so the record does not show what the
    // text was before or after.
    record_admin_change(t, "save html " + name);
    t.commit();
}
