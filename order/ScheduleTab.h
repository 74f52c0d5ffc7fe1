#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "BaseTab.h"
#include "DropDown.h"
#include "LabelDatePopup.h"
#include "ScheduleGroupComponent.h"
#include "SchedulePlan.h"
#include "ShiftRecommendations.h"

namespace KV
{
    class OrderComponent;

    /// The schedule tab: the order's path through the shop's nine stations, counted in shifts from a
    /// release date and shift, with each station's start and end and the estimated (or, for a shipped
    /// order, the actual) ship date, which also shows in the order editor's header. Stores the plan in
    /// the order row (30 columns), records changes of the release and ship dates in the order history,
    /// warns when an order in production has no release date, and proposes shift counts from the order's
    /// content (recommend_shift_changes) when it first gains the focus, at most every half hour after
    /// that, and at every save. Message thread only.
    class ScheduleTab : public BaseTab,
                        public juce::Label::Listener,
                        public juce::ComboBox::Listener,
                        public juce::Button::Listener
    {
    public:
        /// The station rows start from the shop's default counts (the named values "shifts ..."), which
        /// are read here: a missing one is reported and thrown, and the editor cannot be built.
        explicit ScheduleTab(OrderComponent& owner);
        ~ScheduleTab() override;

        /// Shows the stored plan of the editor's order row. A NULL manual-edit mark loads as unticked.
        void load_order(std::uint64_t order_id) override;
        /// Adds the history rows of a changed release or ship date and the warning of an order in
        /// production without a release date.
        void save_order(DBT& transaction) override;
        /// Runs the shift recommendations, which may ask the user, before the save's transaction begins.
        void prepare_save() override;
        /// Adds the plan's 30 columns.
        void save_order(ColumnMap& columns) override;
        /// Takes the shown release date, release shift, manual-edit marks and header ship date as saved.
        void refresh_order() override;
        /// A station's count of shifts that is no whole number from 0 up ("abc", "1.5", "-1"): the
        /// save stops on it, naming the station, rather than write another count.
        std::optional<LineProblem> check_lines() override;
        /// Shows the order's status and runs the recommendations when they last ran more than 1800
        /// seconds ago (always the first time). A failure has been reported and is only logged here.
        void tab_focus_gained() override;

        /// Proposes counts for assembly, custom and spray from the order's content and asks the user in
        /// a box with three answers: make the changes, leave the schedule alone this time, or never ask
        /// again for those stations (also the Escape key). The number of reasons shown, or 0 when nothing
        /// was proposed or the user left the schedule alone. A missing named value is reported and
        /// thrown before any box or change.
        virtual int recommend_shift_changes();
        /// Recomputes and shows the whole plan, the ship date and the header's ship date.
        virtual void update_schedule();

        /// The release date picker or a count label changed.
        void labelTextChanged(juce::Label* label) override;
        /// The release shift changed.
        void comboBoxChanged(juce::ComboBox* box) override;
        /// A manual-edit box changed.
        void buttonClicked(juce::Button* button) override;

        /// The ship date of the last plan: the estimate, or the actual ship date of a shipped order; 0
        /// for none. Saved as estimated_ship_date; the status tab reads it.
        std::int64_t estimated_ship_date = 0;
        /// The id saved as start_shift (a third shift is saved as the afternoon shift's id).
        std::uint64_t release_shift_id = 0;

        juce::GroupComponent release{{}, "release"};
        LabelDatePopup release_date;
        DropDown release_shift;
        juce::Label status_label;
        /// The nine stations in the order of work: breakout and glue, machine panels, assembly, wide
        /// belt sand, hand sand, custom, spray, in shipping area, ready to ship.
        std::array<std::unique_ptr<ScheduleGroupComponent>, schedule_station_count> stations;
        juce::GroupComponent ship{{}, "ship"};
        juce::Label ship_caption{{}, "Estimate:"};
        juce::Label ship_date{{}, "?"};

        /// The station rows of the recommendations.
        ScheduleGroupComponent& assembly_row() { return *stations[2]; }
        ScheduleGroupComponent& custom_row() { return *stations[5]; }
        ScheduleGroupComponent& spray_row() { return *stations[6]; }

    protected:
        /// What the recommendations ask: the wood, profile and product tabs of the editor.
        virtual std::unique_ptr<ShiftQuestions> make_questions();
        /// The time of the last automatic recommendation (seconds; 0: never).
        std::int64_t last_recommendation = 0;

    private:
        /// The status tab's (old, new) status.
        std::pair<std::string, std::string> order_status();
        std::string order_id_text() const;

        OrderComponent& owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ScheduleTab)
    };
}
