#pragma once
#include "InvoiceCarryOver.h"
#include "InvoiceRecords.h"
#include "PlaceholderTab.h"

namespace KV
{
    /// The invoice tab: the order's invoice rows and their generation. Pricing writes its rows through
    /// the static KV::InvoiceTab::add_invoice_record, which needs no tab object.
    class InvoiceTab : public PlaceholderTab, public InvoiceRecords
    {
    public:
        explicit InvoiceTab(OrderEditor& owner) : PlaceholderTab(owner, "invoice") {}

        /// The tab's own row of a new invoice: the total of its subtotal and tax rows.
        void rebuild_invoice(DBT& transaction, std::uint64_t invoice_id, bool) override
        {
            write_invoice_total(transaction, invoice_id);
        }

        /// Whether the loaded invoice carries a warning; printing asks first when it does.
        bool has_warning() const { return false; }

        /// The button that generates the invoice (the order editor gives it its click); a save with
        /// InvoiceOnSave posts a click to it.
        juce::TextButton pbgenerate{"Generate Invoice"};

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(InvoiceTab)
    };
}
