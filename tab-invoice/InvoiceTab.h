#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <pqxx/pqxx>

#include "BaseTab.h"
#include "TableLook.h"
#include "InvoiceChecks.h"
#include "InvoiceOwner.h"
#include "InvoiceRecords.h"

namespace KV
{
    /// The "invoice" tab of the order editor: the rows of the order's invoice in a table, checked at
    /// every load with the verdict in a summary line above it and the tab coloured when something is
    /// wrong, the row editor on a double click, the generation button and the buttons that add a row,
    /// rebuild the summary rows and delete or restore a row, and the removal of the whole invoice on a
    /// right click on the tab's name. Its rows live only in the database: every operation commits at
    /// once and reloads the tab; the order's own save writes nothing of it. Pricing writes its rows
    /// through the static add_invoice_record, which needs no tab object. Message thread only.
    class InvoiceTab : public BaseTab,
                       public InvoiceRecords,
                       public juce::Button::Listener,
                       public juce::TableListBoxModel
    {
    public:
        /// The tab of the order editor `owner`, which also gives what `invoice_owner` promises (the same
        /// object for the order editor). The table's column layout comes from the setting
        /// InvoiceTabHeaders when it is set, else the columns stretch over the table's width as shown.
        InvoiceTab(OrderEditor& owner, InvoiceOwner& invoice_owner);
        /// Stores the table's column layout under InvoiceTabHeaders once the table was shown.
        ~InvoiceTab() override;

        /// Reads the order's invoice rows and its invoice, checks them and shows the verdict. A failed
        /// read has been reported by the database layer and is thrown; the tab keeps its earlier rows.
        void load_order(std::uint64_t order_id) override;
        /// Nothing: the invoice is not part of the order's save.
        void save_order(DBT& transaction) override;
        void save_order(ColumnMap& columns) override;
        void refresh_order() override;
        /// The 'total' row of the invoice `invoice_id` (write_invoice_total): the sum of its 'subtotal'
        /// and 'tax' rows, after any earlier 'total' row is removed. The retail-sale flag plays no part.
        /// No commit.
        void rebuild_invoice(DBT& transaction, std::uint64_t invoice_id, bool retail_sale) override;
        /// Offers "remove the invoice" when the tab holds rows and the order is not open read-only. A
        /// failed removal has been reported once and rolled back; nothing is thrown.
        void tab_name_right_clicked() override;

        /// Opens the row editor for the loaded row `row` in a modal call-out box pointing at
        /// `screen_point`, then reloads the tab. Nothing for an order open read-only or a row outside
        /// the loaded rows.
        virtual void edit_row(int row, juce::Point<int> screen_point);
        /// The work of "generate invoice": the order editor's InvoiceOwner::generate_invoice. The tab
        /// reloads after it unless it failed.
        virtual void generate_invoice();
        /// What "generate invoice" does: generate_invoice, then the tab reloads. A failure has been
        /// reported once; nothing is thrown.
        void generate();
        /// Writes the loaded invoice as HTML for the printed page (see write_invoice_html), with the tax
        /// numbers of KV::default_values and the order's purchase order and shipping method.
        virtual void write_html(std::ostream& out);
        /// Deletes the row `row_id` by hand or restores a deleted one, in the open transaction
        /// (toggle_invoice_record_delete, which invoice generation uses as well). No commit.
        virtual void toggle_delete(DBT& transaction, std::uint64_t row_id);

        /// The six buttons. Every write waits for InvoiceOwner::may_write_order and writes nothing
        /// when it refuses. A failure has been reported once when it returns; the transaction then
        /// rolled back and the tab is not reloaded. Nothing is thrown.
        void buttonClicked(juce::Button* button) override;

        int getNumRows() override;
        /// The width that shows the column's title and each of its cells whole: the header menu's auto-size.
        int getColumnAutoSizeWidth(int column_id) override;
        void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
        void paintCell(juce::Graphics& g, int row, int column_id, int width, int height, bool selected) override;
        void cellDoubleClicked(int row, int column_id, const juce::MouseEvent& event) override;
        void returnKeyPressed(int row) override;
        void selectedRowsChanged(int last_row_selected) override;

        /// The last load found a check that failed, or an order saved after its invoice.
        bool has_problem() const { return problem; }
        /// The last load found invoice rows.
        bool has_rows() const { return !rows.empty(); }
        /// The rows of the last load, as read (type, then id).
        const pqxx::result& get_rows() const { return rows; }
        /// The same rows, read into their fields.
        const std::vector<InvoiceRow>& get_invoice_rows() const { return invoice_rows; }
        /// Whether the loaded row is active (is_active_invoice_row); false outside the loaded rows.
        bool is_active_row(int row) const;

        // The children, in construction order.
        bool problem = false;
        juce::TextButton pbgenerate{"generate invoice"};
        juce::Label summary;
        juce::TableListBox table;
        juce::TextButton pbadd{"add record"};
        juce::TextButton pbrecalc_all{"recalculate discount, ship, subtotal, tax, total"};
        juce::TextButton pbrecalc_subtotal{"recalculate subtotal, tax, total"};
        juce::TextButton pbrecalc_total{"recalculate total"};
        juce::TextButton pbtoggle{"toggle delete"};

        /// When set, answers the right click's menu in the user's place (the chosen item id, 0 for
        /// none) instead of showing it. For tests.
        static std::function<int(const juce::PopupMenu&)> menu_answer;

    private:
        /// Shows the menu of the right click and gives the chosen item id (0: none).
        int choose_from_menu(const juce::PopupMenu& menu);
        /// The work of the five lower buttons once the invoice id is known.
        void run_lower_button(juce::Button* button, std::uint64_t invoice_id);
        /// The steps of the three recalculations in one transaction: from_discount rebuilds the
        /// discount and packaging rows first, from_subtotal the subtotal and taxes, and the total
        /// always.
        void recalculate(std::uint64_t invoice_id, bool from_discount, bool from_subtotal);
        /// Runs `step`; whatever it throws is reported once through the failure sink (as a failure of
        /// `function`) and ends there, so that a failed action of the user never reaches the framework's
        /// message loop.
        static void report_failure(const char* function, const std::function<void()>& step);
        /// Colours the tab: the modified colour without counting as modified while there is a problem.
        void colour_tab();

        /// Places the table and the lower buttons in the canvas's width and height.
        void lay_out_lower_part();

        /// Tells of the canvas's new size.
        struct ResizeWatch final : juce::ComponentListener
        {
            std::function<void()> on_resize;
            void componentMovedOrResized(juce::Component&, bool, bool was_resized) override
            {
                if (was_resized && on_resize)
                    on_resize();
            }
        };

        InvoiceOwner& invoice_owner;
        ResizeWatch canvas_resized;
        pqxx::result rows;
        std::vector<InvoiceRow> invoice_rows;
        std::unique_ptr<TableLook> table_look;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(InvoiceTab)
    };
}
