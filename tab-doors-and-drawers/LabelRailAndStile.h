#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "EditLabel.h"
#include "KVOrderRecords.h"
#include "OrderEditor.h"

namespace KV
{
    /// The label on a shape sub-tab that describes the shape's default rails and stiles in one line
    /// and opens their editor (KV::RailAndStileComponent) in a call-out box when clicked, or on Return,
    /// space or the Down arrow. It owns the record; the sub-tab reads and saves it and its rows use it.
    /// Not editable by typing. Message thread only.
    class LabelRailAndStile : public EditLabel
    {
    public:
        /// A label showing the rails and stiles of row `rails_and_stiles_id` (0: the defaults).
        /// `allowed_mm` is the sub-tab's list of allowed widths (not owned; empty for any); `order`
        /// formats the description and names the frame profile whose mitre flag the editor obeys.
        LabelRailAndStile(std::uint64_t rails_and_stiles_id, const std::vector<double>* allowed_mm,
                          OrderEditor* order);
        /// Closes an editor still open over the record.
        ~LabelRailAndStile() override;

        /// Replaces the record with that of the row (0: the defaults) and shows it as saved text.
        virtual void load_rails_and_stiles(std::uint64_t rails_and_stiles_id);
        /// The one-line (or two-line) description of the record (KV::describe_rails_and_stiles).
        virtual std::string describe();
        /// Opens the editor over the record, unless the label is disabled.
        virtual void show_editor();

        /// Ignores its own text; any other change (a field of its editor, or none when the sub-tab
        /// changed the record itself) shows the new description with notification.
        void labelTextChanged(juce::Label* label) override;
        void mouseDown(const juce::MouseEvent& event) override;
        using juce::Label::keyPressed;
        bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;

        /// Shows the description with notification and the label's look.
        void show_description();
        /// The label's look: cyan for millimetres, else no glow while the text is the saved one and
        /// green when it is not; a half-transparent white background behind a text.
        void update_appearance() override;

        /// The record the label shows.
        RailsStilesRec record;

        /// The editor of the open call-out; null while none is open.
        juce::Component* get_open_editor() { return open_editor.getComponent(); }

    private:
        const std::vector<double>* allowed;
        OrderEditor* order;
        juce::Component::SafePointer<juce::Component> open_editor;
        juce::Component::SafePointer<juce::CallOutBox> open_box;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LabelRailAndStile)
    };
}
