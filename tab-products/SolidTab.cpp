/*
 * Ties the solid groups on screen to the database, the invoice and the printed pages. Loading
 * replaces the groups by the stored lines of the order's header; saving deletes these lines and
 * writes the current groups again under the same header, which is created on the first save.
 * Invoice, pages and summary take their figures from view_groups, so they agree on type, width and
 * row order. The header id is the state shared by load and save, and set_solid_orders_id writes
 * both of its copies.
 */
#include "SolidTab.h"

#include "InvoiceRecords.h"
#include "KVCostLookups.h"
#include "KVDatabaseAccess.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "KVNamedValues.h"
#include "KVOrderIds.h"
#include "KVUtilities.h"
#include "SolidGroup.h"
#include "SolidPages.h"
#include "SolidPricing.h"
#include "SolidRow.h"
#include "SolidStatements.h"
#include "VtlMeasurement.h"
#include "VtlText.h"

KV::SolidTab::SolidTab(OrderEditor& owner) : WidthTypeTab(owner, "solid", solid_values())
{
    register_save_id(own_solid_orders_id);
    layout_groups();
}

KV::SolidTab::~SolidTab()
{
    // Groups were given this tab by make_group, so they go while the tab is still whole. The id is
    // unregistered while the member still exists.
    groups.clear();
    unregister_save_id(own_solid_orders_id);
}

const std::vector<std::string>& KV::SolidTab::type_list() const
{
    return solid_types;
}

std::uint64_t KV::SolidTab::get_solid_orders_id() const
{
    const OrderIds* ids = order_component.find_order_ids();
    // The order's record of ids wins when there is one; the tab's copy is the fallback.
    return ids != nullptr ? ids->solid_orders_id : own_solid_orders_id;
}

void KV::SolidTab::set_solid_orders_id(std::uint64_t id)
{
    own_solid_orders_id = id;
    order_component.store_header_id(&OrderIds::solid_orders_id, id);
}

KV::SolidGroup* KV::SolidTab::add_group(double width_mm, const std::string& type)
{
    // The cast holds because make_group creates nothing but SolidGroup objects.
    return static_cast<SolidGroup*>(WidthTypeTab::add_group(width_mm, type));
}

std::unique_ptr<KV::WidthTypeGroup> KV::SolidTab::make_group(double width_mm, const std::string& type)
{
    return std::make_unique<SolidGroup>(order_component, *this, width_mm, type);
}

void KV::SolidTab::load_order(std::uint64_t order_id)
{
    groups.clear();
    set_needs_attention(true);

    // With no header stored yet this is 0, the query finds nothing and the tab stays empty.
    const std::uint64_t header = get_solid_orders_id();
    const pqxx::result ids = database_access->exec(SolidSql::select_solid_ids(header), "find all solids");
    KV_LOG_TRACE << order_id << ": number of solid parts matching solid order id #" << header << ": " << ids.size();
    // solid_lines_match decides whether a stored line joins a row already made or needs its own.
    add_loaded_parts<SolidGroup>(order_id, ids, &SolidRec::solid_type, "solid", solid_lines_match);
}

void KV::SolidTab::save_order(DBT& transaction)
{
    const auto esc = [&transaction](const std::string& text) { return transaction.esc(text); };
    std::uint64_t header = get_solid_orders_id();
    // Only 0 creates a header; its id is stored at once, so the next save uses the same one.
    if (header == 0)
    {
        header = transaction.exec(SolidSql::insert_solid_order(order_component.get_order_id()),
                                  "creating a new solid order header")[0]["id"]
                     .as<std::uint64_t>();
        set_solid_orders_id(header);
    }
    // The old lines must go before the loop below, which inserts each current line again;
    // otherwise a second save would double them.
    transaction.exec(SolidSql::delete_solids(header));
    sort_groups();
    for (const auto& group : groups)
    {
        // Blank rows go first so that lines_to_save does not see them.
        group->erase_blank_rows();
        const std::string& type = static_cast<const SolidGroup&>(*group).get_type();
        for (ProductRow* row : lines_to_save(*group))
        {
            const SolidRec& line = static_cast<const SolidRow&>(*row).record;
            // Type and width come from the group, not from the line's record; RETURNING id
            // supplies the key that the detail row needs.
            const auto solid_id = transaction.exec(SolidSql::insert_solid(header, type, line.quantity,
                                                                          group->dimension_to_write(*row),
                                                                          line.length_mm, esc),
                                                   "creating solid")[0]["id"]
                                      .as<std::uint64_t>();
            if (line.has_detail)
                transaction.exec(SolidSql::insert_solid_details(solid_id, line.detail, esc));
        }
    }
}

std::vector<KV::SolidViewGroup> KV::SolidTab::view_groups()
{
    std::vector<SolidViewGroup> view = page_groups_of<SolidRow, SolidViewGroup>();
    // Relies on page_groups_of giving one entry per group in the order of groups; otherwise types
    // would land on the wrong widths.
    for (std::size_t i = 0; i < view.size(); ++i)
        view[i].type = static_cast<const SolidGroup&>(*groups[i]).get_type();
    return view;
}

void KV::SolidTab::rebuild_invoice(DBT& transaction, std::uint64_t invoice_id, bool retail_sale)
{
    // Without this an order with no solids would still get a "solid finish" row, which
    // solid_invoice_rows adds even for empty totals.
    if (groups.empty())
        return;
    const std::uint64_t order_id = order_component.get_order_id();
    const std::uint64_t customer = order_component.get_customer_id();
    const OrderIds* ids = order_component.find_order_ids();
    const std::uint64_t wood = ids != nullptr ? ids->wood_types_id : 0;
    const std::uint64_t finish = ids != nullptr ? ids->finish_types_id : 0;
    const std::uint64_t finish_detail = ids != nullptr ? ids->finish_details_id : 0;
    const auto length = [this](double mm) { return order_component.format_length(mm); };
    // The lines priced are those a save writes: one it would refuse stops the invoice here.
    for (const auto& group : groups)
        lines_to_write(*group);

    const double msf = get_solid_minimum_square_footage(customer);
    const double retail_multiplier = retail_sale ? get_named_value("retail sale multiplier") : 1.0;
    // Applied to the price before the multiplication by quantity: 10.00 at a multiplier of 1.5
    // becomes 15.00.
    const auto retail = [&](const Vtl::Money& price) { return retail_sale ? price * retail_multiplier : price; };

    SolidRates rates;
    // The price per square foot does not depend on the thickness: one lookup serves every group.
    rates.square_foot = retail(get_solid_cost_per_sq_ft(customer, wood));
    // The callback only logs, but it reads rates.square_foot, so that rate must be set before this
    // call; the rates filled in below are not needed until the rows are made.
    const SolidTotals totals = add_up_solids(view_groups(), msf, [&](const SolidViewRow& row, const SolidPiece& piece) {
        const int q = row.record.quantity;
        const std::string size = " x " + length(piece.width_mm) + " x " + length(piece.length_mm) + " solid";
        KV_LOG_TRACE << order_id << ": pricing for " << q << size << ", " << piece.square_feet
                     << " sq ft: " << (rates.square_foot * piece.square_feet).to_string();
        KV_LOG_TRACE << order_id << ": finish  for " << q << size << " (" << piece.spray << ") adds up to "
                     << piece.finish_mm2 << " sq mm (" << piece.finish_mm2 / mm2_per_square_foot << " sq ft)";
    });
    KV_LOG_TRACE << order_id << ": total solids finish adds up to " << totals.finish_total_mm2 << " sq mm ("
                 << totals.finish_total_mm2 / mm2_per_square_foot << " sq ft)";

    rates.finish = retail(get_finish_cost_per_sq_ft(finish, customer));
    rates.finish_detail = retail(get_finish_detail_cost_per_sq_ft(finish_detail, customer));
    rates.labour = retail(get_named_cost("shop labour"));
    rates.finish_adjustment = get_plywood_finish_adjustment(customer, finish);
    rates.wood_name = name_of(wood_types, wood);
    rates.finish_name = name_of(finish_types, finish);
    rates.finish_detail_name = name_of(finish_details, finish_detail);

    const auto esc = [&transaction](const std::string& text) { return transaction.esc(text); };
    for (const auto& row : solid_invoice_rows(totals, rates, length))
    {
        // The finish row goes in with the subtotal worked out by solid_invoice_rows; the other
        // rows pass only quantity, price and adjustment.
        if (row.is_finish_row)
            transaction.exec(SolidSql::insert_finish_record(invoice_id, row, esc));
        else
            InvoiceRecords::add_invoice_record(transaction, invoice_id, "solid", row.description, row.quantity,
                                               row.quantity_text, row.unit_price, row.unit_text, row.notes,
                                               row.adjustment);
    }
}

void KV::SolidTab::write_html(std::ostream& stream)
{
    write_solid_html(stream, view_groups(), [this](double mm) { return order_component.format_length_for_pages(mm); });
}

void KV::SolidTab::summarize_square_footage(std::map<std::string, double>& summary)
{
    // Uses the same per-customer minimum as the invoice, so small pieces count alike in both.
    summarize_solids(summary, view_groups(), get_solid_minimum_square_footage(order_component.get_customer_id()));
}
