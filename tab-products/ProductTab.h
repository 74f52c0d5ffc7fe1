#pragma once
#include <map>
#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "BaseTab.h"
#include "ImagePushbutton.h"
#include "ProductGroup.h"
#include "ProductPattern.h"

namespace KV
{
    /// The order tab of one grouped product line (dovetail boxes, butcher blocks, plywood, solids):
    /// groups of one first dimension in lines under an optional defaults row, the add-group button
    /// (CTRL+H; CTRL+F does nothing), the flow layout, the group sort and "remove all" from the tab
    /// name's menu. Each product derives its tab with its groups, defaults row, storage, pricing and
    /// page. Message thread only.
    class ProductTab : public BaseTab, public juce::Button::Listener, public juce::KeyListener
    {
    public:
        /// The tab `name` of `owner` with the product's `values`.
        ProductTab(OrderEditor& owner, const juce::String& name, const ProductValues& values);
        ~ProductTab() override;

        /// The product tabs add no columns to the order row.
        void save_order(ColumnMap&) override {}
        /// Commits the defaults (commit_defaults) and every row's labels.
        void refresh_order() override;
        /// layout_groups.
        void tab_resized() override;
        /// The "remove all <name>" menu, when the tab has groups.
        void tab_name_right_clicked() override;

        /// Sorts the groups, then finds the first line a save may not write: one that is neither blank,
        /// complete nor stored unchanged (KV::line_state), or whose size cannot be priced, or with which
        /// the quantities of the tab's lines leave what the order's piece count holds
        /// (KV::quantity_total_text).
        std::optional<LineProblem> check_lines() override;
        /// The rows of `group` that a save writes and pricing prices, in order: all but the blank
        /// ones. A line of the tab that check_lines finds throws a KV::LineRefused with its text.
        std::vector<ProductRow*> lines_to_write(ProductGroup& group);
        /// The lines a save writes (lines_to_write), the first one written at the group's own dimension
        /// (ProductGroup::dimension_to_write) moved first: the load takes a group's dimension from its
        /// first line, so that the group keeps its dimension through the save.
        std::vector<ProductRow*> lines_to_save(ProductGroup& group);
        /// What check_lines finds: tab_problem first, then the lines in the groups' present order.
        std::optional<LineProblem> first_line_problem();
        /// What stops a save outside the lines: a field of the whole tab that holds a text it does
        /// not take. None unless the tab has such a field.
        virtual std::optional<LineProblem> tab_problem() { return std::nullopt; }
        /// The place of `group` in messages: "<tab name>, <group title> group".
        std::string group_place(ProductGroup& group);

        /// Places the groups in lines and the add-group button after them; sizes the canvas.
        virtual void layout_groups();
        /// A new group of `dimension_mm` at the end, on the canvas; the tab no longer needs attention.
        virtual ProductGroup* add_group(double dimension_mm);
        /// Orders the groups by dimension, greatest first, those of 0 last; lays out every group.
        virtual void sort_groups();
        /// The product's part of the printed pages.
        virtual void write_html(std::ostream& stream) = 0;
        /// Adds the product's square feet and piece count to the save's summary.
        virtual void summarize_square_footage(std::map<std::string, double>& summary) = 0;

        /// The tab holds at least one group (emptied ones count until the next load).
        bool has_groups() const { return !groups.empty(); }
        /// The add-group action: the tab modified, a group of dimension 0 with one empty row, its
        /// dimension editor open. A size that a group of the tab holds lines of (within 1/48 inch)
        /// takes the user to that group instead (ProductGroup::focus_next_line).
        void add_new_group();
        /// Deletes `group`, one of the tab's, and lays out the others.
        void remove_group(ProductGroup* group);
        /// "remove all" without its menu: every row's quantity 0, the rows erased; the groups stay.
        void remove_all();
        /// Runs update_summary on every row with custom details and lays out every group: the
        /// defaults that the summaries compare with changed.
        void update_detailed_summaries();

        /// The add-group button; a product tab's own buttons go to defaults_clicked.
        void buttonClicked(juce::Button* button) override;
        using juce::Component::keyPressed;
        /// CTRL+H adds a group and CTRL+F is taken, while the order is not read-only.
        bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;

        const ProductValues& get_values() const { return values; }
        /// The groups in display order.
        const std::vector<std::unique_ptr<ProductGroup>>& get_groups() const { return groups; }

        ImagePushbutton add_group_button;

    protected:
        /// The product's group of `dimension_mm`.
        virtual std::unique_ptr<ProductGroup> make_group(double dimension_mm) = 0;
        /// The groups as the product's page, summary and schedule read them: per group its dimension
        /// and per row (of the product's Row class) its record, summary lines and whether a save writes
        /// it.
        template <typename Row, typename PageGroup>
        std::vector<PageGroup> page_groups_of() const
        {
            std::vector<PageGroup> page;
            for (const auto& group : groups)
            {
                PageGroup page_group{group->get_dimension(), {}};
                for (const auto& row : group->get_rows())
                    page_group.rows.push_back(
                        {static_cast<const Row&>(*row).record, row->summary_lines, row->is_written()});
                page.push_back(std::move(page_group));
            }
            return page;
        }
        /// The right edge of the defaults row's last widget; 0 for a tab without one.
        virtual int defaults_right() { return 0; }
        /// The defaults that refresh_order commits; none by default.
        virtual void commit_defaults() {}
        /// A click of a button of the defaults row; the tab is already marked modified.
        virtual void defaults_clicked(juce::Button*) {}

        const ProductValues& values;
        std::vector<std::unique_ptr<ProductGroup>> groups;

    private:
        /// Per row of `group` that a save does not leave out: the row and its verdict (the text of what
        /// stops it, empty when it is written, and the field that text names).
        std::vector<std::pair<ProductRow*, LineVerdict>> line_verdicts(ProductGroup& group);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ProductTab)
    };
}
