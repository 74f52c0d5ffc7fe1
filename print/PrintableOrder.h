#pragma once
#include <cstdint>
#include <ostream>
#include <string>

namespace KV
{
    /// What the order's tabs and cut lists hold and write for the page bodies. Each value names a
    /// content test, a writer, or both, as its comment says.
    enum class OrderBlock
    {
        /// Both: the door tab's groups and lines.
        doors,
        /// Both: the drawer tab's groups and lines.
        drawers,
        /// Both: the solid tab's groups and lines.
        solids,
        /// Both: the plywood tab's groups and lines.
        plywood,
        /// Both: the dovetail-box tab's groups and lines.
        boxes,
        /// Both: the butcher-block tab's groups and lines.
        butcher_blocks,
        /// Both: the misc tab's items (written as their list).
        misc_items,
        /// Test: the frame cut-list tab holds a part. Writer: the assembly list's frame cut list.
        frame_cutlist,
        /// Writer only: the frame cut-list tab's group boxes and totals.
        frame_totals,
        /// Writer only: the frame parts as the chop saw reads them, one CSV line each, no header.
        frame_csv,
        /// Test: the panel cut-list tab holds a part. Writer: the assembly list's panel cut list.
        panel_cutlist,
        /// Test: the assembly list holds an assembly. Writer: the parts by section.
        assemblies,
        /// Both: the dovetail-box cut list's rows.
        box_cutlist,
        /// Test: the invoice tab's last load found rows. Writer: the invoice's tables.
        invoice,
    };

    /// The defaults row of the order's dovetail boxes, as its widgets show it.
    struct BoxPageDefaults
    {
        bool scoop = false;
        /// The notch drop-down's text: "none", "front", "back", "front and back"...
        std::string notch = "none";
        double front_notch_mm = 0.0;
        double back_notch_mm = 0.0;
    };

    /// What the writers of an order's printed pages read of the open order. The order editor
    /// implements it; a page writer is given it for one print run and only reads it. All members are
    /// called on the message thread only and never throw, except that the writers pass on what a
    /// tab's writer throws.
    ///
    /// The members after the first three have plain answers (nothing held, nothing written), so that
    /// an order which only frames pages need implement no more.
    class PrintableOrder
    {
    public:
        virtual ~PrintableOrder() = default;

        /// The order's id. An order is printed only after it has been saved, so it is never 0 there.
        virtual std::uint64_t get_order_id() const = 0;

        /// The text the order editor's header field shows, by the field's component id: "customer",
        /// "po", "shipdate", "woodtype", "finishtype", "finishdetail", "outsideprofile", "frameprofile",
        /// "panelprofile" (a picker without a choice shows "<none>") and "comment". The empty text for
        /// any other id.
        virtual std::string get_header_text(const std::string& field_id) const = 0;

        /// A column of the order's kelvane.orders row as the order was last loaded, as the database
        /// gives it in text ("ship_to", "groove_distance_mm", "use_mdf_panels" as "t" or "f", ids in
        /// decimal); the empty text for NULL or a column the row lacks. Edits not yet saved do not show
        /// here.
        virtual std::string get_stored_text(const std::string& column) const = 0;

        /// Whether the order holds what `block` tests (see OrderBlock); false for a writer-only block.
        virtual bool has_block(OrderBlock block) const { return false; }
        /// Writes the HTML (or, for frame_csv, the CSV lines) of `block` to `out`; nothing for a
        /// test-only block.
        virtual void write_block(OrderBlock block, std::ostream& out) const {}
        /// Appends to an HTML text the list of the misc items that are to show in the comment box.
        virtual void append_comment_items(std::string& html) const {}
        /// A length in millimetres as the order's length display writes it.
        virtual std::string format_printed_length(double mm) const { return std::to_string(mm) + " mm"; }
        /// Where the profile tab's preview lays the outside profile's picture over the base picture, in
        /// pixels of the full-size pictures: x, then y.
        virtual int get_outside_profile_x() const { return 0; }
        virtual int get_outside_profile_y() const { return 0; }
        /// The dovetail-box tab's defaults row.
        virtual BoxPageDefaults get_box_defaults() const { return {}; }

    protected:
        PrintableOrder() = default;
        PrintableOrder(const PrintableOrder&) = default;
        PrintableOrder& operator=(const PrintableOrder&) = default;
    };
}
