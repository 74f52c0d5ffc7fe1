#pragma once
#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "KVOrderRecords.h"
#include "MeasurementLabel.h"

namespace KV
{
    /// One box of the rail and stile editor: three width fields (top, bottom and mid rail, or left,
    /// right and mid stile), the two spacing choices (always "evenly spaced") and, in the rails box, the
    /// "copy" button. Every change of a field is written to the width it edits. Message thread only.
    class RailOrStileGroupbox : public juce::GroupComponent, public juce::Label::Listener
    {
    public:
        /// `kind` 0 is the rails box, 1 the stiles box; the three widths and the refused texts are not
        /// owned and must outlive the box. A text refused before shows again in its field.
        RailOrStileGroupbox(int kind, double* first_mm, double* second_mm, double* mid_mm, RefusedTexts* refused);
        ~RailOrStileGroupbox() override;

        /// Writes the changed field's length (mm) to its width, or, for a text that is no length, keeps
        /// the text and its refusal in the refused texts and the width as it was; logs the box's three
        /// texts and then runs on_width_changed.
        void labelTextChanged(juce::Label* label) override;
        /// The name of field `index` (0 to 2) in refusals: "top rail", "left stile", "mid stile".
        std::string field_name(int index) const;

        /// From now on the fields write to widths of the box's own: the edited record is going away.
        void detach();

        /// Runs after a field's width has been written (the label of the editor re-describes there).
        std::function<void()> on_width_changed;

        juce::Label lbtop, lbbot, lbmid;
        MeasurementLabel eftop, efbot, efmid;
        juce::ToggleButton tbeven, tbcustom;
        juce::TextButton tbcopy;

    private:
        double* widths[3];
        double detached[3] = {0.0, 0.0, 0.0};
        RefusedTexts* refused;
        RefusedTexts detached_refused;
        bool rails;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RailOrStileGroupbox)
    };
}
