#pragma once
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "EditLabelMultiLine.h"
#include "KVOrderRecords.h"

namespace KV
{
    /// The editor of one plywood line's custom details, shown by its row in a call-out box: one choice
    /// button per tape type and per spray type (two to a line, each set a radio group), and a comment.
    /// Every change goes straight into the detail record (no OK or Cancel). Message thread only.
    class PlywoodDetailComponent : public juce::GroupComponent,
                                   public juce::Button::Listener,
                                   public juce::Label::Listener
    {
    public:
        /// An editor over `detail` (not owned; it must outlive the editor), offering KV::tape_types and
        /// KV::spray_types.
        explicit PlywoodDetailComponent(PlywoodDetailRec& detail);
        ~PlywoodDetailComponent() override;

        /// Adds a choice button per value to the component, over `box`, from (x, y) on, `width` wide,
        /// two to a line, in `radio_group`; the button of `current` is switched on (its click stores the
        /// value) and is to take the focus. Moves and sizes the box; x and y come back as the place
        /// below it.
        virtual void add_choice_buttons(const std::vector<std::string>& values,
                                        std::vector<std::unique_ptr<juce::ToggleButton>>& buttons,
                                        juce::GroupComponent& box, int radio_group, int& x, int& y, int width,
                                        const std::string& current);

        /// A tape button sets the tape, a spray button the spray.
        void buttonClicked(juce::Button* button) override;
        /// The comment, trimmed.
        void labelTextChanged(juce::Label* label) override;
        /// The button of the current value takes the focus once the editor shows.
        void parentHierarchyChanged() override;
        void visibilityChanged() override;

        juce::GroupComponent tape_box{"tape", "tape"};
        juce::GroupComponent spray_box{"spray", "spray"};
        std::vector<std::unique_ptr<juce::ToggleButton>> tape_buttons;
        std::vector<std::unique_ptr<juce::ToggleButton>> spray_buttons;
        juce::GroupComponent comments_box{"additional comments", "additional comments"};
        EditLabelMultiLine comments_label;

    private:
        void focus_current_choice();

        PlywoodDetailRec& detail;
        std::vector<juce::Component::SafePointer<juce::ToggleButton>> focus_wanted;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlywoodDetailComponent)
    };
}
