#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "KVLookupRecords.h"

// The schedule tab's check of its shift counts against the content of the order, without a window:
// from the current counts and manual-edit marks of the stations "assembly", "custom" and "spray", the
// answers of the order's other tabs, the named values and the miscellaneous-items catalogue, what to
// propose and how to ask the user about it.
namespace KV
{
    /// The questions the recommendations ask of the order's other tabs. The schedule tab answers them
    /// from its order editor; tests answer them from a table. Each is asked at most once per run, and
    /// only while its station is not marked as manually edited.
    class ShiftQuestions
    {
    public:
        virtual ~ShiftQuestions() = default;

        /// The chosen frame profile is a mitre frame.
        virtual bool has_mitre_frames() = 0;
        /// An onlay or a normal moulding is chosen.
        virtual bool has_mouldings() = 0;
        /// The chosen panel profile has 3 mm edges.
        virtual bool has_3mm_edges() = 0;
        /// A door has mullions.
        virtual bool has_door_mullions() = 0;
        /// A drawer has mullions (asked only when no door has them).
        virtual bool has_drawer_mullions() = 0;
        /// A plywood line uses edge tape.
        virtual bool has_edge_tape() = 0;
        /// The butcher-block tab holds at least one group.
        virtual bool has_butcher_blocks() = 0;
        /// A butcher block has a build-down.
        virtual bool has_build_downs() = 0;
        /// The dovetail drawer box tab holds at least one group.
        virtual bool has_dovetail_boxes() = 0;
        /// The finish is distressed.
        virtual bool is_distressed() = 0;
        /// The finish type is unfinished.
        virtual bool is_unfinished() = 0;
        /// The catalogue id of every miscellaneous line, in line order.
        virtual std::vector<std::uint64_t> get_misc_item_ids() = 0;

    protected:
        ShiftQuestions() = default;
        ShiftQuestions(const ShiftQuestions&) = default;
        ShiftQuestions& operator=(const ShiftQuestions&) = default;
    };

    /// One of the three stations as the schedule tab shows it before a run.
    struct ShiftStationState
    {
        /// The count text read as an integer (KV::schedule_count_value: no digits give 0).
        long count = 0;
        /// The station's manual-edit box is ticked: the run leaves the station alone.
        bool manually_edited = false;
    };

    /// The result of one run.
    struct ShiftRecommendation
    {
        /// The proposed counts; none where nothing is proposed.
        std::optional<long> assembly;
        std::optional<long> custom;
        std::optional<long> spray;
        /// The number of reasons found for the proposals (0: nothing to propose, no box).
        int reasons = 0;
        /// The box's title, text and buttons (all empty when there is no box). The third button is
        /// also the answer of the Escape key.
        std::string title;
        std::string message;
        std::vector<std::string> buttons;

        /// How many of the three stations have a proposal.
        int proposal_count() const;
        /// Whether the box is to be shown.
        bool wants_box() const { return reasons > 0; }
    };

    /// The named value of a name, as KV::get_named_value gives it (which reports and throws for a name
    /// the cache does not hold).
    using NamedValueLookup = std::function<double(const std::string&)>;

    /// One run of the recommendations. Holds its three sources by reference.
    class ShiftRecommendations
    {
    public:
        ShiftRecommendations(ShiftQuestions& questions, NamedValueLookup named_value,
                             const std::map<std::uint64_t, MiscItemRec>& misc_items);

        /// The proposals for the stations, the reasons and the box for order `order_id` (0 for an order
        /// never saved). Assembly and custom counts are only ever raised, and only for a reason; spray
        /// is emptied for an unfinished order and filled for a finished one that has none. Named values
        /// are read only when their reason holds; a missing one leaves as the exception of the lookup,
        /// before anything is proposed. Logs its findings under the order id.
        ShiftRecommendation recommend(std::uint64_t order_id, const ShiftStationState& assembly,
                                      const ShiftStationState& custom, const ShiftStationState& spray) const;

    private:
        /// A named value read as a count of shifts (KV::named_shift_count).
        long named_count(const std::string& name) const;

        ShiftQuestions& questions;
        NamedValueLookup named_value;
        const std::map<std::uint64_t, MiscItemRec>& misc_items;
    };
}
