#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <pqxx/pqxx>

#include "TableLook.h"

namespace KV
{
    class DatabaseAccess;

    /// The production schedule: one line per order of the server's view in 44 columns, built once
    /// through the connection's temporary table when the component is made, coloured by how late each
    /// order is; a double click or Return opens the line's order, "Export Schedules" writes the
    /// schedule reports into the export folder, opens the folder and ends the window's modal state.
    ///
    /// Failing statements are reported by the database layer and thrown; a failure while building
    /// leaves the constructor. Message thread only; `db` must outlive the component.
    class ProdSchedComponent : public juce::Component,
                               public juce::Button::Listener,
                               public juce::TableListBoxModel
    {
    public:
        /// What the component asks of the rest of kv: whether an order's document is open, opening one,
        /// and opening the export folder on the desktop.
        struct Doors
        {
            std::function<bool(std::uint64_t)> is_order_open;
            std::function<void(std::uint64_t)> open_order;
            std::function<void(const std::string&)> open_folder;
        };

        /// Builds the table over `db`, restores its columns from "ProdSchedWndHeaders" (or stretches them
        /// over the table's width) and refreshes. `about_text` goes into the reports' heads.
        ProdSchedComponent(DatabaseAccess& db, Doors doors, std::string about_text);
        /// Stores the columns' layout under "ProdSchedWndHeaders".
        ~ProdSchedComponent() override;

        /// Rebuilds the temporary table and the rows from the view.
        virtual void refresh();

        int getNumRows() override;
        /// The width that shows the column's title and each of its cells whole: the header menu's auto-size.
        int getColumnAutoSizeWidth(int column_id) override;
        void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
        void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
        void cellDoubleClicked(int row, int column, const juce::MouseEvent& event) override;
        void returnKeyPressed(int row) override;
        /// "Export Schedules".
        void buttonClicked(juce::Button* button) override;

        /// The shown values of the rows, 44 a row (index = column id - 1).
        const std::vector<std::vector<std::string>>& get_rows() const { return rows; }
        juce::TableListBox& get_table() { return table; }
        juce::TextButton& get_export_button() { return export_button; }
        const std::string& get_export_folder() const { return export_folder; }

    private:
        DatabaseAccess& db;
        Doors doors;
        std::string about_text;
        juce::TableListBox table;
        TableLook table_look{table, TableStyle{2, 2}};
        juce::TextButton export_button{"Export Schedules"};
        std::vector<std::vector<std::string>> rows;
        std::vector<int> days_late;
        std::string export_folder;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ProdSchedComponent)
    };

    /// The modal window of the production schedule; its close button and Escape hide it, which ends its
    /// modal loop. Its state is kept under "ProdSchedWnd".
    class ProdSchedWnd : public juce::DialogWindow
    {
    public:
        ProdSchedWnd(DatabaseAccess& db, ProdSchedComponent::Doors doors, std::string about_text);
        /// Stores the window state under "ProdSchedWnd".
        ~ProdSchedWnd() override;

        void closeButtonPressed() override;
        ProdSchedComponent& get_component() { return component; }

    private:
        ProdSchedComponent component;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ProdSchedWnd)
    };

    /// Runs a production-schedule window modally over the program-wide connection and deletes it.
    void run_production_schedule_window(ProdSchedComponent::Doors doors, std::string about_text);
}
