#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "BaseTab.h"
#include "DoorAndDrawerBaseTab.h"
#include "ScheduleContent.h"
#include "TabbedComponent2.h"

namespace KV
{
    /// The door tab or the drawer tab of an order: a notebook of one shape sub-tab per shape style of
    /// the shop (the shape caches at construction), to which it passes every tab operation in shape
    /// order. It answers for the doors or drawers as a whole and spreads the rail and stile settings
    /// over its sub-tabs. It answers the schedule's question about mullions. Message thread only.
    template <typename Rec, typename Detail>
    class DTab : public BaseTab, public ScheduleContent
    {
    public:
        using SubTab = DoorAndDrawerBaseTab<Rec, Detail>;

        /// Builds one sub-tab per shape of the kind's shape list, and shows the first whose name holds
        /// "square" (doors) or "flat" (drawers). A shape name without an id in the names cache is
        /// reported and thrown ("Failed to find the database id (key) that matches the shape style
        /// name \"…\".").
        DTab(OrderEditor& order, const juce::String& name);
        /// Deletes the sub-tabs from the last to the first, then the notebook.
        ~DTab() override;

        /// Each sub-tab's guarded load, then the page choice: the current page stays when it holds
        /// groups, else the first page that does is shown.
        void load_order(std::uint64_t order_id) override;
        void save_order(DBT& transaction) override;
        /// The first line of the sub-tabs, in their order, that a save may not write; then the line with
        /// which the quantities of all sub-tabs leave what the order's piece count holds. Its focus
        /// brings its sub-tab to the front first.
        std::optional<LineProblem> check_lines() override;
        void save_order(ColumnMap& columns) override;
        void refresh_order() override;
        /// The first sub-tab with modifications (logged); the tab's own flag is not consulted.
        bool has_modifications() override;
        void set_read_write(bool read_write) override;
        void set_read_only() override;
        void tab_focus_gained() override;
        /// The focus goes on to the shape page on show, whose keys add heights and move between groups.
        void focusGained(FocusChangeType cause) override;
        void tab_focus_lost() override;
        void tab_resized() override;
        void update_tab_colour() override;
        void rebuild_invoice(DBT& transaction, std::uint64_t invoice_id, bool retail_sale) override;
        /// The "remove all doors" (or drawers) menu.
        void tab_name_right_clicked() override;
        void remember_save_ids() override;
        void restore_save_ids() override;

        virtual void write_html(std::ostream& html);
        virtual void summarize_square_footage(std::map<std::string, double>& summary);
        virtual bool has_groups() const;
        /// Whether a complete door or drawer of any sub-tab has mullions.
        bool has_mullions() override;
        virtual void restrict_rails_and_stiles(const std::vector<double>& widths_mm);
        /// Offers a new default to every sub-tab that holds no group, whose rails and stiles are not all
        /// zero, unless the record's are.
        virtual void set_default_rails_and_stiles(const RailsStilesRec& record);

        /// The "remove all" action without its menu.
        void remove_all();

        /// The notebook of shape sub-tabs.
        TabbedComponent2* get_shape_notebook() { return &notebook; }
        /// The sub-tabs in shape order.
        const std::vector<std::unique_ptr<SubTab>>& get_sub_tabs() const { return sub_tabs; }
        /// Each page's shape name and whether it holds groups, in page order.
        std::vector<std::pair<std::string, bool>> page_states() const;
        /// The index of the page shown; -1 when there is none.
        int current_page() const { return notebook.getCurrentTabIndex(); }
        /// Shows page `index` with a change notification; nothing for an index outside the pages.
        void show_page(int index);

    protected:
        TabbedComponent2 notebook;
        std::vector<std::unique_ptr<SubTab>> sub_tabs;

    private:
        /// The line of the sub-tabs with which their quantities leave what the order's piece count of
        /// the kind holds (KV::quantity_overflow); its focus brings its sub-tab to the front first.
        std::optional<LineProblem> check_quantities();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DTab)
    };
}
