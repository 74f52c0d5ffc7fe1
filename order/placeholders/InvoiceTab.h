#pragma once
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

        /// Whether the loaded invoice carries a warning; printing asks first when it does.
        bool has_warning() const { return false; }

        /// The button that generates the invoice; a save with InvoiceOnSave posts a click to it. This
        /// build generates nothing when it is clicked.
        juce::TextButton pbgenerate{"Generate Invoice"};

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(InvoiceTab)
    };
}
