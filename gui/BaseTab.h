#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "OrderEditor.h"

namespace KV
{
    class DBT;

    /// One value of the order row: its text, unquoted, or no value for SQL NULL. NULL is kept apart
    /// from every text, so that a field typed as "NULL" is stored as that text.
    using ColumnValue = std::optional<std::string>;

    /// The columns a tab contributes to the order row: column name of the table orders → its value.
    /// The save quotes and escapes every text.
    using ColumnMap = std::map<std::string, ColumnValue>;

    /// An id of the order row as a column value: SQL NULL for 0, else in decimal.
    ColumnValue id_column_value(std::uint64_t id);

    /// The background of a tab in its notebook: 0xFFFFE8FF while shown as modified, else 0xFFFFFF80
    /// while it needs attention, else a grey of 255 − 4 × index (taken as an 8-bit value) in each of
    /// red, green and blue.
    juce::Colour tab_colour(bool show_modified, bool needs_attention, int index);

    class BaseTab;

    /// A line that stops a save: the text that names it (tab, group and line) and what puts the
    /// keyboard focus on it.
    struct LineProblem
    {
        std::string text;
        std::function<void()> focus;
    };

    /// The order editor of the nearest order tab among the component's ancestors; null when the
    /// component is in no order tab.
    OrderEditor* find_order_editor(const juce::Component& component);

    /// The base class of every tab of an open order: a scrolling view over a canvas on which the tab
    /// lays out its widgets, the order editor that owns it, the four operations every tab provides,
    /// the modification and attention flags with the tab colour that shows them, and the guarded
    /// wrappers through which the order editor and the invoice builder call the operations.
    ///
    /// A shape sub-tab of the door or drawer tab passes its flag changes on to that tab, so that the
    /// order notebook shows the state of the shape notebook. Message thread only.
    class BaseTab : public juce::Viewport
    {
    public:
        /// A tab named `name` ("customer", "doors", a shape name) of the order editor `owner`. Starts
        /// with needs_attention set and both modification flags clear.
        BaseTab(OrderEditor& owner, const juce::String& name);
        ~BaseTab() override;

        /// Fills the tab from the database for the order with that id.
        virtual void load_order(std::uint64_t order_id) = 0;
        /// Writes the tab's own rows inside the open transaction.
        virtual void save_order(DBT& transaction) = 0;
        /// Puts the tab's columns of the order row into the map.
        virtual void save_order(ColumnMap& columns) = 0;
        /// Recomputes what depends on other tabs.
        virtual void refresh_order() = 0;
        /// Runs before the save's transaction begins: whatever a save may ask the user is asked here,
        /// so that no box waits while the transaction holds the order's rows. Nothing by default.
        virtual void prepare_save();
        /// Runs first of all when the order is saved, before anything is asked or written: the first
        /// line the save may not write (see KV::line_state), or none. None by default.
        virtual std::optional<LineProblem> check_lines();
        /// Whether the tab holds unsaved changes: `modified` (logged when set).
        virtual bool has_modifications();
        /// Enables or disables the canvas and with it every widget on the tab.
        virtual void set_read_write(bool read_write);
        /// set_read_write(false).
        virtual void set_read_only();
        /// Hooks with empty defaults: the focus entered or left the tab, the tab was resized.
        virtual void tab_focus_gained();
        virtual void tab_focus_lost();
        virtual void tab_resized();
        /// Colours the tab's notebook tab from the flags (see tab_colour). A tab that is in none of the
        /// order, door and drawer notebooks logs an error and is not coloured.
        virtual void update_tab_colour();
        /// Adds the tab's rows to the invoice being built; empty by default.
        virtual void rebuild_invoice(DBT& transaction, std::uint64_t invoice_id, bool retail_sale);
        /// Ids a tab draws while it saves (the id of a header row it inserts, say) are registered here,
        /// so that a save that rolls back puts them back as they were before it began: the next save
        /// then neither updates a row that does not exist nor inserts a second copy. The variable must
        /// live as long as the tab or until unregistered. A tab that holds sub-tabs overrides the two
        /// operations below and passes them on.
        void register_save_id(std::uint64_t& id);
        void unregister_save_id(std::uint64_t& id);
        /// Remembers the current value of every registered id (the save calls it before it begins).
        virtual void remember_save_ids();
        /// Puts every registered id back to its remembered value (after a rolled-back save).
        virtual void restore_save_ids();

        /// Sets needs_attention; a call that changes nothing does nothing, not even at the parent tab.
        virtual void set_needs_attention(bool flag);
        /// Sets modified and show_modified; always passed on to the parent tab.
        virtual void set_modified(bool flag);
        /// Sets all three flags; always passed on to the parent tab.
        virtual void set_modified_and_attention(bool modified_flag, bool attention_flag);
        /// Called by the order notebook on a right click on the tab's name; logs that it is ignored.
        virtual void tab_name_right_clicked();

        void focusGained(FocusChangeType cause) override;
        void focusLost(FocusChangeType cause) override;
        void resized() override;

        /// The door or drawer tab holding this tab in its shape notebook (the tab of the order notebook
        /// named "doors" or "drawers"); null for every other tab.
        BaseTab* find_parent_tab();
        /// The owning order editor's read-only flag.
        bool is_read_only() const;

        // The guarded wrappers: each logs its step, runs the operation and, when it throws, turns what
        // was thrown into a Vtl::Exception, reports it through KV::log_and_show_exception (which shows
        // nothing when it was reported already), clears its needs_reporting and throws it on. A
        // KV::LineRefused (a line the step does not take) is logged and thrown on unreported: the
        // work that started the step names the line to the user.

        /// load_order, then both modification flags cleared (left alone when loading fails).
        void try_load_order(std::uint64_t order_id);
        void try_prepare_save();
        void try_save_order(ColumnMap& columns);
        void try_save_order(DBT& transaction);
        void try_rebuild_invoice(DBT& transaction, std::uint64_t invoice_id, bool retail_sale);
        void try_refresh_order();

        const juce::String& get_tab_name() const { return tab_name; }
        OrderEditor& get_order_component() const { return order_component; }
        /// The canvas; it takes the keyboard focus when the page itself is to have it.
        juce::Component& get_canvas() { return canvas; }
        bool is_modified() const { return modified; }
        bool is_shown_modified() const { return show_modified; }
        bool is_needing_attention() const { return needs_attention; }

    protected:
        juce::String tab_name;
        juce::Component canvas;
        OrderEditor& order_component;
        /// Unsaved changes: what has_modifications reports and the order editor counts.
        bool modified = false;
        /// The tab wants the user to look at it (yellow).
        bool needs_attention = true;
        /// The tab is shown in the modified colour; a tab may set it alone and call update_tab_colour.
        bool show_modified = false;

    private:
        juce::String order_id_text() const;
        /// The registered ids and the values remembered before the current save.
        std::vector<std::pair<std::uint64_t*, std::uint64_t>> save_ids;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BaseTab)
    };
}
