/*
 * Compares the shift counts of three stations with what the order's content calls for, and builds
 * the proposals and the text of the question box. The stations are handled one after another in
 * recommend, which skips a station edited by hand and gathers the findings in one
 * ShiftRecommendation. Assembly and custom start from a named base and add shifts per reason,
 * while spray depends on the finish and its current count. The closing part turns the proposals
 * into title, message and buttons.
 */
#include "ShiftRecommendations.h"

#include <utility>

#include "KVLogging.h"
#include "KVUtilities.h"
#include "OrderTexts.h"
#include "SchedulePlan.h"

namespace
{
    std::string text(long value) { return std::to_string(value); }

    /// "1 spray shift", "2 spray shifts": a count and its noun, singular for one.
    std::string counted(long value, const std::string& noun) { return text(value) + " " + noun + (value == 1 ? "" : "s"); }

    /// The catalogue item of a miscellaneous line; null for an id the cache does not hold (0 shifts).
    const KV::MiscItemRec* find_item(const std::map<std::uint64_t, KV::MiscItemRec>& items, std::uint64_t id)
    {
        const auto it = items.find(id);
        return it == items.end() ? nullptr : &it->second;
    }
}

int KV::ShiftRecommendation::proposal_count() const
{
    // Counts by presence, not by value: a spray proposal of 0 is still one change.
    return (assembly ? 1 : 0) + (custom ? 1 : 0) + (spray ? 1 : 0);
}

// The questions and the catalogue are kept by reference and must outlive this object; the lookup
// is moved in and owned.
KV::ShiftRecommendations::ShiftRecommendations(ShiftQuestions& questions_, NamedValueLookup named_value_,
                                               const std::map<std::uint64_t, MiscItemRec>& misc_items_)
    : questions(questions_), named_value(std::move(named_value_)), misc_items(misc_items_)
{
}

long KV::ShiftRecommendations::named_count(const std::string& name) const
{
    return named_shift_count(name, named_value(name));
}

KV::ShiftRecommendation KV::ShiftRecommendations::recommend(std::uint64_t order_id, const ShiftStationState& assembly,
                                                            const ShiftStationState& custom,
                                                            const ShiftStationState& spray) const
{
    ShiftRecommendation result;
    std::string defaults;

    if (!assembly.manually_edited)
    {
        // The target is built from the base, not from the current count, so shifts added by an
        // earlier run are not added twice. With a base of 1, mitre frames worth 1 and an item
        // worth 2, the target is 4 with two reasons: a current 2 is raised to 4, a current 4 or 5
        // stays.
        const long current = assembly.count;
        const long base = named_count("shifts assembly");
        long proposal = base;
        std::string reasons;
        int k = 0;
        if (questions.has_mitre_frames())
        {
            const long x = named_count("shifts assembly (mitre frames)");
            reasons += "\r\nMitre frames require " + counted(x, "additional assembly shift") + ".";
            k = 1;
            proposal += x;
        }
        const auto lines = questions.get_misc_item_ids();
        // An id on two lines adds its shifts twice, once per line; an unknown id or an item with 0
        // shifts gives no reason.
        for (const auto id : lines)
            if (const auto* item = find_item(misc_items, id); item != nullptr && item->assembly_shifts > 0)
            {
                reasons += "\r\n" + item->name + " requires " + counted(item->assembly_shifts, "assembly shift") + ".";
                ++k;
                proposal += item->assembly_shifts;
            }
        // Without a reason, a count below the base is left alone; with reasons, a count that
        // already covers the target is not lowered.
        if (k > 0 && current < proposal)
        {
            result.assembly = proposal;
            // Reasons reach the result only inside this branch, so a station that needs no change
            // leaves no sentence in the box.
            result.reasons += k;
            result.message += reasons;
            // Explains a target that is not the current count plus the listed extras: a base of 1,
            // a current 2 and extras of 2 give 3, not 4. The note is held apart so that it follows
            // the reasons of all stations.
            if (base != current)
                defaults += "\r\nThe default number of shifts at assembly is " + text(base) + ".";
            KV_LOG_INFO << order_id << ": schedule tab recommends changing the \"assembly\" shifts from " << current
                        << " to " << proposal;
        }
        else
            KV_LOG_INFO << order_id << ": schedule tab doesn't need to add any \"assembly\" shifts";
    }

    if (!custom.manually_edited)
    {
        const long current = custom.count;
        const long base = named_count("shifts custom");
        long proposal = base;
        std::string reasons;
        int k = 0;

        // Every question first, in this order; the named value of a reason only when it holds.
        const bool mouldings = questions.has_mouldings();
        const bool edges = questions.has_3mm_edges();
        // Doors and drawers share one reason, so mullions on both add the extra once.
        const bool mullions = questions.has_door_mullions() || questions.has_drawer_mullions();
        const bool edge_tape = questions.has_edge_tape();
        const bool butcher_blocks = questions.has_butcher_blocks();
        const bool build_downs = questions.has_build_downs();
        const bool boxes = questions.has_dovetail_boxes();
        const bool distressed = questions.is_distressed();
        // The row order is also the order of the sentences in the box.
        const std::pair<bool, std::pair<const char*, const char*>> table[] = {
            {mouldings, {"shifts custom (mouldings)", "\r\nMouldings require "}},
            {edges, {"shifts custom (3 mm edges)", "\r\n3mm edges require "}},
            {mullions, {"shifts custom (mullions)", "\r\nMullions require "}},
            {edge_tape, {"shifts custom (edge taping)", "\r\nEdge tape requires "}},
            {butcher_blocks, {"shifts custom (butcher blocks)", "\r\nButcher blocks require "}},
            {build_downs, {"shifts custom (butcher block build-downs)", "\r\nButcher block build-downs require "}},
            {boxes, {"shifts custom (dovetail drawer boxes)", "\r\nDTDB requires "}},
            {distressed, {"shifts custom (distressing)", "\r\nDistressing requires "}},
        };
        for (const auto& [holds, words] : table)
            if (holds)
            {
                const long x = named_count(words.first);
                reasons += words.second + counted(x, "additional custom shift") + ".";
                ++k;
                proposal += x;
            }
        const auto lines = questions.get_misc_item_ids();
        for (const auto id : lines)
            if (const auto* item = find_item(misc_items, id); item != nullptr && item->custom_shifts > 0)
            {
                reasons += "\r\n" + item->name + " requires " + counted(item->custom_shifts, "additional custom shift")
                           + ".";
                ++k;
                proposal += item->custom_shifts;
            }
        // With a base of 0, mouldings worth 1 and edge tape worth 2, the target is 3. A current 1
        // then gives a proposal of 3 and two reasons, and the default is mentioned because 0
        // differs from 1.
        if (k > 0 && current < proposal)
        {
            result.custom = proposal;
            result.reasons += k;
            result.message += reasons;
            if (base != current)
                defaults += "\r\nThe default number of shifts at custom is " + text(base) + ".";
            KV_LOG_INFO << order_id << ": schedule tab recommends changing the \"custom\" shifts from " << current
                        << " to " << proposal;
        }
        else
            KV_LOG_INFO << order_id << ": schedule tab doesn't need to add any \"custom\" shifts";
    }

    if (!spray.manually_edited)
    {
        const long current = spray.count;
        const bool unfinished = questions.is_unfinished();
        if (unfinished && current > 0)
        {
            // A stored 0 is a real proposal; an empty optional would mean that spray needs no
            // change.
            result.spray = 0;
            result.reasons += 1;
            result.message += "\r\nUnfinished orders don't need any spray shifts.";
            KV_LOG_INFO << order_id << ": schedule tab recommends changing the \"spray\" shifts from " << current
                        << " to 0";
        }
        else if (!unfinished && current == 0)
        {
            long proposal = named_count("shifts spray");
            // The floor of 1 keeps this a real change: a named value of 0 would otherwise propose
            // going from 0 to 0.
            if (proposal < 1)
                proposal = 1;
            result.spray = proposal;
            result.reasons += 1;
            result.message += "\r\nFinished orders should get " + counted(proposal, "spray shift") + ".";
            KV_LOG_INFO << order_id << ": schedule tab recommends changing the \"spray\" shifts from " << 0 << " to "
                        << proposal;
        }
        else
            KV_LOG_INFO << order_id << ": schedule tab doesn't need to change the \"spray\" shifts";
    }

    // Returns before title and buttons are filled, so a result without reasons describes no box.
    if (result.reasons <= 0)
    {
        result.message.clear();
        return result;
    }

    // The notes already start with a line break, so this extra one leaves a blank line after the
    // reasons.
    if (!defaults.empty())
        result.message += "\r\n" + defaults;
    result.message += "\r\n";
    // The rows refer to the optionals inside result rather than copying them, so the proposals
    // must be final by now.
    const std::pair<const std::optional<long>&, std::pair<const char*, long>> changes[] = {
        {result.assembly, {"\r\nThe number of assembly shifts needs to be changed from ", assembly.count}},
        {result.custom, {"\r\nThe number of custom shifts needs to be changed from ", custom.count}},
        {result.spray, {"\r\nThe number of spray shifts needs to be changed from ", spray.count}},
    };
    // Tests presence, not value, so emptying spray from 2 reads "from 2 to 0 shifts".
    for (const auto& [proposal, words] : changes)
        if (proposal)
            result.message += words.first + text(words.second) + " to " + counted(*proposal, "shift") + ".";

    result.title = "Recommended schedule changes for " + order_name(order_id) + "!";
    // The wording follows the number of stations changed, not of reasons: three reasons for custom
    // alone still give "Make This Change".
    result.buttons = {result.proposal_count() == 1 ? "Make This Change" : "Make These Changes",
                      "Don't Modify This Schedule", "Don't Ask Again For This Schedule"};
    return result;
}
