#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>
#include <pqxx/pqxx>

#include "BaseTab.h"
#include "TableLook.h"

namespace KV
{
    /// The order's "history" tab: every row of kelvane.order_history of the order, newest first, in a
    /// read-only table. It also records the order's events: add_history_event writes one history row
    /// inside the caller's transaction, and every save records "saved" through it. Message thread only.
    class HistoryTab : public BaseTab, public juce::TableListBoxModel
    {
    public:
        /// The table "history table" with its twelve columns, their layout restored from the user
        /// setting "HistoryTabHeaders" (stretched over the table's width as shown when it is empty).
        explicit HistoryTab(OrderEditor& owner);
        /// Stores the header's column layout under "HistoryTabHeaders" once the table was shown.
        ~HistoryTab() override;

        /// Reads the order's history rows (newest first) and shows them; the tab needs attention while
        /// there are none. The shown rows are replaced only after the query worked.
        void load_order(std::uint64_t order_id) override;
        /// Records the event "saved" ("order saved") for the editor's order.
        void save_order(DBT& transaction) override;
        void save_order(ColumnMap&) override {}
        void refresh_order() override {}

        /// Adds one history row in the caller's transaction with the user and host, the program's
        /// version, `event` (a value of kelvane.history_event_type), the order's piece counts as the
        /// transaction sees them now, and `description`, stored unchanged. Order id 0 stands for this
        /// tab's own order; another order's revision is raised (raise_order_revision), as the write
        /// check raises the own one. An order the counts view does not know (no such order) fails the
        /// statement, so that the caller's transaction rolls back. Nothing is committed here.
        void add_history_event(DBT& transaction, const std::string& event, const std::string& description,
                               std::uint64_t order_id = 0);
        /// The same for the order `order_id`, with or without an editor open for it.
        static void add_order_event(DBT& transaction, std::uint64_t order_id, const std::string& event,
                                    const std::string& description);

        int getNumRows() override;
        /// The width that shows the column's title and each of its cells whole: the header menu's auto-size.
        int getColumnAutoSizeWidth(int column_id) override;
        void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
        void paintCell(juce::Graphics& g, int row, int column_id, int width, int height, bool selected) override;

        juce::TableListBox table;

    private:
        /// The rows of the last load, in the order of the table's columns.
        pqxx::result rows;
        std::unique_ptr<TableLook> table_look;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HistoryTab)
    };
}
