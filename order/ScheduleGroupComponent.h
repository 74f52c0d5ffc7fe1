#pragma once
#include <cstdint>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "Checkbox.h"
#include "NumericLabel.h"
#include "SchedulePlan.h"

namespace KV
{
    /// One production station of the schedule tab: its manual-edit box, its start date and shift, its
    /// number of shifts (the one field the user edits) and its end date and shift. Typing a count ticks
    /// the manual-edit box, so that the shift recommendations leave the station alone. Message thread
    /// only.
    class ScheduleGroupComponent : public juce::GroupComponent,
                                   public juce::Label::Listener,
                                   public juce::Button::Listener
    {
    public:
        /// A row titled `caption` (lower case, as the tooltips quote it), its count saved as "1".
        explicit ScheduleGroupComponent(const std::string& caption);
        ~ScheduleGroupComponent() override;

        /// Shows the station's place in the plan: blank start and end without a release date, a blank
        /// end for a count of 0, each date in its colour against today. Keeps the start date for the
        /// save.
        void set_schedule(const ScheduleStation& station);

        /// The count label changed: the station counts as manually edited.
        void labelTextChanged(juce::Label* label) override;
        /// The manual-edit box changed: its tooltip says what the tick means.
        void buttonClicked(juce::Button* button) override;

        /// The count text read as a whole number of shifts (KV::schedule_count_value: 0 for a text
        /// that is none, which count_refusal names).
        long get_count() const;
        /// Why the save cannot take the count: "The assembly shifts \"1.5\" is not a whole number …";
        /// empty when the count is one.
        std::string count_refusal() const;
        /// The start date of the last plan (0: none).
        std::int64_t get_start_date() const { return start_date; }
        const std::string& get_caption() const { return caption; }

        Checkbox ms;
        juce::Label start_caption{{}, "Start:"};
        juce::Label start_date_label{{}, "?"};
        juce::Label start_shift_label;
        juce::Label count_caption{{}, "Shifts:"};
        NumericLabel count;
        juce::Label end_caption{{}, "End:"};
        juce::Label end_date_label{{}, "?"};
        juce::Label end_shift_label;

    private:
        std::string caption;
        std::int64_t start_date = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ScheduleGroupComponent)
    };
}
