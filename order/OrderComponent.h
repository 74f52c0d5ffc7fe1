#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "AssemblyList.h"
#include "AssemblyListOwner.h"
#include "CutlistOwner.h"
#include "BoxCutlistTab.h"
#include "BoxTab.h"
#include "ButcherBlockTab.h"
#include "CustomerTab.h"
#include "DoorTab.h"
#include "DrawerTab.h"
#include "EditLabelMultiLine.h"
#include "FrameTab.h"
#include "HistoryTab.h"
#include "ImagePushbutton.h"
#include "InvoiceOwner.h"
#include "InvoiceTab.h"
#include "KVOrderIds.h"
#include "MiscTab.h"
#include "OrderEditor.h"
#include "OrderTab.h"
#include "OrderTabSlot.h"
#include "OrderLock.h"
#include "OrderTexts.h"
#include "PanelTab.h"
#include "PlywoodTab.h"
#include "PrintableOrder.h"
#include "ProfileTab.h"
#include "ScheduleTab.h"
#include "SolidTab.h"
#include "StatusTab.h"
#include "TabbedComponent2.h"
#include "TextLabel.h"
#include "WoodTab.h"

namespace KV
{
    /// The order editor: the window of one open order, a document of the main window's document area
    /// (KV::MainComponent), which owns and deletes it. A header of four buttons (save, print, lock,
    /// close), nine summary fields and the comment above a notebook of the order's eighteen tabs. A new
    /// order (id 0) shows the twelve tabs from "customer" to "misc"; the order, cut-list, invoice and
    /// history tabs join when the order is loaded. The editor owns its tabs; the notebook only shows
    /// them. Keys pressed anywhere inside it reach keyPressed. Message thread only.
    class OrderComponent : public juce::Component,
                           public juce::Button::Listener,
                           public juce::KeyListener,
                           public OrderEditor,
                           public PrintableOrder,
                           public CutlistOwner,
                           public InvoiceOwner
    {
    public:
        /// Builds the window for the order `order_id` (named "#" and the id), then, for an existing
        /// order, takes its editing lock (or tells the user who holds it and opens it read-only) and
        /// loads it into every tab. 0 builds a new, empty order and reads nothing. A failure to read
        /// the order has been reported through the failure sink, gives back a lock already taken and
        /// leaves the constructor as a Vtl::Exception.
        explicit OrderComponent(std::uint64_t order_id);
        /// Gives the editing lock back (a failure is only logged), deletes the balloons still pointing
        /// into the editor, then the tabs.
        ~OrderComponent() override;

        /// The header buttons: save, print, lock and close.
        void buttonClicked(juce::Button* button) override;
        using juce::Component::keyPressed;
        /// The order's keys: CTRL+1 to CTRL+0 bring document tab 1 to 10 to the front (and are passed
        /// on: false), CTRL+J and CTRL+SHIFT+TAB the previous notebook tab, CTRL+K and CTRL+TAB the next
        /// one, CTRL+L, CTRL+P, CTRL+S and CTRL+F4 act as the lock, print, save and close buttons (even
        /// while those are disabled). True when the key was one of the last eight.
        bool keyPressed(const juce::KeyPress& key, juce::Component* originating_component) override;

        // What the tabs and their widgets need of their editor.
        std::uint64_t get_order_id() const override { return order_ids.id; }
        // What the assembly list needs of its editor.
        std::uint64_t get_wood_types_id() const override { return order_ids.wood_types_id; }
        std::uint64_t get_frame_profiles_id() const override { return order_ids.frame_profiles_id; }
        std::uint64_t get_panel_profiles_id() const override { return order_ids.panel_profiles_id; }
        // What the frame and panel cut-list tabs and the invoice tab need of their editor.
        const OrderIds& get_order_ids() const override { return order_ids; }
        AssemblyList& get_assembly_list() override { return assembly_list; }
        /// The user setting CutlistRounding (default 0).
        int get_cutlist_rounding() const override;
        bool is_read_only() const override { return read_only; }
        std::string format_length(double mm) const override;
        TabbedComponent2& get_notebook() override { return notebook; }
        TabbedComponent2* get_door_notebook() override { return door_tab.get_shape_notebook(); }
        TabbedComponent2* get_drawer_notebook() override { return drawer_tab.get_shape_notebook(); }
        std::uint64_t get_frame_profile_id() const override { return profile_tab.get_choices().frame; }
        std::uint64_t get_panel_profile_id() const override { return profile_tab.get_choices().panel; }
        std::string format_length_for_pages(double mm) const override { return format_length_without_units(mm); }
        std::uint64_t get_customer_id() const override { return order_ids.customers_id; }
        std::set<std::string>* get_order_messages() override { return &order_ids.messages; }
        AssemblyList* find_assembly_list() override { return &assembly_list; }
        const OrderIds* find_order_ids() const override { return &order_ids; }
        bool is_mdf_panel() const override { return profile_tab.get_choices().mdf; }
        void store_header_id(std::uint64_t OrderIds::*field, std::uint64_t id) override;
        // What tabs and the printed pages read of the header and the stored order row.
        std::string get_header_text(const std::string& field_id) const override;
        std::string get_stored_text(const std::string& column) const override;
        // What the printed pages read of the tabs and the cut lists.
        bool has_block(OrderBlock block) const override;
        void write_block(OrderBlock block, std::ostream& out) const override;
        void append_comment_items(std::string& html) const override;
        std::string format_printed_length(double mm) const override { return format_length(mm); }
        int get_outside_profile_x() const override { return profile_tab.get_edge_x(); }
        int get_outside_profile_y() const override { return profile_tab.get_edge_y(); }
        BoxPageDefaults get_box_defaults() const override;

        // What the invoice tab needs of its editor (and the order's ids above).
        bool is_retail_sale() override;
        void add_discount_record(DBT& transaction, std::uint64_t invoice_id) override;
        void add_packaging_fee_record(DBT& transaction, std::uint64_t invoice_id) override;
        void add_subtotal_record(DBT& transaction, std::uint64_t invoice_id) override;
        void add_tax_records(DBT& transaction, std::uint64_t invoice_id) override;
        void reload_history() override;
        void generate_invoice() override;

        /// Switches the editor and every tab (also those not in the notebook yet) between read-only
        /// (red notebook outline, summary fields and comment disabled) and read-write. The buttons are
        /// left as they are.
        void set_read_only(bool read_only);
        /// Counts one stage of a load or a save and logs the progress; an empty text ends the count.
        void set_progress(std::string stage);
        /// The names of the notebook's tabs that hold unsaved changes, in notebook order.
        std::vector<std::string> get_modified_tab_names();

        // The order's length display (mode `measurements`).
        /// `length_mm` written as the order's display mode says.
        std::string format_length_without_units(const double& length_mm) const;
        /// `length_mm` rounded by Vtl::roundMm with `rounding_type`, in the auto-detect form without
        /// units, whatever the display mode.
        std::string format_length_rounded(double length_mm, int rounding_type) const override;
        /// The text without its trailing unit characters (double quote, c, m).
        std::string strip_units(const std::string& text) const;

        /// Takes the order's editing lock (the program-wide connection's advisory lock on the order id,
        /// and the row's lock columns naming this user); true when the editor may edit (always for a new
        /// order). False leaves the editor read-only.
        bool lock_order();
        /// Gives the editing lock back and makes the editor read-only; nothing for a new order or a
        /// read-only editor.
        void unlock_order();
        /// Puts the order `order_id` into every tab, in notebook order, after adding the tabs a new
        /// order lacks. A tab whose load fails has reported it; the exception leaves load.
        void load(std::uint64_t order_id);
        /// Reads the order record again, then load.
        void reload(std::uint64_t order_id);
        /// Lets every tab recompute what depends on the others.
        void refresh();
        /// The page the user sees: the notebook's current tab, or the current shape page of the doors
        /// and drawers tabs; null when the notebook shows nothing.
        BaseTab* get_shown_page();
        /// Ends an edit in progress anywhere in the editor before a save, a reload, a close or a print:
        /// the keyboard focus moves onto the shown page itself, so that the field being edited commits
        /// its text and its row recalculates and lays out now, not in the middle of what follows. The
        /// page is never deleted by a save or a reload, and its keys keep working.
        void finish_edit() override;
        /// The keyboard focus moves onto the shown page (onto the editor's first button when the page
        /// takes none), so that the keys of the order and of its tab reach them.
        void focus_shown_page();
        /// Finishes the edit in progress and lets every tab ask what it must ask the user, then saves the
        /// whole order in one transaction, then takes the lock of a new order, reloads and refreshes
        /// every tab. A save that may_write refuses writes nothing and keeps the edits (false). A line
        /// that the save may not write (refuse_lines) stops it before anything is asked or written
        /// (true). A failed save rolls back whole, tells the user and leaves the editor as it was
        /// before (true).
        bool save();
        /// The tabs' check of their lines (BaseTab::check_lines), in notebook order: at the first line
        /// a save may not write, one warning box titled "Order not saved" names it, its tab comes to
        /// the front and the line takes the keyboard focus (true). False when every line may be
        /// written.
        bool refuse_lines();
        /// The one check before every write of the open order: its save, invoice generation and the
        /// writes that act at once (the invoice tab's, "Set status now!", cloning, linking, unlinking).
        /// True when the editor may write: a new order, or this program's connection holds the
        /// order's editing lock, or it lost the lock (a renewed connection), nobody holds it and the
        /// order is still as this editor last knew it (the lock is then taken again). Refused (false, nothing
        /// written, a box titled write_refused_title): an editor open read-only, a lock another
        /// program holds now, an order another program saved meanwhile.
        bool may_write(OrderWrite write);
        bool may_write_order() override { return may_write(OrderWrite::change); }
        /// The same check again as the first statement inside each write transaction of the order
        /// (check_order_lock_in, which locks the order's row until the transaction ends): nothing when
        /// the write may go on, the order's revision raised within `transaction` (raise_order_revision);
        /// else `transaction` is rolled back and the refusal returned, for
        /// tell_write_refused once the transaction object has ended. A new order always may.
        std::optional<WriteRefused> check_write_in(DBT& transaction, OrderWrite write);
        /// Logs the refusal and shows its box (write_refused_title), as may_write does.
        void tell_write_refused(const WriteRefused& refused);
        /// A write that acts at once: `write` in a new transaction named `name` whose first statement
        /// is check_write_in, then the commit. False, with nothing written and the user told after the
        /// rollback, when the check refuses. A failure of `write` is thrown (rolled back).
        bool write_at_once(const std::string& name, const std::function<void(DBT&)>& write) override;
        /// The same for a write that touches the orders `other_orders` too (a link): the rows of all
        /// of them and the open order's are locked in id order (lock_orders) before the check.
        bool write_at_once(const std::string& name, const std::vector<std::uint64_t>& other_orders,
                           const std::function<void(DBT&)>& write);
        /// After an invoice generation of this editor has committed: the order's revision is read again.
        void note_own_write() { read_known_revision(); }

        /// How many tabs the notebook of a stored order holds.
        static constexpr std::size_t tab_count = 18;
        /// The notebook's tabs in notebook order, as the editor holds all eighteen: order, customer,
        /// status, schedule, wood, profile, doors, drawers, solid, plywood, dtdb, b. blocks, misc,
        /// frame cl, panel cl, dtdb cl, invoice, history. The editor loads, saves, refreshes, switches
        /// and rebuilds invoices through these, so that a test can stand one in for a tab of this
        /// build; the roles of the tab table stay with the editor's own tabs.
        virtual std::array<BaseTab*, tab_count> get_all_tabs();
        /// The table of tabs: each tab's position (its index), its stage names and its roles.
        const std::array<OrderTabSlot, tab_count>& get_tab_table() const { return tab_table; }
        /// The tabs that rebuild the rows of a new invoice, in the order of their invoice ranks, taken
        /// from get_all_tabs.
        std::vector<BaseTab*> get_invoice_tabs();
        /// The order pages' lines of every tab that writes some, in table order.
        void write_tab_html(std::ostream& html);

        // Members, in the order in which they are built.
        OrderIds order_ids;
        /// The order's revision (read_order_revision) as this editor last saw it: read at every load
        /// and after each of its own writes that act at once and invoice generations, so that only
        /// another program's write makes a lost lock's retake see the order as changed.
        std::int64_t known_revision = 0;
        bool read_only = false;
        /// The order's length display mode: 0 auto-detect, 1 display metric, 2 display imperial.
        int measurements = 0;
        OrderProgress progress;

        ImagePushbutton pbsave;
        ImagePushbutton pbprint;
        ImagePushbutton pblock;
        ImagePushbutton pbclose;
        TextLabel customer;
        TextLabel po;
        TextLabel shipdate;
        TextLabel woodtype;
        TextLabel finishtype;
        TextLabel finishdetail;
        TextLabel outsideprofile;
        TextLabel frameprofile;
        TextLabel panelprofile;
        EditLabelMultiLine comment;
        TabbedComponent2 notebook;
        /// The cut-list view of the order: cleared at every load, filled by the door and drawer tabs.
        AssemblyList assembly_list;

        OrderTab order_tab;
        CustomerTab customer_tab;
        StatusTab status_tab;
        ScheduleTab schedule_tab;
        WoodTab wood_tab;
        ProfileTab profile_tab;
        DoorTab door_tab;
        DrawerTab drawer_tab;
        SolidTab solid_tab;
        PlywoodTab plywood_tab;
        BoxTab box_tab;
        ButcherBlockTab butcher_block_tab;
        MiscTab misc_tab;
        FrameTab frame_tab;
        PanelTab panel_tab;
        BoxCutlistTab box_cutlist_tab;
        InvoiceTab invoice_tab;
        HistoryTab history_tab;
        /// The one place that knows the tabs: their positions and roles (built after them).
        const std::array<OrderTabSlot, tab_count> tab_table;

    private:
        /// `page`'s canvas takes the keyboard focus when it can (with its window, while another
        /// program has the keyboard).
        void focus_page(BaseTab* page);
        std::array<OrderTabSlot, tab_count> make_tab_table();
        void print_order();
        void close_order();
        void lock_button();
        /// What the lock button does: releases the editing lock, or takes it (asking first when
        /// another program names it).
        void change_lock();
        /// Tells the user who holds the lock of an order that opened read-only.
        void report_lock();
        /// The lock user of the order row, empty for NULL.
        std::string read_lock_user();
        /// Reads the order's revision (read_order_revision) into known_revision; 0 for a new order.
        void read_known_revision();
        /// A save whose commit the connection to the database was lost during.
        struct DoubtfulSave
        {
            /// The server's id of its transaction.
            std::string server_id;
            /// The order's ids as the save left them (a new order's id and header ids it drew).
            OrderIds ids;
            /// The order's revision as the save wrote it.
            std::int64_t saved_revision = 0;
        };
        /// The save the server could not yet tell about: the editor shows the order as before it, its
        /// tabs keep the ids they drew, and the next write finds out first.
        std::optional<DoubtfulSave> doubtful_save;
        /// Finds out what became of doubtful_save, when there is one: it arrived (the editor takes
        /// its ids, revision and, for a new order, name and lock; the changes since stay to be saved)
        /// or not (the tabs put back the ids they drew). False, with the user told, while the server
        /// still cannot tell: nothing may be written then, so that no order is stored twice.
        bool settle_doubtful_save();
        /// The refusal a lock state other than held or retaken means; `holder` names who holds the
        /// lock for held_by_other ('unknown' when empty).
        static WriteRefused refusal_of(OrderWrite write, OrderLockState state, std::string holder);
        /// Colours every notebook tab from its flags, except those that colour themselves.
        void update_tab_colours();
        /// Adds `tab` at `position` in white unless it is there already.
        void add_tab_at(BaseTab& tab, int position);
        /// Brings document tab `position` of the document area to the front (the last when past it).
        void show_document_tab(int position);
        /// Shows the notebook tab `delta` steps away from the current one, wrapping around.
        void step_notebook(int delta);
        std::string id_text() const { return std::to_string(order_ids.id); }

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OrderComponent)
    };
}
