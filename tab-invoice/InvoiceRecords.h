#pragma once
#include <cstdint>
#include <string>

#include "VtlMoney.h"

// The rows of an order's invoice as the program writes and checks them: kelvane.invoices holds one
// row per order, kelvane.invoice_records its lines. The row types are the enum
// kelvane.invoice_record_type, whose declared order the sums rely on: every product value < 'discount'
// < 'ship' < 'subtotal' < 'tax' < 'total', 'total' last and 'other' before 'ship'.
//
// The pricing of the product tabs writes its priced rows through KV::InvoiceTab::add_invoice_record,
// which the invoice tab inherits from InvoiceRecords; the invoice tab checks, recomputes and carries rows over with the cost rule below.
// No window is needed for any of it.
namespace KV
{
    class DBT;

    /// The amounts of one stored invoice row that its cost depends on.
    struct InvoiceRecordAmounts
    {
        double quantity = 0.0;
        Vtl::Money unit_price;
        Vtl::Money adjustment_per_unit;
        Vtl::Money adjustment;
        /// The stored cost (column subtotal).
        Vtl::Money subtotal;
        /// The row is deleted by hand (column manual_delete).
        bool manual_delete = false;
    };

    /// The cost rule of an invoice row: $0.00 for a row deleted by hand, otherwise
    /// (unit price + adjustment per unit) × quantity + adjustment, each step rounded to cents. Every
    /// writer, check and recalculation of a row's cost uses it. Never throws.
    Vtl::Money invoice_record_cost(const InvoiceRecordAmounts& row);

    /// Whether the rule binds the row's stored cost: it is not deleted and its quantity is above 0.
    /// Rows of quantity 0 carry only an amount (discount, packaging fee, subtotal, tax, total, rows
    /// added by hand): their stored cost is their amount.
    bool invoice_record_cost_is_checked(const InvoiceRecordAmounts& row);

    /// True when the rule binds the row and its stored cost differs from invoice_record_cost by half a
    /// cent or more: the row the invoice tab reports.
    bool invoice_record_breaks_cost_rule(const InvoiceRecordAmounts& row);

    /// The text of an invoice quantity: brought to cents with Vtl::roundToCents, then written as
    /// Vtl::toString writes it (six decimals, trailing zeros removed down to one): 3 → "3.0",
    /// 1.005 → "1.01", 0.333 → "0.33", -1.5 → "-1.5". Never throws.
    std::string format_rounded_number(double x);

    /// A quantity as the printed pages write it, the way a person types it: brought to cents, then
    /// without needless zeros or point: 4 → "4", 2.5 → "2.5", 1.005 → "1.01", -3 → "-3". Never throws.
    std::string format_typed_number(double x);

    /// The unit word written after a quantity: a text that is empty or holds a blank ("sq ft") stays as
    /// it is; otherwise a quantity of exactly 1 loses one trailing "s" and any other quantity (NaN
    /// included) gets one unless the text ends in "s" already. Never throws.
    std::string invoice_quantity_text(double quantity, const std::string& text);

    /// The writer of one priced invoice row that the product pricing of several tabs shares.
    /// KV::InvoiceTab offers it under its own name.
    class InvoiceRecords
    {
    public:
        /// Inserts one row into kelvane.invoice_records in the caller's transaction, without
        /// committing: the type (a value of kelvane.invoice_record_type), description, quantity as
        /// format_rounded_number writes it, quantity text as invoice_quantity_text adjusts it, unit
        /// price, unit text, adjustment, notes and the cost unit price × quantity (to cents) +
        /// adjustment. adjustment_per_unit takes the column's default. Logs the cost at debug.
        ///
        /// Catches nothing: a refused row (a type that is not an enum value; invoice id 0, which is
        /// written as NULL) is reported once through the failure sink by the transaction and thrown as
        /// Vtl::Exception, and the caller's transaction must not be committed.
        static void add_invoice_record(DBT& transaction, std::uint64_t invoice_id, const std::string& type,
                                       const std::string& description, double quantity,
                                       const std::string& quantity_text, const Vtl::Money& unit_price,
                                       const std::string& unit_text, const std::string& additional_notes,
                                       const Vtl::Money& adjustment);

    protected:
        InvoiceRecords() = default;
    };
}
