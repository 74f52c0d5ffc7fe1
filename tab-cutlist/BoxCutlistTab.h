#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>

#include <juce_gui_basics/juce_gui_basics.h>

#include "BaseTab.h"
#include "BoxCutlistRows.h"
#include "TableLook.h"

namespace KV
{
    /// The read-only "dtdb cl" tab: the parts to cut of every stored dovetail-box line of the order, one
    /// table row per stored line (box_cutlist_row), read from the saved order at every load, refresh
    /// and focus, so that unsaved edits on the "dtdb" tab do not show. It writes the table for the
    /// printed cut list. Message thread only.
    class BoxCutlistTab : public BaseTab, public juce::TableListBoxModel
    {
    public:
        /// The tab of `owner`. The table's column layout comes from the setting BoxCutlistTabHeaders
        /// when it is set, else the columns stretch over the table's width as shown.
        explicit BoxCutlistTab(OrderEditor& owner);
        /// Stores the column layout under BoxCutlistTabHeaders once the table was shown.
        ~BoxCutlistTab() override;

        /// Reads the box lines of the order's box header (the owner's order ids) in the server's order;
        /// the tab needs attention while there are none. The argument is not used. A failed read has
        /// been reported by the database layer and is thrown.
        void load_order(std::uint64_t order_id) override;
        void save_order(DBT&) override {}
        void save_order(ColumnMap&) override {}
        void refresh_order() override;
        void tab_focus_gained() override;

        /// The printed cut list (write_box_cutlist_html): nothing without rows.
        virtual void write_html(std::ostream& stream);

        /// Whether the last load found a box line.
        bool has_rows() const { return !table_rows.empty(); }
        /// The rows of the last load by index.
        const std::map<int, BoxCutlistRow>& get_rows() const { return table_rows; }

        int getNumRows() override;
        /// The width that shows the column's title and each of its cells whole: the header menu's auto-size.
        int getColumnAutoSizeWidth(int column_id) override;
        void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
        void paintCell(juce::Graphics& g, int row, int column_id, int width, int height, bool selected) override;

        juce::TableListBox table;

    private:
        std::map<int, BoxCutlistRow> table_rows;
        std::unique_ptr<TableLook> table_look;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BoxCutlistTab)
    };
}
