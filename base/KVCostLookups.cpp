/*
 * Answers price questions from the caches by scanning a cost cache for the customer's row, then
 * for the row of customer 0, then by asking again for another finish or wood found by name. A
 * finish or wood cost must exist, so get_finish_cost and get_wood_cost show a failure and throw
 * once the fallbacks are used up, and the lookups built on them pass it on. Finish details and
 * plywood prices answer with zero instead. get_plywood_cost has a fallback chain of its own
 * because it looks for a price, not merely for a row.
 */
#include "KVCostLookups.h"

#include <limits>
#include <map>

#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "KVNameMatching.h"
#include "KVNamedValues.h"
#include "VtlException.h"
#include "VtlMeasurement.h"

namespace
{
    /// Shown once here, so that the pricing step that called the lookup does not show it again.
    [[noreturn]] void report_and_throw(const char* function, const char* source, int line, const std::string& text)
    {
        Vtl::Exception e(function, source, line, text);
        KV::log_and_show_exception(&e, __FILE__, line);
        // Cleared before the throw because `throw e` copies e: the copy that travels up must
        // already carry the flag.
        e.needs_reporting = false;
        throw e;
    }

    /// The first row (lowest row id) of a cost cache whose item and customer match, or null.
    template <typename Rec, typename ItemId>
    const Rec* first_cost_row(const std::map<std::uint64_t, Rec>& cache, ItemId Rec::*item_column,
                              std::uint64_t item_id, std::uint64_t customers_id)
    {
        // A std::map is walked in key order, so the first hit has the lowest key. The pointer
        // returned leads into the cache and holds only while that entry stays there; the callers
        // in this namespace copy what they need at once.
        for (const auto& entry : cache)
            if (entry.second.*item_column == item_id && entry.second.customers_id == customers_id)
                return &entry.second;
        return nullptr;
    }

    /// The customer's row, else the default row.
    template <typename Rec, typename ItemId>
    const Rec* customer_or_default_row(const std::map<std::uint64_t, Rec>& cache, ItemId Rec::*item_column,
                                       std::uint64_t item_id, std::uint64_t customers_id)
    {
        // The customer's row wins as a whole, even where some of its prices are zero: nothing is
        // filled in from the default row.
        if (const auto* row = first_cost_row(cache, item_column, item_id, customers_id))
            return row;
        return first_cost_row(cache, item_column, item_id, 0);
    }

    /// The price column of a wood cost row for a thickness text; null for a thickness without one.
    const Vtl::Money* plywood_price(const KV::WoodCostRec& row, const std::string& thickness)
    {
        // The keys must equal the text of Vtl::mmToText letter for letter, or the thickness counts
        // as one without a price. The table holds pointers to members, so one copy serves every
        // row.
        static const std::map<std::string, Vtl::Money KV::WoodCostRec::*> columns = {
            {"5.2 mm", &KV::WoodCostRec::plywood_cost_5_2_mm}, {"3/16\"", &KV::WoodCostRec::plywood_cost_3_16},
            {"1/4\"", &KV::WoodCostRec::plywood_cost_1_4},     {"3/8\"", &KV::WoodCostRec::plywood_cost_3_8},
            {"1/2\"", &KV::WoodCostRec::plywood_cost_1_2},     {"5/8\"", &KV::WoodCostRec::plywood_cost_5_8},
            {"3/4\"", &KV::WoodCostRec::plywood_cost_3_4},     {"1\"", &KV::WoodCostRec::plywood_cost_1},
            {"1 1/4\"", &KV::WoodCostRec::plywood_cost_1_1_4},
        };
        const auto it = columns.find(thickness);
        return it == columns.end() ? nullptr : &(row.*(it->second));
    }

    // 0.75 inch × 25.4 mm = 19.05 mm.
    constexpr double three_quarter_inch_mm = 19.05;
}

KV::FinishCostRec KV::get_finish_cost(std::uint64_t finish_types_id, std::uint64_t customers_id)
{
    if (const auto* row = customer_or_default_row(finish_type_costs, &FinishCostRec::finish_types_id, finish_types_id,
                                                  customers_id))
        return *row;

    // The recursion goes one step deep: the second call asks for the unfinished type itself, so
    // when that has no row either, the test fails and the failure is reported. The message then
    // names the id of the unfinished type, not the one first asked for.
    const auto unfinished = find_finish_type_id("unfinished");
    if (unfinished != finish_types_id)
        return get_finish_cost(unfinished, customers_id);

    report_and_throw("KV::get_finish_cost", "FinishCostRec", __LINE__,
                     "Failed to find the cost for finish type #" + std::to_string(finish_types_id) + " and customer #"
                         + std::to_string(customers_id) + ".");
}

Vtl::Money KV::get_finish_cost_per_sq_ft(std::uint64_t finish_types_id, std::uint64_t customers_id)
{
    return get_finish_cost(finish_types_id, customers_id).cost_per_sq_ft;
}

KV::FinishDetailCostRec KV::get_finish_detail_cost(std::uint64_t finish_details_id, std::uint64_t customers_id)
{
    if (const auto* row = customer_or_default_row(finish_detail_costs, &FinishDetailCostRec::finish_details_id,
                                                  finish_details_id, customers_id))
        return *row;
    return FinishDetailCostRec();
}

Vtl::Money KV::get_finish_detail_cost_per_sq_ft(std::uint64_t finish_details_id, std::uint64_t customers_id)
{
    return get_finish_detail_cost(finish_details_id, customers_id).cost_per_sq_ft;
}

KV::WoodCostRec KV::get_wood_cost(std::uint64_t wood_types_id, std::uint64_t customers_id)
{
    if (const auto* row = customer_or_default_row(wood_costs, &WoodCostRec::wood_types_id, wood_types_id, customers_id))
        return *row;

    // Ends like the fallback of get_finish_cost: a call for oak itself does not recurse again.
    const auto oak = find_wood_type_id("oak");
    if (oak != wood_types_id)
        return get_wood_cost(oak, customers_id);

    report_and_throw("KV::get_wood_cost", "WoodCostRec", __LINE__,
                     "Failed to find the wood cost for wood type #" + std::to_string(wood_types_id) + " and customer #"
                         + std::to_string(customers_id) + ".");
}

Vtl::Money KV::get_flat_panel_surcharge(std::uint64_t wood_types_id, std::uint64_t customers_id)
{
    return get_wood_cost(wood_types_id, customers_id).flat_panel_surcharge;
}

double KV::get_wood_multiplier(std::uint64_t wood_types_id, std::uint64_t customers_id)
{
    return get_wood_cost(wood_types_id, customers_id).multiplier;
}

Vtl::Money KV::get_solid_cost_per_sq_ft(std::uint64_t customers_id, std::uint64_t wood_types_id)
{
    // The argument order changes here: this function takes the customer first, get_wood_multiplier
    // the wood type. Both ids have the same type, so the compiler does not notice a swap. A named
    // cost of $10.00 and a multiplier of 1.25 give $12.50.
    return get_named_cost("door or drawer: square, solid (per sq ft)") * get_wood_multiplier(wood_types_id, customers_id);
}

Vtl::Money KV::get_plywood_cost(std::uint64_t customers_id, std::uint64_t wood_types_id, double thickness_mm)
{
    const auto thickness = Vtl::mmToText(thickness_mm, 4);

    Vtl::Money result;
    // Reads the row of exactly this customer, not customer_or_default_row: the customer's row may
    // exist and hold zero for this thickness, and the default row's price must then still be
    // found.
    if (const auto* row = first_cost_row(wood_costs, &WoodCostRec::wood_types_id, wood_types_id, customers_id))
        if (const auto* price = plywood_price(*row, thickness))
            result = *price;

    // Zero counts as no price. Each recursive call below drops one reason to recurse, which is
    // what ends the search: customer 0 skips this whole block, 3/4" skips the thickness step, and
    // oak skips the wood step.
    if (result.is_zero() && customers_id != 0)
    {
        result = get_plywood_cost(0, wood_types_id, thickness_mm);
        if (result.is_zero() && !Vtl::mmApproximatelyEqual(thickness_mm, three_quarter_inch_mm))
            result = get_plywood_cost(customers_id, wood_types_id, three_quarter_inch_mm);
        if (result.is_zero())
        {
            const auto oak = find_wood_type_id("oak");
            if (oak != wood_types_id)
                result = get_plywood_cost(customers_id, oak, thickness_mm);
        }
    }

    // A price found by a fallback is logged by the inner call first and then again by each outer
    // one, with that call's own customer, wood and thickness.
    if (result.is_non_zero())
    {
        const auto wood = wood_types.find(wood_types_id);
        KV_LOG_TRACE << "plywood cost: customer id=" << customers_id << ", wood_type=" << wood_types_id << " ["
                     << (wood == wood_types.end() ? std::string() : wood->second.name) << "], thickness=" << thickness
                     << ", cost=" << result.to_string();
    }
    return result;
}

Vtl::Money KV::get_plywood_finish_adjustment(std::uint64_t customers_id, std::uint64_t finish_types_id)
{
    if (customers_id == 0 || finish_types_id == 0)
        return Vtl::Money();

    const auto finish = finish_types.find(finish_types_id);
    if (finish == finish_types.end() || !finish->second.can_be_adjusted)
        return Vtl::Money();

    // The customers cache is searched by a 32-bit id. Without this check the cast would wrap:
    // 4294967297 would become 1 and fetch the adjustment of customer 1.
    if (customers_id > std::numeric_limits<std::uint32_t>::max())
        return Vtl::Money();
    const auto customer = customers.find(static_cast<std::uint32_t>(customers_id));
    if (customer == customers.end())
        return Vtl::Money();

    switch (finish->second.fin_type)
    {
    case 1:
        return customer->second.adjustment_5_8_plywood_stain;
    case 2:
        return customer->second.adjustment_5_8_plywood_paint;
    default:
        return Vtl::Money();
    }
}

std::string KV::get_wood_abbreviation(const std::string& name)
{
    if (name.find(' ') == std::string::npos)
        return name.substr(0, 3);
    // The general rule below would give "CuSW".
    if (name == "Customer Supplied Wood")
        return "CSW";

    // A character outside this list becomes a space and so begins a new word: "Oak-Red Birch" is
    // read as "Oak Red Birch" and gives "OaRB". The slash is kept because "1/4 Cut" is looked for
    // below.
    static const std::string kept = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/ ";
    std::string text = name;
    for (auto& c : text)
        if (kept.find(c) == std::string::npos)
            c = ' ';

    std::string result = text.substr(0, 2);
    auto pos = text.find(' ');
    while (pos != std::string::npos)
    {
        // Several spaces in a row count as one gap; spaces at the end add nothing, since the loop
        // is left when no word follows.
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        if (pos >= text.size())
            break;
        if (text.compare(pos, 7, "1/4 Cut") == 0)
        {
            result += "/4";
            // Moves to the last letter of "1/4 Cut", past the space inside it, so that "Cut" adds
            // no initial of its own. In "Red Oak 1/4 Cut" pos goes from 8 to 14, and no further
            // space is found.
            pos += 6;
        }
        else if (text.compare(pos, 8, "Rift Cut") == 0)
        {
            result += "Rif";
            pos += 7;
        }
        else
        {
            result += text[pos];
        }
        pos = text.find(' ', pos);
    }
    return result;
}
