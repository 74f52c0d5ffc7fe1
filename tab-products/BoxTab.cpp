/*
 * Keeps an order's dovetail boxes on screen and moves them between the database, the groups of
 * rows and the invoice. Loading reads the header row, then its lines, and merges these into groups
 * by height; saving goes the other way and replaces the stored lines. The header id links the two:
 * 0 means no header row is known, and the first save then inserts one. A change in the defaults
 * row refreshes the summaries of the lines, which are worded against those defaults. Invoice,
 * pages and square footage are worked out from the groups in memory, not from the stored lines.
 */
#include "BoxTab.h"

#include "BoxGroup.h"
#include "BoxRow.h"
#include "BoxStatements.h"
#include "KVCostLookups.h"
#include "KVDatabaseAccess.h"
#include "KVLogging.h"
#include "KVLookAndFeel.h"
#include "KVLookupCaches.h"
#include "KVNameMatching.h"
#include "KVNamedValues.h"
#include "KVOrderIds.h"
#include "PlaceChildren.h"
#include "VtlException.h"
#include "VtlMeasurement.h"

namespace
{
    /// A money column as its text; NULL and the empty text give 0.
    Vtl::Money money(const pqxx::row& row, const char* column)
    {
        return row[column].is_null() ? Vtl::Money() : Vtl::Money(row[column].c_str());
    }
}

KV::BoxTab::BoxTab(OrderEditor& owner) : ProductTab(owner, "dtdb", box_values())
{
    // Paired with unregister_save_id in the destructor; the two calls must name the same member.
    register_save_id(box_orders_id);
    add_combobox_items(notch, notch_types);
    notch.setEditableText(false);
    notch.set_saved_text("none");
    for (auto* length : {&back_length, &front_length})
        length->set_limits(notch_length_range.min_mm, notch_length_range.max_mm);

    // Each box is placed from the one before it, so widening one shifts those to its right. With
    // the scoop toggle from 10 to 85, the caption runs from 100 to 170, the drop-down from 171 to
    // 291, and the front length ends at 493, which is what defaults_right reports. The string is a
    // named local because place_children gets a pointer into it.
    const std::string a = "10, 10, left + 75, top + " + std::to_string(row_height);
    place_children(canvas, {
        {scoop, "A", a.c_str(), ""},
        {notches_caption, "B", "A.right + 15, A.top, left +  70, A.bottom", ""},
        {notch, "C", "B.right +  1, A.top, left + 120, A.bottom", ""},
        {back_caption, "D", "C.right +  5, A.top, left +  45, A.bottom", ""},
        {back_length, "E", "D.right +  1, A.top, left +  50, A.bottom", ""},
        {front_caption, "F", "E.right +  5, A.top, left +  45, A.bottom", ""},
        {front_length, "G", "F.right +  1, A.top, left +  50, A.bottom", ""},
    });

    // Listening starts after the fields have their first values, so filling them is not taken for
    // an edit by the user.
    scoop.addListener(this);
    notch.addListener(this);
    back_length.addListener(this);
    front_length.addListener(this);
    // Called by hand to bring the length fields in line with the starting notch: "none" hides both
    // captions and both lengths.
    comboBoxChanged(&notch);
    layout_groups();
}

KV::BoxTab::~BoxTab()
{
    scoop.removeListener(this);
    notch.removeListener(this);
    back_length.removeListener(this);
    front_length.removeListener(this);
    // The groups were made with a reference to this tab. Clearing them here destroys them while
    // the tab's own members still exist; left to the base class, they would go after the defaults
    // row was gone.
    groups.clear();
    unregister_save_id(box_orders_id);
}

void KV::BoxTab::load_order(std::uint64_t order_id)
{
    groups.clear();
    set_needs_attention(true);
    // Stays 0 when the order has no header row, which is how save_order knows that it must insert
    // one.
    box_orders_id = 0;

    const pqxx::result header = database_access->exec(BoxSql::select_box_order(order_id), "");
    if (!header.empty())
    {
        const auto row = header[0];
        box_orders_id = row["id"].as<std::uint64_t>();
        // The toggle tells the tab like a click; the load clears the modified flag afterwards.
        scoop.setToggleState(row["default_scoop"].as<bool>(), juce::sendNotificationSync);
        // A NULL notch reads as the empty text, which shows neither length. The two lengths below
        // have no such fallback: reading a NULL as a double throws, so their columns must hold
        // values.
        notch.set_saved_text(row["default_notch"].as<std::string>(""));
        back_length.set_default_value(row["default_back_notch_mm"].as<double>());
        front_length.set_default_value(row["default_front_notch_mm"].as<double>());
    }

    const pqxx::result ids = database_access->exec(BoxSql::select_box_ids(box_orders_id), "find all boxes");
    KV_LOG_DEBUG << order_id << ": number of dtdb matching box order id #" << box_orders_id << ": " << ids.size();
    std::vector<BoxRec> lines;
    for (const auto& id : ids)
    {
        // The record is built from the id alone and has its measurements by the next statement.
        // The reference to it holds only until the next emplace_back, which may move the vector's
        // contents.
        lines.emplace_back(id["id"].as<std::uint64_t>());
        const BoxRec& line = lines.back();
        KV_LOG_DEBUG << order_id << ": found a box measuring h=" << Vtl::mmToText(line.height_mm, 4)
                     << " by d=" << Vtl::mmToText(line.depth_mm, 4) << " by w=" << Vtl::mmToText(line.width_mm, 4);
    }
    // Two different tests are at work. Heights need only be approximately equal to share a group,
    // while box_lines_match wants exact equality to merge two lines into one row. Two boxes of the
    // same size with different comments thus end up in one group as two rows.
    const auto loaded = merge_loaded_lines(
        lines, [](const BoxRec& line) { return line.height_mm; },
        [](double height, const BoxRec&, const BoxRec& line) { return Vtl::mmApproximatelyEqual(height, line.height_mm); },
        box_lines_match);
    for (const auto& group : loaded)
    {
        // The cast relies on make_group, which creates nothing but BoxGroup objects for this tab.
        auto* box_group = static_cast<BoxGroup*>(add_group(group.dimension_mm));
        for (const auto& line : group.rows)
            box_group->add_loaded_row(line);
    }
    sort_groups();
}

void KV::BoxTab::save_order(DBT& transaction)
{
    // Holds a reference to the transaction, so it must not be kept beyond this call.
    const auto esc = [&transaction](const std::string& text) { return transaction.esc(text); };
    // The header must exist before anything below runs, since the update, the delete and the
    // inserts all use its id.
    if (box_orders_id == 0)
        box_orders_id = transaction.exec(BoxSql::insert_box_order(order_component.get_order_id()),
                                         "creating a new box order")[0]["id"]
                            .as<std::uint64_t>();
    transaction.exec(BoxSql::update_box_order(box_orders_id, get_defaults(), esc));
    // Stored lines are not compared with the rows on screen: they are deleted and written anew.
    // Rows the user removed vanish this way without being tracked, and a box gets a new id at each
    // save, so no box id should be remembered across saves.
    transaction.exec(BoxSql::delete_boxes(box_orders_id));
    sort_groups();
    for (const auto& group : groups)
    {
        // Blank rows go first, so that lines_to_save looks at a group without them.
        group->erase_blank_rows();
        for (ProductRow* row : lines_to_save(*group))
        {
            const BoxRec& line = static_cast<const BoxRow&>(*row).record;
            // The height comes from the group, through dimension_to_write, and not from the
            // record's own height_mm; depth and width are the row's own.
            const auto box_id = transaction.exec(BoxSql::insert_box(box_orders_id, line.quantity,
                                                                    group->dimension_to_write(*row), line.depth_mm,
                                                                    line.width_mm),
                                                 "creating box")[0]["id"]
                                    .as<std::uint64_t>();
            // Needs the id just returned by the box insert, so the details can't be written before
            // their box. A line without custom details gets no details row.
            if (line.has_detail)
                transaction.exec(BoxSql::insert_box_details(box_id, line.detail, esc));
        }
    }
}

std::optional<KV::LineProblem> KV::BoxTab::tab_problem()
{
    // Back is checked before front and the first refused text is returned, so the user meets one
    // problem at a time. Both are checked even while the chosen notch hides them, since save_order
    // writes both lengths whatever the notch.
    for (auto* field : {&back_length, &front_length})
    {
        const std::string refused = field->refusal(field == &back_length ? "back notch" : "front notch");
        // The action captures the pointer to the field by value. It points at a member of this
        // tab, so the action must not be run after the tab is gone.
        if (!refused.empty())
            return LineProblem{tab_name.toStdString() + ": " + refused, [field] { edit_with_keyboard(*field); }};
    }
    return std::nullopt;
}

KV::BoxDefaults KV::BoxTab::get_defaults()
{
    // The order must match the fields of BoxDefaults. Back and front are both doubles, so swapping
    // them would still compile.
    return {get_default_scoop(), get_default_notch(), get_default_back_notch_mm(), get_default_front_notch_mm()};
}

std::unique_ptr<KV::ProductGroup> KV::BoxTab::make_group(double dimension_mm)
{
    return std::make_unique<BoxGroup>(order_component, *this, dimension_mm);
}

void KV::BoxTab::commit_defaults()
{
    notch.commit_text();
}

void KV::BoxTab::comboBoxChanged(juce::ComboBox* box)
{
    if (box != &notch)
        return;
    // Choosing the saved text does not mark the tab as modified, but it does not take back an
    // earlier mark either.
    if (notch.getText() != notch.get_saved_text())
        set_modified(true);
    // "back" shows the back pair alone, "front and back" shows both pairs, and "none" hides all
    // four components.
    const NotchWidgets shown = default_notch_widgets_shown(get_default_notch());
    back_caption.setVisible(shown.back);
    back_length.setVisible(shown.back);
    front_caption.setVisible(shown.front);
    front_length.setVisible(shown.front);
    update_detailed_summaries();
}

void KV::BoxTab::labelTextChanged(juce::Label* label)
{
    auto* length = dynamic_cast<MeasurementLabel*>(label);
    // A label that is no MeasurementLabel becomes null in the cast. Null equals neither address,
    // so the method returns before the pointer is used.
    if (length != &back_length && length != &front_length)
        return;
    if (length->getText() != length->get_default_text())
        set_modified(true);
    update_detailed_summaries();
}

void KV::BoxTab::defaults_clicked(juce::Button* button)
{
    if (button == &scoop)
        update_detailed_summaries();
}


KV::DtdbPrices KV::BoxTab::read_prices(DBT& transaction)
{
    const std::uint64_t customer = order_component.get_customer_id();
    pqxx::result rows = transaction.exec(BoxSql::select_dtdb_prices(customer, false));
    // The fallback works on whole rows: a customer with an own row gets all prices from it, and
    // its empty columns are not filled from the general row.
    if (rows.empty())
        rows = transaction.exec(BoxSql::select_dtdb_prices(customer, true));
    if (rows.empty())
        throw Vtl::Exception(VTL_HERE, "No dovetail drawer box prices found.");
    const auto row = rows[0];
    DtdbPrices prices;
    // The minimum sizes must be set, as a NULL throws here, while a NULL money column below counts
    // as 0.
    prices.minimum_height_mm = row["minimum_height_mm"].as<double>();
    prices.minimum_width_mm = row["minimum_width_mm"].as<double>();
    prices.minimum_depth_mm = row["minimum_depth_mm"].as<double>();
    prices.build_cost = money(row, "build_cost");
    prices.base_cost_per_inch_over_minimum = money(row, "base_cost_per_inch_over_minimum");
    prices.cost_increase_per_inch_over_minimum = money(row, "cost_increase_per_inch_over_minimum");
    prices.cost_increase_per_inch_of_height = money(row, "cost_increase_per_inch_of_height");
    prices.adjustment_when_unfinished = money(row, "adjustment_when_unfinished");
    return prices;
}

void KV::BoxTab::rebuild_invoice(DBT& transaction, std::uint64_t invoice_id, bool retail_sale)
{
    // Leaves before any price is read, so an order without boxes can be invoiced even when no box
    // prices exist.
    if (groups.empty())
        return;
    const std::uint64_t order_id = order_component.get_order_id();
    const std::uint64_t customer = order_component.get_customer_id();
    const OrderIds* ids = order_component.find_order_ids();
    // Without order ids both types become 0. An id missing from the lookup gives an empty wood
    // name, used for logging alone, and a finish that does not count as unfinished.
    const std::uint64_t wood = ids != nullptr ? ids->wood_types_id : 0;
    const std::uint64_t finish = ids != nullptr ? ids->finish_types_id : 0;

    // Eastern maple is the reference wood: dtdb_wood_multiplier turns its multiplier and that of
    // the order's wood into the one the boxes are priced with.
    const double maple = get_wood_multiplier(find_wood_type_id("eastern maple"), customer);
    const double order_wood = get_wood_multiplier(wood, customer);
    const auto wood_type = wood_types.find(wood);
    const std::string wood_name = wood_type != wood_types.end() ? wood_type->second.name : std::string();
    const double multiplier = dtdb_wood_multiplier(maple, order_wood);
    // Chooses the wording of the log and nothing else; the multiplier is already settled.
    if (maple <= order_wood)
        KV_LOG_DEBUG << order_id << ": wood type multiplier for " << wood_name << " is " << order_wood
                     << "; find difference with Eastern Maple (" << maple << ")";
    else
        KV_LOG_DEBUG << order_id << ": wood type multiplier for " << wood_name << " is " << order_wood
                     << " while Eastern Maple is " << maple;
    KV_LOG_DEBUG << order_id << ": new wood type multiplier for DTDB is " << multiplier;

    const DtdbPrices prices = read_prices(transaction);
    const auto finish_type = finish_types.find(finish);
    const bool unfinished = finish_type != finish_types.end() && is_unfinished_finish(finish_type->second.name);
    if (unfinished)
        KV_LOG_DEBUG << order_id << ": discounting each DTDB due to no finishing";
    // The named value is looked up for retail sales alone; other sales use 1.0, which leaves a
    // product unchanged.
    const double retail_multiplier = retail_sale ? get_named_value("retail sale multiplier") : 1.0;

    const auto esc = [&transaction](const std::string& text) { return transaction.esc(text); };
    const auto words = [](double mm) { return Vtl::mmToText(mm, 4); };
    for (const auto& group : groups)
        for (ProductRow* row : lines_to_write(*group))
        {
            // A copy, because the next line puts the group's height into it and the row's own
            // record must stay as it is.
            BoxRec line = static_cast<const BoxRow&>(*row).record;
            line.height_mm = group->get_dimension();
            const BoxPrice p = price_box(prices, line, multiplier, retail_sale, retail_multiplier, unfinished);
            KV_LOG_DEBUG << order_id << ": determining the price of DTDB " << words(line.height_mm) << " x "
                         << words(line.depth_mm) << " x " << words(line.width_mm);
            KV_LOG_DEBUG << order_id << ": rounded up, DTDB size becomes " << words(p.height_mm) << " x "
                         << words(p.depth_mm) << " x " << words(p.width_mm);
            KV_LOG_DEBUG << order_id << ": approximate square footage is " << p.square_feet << " sf";
            KV_LOG_DEBUG << order_id << ": base cost is " << prices.build_cost.to_string();
            KV_LOG_DEBUG << order_id << ": build price based on a height of " << words(p.height_mm) << ": "
                         << p.build_price.to_string();
            // The excess is kept in inches while the text function takes millimetres, so 2 inches
            // over is passed as 50.8.
            KV_LOG_DEBUG << order_id << ": cost of depth over minimum: " << words(p.depth_over_inches * 25.4) << " @ "
                         << p.rate.to_string();
            KV_LOG_DEBUG << order_id << ": cost of width over minimum: " << words(p.width_over_inches * 25.4) << " @ "
                         << p.rate.to_string();
            // Adds the excess back to the minimum: with a minimum depth of 304.8 mm and 2 inches
            // over, the box is logged as 355.6 mm deep, that is 14 inches.
            KV_LOG_DEBUG << order_id << ": pricing as if it was: " << words(p.height_mm) << " x "
                         << words(prices.minimum_depth_mm + p.depth_over_inches * 25.4) << " x "
                         << words(prices.minimum_width_mm + p.width_over_inches * 25.4);
            if (multiplier > 1.0)
                KV_LOG_DEBUG << order_id << ": apply wood type multiplier of " << multiplier;
            if (retail_sale)
                KV_LOG_DEBUG << order_id << ": apply retail pricing multiplier of " << retail_multiplier;
            KV_LOG_DEBUG << order_id << ": pricing for DTDB is " << p.unit_price.to_string() << " each";
            // The invoice names the box by its entered sizes, not by the rounded ones in the price
            // result.
            const std::string description = order_component.format_length(line.height_mm) + " x "
                                            + order_component.format_length(line.depth_mm) + " x "
                                            + order_component.format_length(line.width_mm) + " dtdb";
            transaction.exec(BoxSql::insert_invoice_record(invoice_id, description, line.quantity, p, esc));
        }
}

// Both the printed block and the square footage summary read the groups through here, so they work
// from the same rows.
std::vector<KV::BoxPageGroup> KV::BoxTab::page_groups()
{
    return page_groups_of<BoxRow, BoxPageGroup>();
}

void KV::BoxTab::write_html(std::ostream& stream)
{
    // Two formatters are passed because the order's own length format and the one for pages are
    // separate functions.
    write_box_html(stream, get_defaults(), page_groups(), [this](double mm) { return order_component.format_length(mm); },
                   [this](double mm) { return order_component.format_length_for_pages(mm); });
}

void KV::BoxTab::summarize_square_footage(std::map<std::string, double>& summary)
{
    summarize_boxes(summary, page_groups());
}
