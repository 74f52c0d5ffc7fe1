#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "EdgeSetToggles.h"
#include "EditLabelMultiLine.h"
#include "KVOrderRecords.h"
#include "MeasurementLabel.h"
#include "QuantityLabel.h"

namespace KV
{
    /// The editor of one butcher-block line's custom details, shown by its row in a call-out box:
    /// profiled edges, round corners and their hours, angle-cut hours, the build-down (edges, height,
    /// hours) and a comment. Every change goes straight into the record (no OK or Cancel). Message
    /// thread only.
    class ButcherBlockDetailComponent : public juce::GroupComponent,
                                        public juce::Button::Listener,
                                        public juce::Label::Listener
    {
    public:
        /// The fields' names in refusals.
        static constexpr const char* corner_count_name = "round corners";
        static constexpr const char* corner_hours_name = "round corner hours";
        static constexpr const char* angle_hours_name = "angle cut hours";
        static constexpr const char* build_down_height_name = "build-down height";
        static constexpr const char* build_down_hours_name = "build-down hours";

        /// An editor over `record` (not owned; it must outlive the editor), 300 by 550 pixels. The
        /// record first takes what its opening shows (opened_butcher_block_detail).
        explicit ButcherBlockDetailComponent(ButcherBlockDetailRec* record);
        ~ButcherBlockDetailComponent() override;

        /// A toggle of either edge set: the set's rules, then the four counts read back from the
        /// toggles. Build-down "none" switched on also clears the additional height.
        void buttonClicked(juce::Button* button) override;
        /// The fields' values go to the record: no round corners clear their hours, the angle cuts
        /// follow their hours, no additional height clears the build-down. A text that is no number
        /// or length stays in the record's refused texts instead.
        void labelTextChanged(juce::Label* label) override;

        juce::GroupComponent profile{"profile", "profile"};
        juce::GroupComponent round_corner{"round corners", "round corners"};
        juce::GroupComponent custom_angle{"custom angle cuts", "custom angle cuts"};
        juce::GroupComponent builddown{"build down", "build down"};
        juce::GroupComponent comment_box{"additional comments", "additional comments"};

        EdgeSetToggles profile_toggles{profile, *this};
        QuantityLabel corner_count;
        juce::Label corner_hours_caption{"hours", "hours:"};
        QuantityLabel corner_hours;
        juce::Label angle_hours_caption{"hours", "hours:"};
        QuantityLabel angle_hours;
        EdgeSetToggles build_down_toggles{builddown, *this};
        juce::Label height_caption{"additional height", "additional height:"};
        MeasurementLabel build_down_height;
        juce::Label build_down_hours_caption{"hours", "hours:"};
        QuantityLabel build_down_hours;
        EditLabelMultiLine comment;

    private:
        ButcherBlockDetailRec* record;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ButcherBlockDetailComponent)
    };
}
