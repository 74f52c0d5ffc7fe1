/*
 * Runs the plywood tab between the database, the drop-downs and the group rows. Loading reads the
 * header's Tape and Spray and builds groups from the stored lines; saving replaces those lines
 * under the same header. The two defaults are shared by everything else: a line without custom
 * details takes its tape and spray from them in pricing, and each line's summary is made against
 * them. The invoice is totalled over all groups before a row is written, while the pages, the
 * square footage and the edge tape check read the snapshot made by page_groups.
 */
#include "PlywoodTab.h"

#include "KVCostLookups.h"
#include "KVDatabaseAccess.h"
#include "KVLogging.h"
#include "KVLookAndFeel.h"
#include "KVLookupCaches.h"
#include "KVNamedValues.h"
#include "KVOrderIds.h"
#include "KVUtilities.h"
#include "PlaceChildren.h"
#include "PlywoodGroup.h"
#include "PlywoodPricing.h"
#include "PlywoodRow.h"
#include "PlywoodRules.h"
#include "PlywoodStatements.h"
#include "VtlMeasurement.h"
#include "VtlText.h"

KV::PlywoodTab::PlywoodTab(OrderEditor& owner) : WidthTypeTab(owner, "plywood", plywood_values())
{
    register_save_id(plywood_orders_id);
    add_combobox_items(tape_choice, tape_types);
    add_combobox_items(spray_choice, spray_types);
    for (auto* choice : {&tape_choice, &spray_choice})
    {
        choice->setEditableText(false);
        // comboBoxChanged compares the shown text with this saved one, so choosing "see detail"
        // again on a new tab does not mark it modified.
        choice->set_saved_text("see detail");
    }
    // Each place builds on the ones before it by letter: A spans x 10 to 55, so B runs from 60 to
    // 180, C from 185 to 235 and D from 240 to 360. Widening one moves those to its right, and
    // defaults_right with them.
    place_children(canvas, {
        {tape_caption, "A", "10\t\t\t, 10\t, left + 45\t, top + 20", ""},
        {tape_choice, "B", "A.right + 5, A.top\t, left + 120, A.bottom", "Tape."},
        {spray_caption, "C", "B.right + 5, A.top\t, left + 50\t, A.bottom", ""},
        {spray_choice, "D", "C.right + 5, A.top\t, left + 120, A.bottom", "Spray."},
    });
    tape_choice.addListener(this);
    spray_choice.addListener(this);
    layout_groups();
}

KV::PlywoodTab::~PlywoodTab()
{
    tape_choice.removeListener(this);
    spray_choice.removeListener(this);
    // The groups belong to the base class and would otherwise outlive this class's own members.
    // They were built with a reference to this tab, so they go while it is still whole.
    groups.clear();
    unregister_save_id(plywood_orders_id);
}

const std::vector<std::string>& KV::PlywoodTab::type_list() const
{
    return plywood_types;
}

KV::PlywoodGroup* KV::PlywoodTab::add_group(double width_mm, const std::string& type)
{
    // The cast relies on the base creating its groups through make_group, which here returns a
    // PlywoodGroup.
    return static_cast<PlywoodGroup*>(WidthTypeTab::add_group(width_mm, type));
}

std::unique_ptr<KV::WidthTypeGroup> KV::PlywoodTab::make_group(double width_mm, const std::string& type)
{
    return std::make_unique<PlywoodGroup>(order_component, *this, width_mm, type);
}

KV::PlywoodDefaults KV::PlywoodTab::get_defaults() const
{
    return {get_tape_text(), get_spray_text()};
}

void KV::PlywoodTab::commit_defaults()
{
    tape_choice.commit_text();
    spray_choice.commit_text();
}

void KV::PlywoodTab::comboBoxChanged(juce::ComboBox* box)
{
    // Any other kind of box gives null here, which equals neither address, so the check below
    // leaves it alone.
    auto* choice = dynamic_cast<DropDown*>(box);
    if (choice != &tape_choice && choice != &spray_choice)
        return;
    if (choice->getText() != choice->get_saved_text())
        set_modified(true);
    // Runs even when the text is back at its saved value, since summaries depend on the shown
    // default: a line with tape "1L" lists it while the tab says "1W" and drops it once the tab
    // says "1L".
    update_detailed_summaries();
}

void KV::PlywoodTab::load_order(std::uint64_t order_id)
{
    groups.clear();
    set_needs_attention(true);
    const OrderIds* ids = order_component.find_order_ids();
    // An order without ids gets 0, which also makes the next save insert a new header.
    plywood_orders_id = ids != nullptr ? ids->plywood_orders_id : 0;

    const pqxx::result header = database_access->exec(PlywoodSql::select_plywood_order(plywood_orders_id), "");
    // Without a header row the drop-downs keep the texts they had; a null column in a found row
    // reads as empty text.
    if (!header.empty())
    {
        tape_choice.set_saved_text(header[0]["tape_type"].as<std::string>(""));
        spray_choice.set_saved_text(header[0]["spray_type"].as<std::string>(""));
    }

    const pqxx::result found =
        database_access->exec(PlywoodSql::select_plywood_ids(plywood_orders_id), "find all plywood");
    KV_LOG_TRACE << order_id << ": number of plywood parts matching plywood order id #" << plywood_orders_id << ": "
                 << found.size();
    // plywood_lines_match decides which stored lines share a row: type, width, length and details
    // must be equal, while quantities may differ.
    add_loaded_parts<PlywoodGroup>(order_id, found, &PlywoodRec::plywood_type, "plywood", plywood_lines_match);
}

void KV::PlywoodTab::save_order(DBT& transaction)
{
    const auto esc = [&transaction](const std::string& text) { return transaction.esc(text); };
    // The header must exist before the lines, which carry its id. Keeping the id in the member
    // makes later saves update the same row.
    if (plywood_orders_id == 0)
    {
        plywood_orders_id = transaction.exec(PlywoodSql::insert_plywood_order(order_component.get_order_id()),
                                             "creating a new plywood order header")[0]["id"]
                                .as<std::uint64_t>();
        order_component.store_header_id(&OrderIds::plywood_orders_id, plywood_orders_id);
    }
    transaction.exec(PlywoodSql::update_plywood_order(plywood_orders_id, get_tape_text(), get_spray_text(), esc));
    // Lines are replaced as a whole, not compared with the stored ones, so their ids change with
    // each save. The delete has to come before the first insert, or it would take the new lines
    // too.
    transaction.exec(PlywoodSql::delete_plywood(plywood_orders_id));
    sort_groups();
    for (const auto& group : groups)
    {
        // Only rows in the blank state go; a half-typed row stays on the tab.
        group->erase_blank_rows();
        const std::string& type = static_cast<const WidthTypeGroup&>(*group).get_type();
        for (ProductRow* row : lines_to_save(*group))
        {
            const PlywoodRec& line = static_cast<const PlywoodRow&>(*row).record;
            // The width is asked for per row through dimension_to_write, whereas pricing uses the
            // group's one width. The returned id links the detail row to its line.
            const auto plywood_id =
                transaction
                    .exec(PlywoodSql::insert_plywood(plywood_orders_id, type, line.quantity,
                                                     group->dimension_to_write(*row), line.length_mm, esc),
                          "creating plywood")[0]["id"]
                    .as<std::uint64_t>();
            if (line.has_detail)
                transaction.exec(PlywoodSql::insert_plywood_details(plywood_id, line.detail, esc));
        }
    }
}

void KV::PlywoodTab::rebuild_invoice(DBT& transaction, std::uint64_t invoice_id, bool retail_sale)
{
    if (groups.empty())
        return;
    const std::uint64_t order_id = order_component.get_order_id();
    const std::uint64_t customer = order_component.get_customer_id();
    const OrderIds* ids = order_component.find_order_ids();
    const std::uint64_t wood = ids != nullptr ? ids->wood_types_id : 0;
    const std::uint64_t finish = ids != nullptr ? ids->finish_types_id : 0;
    const std::uint64_t finish_detail = ids != nullptr ? ids->finish_details_id : 0;
    const double msf = get_plywood_minimum_square_footage(customer);
    const double retail_multiplier = retail_sale ? get_named_value("retail sale multiplier") : 1.0;
    const PlywoodDefaults defaults = get_defaults();
    const auto format = [this](double mm) { return order_component.format_length(mm); };

    PlywoodPrices prices;
    PlywoodTotals totals;
    for (const auto& group : groups)
    {
        const std::string& type = static_cast<const WidthTypeGroup&>(*group).get_type();
        double thickness = 0.0;
        // A type that cannot be read as a length is priced under thickness 0, the same key
        // add_plywood_part counts it under.
        if (!Vtl::measurementToMm(type, thickness))
            thickness = 0.0;
        const Vtl::Money cost = get_plywood_cost(customer, wood, thickness);
        // The lookup does not involve the width, so groups of equal thickness but different widths
        // share one entry.
        prices.per_thickness[thickness] = cost;
        // The multiplied cost serves only the trace below. The prices keep the plain cost, and the
        // multiplier travels separately to plywood_invoice_rows.
        const Vtl::Money shown_cost = retail_sale ? cost * retail_multiplier : cost;
        for (ProductRow* row : lines_to_write(*group))
        {
            const PlywoodRec& line = static_cast<const PlywoodRow&>(*row).record;
            const PlywoodPart part{type,
                                   group->get_dimension(),
                                   line.length_mm,
                                   line.quantity,
                                   line_tape(line, defaults.tape),
                                   line_spray(line, defaults.spray)};
            // Sides round up to the half inch: 300 x 600 mm becomes 12 x 24 inches, 2 square feet,
            // or 3 if the minimum is 3. square_feet and edge_mm are for one part, but finish_mm2
            // already covers the line's whole quantity and must not be multiplied again.
            const PlywoodPartMeasure m = measure_plywood_part(part, msf);
            KV_LOG_TRACE << order_id << ": pricing for " << part.quantity << " x " << format(m.width_mm) << " x "
                         << format(m.length_mm) << " plywood, " << m.square_feet
                         << " sq ft: " << (shown_cost * m.square_feet).to_string();
            KV_LOG_TRACE << order_id << ": edge tape for " << Vtl::mmToText(m.width_mm, 4) << " x "
                         << Vtl::mmToText(m.length_mm, 4) << " plywood (tape " << m.tape << ") is " << part.quantity
                         << " x " << Vtl::mmToText(m.edge_mm, 4);
            KV_LOG_TRACE << order_id << ": finish  for " << part.quantity << " x " << format(m.width_mm) << " x "
                         << format(m.length_mm) << " plywood (" << part.spray << ") adds up to " << m.finish_mm2
                         << " sq mm (" << m.finish_mm2 / mm2_per_square_foot << " sq ft)";
            add_plywood_part(totals, part, m);
        }
    }
    KV_LOG_TRACE << order_id << ": total plywood finish adds up to " << totals.finish_total_mm2 << " sq mm ("
                 << totals.finish_total_mm2 / mm2_per_square_foot << " sq ft)";

    prices.finish_cost = get_finish_cost_per_sq_ft(finish, customer);
    prices.finish_detail_cost = get_finish_detail_cost_per_sq_ft(finish_detail, customer);
    prices.finish_adjustment = get_plywood_finish_adjustment(customer, finish);
    prices.edge_tape_minimum = get_named_cost("edge tape minimum");
    prices.edge_tape_per_foot = get_named_cost("edge tape per foot");
    prices.retail = retail_sale;
    prices.retail_multiplier = retail_multiplier;
    prices.wood_name = name_of(wood_types, wood);
    prices.finish_name = name_of(finish_types, finish);
    prices.finish_detail_name = name_of(finish_details, finish_detail);

    const auto esc = [&transaction](const std::string& text) { return transaction.esc(text); };
    // Rows are written only now because one row covers a thickness across all groups, and the
    // finish and edge tape cover the whole order.
    for (const auto& row : plywood_invoice_rows(totals, prices, [](double mm) { return Vtl::mmToText(mm, 4); }))
        transaction.exec(PlywoodSql::insert_invoice_record(invoice_id, row, esc));
}

std::vector<KV::PlywoodPageGroup> KV::PlywoodTab::page_groups()
{
    std::vector<PlywoodPageGroup> page;
    for (const auto& group : groups)
    {
        PlywoodPageGroup page_group{group->get_dimension(), static_cast<const WidthTypeGroup&>(*group).get_type(), {}};
        for (const auto& row : group->get_rows())
        {
            const auto& plywood_row = static_cast<const PlywoodRow&>(*row);
            // Incomplete rows are included too, with is_written telling the reader which ones
            // count. The summary lines are taken as they stand, not worked out again.
            page_group.rows.push_back({plywood_row.record, row->summary_lines, row->is_written()});
        }
        page.push_back(std::move(page_group));
    }
    return page;
}

void KV::PlywoodTab::write_html(std::ostream& stream)
{
    write_plywood_html(stream, get_defaults(), page_groups(),
                       [this](double mm) { return order_component.format_length_for_pages(mm); });
}

void KV::PlywoodTab::summarize_square_footage(std::map<std::string, double>& summary)
{
    // Uses the same customer minimum as rebuild_invoice, so small parts are measured against one
    // limit in both.
    summarize_plywood(summary, page_groups(), get_plywood_minimum_square_footage(order_component.get_customer_id()));
}

bool KV::PlywoodTab::has_edge_tape()
{
    return plywood_has_edge_tape(get_defaults(), page_groups());
}
