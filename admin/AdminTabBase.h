#pragma once
#include <utility>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <pqxx/pqxx>

#include "AdminDelete.h"
#include "AdminValues.h"
#include "AdminEditBase.h"
#include "TableLook.h"

namespace KV
{
    class DatabaseAccess;
    class DBT;
}

// One tab of kv-admin's window: the rows of one SELECT in a table with "Reload", "Add", "Delete", an
// optional extra button and the row count. A double-click or "Add" opens the tab's row editor in a
// modal dialog; a completed save or delete sets configuration_changed, which makes the window ask
// everyone to restart kv when it closes.
//
// A tab is mostly a declaration:
//
//     AdminTabCreditTerms() : AdminTabBase("credit terms")
//     {
//         add_columns({{"ID", 10}, {"Name", 50}});
//         set_delete({KVAdmin::DeleteKind::guarded, KVAdmin::DeleteRule::first_row, "credit_terms", ...});
//     }
//     void reload() override { reload_from("SELECT id, name FROM kelvane.credit_terms ORDER BY name"); }
//     std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override { ... }
namespace KVAdmin
{
    /// Set once any save, delete press or extra action of a tab has returned; never cleared.
    extern bool configuration_changed;

    /// The text of the box that tells of a failed edit: "An error was detected while editing '<tab>'.",
    /// the cause on a line of its own when there is one, "Please see <log file> for details." and
    /// "(stage=<stage>)", each line ended by a line feed but the last.
    juce::String edit_failure_text(const std::string& tab_name, int stage, const std::string& cause);

    /// The text of the box "Error detected!" of a row's save cut off by the connection to the database
    /// lost: nothing was saved, and the editor opens again with what was typed.
    juce::String row_lost_connection_text();
    /// The text of the box of a row's save whose commit the connection to the database was lost
    /// during, while the server cannot tell whether it arrived: the editor closes, and the list shows
    /// what is stored.
    juce::String row_in_doubt_text();
    /// The title and text of the box of a reload cut off by the connection to the database lost: the
    /// list was not reloaded and shows the rows it showed.
    std::pair<juce::String, juce::String> reload_lost_connection();
    /// The same for a delete: nothing was deleted; `in_doubt` when the connection was lost during the
    /// commit and the server could not tell whether it arrived.
    std::pair<juce::String, juce::String> delete_lost_connection(bool in_doubt);

    /// Saves the editor's row. A typed value it refuses, and one that only the server refuses (its
    /// column cannot hold it, a constraint forbids it), throw a Refusal that names the field and the
    /// text; the server's refusal shows no box of its own. Other failures pass as they are.
    void save_refusing_values(AdminEditBase& editor, std::uint64_t db_id);

    /// The program-wide connection; throws (unreported) when there is none.
    KV::DatabaseAccess& admin_database();

    /// Adds the order-history row of an administrative change to the caller's open transaction.
    void record_admin_change(KV::DBT& transaction, const std::string& text);

    /// One entry of a rotating sort order: the ORDER BY clause and the label of the "Sorted by" bubble.
    struct SortEntry
    {
        std::string clause;
        std::string label;
    };

    class AdminTabBase : public juce::Component, public juce::TableListBoxModel, public juce::Button::Listener
    {
    public:
        explicit AdminTabBase(const std::string& tab_name);
        ~AdminTabBase() override;

        /// Opens the editor dialog for a row (row -1 and db id 0 for a new row), saves on "Save" and
        /// reloads; failures end in the "Error detected!" box with the stage reached. A typed value
        /// the editor refuses (a Refusal) is told in that box with its cause, and the dialog opens
        /// again with what was typed; a row another user deleted meanwhile (RowGone) is told there too,
        /// and the dialog closes.
        virtual void edit_id(int row, std::uint64_t db_id);
        /// A new editor for the row, or none.
        virtual std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) = 0;
        /// The editor dialog's title: the tab name, ": editing " and the row's second column (empty
        /// for NULL), or the tab name and ": adding a new row" for db id 0.
        virtual std::string editor_title(int row, std::uint64_t db_id);
        /// Deletes one row as the tab's delete description says; without one it refuses in a box.
        virtual void delete_id(int row, std::uint64_t db_id);
        /// The extra button's action.
        virtual void extra_button_clicked();
        /// Runs the tab's SELECT and keeps its result.
        virtual void reload() = 0;

        int getNumRows() override;
        /// The width that shows the column's title and each of its cells whole: the header menu's auto-size.
        int getColumnAutoSizeWidth(int column_id) override;
        void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
        void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
        void cellDoubleClicked(int row, int column, const juce::MouseEvent& event) override;
        void selectedRowsChanged(int last_row_selected) override;
        void buttonClicked(juce::Button* button) override;

        /// The text a cell shows: the field as the server wrote it (empty for NULL), on one line; a
        /// percent column's fraction as its percent. Columns are numbered from 1.
        std::string cell_text(int row, int column) const;

        const std::string& get_tab_name() const { return tab_name; }
        const pqxx::result& get_result() const { return held; }
        juce::TableListBox& get_table() { return table; }
        juce::TextButton& get_reload_button() { return reload_button; }
        juce::TextButton& get_add_button() { return add_button; }
        juce::TextButton& get_delete_button() { return delete_button; }
        juce::TextButton& get_extra_button() { return extra_button; }
        juce::Label& get_rows_label() { return rows_label; }
        /// The "Sorted by" bubble while it is shown, else nullptr.
        juce::Component* get_sort_bubble() const { return sort_bubble.getComponent(); }

    protected:
        /// Adds the table's columns, numbered from 1 in the order given: caption and width.
        void add_columns(const std::vector<std::pair<std::string, int>>& columns);
        /// Declares how the tab deletes; a tab that deletes shows "Delete" (disabled until a row allows it).
        void set_delete(const DeleteDescription& description);
        /// The columns of the SELECT (by name) that hold fractions their editor shows and takes as
        /// percents: the list shows them as the editor does (0.05 as 5).
        void show_as_percent(const std::set<std::string>& columns) { percent_columns = columns; }
        /// Hides "Add" for a tab that adds no rows.
        void hide_add_button();
        /// Shows the extra button with its caption, enabled or not.
        void show_extra_button(const std::string& caption, bool enabled);

        /// Runs `sql` through the program-wide connection and keeps the result.
        void reload_from(const std::string& sql);
        /// Runs `sql` with " ORDER BY " and the next entry of `entries` at its end (`counter` counts
        /// the calls of the tab's class) and shows "Sorted by <label>." next to "Reload".
        void reload_rotating(const std::string& sql, const std::vector<SortEntry>& entries, int& counter);

        /// The delete operations the description names.
        void guarded_delete(int row, std::uint64_t db_id);
        void plain_delete(int row, std::uint64_t db_id);
        /// Deletes row `db_id` of the described table in `t`; when no row was there (another user
        /// deleted it first) it says so in a box, lists the rows again and returns false.
        bool deleted(KV::DBT& t, std::uint64_t db_id);

        /// The db id and display name of a row of the held result: 0 and "unknown" unless the first
        /// column is named "id". A NULL id throws.
        std::pair<std::uint64_t, std::string> row_identity(int row) const;

        DeleteDescription deleting;

    private:
        std::string tab_name;
        pqxx::result held;
        juce::TableListBox table;
        juce::Label rows_label;
        juce::TextButton extra_button{"?"};
        juce::TextButton delete_button{"Delete"};
        juce::TextButton add_button{"Add"};
        juce::TextButton reload_button{"Reload"};

        juce::Component::SafePointer<juce::Component> sort_bubble;

        /// Gives the columns their widths in proportion to the declared ones whenever the table's
        /// size changes: stretching alone would share the extra width out equally.
        struct ColumnProportions : juce::ComponentListener
        {
            explicit ColumnProportions(AdminTabBase& tab) : tab(tab) {}
            void componentMovedOrResized(juce::Component&, bool, bool was_resized) override;
            AdminTabBase& tab;
        };
        std::vector<int> declared_widths;
        std::set<std::string> percent_columns;
        ColumnProportions proportions{*this};
        KV::TableLook table_look{table, KV::TableStyle{4, 0, false}};

        void handle_button(juce::Button* button);
        /// Shows the held rows: the table re-reads them and the label counts them.
        void show_rows();
        void show_sort_bubble(const std::string& text);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AdminTabBase)
    };

    /// A tab whose table editor comes with a later version: it says so and reads nothing.
    class AdminTabNotBuilt : public juce::Component
    {
    public:
        explicit AdminTabNotBuilt(const std::string& caption);
        void paint(juce::Graphics& g) override;
        /// "The tab \"<caption>\" is not built yet."
        const juce::String& get_notice() const { return notice; }

    private:
        juce::String notice;
    };
}
