#pragma once
#include "InvoiceRecords.h"

namespace KV
{
    /// The invoice tab of the order editor. The product pricing of the door, drawer, butcher-block
    /// and solid tabs writes its rows through KV::InvoiceTab::add_invoice_record, a static member
    /// that needs no tab object; the tab's component is built around it.
    class InvoiceTab : public InvoiceRecords
    {
    public:
        InvoiceTab() = delete;
    };
}
