#pragma once
#include <cstdint>
#include <set>
#include <string>

namespace KV
{
    class TabbedComponent2;
    class AssemblyList;
    struct OrderIds;

    /// What the order tabs and their widgets need of the order editor that owns them. The order
    /// editor implements it; each tab is given its editor at construction and keeps it for life.
    ///
    /// The order notebook holds the order's tabs in their fixed order: index 0 the order tab (only
    /// once the order has an id), then customer, status, schedule, wood, profile, doors, drawers and
    /// the rest. The door and drawer tabs each hold a notebook of shape sub-tabs.
    ///
    /// Tabs call these members from their constructors and destructors (for their log records and
    /// colours), so an editor that holds its tabs as members declares the order id and the notebooks
    /// before the tabs. All members are called on the message thread only.
    class OrderEditor
    {
    public:
        virtual ~OrderEditor() = default;

        /// The order's id; 0 until the order is saved for the first time.
        virtual std::uint64_t get_order_id() const = 0;
        /// True while the order is open read-only (another user holds its lock).
        virtual bool is_read_only() const = 0;
        /// A length in millimetres written by Vtl::mmToText in the mode of the order's length display
        /// mode ("auto-detect" 4, "display metric" 1, "display imperial" 2). Never throws.
        virtual std::string format_length(double mm) const = 0;
        /// format_length without its unit marks, as the printed pages write lengths.
        virtual std::string format_length_for_pages(double mm) const { return format_length(mm); }
        /// The order's customer (kelvane.customers id); 0 while none is chosen.
        virtual std::uint64_t get_customer_id() const { return 0; }
        /// The order notebook.
        virtual TabbedComponent2& get_notebook() = 0;
        /// The door tab's notebook of shape sub-tabs; null while the editor has no door tab.
        virtual TabbedComponent2* get_door_notebook() = 0;
        /// The drawer tab's notebook of shape sub-tabs; null while the editor has no drawer tab.
        virtual TabbedComponent2* get_drawer_notebook() = 0;
        /// The frame and the panel profile (kelvane.profiles ids) the profile tab shows; 0 for none.
        virtual std::uint64_t get_frame_profile_id() const { return 0; }
        virtual std::uint64_t get_panel_profile_id() const { return 0; }
        /// The order's warnings, which a save stores with the order; null when the editor keeps none.
        virtual std::set<std::string>* get_order_messages() { return nullptr; }
        /// The cut-list view of the order, which the door and drawer tabs fill as they load; null when
        /// the editor has none.
        virtual AssemblyList* find_assembly_list() { return nullptr; }
        /// The order's ids as last loaded or saved (customer, wood, finish, profiles, mouldings); null
        /// when the editor keeps none.
        virtual const OrderIds* find_order_ids() const { return nullptr; }
        /// Whether the profile tab's "MDF panel" box is ticked now.
        virtual bool is_mdf_panel() const { return false; }
        /// Stores the id of the header row a tab inserted during the running save into the header id
        /// `field` of the editor's OrderIds (&OrderIds::solid_orders_id, plywood_orders_id,
        /// box_orders_id or butcher_block_orders_id), where the tab finds it at its next save. A save
        /// that rolls back puts it back with the order's other ids. Any other field is refused with a
        /// Vtl::Exception. Nothing for an editor that keeps no OrderIds.
        virtual void store_header_id(std::uint64_t OrderIds::*field, std::uint64_t id) {}
        /// The text the editor's header field shows, by its component id: "customer", "po", "shipdate",
        /// "woodtype", "finishtype", "finishdetail", "outsideprofile", "frameprofile", "panelprofile"
        /// and "comment". The empty text for any other id or an editor without that header.
        virtual std::string get_header_text(const std::string& field_id) const { return {}; }
        /// Ends the edit in progress as a save does before it writes: the field being typed in takes
        /// its text (a length its codes) and the focus moves onto the shown page. Nothing for an
        /// editor without fields.
        virtual void finish_edit() {}

    protected:
        OrderEditor() = default;
        OrderEditor(const OrderEditor&) = default;
        OrderEditor& operator=(const OrderEditor&) = default;
    };
}
