/*
 * Holds the butcher blocks of one order between the database, the screen, the invoice and the
 * printed pages. load_order reads the header row and its lines and merges them into groups by
 * width; save_order writes the header and then replaces the stored lines with those of the groups.
 * Pricing takes the flat list from complete_lines, while the pages, the square footage and the
 * build-down check take page_groups. The header id has two possible homes, the order's ids or
 * own_header_id, so it is read through get_header_id.
 */
#include "ButcherBlockTab.h"

#include "ButcherBlockGroup.h"
#include "ButcherBlockRow.h"
#include "ButcherBlockRules.h"
#include "ButcherBlockStatements.h"
#include "InvoiceRecords.h"
#include "KVCostLookups.h"
#include "KVDatabaseAccess.h"
#include "KVLogging.h"
#include "KVLookAndFeel.h"
#include "KVLookupCaches.h"
#include "KVNamedValues.h"
#include "KVOrderIds.h"
#include "PlaceChildren.h"
#include "VtlMeasurement.h"

KV::ButcherBlockTab::ButcherBlockTab(OrderEditor& owner)
    : ProductTab(owner, "b. blocks", butcher_block_values()), thickness(default_butcher_block_thickness_mm)
{
    // The destructor unregisters the same member, so the registration ends before the member does.
    register_save_id(own_header_id);
    // A block is as thick as the shop makes a block long at most: the range of its lines.
    thickness.set_limits(butcher_block_length_range.min_mm, butcher_block_length_range.max_mm);
    add_combobox_items(grain, butcher_block_types);
    grain.setEditableText(false);
    grain.set_saved_text(default_butcher_block_grain);

    const std::string a = "10, 10, left + 80, top + " + std::to_string(row_height);
    place_children(canvas, {
        {thickness_caption, "A", a.c_str(), ""},
        {thickness, "B", "A.right + 2, A.top, left + 70, A.bottom", ""},
        {grain_caption, "C", "B.right + 5, A.top, left + 50, A.bottom", ""},
        {grain, "D", "C.right + 2, A.top, left + 99, A.bottom", ""},
    });
    add_group_button.setComponentID("E");

    thickness.addListener(this);
    grain.addListener(this);
    layout_groups();
}

// The groups were made with a reference to this tab, so they are cleared here while the tab's own
// members still exist. Left to the base class, they would go only after thickness and grain were
// destroyed.
KV::ButcherBlockTab::~ButcherBlockTab()
{
    thickness.removeListener(this);
    grain.removeListener(this);
    groups.clear();
    unregister_save_id(own_header_id);
}

// The order's ids win whenever the order keeps them, even when they hold 0; own_header_id counts
// only for an order without them.
std::uint64_t KV::ButcherBlockTab::get_header_id() const
{
    const OrderIds* ids = order_component.find_order_ids();
    return ids != nullptr ? ids->butcher_block_orders_id : own_header_id;
}

void KV::ButcherBlockTab::load_order(std::uint64_t order_id)
{
    groups.clear();
    set_needs_attention(true);

    const pqxx::result header = database_access->exec(ButcherBlockSql::select_header(order_id), "");
    // Reset before the row is looked at, so that an order without a header does not keep the id of
    // the order loaded before it.
    own_header_id = 0;
    if (!header.empty())
    {
        const auto row = header[0];
        own_header_id = row["id"].as<std::uint64_t>();
        thickness.set_default_value(row["thickness_mm"].as<double>());
        grain.set_saved_text(row["grain_type"].as<std::string>(""));
    }

    // Asked for through get_header_id and not taken from the row above: where the order keeps its
    // ids, theirs decides which lines are loaded.
    const std::uint64_t header_id = get_header_id();
    const pqxx::result ids =
        database_access->exec(ButcherBlockSql::select_line_ids(header_id), "find all butcher blocks");
    KV_LOG_TRACE << order_id << ": number of butcher blocks matching butcher block order id #" << header_id << ": "
                 << ids.size();
    std::vector<ButcherBlockRec> lines;
    for (const auto& id : ids)
    {
        // The record is made from the id alone, and its width and length are used straight
        // afterwards, so the constructor has to leave it filled.
        lines.emplace_back(id["id"].as<std::uint64_t>());
        KV_LOG_TRACE << order_id << ": found a butcher block measuring w=" << Vtl::mmToText(lines.back().width_mm, 4)
                     << " by l=" << Vtl::mmToText(lines.back().length_mm, 4);
    }
    // The first function gives the width a group is made for. The second decides whether a line
    // belongs to an existing group, comparing with a tolerance so that widths differing only by
    // rounding share one; it needs the group's width only and ignores the record passed between.
    // The last decides which lines become one row.
    const auto loaded = merge_loaded_lines(
        lines, [](const ButcherBlockRec& line) { return line.width_mm; },
        [](double width, const ButcherBlockRec&, const ButcherBlockRec& line) {
            return Vtl::mmApproximatelyEqual(width, line.width_mm);
        },
        butcher_block_lines_match);
    for (const auto& group : loaded)
    {
        // The cast relies on make_group, which makes nothing but ButcherBlockGroup here. Another
        // group type there would break this line without a compile error.
        auto* block_group = static_cast<ButcherBlockGroup*>(add_group(group.dimension_mm));
        for (const auto& line : group.rows)
            block_group->add_loaded_row(line);
    }
    sort_groups();
}

// Every statement goes through the caller's transaction, so the deletion of the old lines and the
// insertion of the new ones stand or fall together.
void KV::ButcherBlockTab::save_order(DBT& transaction)
{
    const auto esc = [&transaction](const std::string& text) { return transaction.esc(text); };
    std::uint64_t header_id = get_header_id();
    // An id of 0 means that the order has no header yet. Later saves find the id and skip the
    // insert, which keeps one header per order.
    if (header_id == 0)
    {
        header_id = transaction.exec(ButcherBlockSql::insert_header(order_component.get_order_id()),
                                     "creating a new butcher block order")[0]["id"]
                        .as<std::uint64_t>();
        // Kept in both places, because get_header_id reads the one or the other depending on
        // whether the order keeps its ids.
        own_header_id = header_id;
        order_component.store_header_id(&OrderIds::butcher_block_orders_id, header_id);
    }
    transaction.exec(ButcherBlockSql::update_header(header_id, get_grain(), get_thickness_mm(), esc), "");
    // The stored lines are replaced, not compared: rows removed in the tab disappear this way, and
    // a line gets a new id with each save. This has to come before the inserts below, or it would
    // delete them too.
    transaction.exec(ButcherBlockSql::delete_lines(header_id), "");
    // Sorting comes before the loop so that the lines are inserted in the sorted order of the
    // groups.
    sort_groups();
    for (const auto& group : groups)
    {
        group->erase_blank_rows();
        for (ProductRow* row : lines_to_save(*group))
        {
            const ButcherBlockRec& line = static_cast<const ButcherBlockRow&>(*row).record;
            // The width comes from the group and not from the record's width_mm, since the group
            // is what carries the width on the tab. The returned id is needed for the detail row
            // below.
            const auto line_id =
                transaction
                    .exec(ButcherBlockSql::insert_line(header_id, line.quantity, group->dimension_to_write(*row),
                                                       line.length_mm),
                          "creating butcher block")[0]["id"]
                    .as<std::uint64_t>();
            // A line without custom details gets no detail row at all, not one full of zeros.
            if (line.has_detail)
                transaction.exec(ButcherBlockSql::insert_details(line_id, line.detail, esc), "creating custom details");
        }
    }
}

std::unique_ptr<KV::ProductGroup> KV::ButcherBlockTab::make_group(double dimension_mm)
{
    return std::make_unique<ButcherBlockGroup>(order_component, *this, dimension_mm);
}

void KV::ButcherBlockTab::commit_defaults()
{
    thickness.commit_text();
    grain.commit_text();
}

void KV::ButcherBlockTab::comboBoxChanged(juce::ComboBox* box)
{
    // Compared with the saved text, so that showing or choosing the saved grain again does not
    // mark the tab as modified. Going back to the saved grain does not take an earlier mark away.
    if (box == &grain && grain.getText() != grain.get_saved_text())
        set_modified(true);
}

std::optional<KV::LineProblem> KV::ButcherBlockTab::tab_problem()
{
    const std::string refused = thickness.refusal("thickness");
    if (refused.empty())
        return std::nullopt;
    // The function handed out captures this tab and moves the keyboard to the thickness field, so
    // it must not be called after the tab is gone.
    return LineProblem{tab_name.toStdString() + ": " + refused, [this] { edit_with_keyboard(thickness); }};
}

void KV::ButcherBlockTab::labelTextChanged(juce::Label* label)
{
    if (label == &thickness && thickness.getText() != thickness.get_default_text())
        set_modified(true);
}

std::vector<KV::ButcherBlockPageGroup> KV::ButcherBlockTab::page_groups()
{
    return page_groups_of<ButcherBlockRow, ButcherBlockPageGroup>();
}

// Gives copies of the records, so the pricing can work on them without touching the rows, which
// stay with their groups.
std::vector<KV::ButcherBlockRec> KV::ButcherBlockTab::complete_lines()
{
    std::vector<ButcherBlockRec> lines;
    for (const auto& group : groups)
        for (ProductRow* row : lines_to_write(*group))
            lines.push_back(static_cast<const ButcherBlockRow&>(*row).record);
    return lines;
}

KV::ButcherBlockPriceInputs KV::ButcherBlockTab::price_inputs(bool retail_sale)
{
    const OrderIds* ids = order_component.find_order_ids();
    // Stands in when the order keeps no ids, so that the lookups below can read plain fields
    // without a null check each. The reference may point to this local, so it must not leave the
    // function.
    const OrderIds none;
    const OrderIds& order = ids != nullptr ? *ids : none;
    // Without order ids the customer still comes from the editor, so the customer's own minimum
    // and finish prices apply all the same.
    const std::uint64_t customer = ids != nullptr ? ids->customers_id : order_component.get_customer_id();

    ButcherBlockPriceInputs in;
    in.thickness_mm = get_thickness_mm();
    in.grain = get_grain();
    in.wood_name = name_of(wood_types, order.wood_types_id);
    // An id of 0 means that no finish was chosen; the name then stays empty and name_of is not
    // asked about it.
    in.finish_name = order.finish_types_id != 0 ? name_of(finish_types, order.finish_types_id) : std::string();
    in.finish_detail_name = order.finish_details_id != 0 ? name_of(finish_details, order.finish_details_id) : std::string();
    // The shop's own wood-cost row: butcher blocks take no customer's wood prices.
    in.wood_multiplier = get_wood_multiplier(order.wood_types_id, 0);
    in.minimum_sf = get_butcher_block_minimum_square_footage(customer);
    in.base_cost_per_inch = get_named_cost("butcher block base cost per inch");
    in.finish_per_sq_ft = get_finish_cost_per_sq_ft(order.finish_types_id, customer);
    in.finish_detail_per_sq_ft = get_finish_detail_cost_per_sq_ft(order.finish_details_id, customer);
    in.retail = retail_sale;
    // The multiplier is read for a retail sale only, so a missing value cannot stop any other
    // invoice.
    if (retail_sale)
    {
        KV_LOG_DEBUG << order_component.get_order_id() << ": enable retail pricing";
        in.retail_multiplier = get_named_value("retail sale multiplier");
    }
    in.shop_labour = get_named_cost("shop labour");
    in.thickness_text = order_component.format_length(in.thickness_mm);
    return in;
}

void KV::ButcherBlockTab::rebuild_invoice(DBT& transaction, std::uint64_t invoice_id, bool retail_sale)
{
    // Leaves before price_inputs, so that an order without butcher blocks does not fail over a
    // named cost it has no use for.
    if (groups.empty())
        return;
    const std::uint64_t order_id = order_component.get_order_id();
    const ButcherBlockPriceInputs in = price_inputs(retail_sale);
    const std::vector<ButcherBlockRec> lines = complete_lines();
    const ButcherBlockPricing p = price_butcher_blocks(in, lines);

    // The pricing rounds in inches while mmToText takes millimetres: 2 inches are passed on as
    // 50.8.
    KV_LOG_DEBUG << order_id << ": thickness: " << Vtl::mmToText(in.thickness_mm, 4)
                 << " -> rounded up to: " << Vtl::mmToText(p.rounded_inches * 25.4, 4);
    KV_LOG_DEBUG << order_id << ": wood species price multiplier: " << in.wood_multiplier;
    KV_LOG_DEBUG << order_id << ": minimum square footage for butcher block: " << in.minimum_sf << " sq ft";
    KV_LOG_DEBUG << order_id << ": price per square foot for this thickness: " << p.price.to_string();
    for (std::size_t i = 0; i < lines.size(); ++i)
        KV_LOG_DEBUG << order_id << ": butcher block " << Vtl::mmToText(lines[i].width_mm, 4) << " x "
                     << Vtl::mmToText(lines[i].length_mm, 4) << " is " << p.piece_square_feet[i] << " sq ft";

    // The pricing has already worked out descriptions, quantities and prices; the rows are written
    // in its order without further calculation.
    for (const auto& row : p.rows)
        InvoiceRecords::add_invoice_record(transaction, invoice_id, "b.block", row.description, row.quantity,
                                           row.quantity_text, row.unit_price, row.unit_text, row.additional_notes,
                                           Vtl::Money(0));
}

void KV::ButcherBlockTab::write_html(std::ostream& stream)
{
    write_butcher_block_html(stream, order_component.format_length(get_thickness_mm()), get_grain(), page_groups(),
                             [this](double mm) { return order_component.format_length_for_pages(mm); });
}

// The minimum is looked up for the same customer as in price_inputs, so that the summary and the
// invoice start from the same figure.
void KV::ButcherBlockTab::summarize_square_footage(std::map<std::string, double>& summary)
{
    const OrderIds* ids = order_component.find_order_ids();
    const std::uint64_t customer = ids != nullptr ? ids->customers_id : order_component.get_customer_id();
    summarize_butcher_blocks(summary, page_groups(), get_butcher_block_minimum_square_footage(customer));
}

bool KV::ButcherBlockTab::has_build_downs()
{
    return butcher_blocks_have_build_downs(page_groups());
}
