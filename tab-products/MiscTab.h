#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "BaseTab.h"
#include "FieldEditor.h"
#include "KVOrderRecords.h"
#include "LabelMiscItem.h"
#include "ScheduleContent.h"
#include "TableLook.h"

namespace KV
{
    /// The "misc" tab: the order's lines of miscellaneous catalogue items in one table, a search field
    /// that picks the best-matching item, the item picker and "add item" / "delete item" above it. A
    /// line is edited in KV::MiscItemEditor in a call-out (double click, Return, and right after "add
    /// item"). The lines live in memory from the load to the save, which stores them whole (warning the
    /// order of every line without cost); the invoice gets one 'misc.' row per line; the printed pages
    /// list the lines whose item goes into the comment box. Message thread only.
    class MiscTab : public BaseTab,
                    public ScheduleContent,
                    public juce::Button::Listener,
                    public juce::TableListBoxModel,
                    public juce::TextEditor::Listener
    {
    public:
        /// The tab of `owner`; the picker starts at the shop's default item. The table's column layout
        /// comes from the setting MiscTabHeaders when it is set, else the columns stretch over the
        /// table's width as shown.
        explicit MiscTab(OrderEditor& owner);
        /// Stores the column layout under MiscTabHeaders once the table was shown.
        ~MiscTab() override;

        /// Reads the order's lines in stored order; the tab needs attention while it holds none. A
        /// failed read has been reported by the database layer and is thrown.
        void load_order(std::uint64_t order_id) override;
        /// Replaces the order's stored lines by the tab's, inside the order's transaction, and adds a
        /// warning to the order for every line without cost. A line without an item fails the save
        /// with a text that says so (the whole save rolls back).
        void save_order(DBT& transaction) override;
        void save_order(ColumnMap& columns) override;
        void refresh_order() override;
        /// One 'misc.' row per line, in line order (price_misc_line), the prices × the named value
        /// "retail sale multiplier" for a retail sale. No commit; failures propagate.
        void rebuild_invoice(DBT& transaction, std::uint64_t invoice_id, bool retail_sale) override;
        /// Offers "remove all misc" when the tab holds lines.
        void tab_name_right_clicked() override;

        /// The page of miscellaneous items: the list of append_misc_items_html, nothing without lines.
        virtual void write_html(std::ostream& stream);
        /// Appends the lines for the comment boxes of the printed pages (append_misc_list_html):
        /// nothing without lines.
        virtual void append_misc_items_html(std::string& text);
        /// Opens the editor of line `row` in a modal call-out box pointing at `screen_point`, the
        /// quantity being typed (with `at_item`: the item under "description" focused, and the focus
        /// back on the table once the box has closed), then marks the tab modified (also after
        /// "cancel") and shows the lines again. Nothing for an order open read-only or a row outside
        /// the lines.
        virtual void edit_row(int row, juce::Point<int> screen_point, bool at_item = false);
        /// The first line without an item, which the save may not write: the text names the line and
        /// the field to mend, and the focus goes to that field in the line's editor.
        std::optional<LineProblem> check_lines() override;

        /// Whether the tab holds at least one line.
        bool has_items() const { return !lines.empty(); }
        /// The catalogue item of every line, in line order.
        std::vector<std::uint64_t> get_misc_item_ids() override;
        /// The lines as the tab holds them.
        const std::vector<MiscOrderRec>& get_lines() const { return lines; }

        /// "add item": a line of the picker's item (its unit price and unit text, the quantity text the
        /// unit suggests, the finish-type name as notes for a paint or stain), opened in the editor at
        /// once. "delete item": the first selected line goes, without asking.
        void buttonClicked(juce::Button* button) override;
        /// A typed text selects the best-matching catalogue item in the picker.
        void textEditorTextChanged(juce::TextEditor& editor) override;
        /// The search text goes when the field loses the focus.
        void textEditorFocusLost(juce::TextEditor& editor) override;

        int getNumRows() override;
        /// The width that shows the column's title and each of its cells whole: the header menu's auto-size.
        int getColumnAutoSizeWidth(int column_id) override;
        void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
        void paintCell(juce::Graphics& g, int row, int column_id, int width, int height, bool selected) override;
        void cellDoubleClicked(int row, int column_id, const juce::MouseEvent& event) override;
        void returnKeyPressed(int row) override;
        void selectedRowsChanged(int last_row_selected) override;

        FieldEditor search;
        LabelMiscItem picker;
        juce::TextButton pbadd{"add item"};
        juce::TextButton pbdelete{"delete item"};
        juce::TableListBox table;

        /// When set, answers the right click's menu in the user's place (the chosen item id, 0 for
        /// none) instead of showing it. For tests.
        static std::function<int(const juce::PopupMenu&)> menu_answer;

    private:
        /// Shows the lines again after they changed.
        void show_lines();
        /// The work of "add item".
        void add_item();

        std::vector<MiscOrderRec> lines;
        std::unique_ptr<TableLook> table_look;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MiscTab)
    };
}
