#pragma once
#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>
#include <pqxx/pqxx>

#include "ChatText.h"
#include "TableLook.h"

namespace KV
{
    class DatabaseAccess;

    /// The staff chat: the chat rows of the last ChatHistoryInDays days, an input line that sends what
    /// is typed, and a reload whenever the database announces a new row on the channel "chat". Order
    /// numbers, web addresses and staff names in a message stand out in colour; a double click or
    /// Return on a row opens the orders and addresses it names.
    ///
    /// The notifications are delivered when someone asks the connection for them (get_notifs), which
    /// the main window's timer does every second. Statement failures are reported by the database layer
    /// and leave the operation. Message thread only.
    class ChatComponent : public juce::Component,
                          public juce::TableListBoxModel,
                          public juce::TextEditor::Listener,
                          public pqxx::notification_receiver
    {
    public:
        /// Listens on "chat" on `db`, builds the table and the input line, restores the column layout
        /// from "ChatWndHeaders" and loads the rows. `db` must outlive the component.
        explicit ChatComponent(DatabaseAccess& db);
        /// Stores the column layout under "ChatWndHeaders" once the table was shown.
        ~ChatComponent() override;

        /// Re-reads the rows. The selection follows a new last row while the user had the last row or
        /// nothing selected. Inside a chat window, when the newest row is one it did not have before,
        /// it then shows the window (un-minimised) and draws the user's attention to it.
        virtual void reload();
        /// Adds the input line's text (even an empty one) as a chat row of this user and clears the
        /// line. The row comes back through the notification, not through a reload of its own.
        void send();
        /// Opens what the message of `row` names: every order number once, ascending (an order that
        /// does not exist gets the warning "Cannot open order!"), then every web address in the
        /// desktop's browser.
        void open_references(int row);

        /// The rows of the last reload.
        const pqxx::result& rows() const { return result; }
        juce::TableListBox& get_table() { return table; }
        juce::TextEditor& get_editor() { return editor; }
        const ChatPatterns& get_patterns() const { return patterns; }

        int getNumRows() override;
        /// The width that shows the column's title and each of its cells whole: the header menu's auto-size.
        int getColumnAutoSizeWidth(int column_id) override;
        void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
        void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
        void cellDoubleClicked(int row, int column, const juce::MouseEvent& event) override;
        void returnKeyPressed(int row) override;

        void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
        void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;

        /// A "chat" notification: logs it and reloads.
        void operator()(const std::string& payload, int backend_pid) override;

    private:
        DatabaseAccess& db;
        std::string username;
        juce::TableListBox table;
        std::unique_ptr<TableLook> table_look;
        pqxx::result result;
        juce::TextEditor editor;
        ChatPatterns patterns;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ChatComponent)
    };

    /// The chat's always-on-top window over the program-wide connection. Its close button only hides
    /// it; its size and position are kept under "ChatWnd". The main window holds the one chat window
    /// of the program for as long as it lives.
    class ChatWnd : public juce::DialogWindow
    {
    public:
        /// Builds the chat over KV::database_access (which loads it) and makes itself KV::chat_wnd;
        /// not made visible here, and not yet a window of the desktop (the start-up makes one, and most
        /// sessions never show it).
        ChatWnd();
        /// Clears KV::chat_wnd and stores the window state when the window is visible and not
        /// minimised.
        ~ChatWnd() override;

        /// Stores the window state (when visible and not minimised) and hides the window.
        void closeButtonPressed() override;
        /// Does what the close button does. The input line keeps Escape for itself: there it only
        /// clears what was typed.
        bool escapeKeyPressed() override;
        /// Coming to the foreground ends the attention request.
        void activeWindowStatusChanged() override;
        /// Showing it puts it on the desktop, with its icon, where it was left: showing it again after
        /// it was hidden gives it a new native window placed from "ChatWnd".
        void setVisible(bool should_be_visible) override;

        ChatComponent& get_component() { return component; }

    private:
        ChatComponent component;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ChatWnd)
    };

    /// The program's chat window while one exists, else null.
    extern ChatWnd* chat_wnd;

    /// Makes the chat window visible; when there is none yet, one is made first, which then lives until
    /// the framework shuts down. The toolbar's chat button and F3 call it.
    void show_chat_window();
}
