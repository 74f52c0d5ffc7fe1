#pragma once
#include <cstdint>
#include <vector>

namespace KV
{
    /// What the schedule tab's shift recommendations ask a product tab about the lines it holds. A
    /// product tab of the order editor derives from it beside KV::BaseTab and overrides what it can
    /// answer; every answer defaults to "nothing", which is also what a tab that does not derive from it
    /// answers. Asked on the message thread, afresh at every run of the recommendations; no answer may
    /// open a window or change the tab.
    class ScheduleContent
    {
    public:
        virtual ~ScheduleContent() = default;

        /// The door or drawer tab: at least one door or drawer has mullions.
        virtual bool has_mullions() { return false; }
        /// The plywood tab: at least one line uses edge tape.
        virtual bool has_edge_tape() { return false; }
        /// The butcher-block tab: at least one butcher block has a build-down.
        virtual bool has_build_downs() { return false; }
        /// The miscellaneous items tab: the catalogue id (misc_items_id) of each of its lines, in line
        /// order, one entry per line.
        virtual std::vector<std::uint64_t> get_misc_item_ids() { return {}; }

    protected:
        ScheduleContent() = default;
        ScheduleContent(const ScheduleContent&) = default;
        ScheduleContent& operator=(const ScheduleContent&) = default;
    };
}
