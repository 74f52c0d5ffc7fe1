#pragma once
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "EdgeSetToggles.h"
#include "EditLabelMultiLine.h"
#include "KVOrderRecords.h"
#include "QuantityLabel.h"

namespace KV
{
    /// The editor of one solid line's custom details, shown by its row in a call-out box: the profiled
    /// edges, the round corners and their shop hours, the shop hours of custom angle cuts, the spray and
    /// a comment. Every change goes straight into the record (no OK or Cancel). The profile toggles
    /// reach the record's counts by clicks queued when the editor is built, which arrive once the
    /// call-out box runs its loop. Message thread only.
    class SolidDetailComponent : public juce::GroupComponent,
                                 public juce::Button::Listener,
                                 public juce::Label::Listener
    {
    public:
        /// The fields' names in refusals.
        static constexpr const char* corner_count_name = "round corners";
        static constexpr const char* corner_hours_name = "round corner hours";
        static constexpr const char* angle_hours_name = "angle cut hours";

        /// An editor over `detail` (not owned; it must outlive the editor), 400 by 520 pixels.
        explicit SolidDetailComponent(SolidDetailRec* detail);
        ~SolidDetailComponent() override;

        /// A spray button: the spray takes its text. A profile toggle: the toggles are kept
        /// consistent (update_profile_toggles) and the profile counts follow them.
        void buttonClicked(juce::Button* button) override;
        /// The corner count (0 also clears the corner hours), the corner and angle-cut hours (angle
        /// cuts exactly when their hours are not 0) and the trimmed comment go to the record; a
        /// count or hours that are no number stay in the record's refused texts instead.
        void labelTextChanged(juce::Label* label) override;
        /// Keeps the six profile toggles consistent after `button` was clicked; a click the rules ask
        /// for is queued. Any other button: nothing.
        void update_profile_toggles(juce::Button* button);

        juce::GroupComponent profile{"profile", "profile"};
        juce::GroupComponent round{"round corners", "round corners"};
        juce::GroupComponent angle{"custom angle cuts", "custom angle cuts"};
        juce::GroupComponent spray{"spray", "spray"};
        juce::GroupComponent comment_box{"additional comments", "additional comments"};

        EdgeSetToggles profile_toggles{profile, *this};
        QuantityLabel corner_count{"0"};
        juce::Label corner_hours_caption{"hours", "hours:"};
        QuantityLabel corner_hours;
        juce::Label angle_hours_caption{"hours", "hours:"};
        QuantityLabel angle_hours;
        std::vector<std::unique_ptr<juce::ToggleButton>> spray_buttons;
        EditLabelMultiLine comment;

    private:
        SolidDetailRec* detail;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SolidDetailComponent)
    };
}
