#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "EditLabel.h"
#include "ListDocuments.h"
#include "ListRow.h"
#include "ListSearch.h"
#include "QuickPickComponent.h"
#include "TableLook.h"

namespace pqxx
{
    class connection_base;
}

namespace KV
{
    /// The order list: a search field, a status line, the quick picks, two toggles and the 40-column
    /// table of every order, loaded and then searched by a worker thread of its own over a database
    /// connection of its own.
    ///
    /// Threads: everything here runs on the message thread except read_from_database, the worker's
    /// body, and the ListSearchHost members, which the worker calls. The worker never touches a
    /// component: titles, status texts, rows and search results reach the message thread as posted
    /// messages that carry copies and a weak reference to this component, and do nothing once it has
    /// gone. The destructor sets shutting_down, which the worker tests before every batch and every
    /// row, cancels the loader's statement under way (one that waits on a lock, say) and waits for
    /// the worker; the worker never waits for the message thread, so that wait ends within the row
    /// under way.
    /// The list's search field: the keys `on_key` takes (Down, Escape) are the list's, every other
    /// key the field's.
    class ListSearchField final : public EditLabel
    {
    public:
        std::function<bool(const juce::KeyPress&)> on_key;

        /// A key typed into the open field, ahead of its editor.
        bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override
        {
            return (on_key && on_key(key)) || EditLabel::keyPressed(key, origin);
        }
        /// A key typed on the field while its editor is closed.
        bool keyPressed(const juce::KeyPress& key) override { return (on_key && on_key(key)) || EditLabel::keyPressed(key); }
    };

    class ListComponent : public juce::Component,
                          public juce::Button::Listener,
                          public juce::TableListBoxModel,
                          public juce::Timer,
                          private ListSearchHost
    {
    public:
        /// Builds the children and the columns, restores the header from "ListWndTableHeaders" (or
        /// shows the columns at their first widths, the table scrolling sideways), the search text and the toggles, takes the open
        /// order ids from `documents`, starts the worker and the title timer and puts the keyboard
        /// focus into the search field. `documents` must outlive the component. `search` runs on the
        /// worker after loading. The worker and the quick picks read `database` on the configured
        /// server; when the quick picks cannot connect, the failure (reported) is thrown.
        explicit ListComponent(ListDocuments& documents, ListSearch search = run_continuous_search,
                               std::string database = "ostravik");
        /// Stores the header, toggles and search text, stops the timers and waits for the worker.
        ~ListComponent() override;

        /// Opens the search field's editor and gives it the keyboard focus.
        void focus_search_field();

        int getNumRows() override;
        void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
        void paintCell(juce::Graphics& g, int row, int column_id, int width, int height, bool selected) override;
        void cellDoubleClicked(int row, int column_id, const juce::MouseEvent& event) override;
        /// Opens the row's order unless the list is loading or it is open already.
        void returnKeyPressed(int row) override;
        /// Without a stored layout: stretches the columns over the table's width where it has room for
        /// them at their first widths, else leaves their widths alone (the table scrolls sideways).
        void resized() override;
        /// The width that shows the column's title and every displayed cell of it whole.
        int getColumnAutoSizeWidth(int column_id) override;
        /// Sorts the displayed rows stably by the column's sort key (ignored while loading).
        void sortOrderChanged(int column_id, bool forwards) override;

        /// A toggle was clicked: the search runs again at its next pass.
        void buttonClicked(juce::Button* button) override;
        /// The title timer: the age of the list in the window title once loaded; the rows loaded so
        /// far while loading, when "ListUpdateWhileLoading" says so.
        void timerCallback() override;

        /// The worker's body: loads the rows, then runs the search until the window closes.
        void read_from_database();

        bool is_loading() const { return loading.load(); }
        const std::vector<ListRow>& get_displayed_rows() const { return displayed_rows; }
        juce::TableListBox& get_table() { return table; }
        EditLabel& get_search_field() { return search_field; }
        juce::Label& get_search_status() { return search_status; }
        juce::ToggleButton& get_all_words_toggle() { return all_words_must_match; }
        juce::ToggleButton& get_recent_toggle() { return only_recent_orders; }
        QuickPickComponent& get_quick_picks() { return quick_picks; }
        /// The title last set on the window (also while the component is in none).
        const juce::String& get_title() const { return title; }
        /// The orders the load limit left out; valid once loading has ended, 0 when it failed.
        std::uint64_t get_skipped() const { return skipped.load(); }
        /// Whether a failure ended loading; valid once loading has ended.
        bool has_load_failed() const { return load_failed.load(); }

    private:
        class InputPublisher;

        // ListSearchHost, for the worker.
        bool is_shutting_down() const override { return shutting_down.load(); }
        const std::vector<ListRow>& get_loaded_rows() const override { return loaded_rows; }
        std::string get_status_prefix() const override;
        ListSearchInput read_search_input(bool& rerun) override;
        void post_status(const std::string& text) override;
        void post_table_enabled(bool enabled) override;
        void post_result(std::vector<ListRow> rows, bool sort_by_matches) override;

        /// Down in the search field goes on to the rows (the first selected when none is), Escape
        /// closes the list's window. True when `key` was one of them.
        bool search_field_key(const juce::KeyPress& key);
        /// Runs `action` on the message thread while this component exists.
        void post(std::function<void(ListComponent&)> action);
        void set_title(const juce::String& text);
        void show_result(std::vector<ListRow> rows, bool sort_by_matches);
        /// Copies the search text and toggles for the worker.
        void publish_search_input();
        /// The loader up to the end of loading: the rows read into loaded_rows, the ids of rows that
        /// could not be built into `failed_ids`.
        void load_rows(std::vector<std::uint64_t>& failed_ids);

        /// The width each column starts at.
        static constexpr int column_width = 100;

        ListDocuments& documents;
        ListSearch search;
        /// No layout was stored: the columns stretch while the table has room for them (resized).
        bool stretch_when_room = false;
        const std::string database;

        ListSearchField search_field;
        juce::Label search_status;
        juce::ToggleButton all_words_must_match{"every search term must match"};
        juce::ToggleButton only_recent_orders{"only display recent orders"};
        juce::TableListBox table;
        /// Text too wide for its cell is cut, never narrowed.
        TableLook table_look{table, TableStyle{2, 2, true, 1.0f}};
        /// After the search field, which it listens to.
        QuickPickComponent quick_picks;

        /// Every row the loader produced, newest id first: the worker's alone.
        std::vector<ListRow> loaded_rows;
        /// The rows the table shows, in display order: the message thread's alone.
        std::vector<ListRow> displayed_rows;
        std::atomic<std::uint64_t> total{0};
        std::atomic<std::uint64_t> skipped{0};
        /// The number of displayed rows the table was last refreshed for while loading.
        std::size_t shown_row_count = 0;
        const std::int64_t creation_time;
        const bool update_while_loading;
        std::set<std::uint64_t> open_ids;
        juce::String title;

        std::mutex input_mutex;
        ListSearchInput search_input;
        bool search_rerun = false;
        std::unique_ptr<InputPublisher> input_publisher;

        std::atomic<bool> shutting_down{false};
        std::atomic<bool> loading{true};
        /// Set, before loading is cleared, when a failure ended loading: the rows read stay, the
        /// status line tells of the failure and the title claims no finished load.
        std::atomic<bool> load_failed{false};
        /// The loader's open connection, so that closing can cancel its statement; null while it has
        /// none.
        std::mutex loading_connection_mutex;
        pqxx::connection_base* loading_connection = nullptr;
        /// Made on the message thread; copies of it travel with the worker's messages.
        juce::Component::SafePointer<ListComponent> self;
        std::thread worker;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ListComponent)
    };
}
