/*
 * Prices one page of doors or drawers: it gathers the rates from the lookup caches, prices each
 * stored piece into its own row, then writes the invoice rows from the sums of those rows. One
 * DCostRates object links the three steps: the first fills it, the second adds the extra rails and
 * stiles to it and the third reads it, so their order matters. The arithmetic is left to
 * compute_cost_rates, price_piece and door_invoice_rows; the code here feeds them, logs their
 * steps and stores what they return. Writes go through the caller's transaction, which is not
 * committed here.
 */
#include "DoorPricing.h"

#include <map>

#include "InvoiceRecords.h"
#include "KVCostLookups.h"
#include "KVDatabaseAccess.h"
#include "KVLineCheck.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "KVNamedValues.h"
#include "KVRowFields.h"
#include "KVUtilities.h"
#include "VtlMeasurement.h"

namespace
{
    // Id 0 and an id the cache lacks end alike: only the id is filled in and the other facts keep
    // their defaults, so a missing profile does not stop the pricing.
    KV::DProfileFacts profile_facts(std::uint64_t id)
    {
        KV::DProfileFacts facts;
        facts.id = id;
        if (id == 0)
            return facts;
        const auto it = KV::profiles.find(id);
        if (it == KV::profiles.end())
            return facts;
        facts.name = it->second.name;
        facts.upcharge = it->second.upcharge_per_sq_ft;
        facts.is_flat_panel = it->second.is_flat_panel;
        facts.is_solid_panel = it->second.is_solid_panel;
        facts.is_mitre_frame = it->second.is_mitre_frame;
        return facts;
    }

    // Stricter than profile_facts: only id 0 means no moulding. Any other id goes through at(),
    // which throws when the cache lacks it, so a lost moulding is not billed at a default cost.
    KV::DMouldingFacts moulding_facts(std::uint64_t id)
    {
        KV::DMouldingFacts facts;
        facts.id = id;
        if (id == 0)
            return facts;
        const KV::MouldingRec& moulding = KV::mouldings.at(id);
        facts.name = moulding.name;
        facts.cost = moulding.cost;
        return facts;
    }

    // Works for a cache whose records have a name. An unknown id gives an empty text instead of an
    // exception, and find leaves the cache as it was.
    template <typename Map>
    std::string name_in(const Map& cache, std::uint64_t id)
    {
        const auto it = cache.find(id);
        return it == cache.end() ? std::string() : it->second.name;
    }

    /// The page's drawer shape; one the cache lacks has neither rails nor stiles.
    KV::DrawerShapeRec drawer_shape(std::uint64_t shape_id)
    {
        const auto it = KV::drawer_shapes.find(shape_id);
        if (it != KV::drawer_shapes.end())
            return it->second;
        KV::DrawerShapeRec none;
        // Both flags are set here so that the result does not depend on the record's own defaults.
        none.has_rails = false;
        none.has_stiles = false;
        return none;
    }

    // The prefix of the page's log lines: order 12 with shape "Square" and kind "door" gives "12:
    // Square door".
    std::string page_text(const KV::DPricingInputs& page)
    {
        return std::to_string(page.order_ids.id) + ": " + page.shape_name + " " + page.kind;
    }
}

KV::DCostRateInputs KV::cost_rate_inputs(const DPricingInputs& page, bool retail_sale)
{
    const OrderIds& ids = page.order_ids;
    const bool drawer = page.kind == "drawer";
    DCostRateInputs in;
    in.kind = page.kind;
    in.order_id = ids.id;
    in.shape_name = page.shape_name;
    // Handed over as functions, so a name is looked up when the computation asks for it; a lookup
    // that throws does so inside compute_cost_rates, after the steps it has already noted.
    in.named_cost = [](const std::string& name) { return get_named_cost(name); };
    in.named_value = [](const std::string& name) { return get_named_value(name); };
    in.finish_cost = get_finish_cost_per_sq_ft(ids.finish_types_id, ids.customers_id);
    in.finish_detail_cost = get_finish_detail_cost_per_sq_ft(ids.finish_details_id, ids.customers_id);
    in.flat_panel_surcharge = get_flat_panel_surcharge(ids.wood_types_id, ids.customers_id);
    in.wood_multiplier = get_wood_multiplier(ids.wood_types_id, ids.customers_id);
    // Customer 0 takes the place of the order's customer, so the computation has the multiplier
    // for this customer and the one without them side by side.
    in.normal_wood_multiplier = get_wood_multiplier(ids.wood_types_id, 0);
    // Any kind other than "drawer" takes the door minimum.
    in.minimum_square_footage = drawer ? get_drawer_minimum_square_footage(ids.customers_id)
                                       : get_door_minimum_square_footage(ids.customers_id);
    in.wood_name = name_in(wood_types, ids.wood_types_id);
    in.mdf_panel = page.mdf_panel;
    in.retail_sale = retail_sale;
    in.frame_profile = profile_facts(ids.frame_profiles_id);
    in.panel_profile = profile_facts(ids.panel_profiles_id);
    in.outside_profile = profile_facts(ids.outside_profiles_id);
    in.onlay_moulding = moulding_facts(ids.onlay_moulding_id);
    in.normal_moulding = moulding_facts(ids.normal_moulding_id);
    // For doors these fields keep their defaults, and shape_id is not looked up among the drawer
    // shapes, where the same number could belong to an unrelated shape.
    if (drawer)
    {
        const DrawerShapeRec shape = drawer_shape(page.shape_id);
        in.drawer_shape_has_rails = shape.has_rails;
        in.drawer_shape_name = shape.name;
    }
    return in;
}

void KV::determine_cost_rates(DCostRates& rates, const DPricingInputs& page, DBT&, std::uint64_t, bool retail_sale)
{
    std::vector<std::string> lines;
    try
    {
        // The assignment happens only after the computation returns, so a failure leaves the
        // caller's rates as they were.
        rates = compute_cost_rates(cost_rate_inputs(page, retail_sale), &lines);
    }
    catch (...)
    {
        // The steps noted before the failure show how far the computation got. The bare throw then
        // passes the same exception on to the caller.
        for (const auto& line : lines)
            KV_LOG_DEBUG << line;
        throw;
    }
    for (const auto& line : lines)
        KV_LOG_DEBUG << line;
}

KV::DPiece KV::read_piece(const pqxx::row& row, const RailsStilesRec& defaults)
{
    DPiece piece;
    piece.id = row["id"].as<std::uint64_t>();
    piece.quantity = row["quantity"].as<double>();
    piece.height_mm = row["height_mm"].as<double>();
    piece.width_mm = row["width_mm"].as<double>();
    piece.has_custom_details = row["has_custom_details"].as<bool>();
    // The flag alone decides: a piece with custom widths takes the whole set from its own row, and
    // the page's defaults are not mixed in.
    piece.rails_and_stiles =
        row["has_custom_rails_and_stiles"].as<bool>() ? RailsStilesRec(row) : defaults;
    piece.horizontal_panels = row["horizontal_panels"].as<std::uint64_t>(1);
    piece.vertical_panels = row["vertical_panels"].as<std::uint64_t>(1);
    if (piece.has_custom_details)
    {
        // Read again without a fallback: on a piece with details a NULL count throws, while the
        // same NULL counts as 1 on a piece without them.
        piece.horizontal_panels = row["horizontal_panels"].as<std::uint64_t>();
        piece.vertical_panels = row["vertical_panels"].as<std::uint64_t>();
        piece.sample = row["sample"].as<bool>();
        piece.reframe = row["reframe"].as<bool>();
        piece.remake = row["remake"].as<bool>();
        piece.no_charge = row["no_charge"].as<bool>();
        // When the rails and stiles are zero the column is not read, so a NULL there does not
        // throw and glass_panels keeps its default.
        if (!piece.rails_and_stiles.is_zero())
            piece.glass_panels = row["glass_panels"].as<std::string>();
    }
    piece.mullions_count = row["mullions_count"].as<std::uint64_t>(0);
    return piece;
}

void KV::price_pieces(DCostRates& rates, const DPricingInputs& page, DBT& transaction, std::uint64_t, bool)
{
    const std::string table = door_table_of(page.kind);
    const std::string page_id = id_or_null(page.shape_order_id);
    // A shape order row without rails and stiles of its own gives a row of NULLs: the default widths.
    const RailsStilesRec defaults(
        transaction.exec1(shape_order_rails_and_stiles_sql(page.kind, page.shape_order_id))[0]);
    // The result is held in memory before the loop starts, so the updates made inside the loop do
    // not disturb the reading. The order by id also fixes the line numbers counted below.
    const pqxx::result pieces = transaction.exec("SELECT * FROM kelvane." + page.kind + "_everything WHERE "
                                                 + page.kind + "_orders_id=" + page_id + " ORDER BY id");

    DPieceContext context;
    context.kind = page.kind;
    context.order_id = page.order_ids.id;
    context.shape_name = page.shape_name;
    if (page.kind == "drawer")
    {
        const DrawerShapeRec shape = drawer_shape(page.shape_id);
        context.drawer_has_rails = shape.has_rails;
        context.drawer_has_stiles = shape.has_stiles;
    }

    std::uint64_t count = 0;
    // Lines are numbered within their group (of one height) in the order the save wrote them.
    std::map<std::string, std::size_t> lines_of_height;
    for (const auto& row : pieces)
    {
        std::vector<std::string> lines;
        const DPiece piece = read_piece(row, defaults);
        const auto mm = [](double v) { return Vtl::mmToText(v, 4); };
        // The group key is the formatted text, not the number, so heights that differ only beyond
        // the shown precision fall into one group.
        const std::string height = mm(piece.height_mm);
        // A new height starts from 0 and is raised before use: heights 500, 700, 500 get the line
        // numbers 1, 1 and 2. The check stands before the pricing, so if it throws, nothing is
        // stored for this piece.
        check_priceable(page.kind + "s, " + page.shape_name + ", " + height + " group", ++lines_of_height[height],
                        {piece.height_mm, piece.width_mm}, mm);
        const DPieceCosts costs = price_piece(rates, context, piece, &lines);
        for (const auto& line : lines)
            KV_LOG_TRACE << line;
        // Running totals over the page: pieces with 1, 0 and 2 extra rails add 3. They must start
        // from fresh rates, since pricing the same pieces twice into one set would count them
        // twice.
        rates.extra_rails += costs.extra_rails;
        rates.extra_stiles += costs.extra_stiles;
        // Texts are escaped by the transaction's own connection, so a quote inside one cannot end
        // the SQL literal early.
        transaction.exec(piece_update_sql(page.kind, piece.id, costs,
                                          [&](const std::string& text) { return transaction.esc(text); }));
        ++count;
    }
    KV_LOG_TRACE << page_text(page) << ": finished assigning individual costs; number of " << page.kind
                 << " processed: " << count;
}

void KV::add_invoice_records(const DCostRates& rates, const DPricingInputs& page, DBT& transaction,
                             std::uint64_t invoice_id, bool)
{
    // The sums come from the database, not from the loop in price_pieces. Running in the same
    // transaction, the query sees the updates made there although they are not committed, so the
    // pieces must be priced first.
    const DSums sums = read_door_sums(transaction.exec1(door_sums_sql(page.kind, page.shape_order_id))[0]);
    const OrderIds& ids = page.order_ids;
    DInvoiceNames names;
    names.shape_name = page.shape_name;
    // An unknown moulding throws here as it does for the rates, while an unknown finish type or
    // detail merely leaves its name empty.
    names.onlay_moulding = moulding_facts(ids.onlay_moulding_id).name;
    names.normal_moulding = moulding_facts(ids.normal_moulding_id).name;
    names.finish_type = name_in(finish_types, ids.finish_types_id);
    names.finish_detail = name_in(finish_details, ids.finish_details_id);

    KV_LOG_TRACE << page_text(page) << ": creating the invoice records:";
    for (const DInvoiceRow& row : door_invoice_rows(rates, sums, names))
        InvoiceRecords::add_invoice_record(transaction, invoice_id, row.type, row.description, row.quantity,
                                           row.quantity_text, row.unit_price, row.unit_text, row.additional_notes,
                                           row.adjustment);
    KV_LOG_TRACE << page_text(page) << ": invoicing is finished for " << page.shape_name << " " << page.kind;
}

void KV::rebuild_invoice(DBT& transaction, std::uint64_t invoice_id, bool retail_sale, const DPricingInputs& page)
{
    // Fresh for each call, so extra rails and stiles counted for one page do not reach the invoice
    // rows of another.
    DCostRates rates;
    // A step that throws skips the ones after it, but the statements already run stay in the
    // transaction until the caller rolls it back.
    determine_cost_rates(rates, page, transaction, invoice_id, retail_sale);
    price_pieces(rates, page, transaction, invoice_id, retail_sale);
    add_invoice_records(rates, page, transaction, invoice_id, retail_sale);
}
