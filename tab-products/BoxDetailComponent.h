#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "DropDown.h"
#include "EditLabelMultiLine.h"
#include "KVOrderRecords.h"
#include "MeasurementLabel.h"

namespace KV
{
    /// The editor of one box line's custom details, shown by its row in a call-out box: notch type and
    /// the two notch lengths, scoop, remake and a comment. Every change goes straight into the record
    /// (no OK or Cancel). Message thread only.
    class BoxDetailComponent : public juce::GroupComponent,
                               public juce::ComboBox::Listener,
                               public juce::Button::Listener,
                               public juce::Label::Listener
    {
    public:
        /// The fields' names in refusals.
        static constexpr const char* back_notch_name = "back notch";
        static constexpr const char* front_notch_name = "front notch";

        /// An editor over `record` (not owned; it must outlive the editor), 220 by 255 pixels.
        explicit BoxDetailComponent(BoxDetailRec* record);
        ~BoxDetailComponent() override;

        /// The notch takes the drop-down's text; the length widgets are enabled for it.
        void comboBoxChanged(juce::ComboBox* box) override;
        /// Scoop and remake take the toggles' states.
        void buttonClicked(juce::Button* button) override;
        /// The comment (trimmed) and both lengths take the labels' values; a length that is none stays
        /// in the record's refused texts instead.
        void labelTextChanged(juce::Label* label) override;

        juce::GroupComponent notches{"notches", "notches"};
        DropDown notch;
        juce::Label back_caption{"back", "back"};
        MeasurementLabel back_length;
        juce::Label front_caption{"front", "front"};
        MeasurementLabel front_length;
        juce::ToggleButton scoop{"scoop"};
        juce::ToggleButton remake{"remake"};
        juce::GroupComponent comment_box{"additional comments", "additional comments"};
        EditLabelMultiLine comment;

    private:
        BoxDetailRec* record;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BoxDetailComponent)
    };
}
