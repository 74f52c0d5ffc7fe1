#pragma once
#include "LabelPopup.h"

namespace KV
{
    /// The customer picker over kelvane.customers: a "Recent" menu of the customers of the newest
    /// orders, then one menu per initial capital letter ("*" for every other first character). Its
    /// menu has no "<none>", though it accepts the ids 0 and 1 for an order without a customer.
    class LabelCustomer : public LabelPopup
    {
    public:
        explicit LabelCustomer(std::uint64_t customer_id);

        /// Reads the customers of the 30 newest orders for "Recent" (at most ten, newest first, each
        /// once); a failing statement is thrown as the database layer reported it. A letter's menu is
        /// ticked when it holds the current customer.
        juce::PopupMenu build_popup_menu() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LabelCustomer)
    };
}
