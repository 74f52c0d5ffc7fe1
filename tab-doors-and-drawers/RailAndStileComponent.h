#pragma once
#include <functional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "KVOrderRecords.h"
#include "OrderEditor.h"
#include "RailOrStileGroupbox.h"

namespace KV
{
    /// The editor of one set of rails and stiles (a shape's default, or one row's custom widths),
    /// shown in a call-out box: the rails box and the stiles box side by side. Edits land in the record
    /// at once. A restricted frame (a mitre frame, or a frame profile that allows only some widths)
    /// keeps all six widths equal, and an unlisted width becomes the first allowed one. Message thread
    /// only.
    class RailAndStileComponent : public juce::Component, public juce::Label::Listener, public juce::Button::Listener
    {
    public:
        /// An editor over `record` (not owned); `allowed_mm` (not owned, may be null) lists the widths
        /// the frame allows, empty for any; `order` (may be null) formats lengths. A restricted frame
        /// opens with all six widths set to the top rail's. Each field takes a width within
        /// frame_width_range, or down to the least width the frame allows (0 for a solid panel), or 0
        /// where the record has a part of width 0 (a drawer without rails or without stiles); a width
        /// outside it is refused like a text that is no length.
        RailAndStileComponent(RailsStilesRec* record, bool mitre_frame, const std::vector<double>* allowed_mm,
                              OrderEditor* order);
        ~RailAndStileComponent() override;

        /// A field changed in a restricted editor: the width, matched against the allowed ones, goes to
        /// all six widths and fields.
        void labelTextChanged(juce::Label* label) override;
        /// "copy": the top rail's width goes to the five other widths and fields.
        void buttonClicked(juce::Button* button) override;

        /// From now on edits reach a record of the editor's own and nobody is told: the edited record
        /// is going away while the editor's box is still on its way out.
        void detach();

        /// Runs after every change of one of the six widths, once the record holds it.
        std::function<void()> on_change;
        /// The six fields: top, bottom, mid rail, left, right, mid stile.
        std::vector<MeasurementLabel*> fields();

        /// Whether this editor keeps all widths equal.
        bool is_restricted() const { return restricted; }

        RailOrStileGroupbox rails;
        RailOrStileGroupbox stiles;

    private:
        void add_field_listener(juce::Label::Listener* listener);
        void remove_field_listener(juce::Label::Listener* listener);
        /// Shows `mm` in every field except `except` (null: all), with notification.
        void show_everywhere(double mm, juce::Label* except);
        std::string format(double mm) const;

        RailsStilesRec* record;
        RailsStilesRec detached;
        bool mitre;
        const std::vector<double>* allowed;
        OrderEditor* order;
        bool restricted;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RailAndStileComponent)
    };
}
