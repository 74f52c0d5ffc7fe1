#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "EditLabelMultiLine.h"
#include "KVOrderRecords.h"
#include "MeasurementLabel.h"
#include "QuantityLabel.h"

namespace KV
{
    /// The editor of one line's custom details, shown by its row in a call-out box: panels high and
    /// wide, glass, grain, mullions, the pricing flags, the mini panel profile and a comment, under a
    /// small picture of the panels. Every change goes straight into the record (no OK or Cancel).
    /// `Detail`: KV::DoorDetailRec or KV::DrawerDetailRec; both are titled "door details". Only
    /// "no glass panels" and "all glass panels" can be chosen: a record holding a partial glass choice
    /// holds "all" as soon as the editor opens. Message thread only.
    template <typename Detail>
    class DDetailComponent : public juce::GroupComponent,
                             public juce::Slider::Listener,
                             public juce::Button::Listener,
                             public juce::Label::Listener
    {
    public:
        /// The fields' names in refusals.
        static constexpr const char* mullion_count_name = "mullion count";
        static constexpr const char* mullion_width_name = "mullion width";

        /// An editor over `record` (not owned; it must outlive the editor), 500 by 665 pixels, filled
        /// from the record.
        explicit DDetailComponent(Detail* record);
        ~DDetailComponent() override;

        void sliderValueChanged(juce::Slider* slider) override;
        void buttonClicked(juce::Button* button) override;
        /// The comment, the mullion count and width go to the record; a count or width that is no
        /// number or length stays in the record's refused texts instead.
        void labelTextChanged(juce::Label* label) override;
        void paint(juce::Graphics& g) override;

        /// The top-left corners of the panel pictures the editor draws, row by row (at most five rows).
        std::vector<juce::Point<int>> panel_positions() const;

        juce::Slider vertical_panels;
        juce::Slider horizontal_panels;
        juce::ToggleButton sample{"sample"};
        juce::ToggleButton reframe{"reframe"};
        juce::ToggleButton remake{"remake"};
        juce::ToggleButton no_charge{"no charge"};
        juce::ToggleButton mini_profile{"use mini panel profile"};
        juce::GroupComponent grain{"Grain", "panel grain direction"};
        juce::ToggleButton vertical_grain{"vertical grain"};
        juce::ToggleButton horizontal_grain{"horizontal grain"};
        juce::GroupComponent glass{"Glass", "glass"};
        juce::ToggleButton glass_none{"no glass panels"};
        juce::ToggleButton glass_all{"all glass panels"};
        juce::ToggleButton glass_top{"top panels are glass"};
        juce::ToggleButton glass_bottom{"bottom panels are glass"};
        juce::ToggleButton glass_left{"left panels are glass"};
        juce::ToggleButton glass_right{"right panels are glass"};
        juce::GroupComponent mullions{"Mullions", "mullions"};
        QuantityLabel mullion_count{"0"};
        MeasurementLabel mullion_width;
        juce::GroupComponent comment_box{"Comment", "additional comments"};
        EditLabelMultiLine comment;

    private:
        /// The thirteen toggles, in the order they listen.
        std::vector<juce::ToggleButton*> toggles();

        Detail* record;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DDetailComponent)
    };
}
