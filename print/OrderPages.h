#pragma once
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "KVLookupCaches.h"
#include "PageFrame.h"
#include "PrintableOrder.h"

namespace KV
{
    class DBT;

    /// The few facts of an order that the page bodies read from the database, apart from the order
    /// row the editor holds.
    class OrderPageQueries
    {
    public:
        virtual ~OrderPageQueries() = default;
        /// The other orders that ship together with the order (linked with it), ascending.
        virtual std::vector<std::uint64_t> get_linked_order_ids() = 0;
        /// When the order's invoice was made (epoch seconds); 0 when it has none.
        virtual std::int64_t get_invoice_created() = 0;
        /// The order's actual ship date, else its estimated one (epoch seconds); 0 when neither is set.
        virtual std::int64_t get_ship_date() = 0;
    };

    /// The queries run in the print run's transaction; a failing one throws as DBT::exec does.
    class TransactionPageQueries : public OrderPageQueries
    {
    public:
        TransactionPageQueries(DBT& transaction, std::uint64_t order_id);
        std::vector<std::uint64_t> get_linked_order_ids() override;
        std::int64_t get_invoice_created() override;
        std::int64_t get_ship_date() override;

    private:
        DBT& transaction;
        const std::uint64_t order_id;
    };

    /// The lookup caches the page bodies read; the program's own by default.
    struct PageCaches
    {
        const std::map<std::string, std::string>* snippets = &html_text;
        const std::map<std::uint32_t, CustomerRec>* customers = &KV::customers;
        const std::map<std::uint64_t, ProfileRec>* profiles = &KV::profiles;
        const std::map<std::uint64_t, std::string>* moulding_names = &KV::moulding_names;
    };

    /// The thirteen HTML pages of an order, each as its frame (PageFrame) around its body: the
    /// summary, the details section (or the dovetail-box section of page 8 and the invoice block of
    /// page 13), the page's content written by the order's tabs and cut lists, and on the order
    /// pages 1, 2, 11 and 12 the bottom section with the square-footage summary.
    ///
    /// Every line written ends with CR LF, whatever the tabs' writers end theirs with. Texts of the
    /// order are HTML-escaped; the snippets and the tabs' HTML are written as they are. Message
    /// thread only (the order is read).
    class OrderPages
    {
    public:
        /// Keeps references to all four, which must outlive the object.
        OrderPages(const PrintableOrder& order, OrderPageQueries& queries, PageStamp stamp,
                   PageCaches caches = {});

        /// Writes page 1 to 13 whole (head, body, footer) to `out`; true when the page has content.
        bool write_page(int page, std::ostream& out);

        // The bodies, each returning whether its page has content.
        bool write_order_page(int page, std::ostream& out);
        bool write_frame_cutlist_page(int page, std::ostream& out);
        bool write_panel_cutlist_page(int page, std::ostream& out);
        bool write_assembly_list_page(int page, std::ostream& out);
        bool write_solid_cutlist_page(int page, std::ostream& out);
        bool write_plywood_cutlist_page(int page, std::ostream& out);
        bool write_box_cutlist_page(int page, std::ostream& out);
        bool write_butcher_block_cutlist_page(int page, std::ostream& out);
        bool write_misc_items_page(int page, std::ostream& out);
        bool write_invoice_report_page(int page, std::ostream& out);

        /// Section 2 of pages 1 to 7 and 9 to 12: the product lines, the profile pictures beside the
        /// comment, and (not on pages 3, 4, 7 and 9) the orders shipping with this one.
        void write_details_section(int page, std::ostream& out);
        /// Section 4 of the order pages: the sign-off or company block and the square-footage summary.
        void write_bottom_section(int page, std::ostream& out);

        /// The order holds doors, drawers, any product line's group or a misc item.
        bool has_products() const;

    private:
        void write_block(OrderBlock block, std::ostream& out) const;
        /// The summary, the details and one block that also decides whether the page has content.
        bool write_single_block_page(int page, OrderBlock block, std::ostream& out);
        void write_snippet(const std::string& name, std::ostream& out) const;
        void write_box_section(std::ostream& out) const;
        void write_picture_box(const std::string& comment, std::ostream& out) const;
        std::string product_lines() const;
        const ProfileRec* find_profile(const std::string& id_column) const;
        double stored_number(const std::string& column) const;

        const PrintableOrder& order;
        OrderPageQueries& queries;
        PageCaches caches;
        PageFrame frame;
    };

    /// The chop-saw file of the order (page 14): the header line and the frame parts as the saw reads
    /// them, CR LF. True when the frame cut list holds a part; the header is written in either case.
    bool write_chopsaw_page(const PrintableOrder& order, std::ostream& stream);
}
