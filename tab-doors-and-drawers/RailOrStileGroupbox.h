#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "MeasurementLabel.h"

namespace KV
{
    /// One box of the rail and stile editor: three width fields (top, bottom and mid rail, or left,
    /// right and mid stile), the two spacing choices (always "evenly spaced") and, in the rails box, the
    /// "copy" button. Every change of a field is written to the width it edits. Message thread only.
    class RailOrStileGroupbox : public juce::GroupComponent, public juce::Label::Listener
    {
    public:
        /// `kind` 0 is the rails box, 1 the stiles box; the three widths are not owned and must outlive
        /// the box.
        RailOrStileGroupbox(int kind, double* first_mm, double* second_mm, double* mid_mm);
        ~RailOrStileGroupbox() override;

        /// Writes the changed field's length (mm) to its width and logs the box's three texts.
        void labelTextChanged(juce::Label* label) override;

        juce::Label lbtop, lbbot, lbmid;
        MeasurementLabel eftop, efbot, efmid;
        juce::ToggleButton tbeven, tbcustom;
        juce::TextButton tbcopy;

    private:
        double* widths[3];

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RailOrStileGroupbox)
    };
}
