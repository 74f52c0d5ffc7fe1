#pragma once
#include <cstdint>

#include <juce_gui_basics/juce_gui_basics.h>

#include "BaseTab.h"
#include "Checkbox.h"
#include "ImagePopup.h"
#include "LabelPopup.h"
#include "LabelPopupProfile.h"
#include "MeasurementLabel.h"
#include "ProfileChoices.h"
#include "TextLabel.h"

namespace KV
{
    class OrderComponent;

    /// The profile tab: outside, frame and panel profile (each a picker linked with a picture picker),
    /// onlay and normal moulding, the groove distance and MDF panels. The outside profile's picture is
    /// laid over the frame's (or the panel's) to preview the edge. A change runs the cascade of
    /// ProfileCascade, then shows its result: the pickers it changed, the restriction of the door and
    /// drawer tabs' rails and stiles (with a bubble for a restricting frame) and the drawer page of
    /// the panel's style. Writes its columns into the order row and warns of incompatible choices
    /// when the order is saved; nothing in the save's transaction. Message thread only.
    class ProfileTab : public BaseTab, public juce::Label::Listener, public juce::Button::Listener
    {
    public:
        /// The pickers start from the ids the order editor holds (the defaults for a new order).
        explicit ProfileTab(OrderComponent& owner);
        ~ProfileTab() override;

        /// Ids from the order editor's order ids; groove distance and MDF from the order row, where a
        /// NULL reads as the default (57.15 mm, no MDF).
        void load_order(std::uint64_t order_id) override;
        void save_order(DBT& transaction) override;
        /// The columns, the ids back into the order ids and the compatibility warnings into its messages.
        void save_order(ColumnMap& columns) override;
        void refresh_order() override;
        /// A groove distance that is no length, or one outside 1/2" to 6": the save stops on it
        /// rather than write another distance.
        std::optional<LineProblem> check_lines() override;

        /// Lays the outside picture over the frame picture (the panel picture without a frame).
        virtual void place_outside_profile_image();
        virtual bool has_mouldings();
        virtual bool has_mitre_frames();
        virtual bool has_3mm_edges();

        /// What an MDF wood asks: ticks the MDF box (as a click would) and makes the panel "Solid"
        /// when the shop has that profile.
        void switch_to_mdf_panels();

        void labelTextChanged(juce::Label* label) override;
        void buttonClicked(juce::Button* button) override;

        /// The choices as the cascade holds them (always those the pickers show).
        const ProfileChoices& get_choices() const { return cascade.get(); }
        /// The top-left edge of the base picture found by the last placement (full-size pixels).
        int get_edge_x() const { return edge_x; }
        int get_edge_y() const { return edge_y; }

        LabelPopupProfile outside_profile;
        juce::Label grooves;
        MeasurementLabel groove_distance;
        LabelPopupProfile frame_profile;
        LabelPopupProfile panel_profile;
        Checkbox mdf_box;
        ImagePopup outside_image;
        ImagePopup frame_image;
        ImagePopup panel_image;
        juce::ImageComponent mdf_marker;
        LabelPopup onlay_moulding;
        LabelPopup normal_moulding;

    private:
        /// Shows the cascade's choices in the widgets and acts on its effects, then marks the tab.
        void show_cascade(const ProfileEffects& effects);
        /// The summary field of a profile picker; null for the other labels.
        TextLabel* summary_field_of(juce::Label* picker);
        void set_summary_texts_saved();

        OrderComponent& owner;
        ProfileCascade cascade;
        /// True while the tab itself sets pickers; their change notices then only update the summary.
        bool syncing = false;
        std::int32_t edge_x = 0;
        std::int32_t edge_y = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ProfileTab)
    };
}
