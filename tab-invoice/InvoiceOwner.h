#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace KV
{
    class DBT;
    struct OrderIds;

    /// What the invoice tab needs of the order editor that owns it, besides KV::OrderEditor: the order's
    /// record, the customer tab's retail-sale flag and invoice rows, the history tab and invoice
    /// generation, which reaches all of the order's tabs. The order editor implements it. Message
    /// thread only.
    class InvoiceOwner
    {
    public:
        virtual ~InvoiceOwner() = default;

        /// The order's ids and its row as last read (last_updated, purchase_order, ship_via).
        virtual const OrderIds& get_order_ids() const = 0;
        /// The state of the customer tab's "retail sale" box.
        virtual bool is_retail_sale() = 0;
        /// The customer tab's writers of the discount, packaging fee, subtotal and tax rows: each
        /// writes into the open transaction and commits nothing; a failure is thrown (reported).
        virtual void add_discount_record(DBT& transaction, std::uint64_t invoice_id) = 0;
        virtual void add_packaging_fee_record(DBT& transaction, std::uint64_t invoice_id) = 0;
        virtual void add_subtotal_record(DBT& transaction, std::uint64_t invoice_id) = 0;
        virtual void add_tax_records(DBT& transaction, std::uint64_t invoice_id) = 0;
        /// Asked before every write of the invoice from the tab (its buttons, the row editor, the
        /// removal): whether the order may still be written, by the same check as the order's save.
        /// False has told the user why; nothing may then be written.
        virtual bool may_write_order() = 0;
        /// A write of the invoice that acts at once: `write` in a new transaction named `name` whose
        /// first statement checks the order's lock again (locking the order's row), then the commit.
        /// False when the check refuses: nothing written, the user told once the transaction has
        /// rolled back. A failure of `write` is thrown (rolled back).
        virtual bool write_at_once(const std::string& name, const std::function<void(DBT&)>& write) = 0;
        /// Reloads the history tab's rows.
        virtual void reload_history() = 0;
        /// Replaces the order's invoice with one generated afresh from the order's tabs, carrying the
        /// rows edited or deleted by hand over, and reloads the history tab when a new invoice was
        /// committed. Refusals (unsaved tabs, declined warnings, a cancelled carry-over) return
        /// quietly; a failure has been reported once and is thrown, with the old invoice left as it
        /// was. The caller reloads the invoice tab.
        virtual void generate_invoice() = 0;

    protected:
        InvoiceOwner() = default;
        InvoiceOwner(const InvoiceOwner&) = default;
        InvoiceOwner& operator=(const InvoiceOwner&) = default;
    };
}
