#pragma once
#include <cstdint>
#include <string>

#include "VtlMoney.h"

// The invoice rows that depend on the customer and on the rows already written: the customer discount
// or the "no charge" discount, the packaging fee, the subtotal and the taxes. They rely on the declared
// order of kelvane.invoice_record_type: the product rows and 'other' < 'discount' < 'ship' <
// 'subtotal' < 'tax'. The customer tab hands in what it shows; no window is needed.
namespace KV
{
    class DBT;

    /// A fraction as the invoice texts write it in percent: fraction × 100 by Vtl::toString
    /// (0.05 → "5.0", 0.075 → "7.5"). Never throws.
    std::string invoice_percent_text(double fraction);

    /// The note of a packaging fee raised to the shipping type's minimum: "minimum $30 fee" for $30.00,
    /// "minimum $45.50 fee" for $45.50 (whole dollars lose their cents). Never throws.
    std::string minimum_fee_note(const Vtl::Money& minimum);

    /// Whether credit terms give the order away: they contain "no charge" in any letter case.
    bool is_no_charge_terms(const std::string& terms);

    /// What the customer rows of one order are computed from: the order, the customer chosen (0 for
    /// none; its discount and PST exemption come from KV::customers) and the ship-via and terms texts.
    struct CustomerInvoiceInput
    {
        std::uint64_t order_id = 0;
        std::uint64_t customer_id = 0;
        std::string ship_via;
        std::string terms;
    };

    /// The writers of the customer rows. Each runs its statements in the caller's transaction and
    /// commits nothing; a failing statement has been reported once by the transaction and leaves the
    /// writer as a Vtl::Exception, and the caller must not commit.
    class CustomerInvoiceRows
    {
    public:
        explicit CustomerInvoiceRows(CustomerInvoiceInput input);

        /// Deletes the discount, packaging, subtotal and tax rows that were neither edited nor deleted
        /// by hand, then writes each of those four kinds again unless a row of it is left; of the
        /// discounts and taxes, only those whose description no row left has (PST and HST beside a GST
        /// deleted by hand).
        void rebuild_invoice(DBT& transaction, std::uint64_t invoice_id);
        /// The customer discount (when the customer has one) and the "no charge" discount (when the
        /// terms say so and the goods are worth more than nothing), both of the goods below 'discount'.
        void add_discount_record(DBT& transaction, std::uint64_t invoice_id);
        /// The packaging fee of the ship-via type over the order's goods, the discount shared out
        /// between dovetail drawer boxes and the rest: one $0.00 row, one row at the minimum, or a
        /// row per group with a fee.
        void add_packaging_fee_record(DBT& transaction, std::uint64_t invoice_id);
        /// The sum of every row below 'subtotal'.
        void add_subtotal_record(DBT& transaction, std::uint64_t invoice_id);
        /// GST, HST and PST of the subtotal, each when its rate is above 0; a PST-exempt customer's PST
        /// row is $0.00 with the note "PST exemption".
        void add_tax_records(DBT& transaction, std::uint64_t invoice_id);

    private:
        /// The money of the first field of the statement's first row; no row or NULL is $0.00.
        static Vtl::Money money_of(DBT& transaction, const std::string& sql);

        CustomerInvoiceInput input;
    };
}
