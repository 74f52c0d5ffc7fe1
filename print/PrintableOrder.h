#pragma once
#include <cstdint>
#include <string>

namespace KV
{
    /// What the writers of an order's printed pages read of the open order. The order editor
    /// implements it; a page writer is given it for one print run and only reads it. All members are
    /// called on the message thread only and never throw.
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

        /// A text column of the order's kelvane.orders row as the order was last loaded, such as
        /// "ship_to", "ship_via" and "credit_terms"; the empty text for NULL or a column the row lacks.
        /// Edits not yet saved do not show here.
        virtual std::string get_stored_text(const std::string& column) const = 0;

    protected:
        PrintableOrder() = default;
        PrintableOrder(const PrintableOrder&) = default;
        PrintableOrder& operator=(const PrintableOrder&) = default;
    };
}
