#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "DRowChecks.h"
#include "DRowModel.h"
#include "KVOrderRecords.h"
#include "MeasurementLabel.h"
#include "NumericLabel.h"
#include "OrderEditor.h"

namespace KV
{
    template <typename Rec, typename Detail>
    class DGroup;

    /// One line of a door or drawer group: a quantity field and a width field above the row's summary
    /// lines. The row holds its plain model (record, texts, typed codes, messages, summary) and keeps
    /// it in step with the two fields. `Rec`/`Detail`: KV::DoorRec/KV::DoorDetailRec or
    /// KV::DrawerRec/KV::DrawerDetailRec. Made by its group (add, paste) or by the shape sub-tab when it
    /// loads; owned by its group. Message thread only.
    template <typename Rec, typename Detail>
    class DRow : public juce::Component, public juce::KeyListener, public juce::Label::Listener
    {
    public:
        using Group = DGroup<Rec, Detail>;
        using Model = DRowModel<Rec>;

        /// A row over a copy of `record` inside `group` (added to the group's component, visible),
        /// using `setting` (the shape's rails and stiles, not owned) unless it has custom ones. The
        /// fields start at quantity 0 and width 0; the summary is built once.
        DRow(OrderEditor& order, Group& group, const Rec& record, const RailsStilesRec& setting);
        ~DRow() override;

        /// Opens the quantity field's editor and gives it the keyboard focus.
        virtual void focus_first_label();
        /// Opens the width field's editor and gives it the keyboard focus.
        virtual void focus_width_label();
        /// Opens the editor of the field `index` of line_fields (0 the quantity, 1 the width) and gives
        /// it the keyboard focus: where a refused line is mended.
        void focus_field(std::size_t index);
        /// Clears the messages, runs the row's checks and rebuilds the summary.
        virtual void recalculate();
        /// Quantity valid, width valid and the group's height set.
        virtual bool is_complete();
        /// The two fields as a save's check reads them.
        std::vector<LineField> line_fields() { return {quantity.line_field("quantity"), width.line_field("width")}; }
        /// What the line lacks outside its fields: "a group height" while the group has none.
        std::string line_missing();
        /// What a save does with the line (KV::line_state; the group's height counts as one of its
        /// stored values).
        LineState line_state();
        /// Not complete, and not a stored line that still shows its stored values: a line still to be
        /// typed, which the add action focuses and the erase action erases.
        bool is_unfinished();
        /// A save writes the line: complete, or stored outside the typing limits and unchanged.
        bool is_written();
        /// Both fields take their shown text as their saved one.
        virtual void refresh();
        /// Rebuilds the summary lines and resizes the row.
        virtual void update_summary();
        /// Custom details with a mullion count other than 0.
        virtual bool has_mullions() { return model.has_mullions(); }
        /// The attribute menu: custom rails and stiles, custom details (each edited in a call-out), their
        /// clearing, and for drawers with custom rails and stiles "prevent auto-reduction of rails".
        virtual void show_details_menu();
        /// What the menu does for item `choice` (1 to 5) after it closed; 0 changes nothing. With
        /// `at_refused_field`, the editor of item 1 or 2 opens on the field of its first refused text.
        virtual void details_menu_chosen(int choice, bool at_refused_field = false);
        /// Opens the line's own rails and stiles or its custom details, whichever holds the refusal
        /// that line_refusal names first, on the field it names: where it is mended.
        void edit_refused_details();
        /// The checks of a recalculation, one at a time (see KV::DRowChecks).
        virtual void auto_mid_rails_and_stiles();
        virtual void check_arch_frame();
        virtual void check_exposed_panel();
        virtual void auto_reduce_rails();
        /// What the checks read of the group, the sub-tab and the order.
        DCheckInputs check_inputs();

        /// What a load gives a row: the quantity and the width as saved values of the fields (shown,
        /// not marked changed), the record following them.
        void set_saved_values(int quantity_value, double width_mm);

        void paint(juce::Graphics& g) override;
        void focusOfChildComponentChanged(FocusChangeType cause) override;
        /// A right-button press outside the fields' open text editors opens the attribute menu.
        void mouseDown(const juce::MouseEvent& event) override;
        using juce::Component::keyPressed;
        bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
        /// The record follows the field; typed codes of the width field are applied; the sub-tab is
        /// marked modified.
        void labelTextChanged(juce::Label* label) override;

        Group& get_group() { return group; }
        const RailsStilesRec& get_setting() const { return setting; }

        /// Set while the row is being deleted: the focus leaving its fields then changes nothing.
        bool closing = false;
        Model model;
        NumericLabel quantity;
        MeasurementLabel width;

    protected:
        /// The bubble at the width field of a too narrow row.
        void show_width_needed(const std::optional<double>& width_mm);

        /// What the summary needs of the group, the shape and the order.
        DSummaryInputs summary_inputs();

        OrderEditor& order;
        Group& group;
        const RailsStilesRec& setting;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DRow)
    };
}
