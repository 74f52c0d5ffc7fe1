#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "BaseTab.h"
#include "DGroup.h"
#include "DKind.h"
#include "DoorPricing.h"
#include "DShapeModel.h"
#include "DShapeStore.h"
#include "DoorPages.h"
#include "ImagePushbutton.h"
#include "LabelRailAndStile.h"

namespace KV
{
    /// A page of the door or drawer tab: the lines of one shape style of the open order, in groups of
    /// one height, under a label with the shape's default rails and stiles and beside the add-height
    /// button (CTRL+H; CTRL+F moves the focus from group to group). It loads its lines from the
    /// database when the order loads, fills the order's assembly list, and rewrites them inside the
    /// order's save transaction. `Rec`/`Detail`: KV::DoorRec/KV::DoorDetailRec or
    /// KV::DrawerRec/KV::DrawerDetailRec. Message thread only.
    template <typename Rec, typename Detail>
    class DoorAndDrawerBaseTab : public BaseTab,
                                 public juce::Button::Listener,
                                 public juce::KeyListener,
                                 public juce::Label::Listener
    {
    public:
        using Kind = DKind<Rec>;
        using Group = DGroup<Rec, Detail>;
        using Row = DRow<Rec, Detail>;

        /// The page of shape `shape_name` (id `shape_id` in the kind's shapes table). A drawer shape
        /// without rails or without stiles zeroes those widths; one without either disables the label.
        DoorAndDrawerBaseTab(OrderEditor& order, const std::string& shape_name, std::uint64_t shape_id);
        ~DoorAndDrawerBaseTab() override;

        /// Rebuilds the groups and rows from the order's stored pieces of this shape, recalculates the
        /// rows, sorts the groups and adds one assembly per piece to the order's assembly list.
        void load_order(std::uint64_t order_id) override;
        /// Rewrites the order's shape order row, pieces, details and rail-and-stile rows of this shape.
        void save_order(DBT& transaction) override;
        /// The sub-tabs add no columns to the order row.
        void save_order(ColumnMap&) override {}
        /// Commits the label's text and every row's field texts as saved.
        void refresh_order() override;
        void tab_focus_gained() override {}
        void tab_focus_lost() override {}
        /// layout_groups.
        void tab_resized() override;
        /// Prices the shape's pieces into the invoice: determine_cost_rates, price_pieces and
        /// add_invoice_records while the sub-tab holds groups.
        void rebuild_invoice(DBT& transaction, std::uint64_t invoice_id, bool retail_sale) override;
        /// The "remove all <shape>" menu.
        void tab_name_right_clicked() override;

        /// Writes the record into rail-and-stile row `id` (0: a new row) and returns the id.
        virtual std::uint64_t save_rails_and_stiles(DBT& transaction, std::uint64_t id, const RailsStilesRec& record);
        /// A new group of `height_mm` at the end (not laid out yet); the sub-tab no longer needs attention.
        virtual Group* add_group(double height_mm);
        /// Deletes the group when it is one of this sub-tab's, and lays out again.
        virtual void remove_group(Group* group);
        /// Moves the keyboard focus to the group after the one holding it (or the first), then to the
        /// add-height button.
        virtual void focus_first_row();
        /// Places the groups in lines and the add-height button after them; sizes the canvas.
        virtual void layout_groups();
        /// Orders the groups by height, greatest first, those without a height last.
        virtual void sort_groups();
        /// The lines of the shape as an HTML fragment of the printed pages.
        virtual void write_html(std::ostream& html);
        /// The pricing steps of an invoice: the rates of this shape page, each stored piece priced, the
        /// page's invoice rows. The rates live from the first step to the last of one invoice.
        virtual void determine_cost_rates(DBT& transaction, std::uint64_t invoice_id, bool retail_sale);
        virtual void price_pieces(DBT& transaction, std::uint64_t invoice_id, bool retail_sale);
        virtual void add_invoice_records(DBT& transaction, std::uint64_t invoice_id, bool retail_sale);
        /// Adds the shape's square feet and piece counts to the order's summary.
        virtual void summarize_square_footage(std::map<std::string, double>& summary);
        /// Keeps the widths the frame profile allows and moves the default rails and stiles onto them.
        virtual void restrict_rails_and_stiles(const std::vector<double>& widths_mm);
        /// Adopts a new default for the widths that are set in both.
        virtual void set_default_rails_and_stiles(const RailsStilesRec& record);
        /// Some group has a complete row with mullions.
        virtual bool has_mullions();
        /// The sub-tab holds at least one group (empty ones count).
        virtual bool has_groups() const { return !groups.empty(); }

        /// The add-height button.
        void buttonClicked(juce::Button* button) override;
        using juce::Component::keyPressed;
        /// CTRL+H adds a height, CTRL+F runs focus_first_row, while the order is not read-only.
        bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
        bool keyStateChanged(bool, juce::Component*) override { return false; }
        /// The label's text changed: the rows recalculate with the new rails and stiles, and the new
        /// record is offered as the default to the door tab and the drawer tab.
        void labelTextChanged(juce::Label* label) override;

        /// The shape's default rails and stiles (the label's record), which rows use without custom ones.
        const RailsStilesRec& get_rails_and_stiles() const { return rails_and_stiles.record; }
        const std::string& get_shape_name() const { return model.shape_name; }
        std::uint64_t get_shape_id() const { return model.shape_id; }
        std::uint64_t get_shape_order_id() const { return model.shape_order_id; }
        /// The rail and stile widths the order's frame profile allows; empty for any.
        const std::vector<double>& get_allowed_widths() const { return model.allowed_widths; }
        /// The groups in display order.
        const std::vector<std::unique_ptr<Group>>& get_groups() const { return groups; }
        /// True while the page deletes groups or is itself being deleted.
        bool is_closing() const { return closing; }
        /// The shape's groups and rows as the printed page and the square-footage summary read them.
        DPageShape page_shape();
        /// What the save writes: the groups with lines to write, each with the rows a save writes
        /// (complete, or stored outside the typing limits and unchanged).
        std::vector<DLineGroup<Rec>> line_groups() const;
        /// Sorts the groups, then finds the first line a save may not write: one that is neither blank,
        /// complete nor stored unchanged (KV::line_state), or whose size cannot be priced.
        std::optional<LineProblem> check_lines() override;
        /// The lines a save writes, in the order of check_lines, each with its quantity and the
        /// refusal that names it when the quantities of the door or drawer tab, which span its sub-tabs,
        /// leave what the order's piece count holds (KV::quantity_overflow).
        struct QuantityLine
        {
            std::int32_t quantity = 0;
            std::function<LineProblem(bool above)> refusal;
        };
        std::vector<QuantityLine> quantity_lines();

        /// The "remove all" action without its menu: every row's quantity set to 0, the rows erased
        /// (stored ones too); the groups stay.
        void remove_all();
        /// Sets every row of every group to quantity 0 (with notification) and erases the rows.
        void clear_rows();

        DShapeModel model;
        LabelRailAndStile rails_and_stiles;
        ImagePushbutton add_height_button;

    protected:
        /// Deletes groups that are no longer in `groups`; a focus change this causes lays nothing out.
        void delete_groups(std::vector<std::unique_ptr<Group>> doomed);

        std::vector<std::unique_ptr<Group>> groups;
        bool closing = false;

    private:
        /// "doors, <shape>, <group title> group": where a line of `group` is, in the texts that name it.
        std::string group_place(Group& group) const;
        /// What the pricing needs of this page and its order.
        DPricingInputs pricing_inputs() const;
        DCostRates cost_rates;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DoorAndDrawerBaseTab)
    };
}
