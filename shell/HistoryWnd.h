#pragma once
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <pqxx/pqxx>

#include "TableLook.h"

namespace KV
{
    class DatabaseAccess;

    /// The recent order history of all orders and users, newest first, with one toggle per event type
    /// (all ticked at first) and a reload whenever the database announces a new row on the channel
    /// "order_history" or a toggle changes. Rows are coloured by their order; a double click or Return
    /// opens the row's order.
    ///
    /// The notifications are delivered when someone asks the connection for them (get_notifs), which
    /// the main window's timer does every second. Statement failures are reported by the database layer
    /// and leave the operation. Message thread only.
    class HistoryComponent : public juce::Component,
                             public juce::TableListBoxModel,
                             public juce::Button::Listener,
                             public pqxx::notification_receiver
    {
    public:
        /// Listens on "order_history" on `db`, makes one toggle per KV::history_event_types entry,
        /// builds the table, restores its column layout from "HistoryTableHeaders" and loads the rows.
        /// `db` must outlive the component.
        explicit HistoryComponent(DatabaseAccess& db);
        /// Stores the column layout under "HistoryTableHeaders" once the table was shown.
        ~HistoryComponent() override;

        /// Re-reads the rows of the last OrderHistoryInDays days whose event is ticked; with nothing
        /// ticked no statement runs and the table is empty.
        virtual void reload();
        /// Opens the order of `row`, unless the row names none (NULL or 0).
        void open_order(int row);

        const pqxx::result& rows() const { return result; }
        juce::TableListBox& get_table() { return table; }
        /// The toggles in the order of KV::history_event_types.
        const std::vector<std::unique_ptr<juce::ToggleButton>>& get_event_toggles() const { return event_toggles; }

        int getNumRows() override;
        /// The width that shows the column's title and each of its cells whole: the header menu's auto-size.
        int getColumnAutoSizeWidth(int column_id) override;
        void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
        void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
        void cellDoubleClicked(int row, int column, const juce::MouseEvent& event) override;
        void returnKeyPressed(int row) override;

        void buttonClicked(juce::Button* button) override;
        /// Lays out the toggles in as many lines as the width takes, the table below them.
        void resized() override;

        /// An "order_history" notification: logs it and reloads.
        void operator()(const std::string& payload, int backend_pid) override;

    private:
        static constexpr int toggle_width = 100;
        static constexpr int toggle_height = 20;

        DatabaseAccess& db;
        juce::TableListBox table;
        std::unique_ptr<TableLook> table_look;
        pqxx::result result;
        std::vector<std::unique_ptr<juce::ToggleButton>> event_toggles;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HistoryComponent)
    };

    /// The history's always-on-top window over the program-wide connection; its close button deletes
    /// it. Its size and position are kept under "HistoryWnd". Whatever is still open when the framework
    /// shuts down is deleted then, before the program-wide connection goes.
    class HistoryWnd : public juce::DialogWindow, private juce::DeletedAtShutdown
    {
    public:
        /// Builds the history over KV::database_access (which loads it); not made visible here.
        HistoryWnd();
        /// Clears KV::history_wnd and stores the window state.
        ~HistoryWnd() override;

        /// Hides and deletes the window.
        void closeButtonPressed() override;
        /// Does what the close button does: the framework's own Escape would only hide the window and
        /// leave it loading in the background.
        bool escapeKeyPressed() override;

        HistoryComponent& get_component() { return component; }

    private:
        HistoryComponent component;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HistoryWnd)
    };

    /// The history window while one exists, else null.
    extern HistoryWnd* history_wnd;

    /// Makes the history window (a new one when none exists) visible and brings it to the front with
    /// the keyboard focus. CTRL+Y calls it.
    void show_history_window();
}
