#pragma once
#include <array>
#include <optional>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "InvoiceGeneration.h"
#include "OrderTexts.h"

// Invoice generation for an open order editor: the editor's tabs, flags and history as the engine's
// InvoiceOrder, and the boxes and the balloon through which the user answers. Message thread only.
namespace KV
{
    class OrderComponent;

    /// The order editor as the invoice engine sees it: its saved order's ids and warnings, its tabs in
    /// the invoice order (through get_all_tabs, so stand-in tabs count), the customer tab's retail-sale
    /// box and the history tab.
    class OrderInvoiceSource : public InvoiceOrder
    {
    public:
        explicit OrderInvoiceSource(OrderComponent& editor);

        std::uint64_t get_order_id() override;
        std::uint64_t get_deal_id() override;
        std::vector<std::string> get_modified_tab_names() override;
        std::set<std::string> get_warning_messages() override;
        /// The invoice tab's loaded rows: the previous invoice as the tab last showed it.
        std::vector<InvoiceRow> get_previous_rows() override;
        bool get_retail_sale() override;
        std::array<BaseTab*, 9> get_invoice_tabs() override;
        void add_history_event(DBT& transaction, const std::string& event, const std::string& description) override;
        /// OrderComponent::check_write_in; a refusal is kept in `refused`.
        bool check_write(DBT& transaction) override;

        /// The refusal of the last check_write, to tell once its transaction has ended.
        std::optional<WriteRefused> refused;

    private:
        OrderComponent& editor;
    };

    /// The user's answers through the dialog layer: the unsaved-tabs notice is a balloon pointing at
    /// `button`, the warnings question a box centred on it, the carry-over questions free boxes.
    class OrderInvoiceQuestions : public InvoiceQuestions
    {
    public:
        explicit OrderInvoiceQuestions(juce::Component& button);

        /// "This order has 1 tab (doors) with unsaved modifications. Please save the order before
        /// generating a new invoice." for 10 seconds.
        void tell_unsaved_tabs(const std::vector<std::string>& tab_names) override;
        /// "Order #<id> has warnings!" with the order's warnings and "Generate Invoice" or "Cancel".
        bool generate_despite_warnings(std::uint64_t order_id, const std::set<std::string>& messages) override;
        /// "Continue To Generate A New Invoice" or "Cancel New Invoice".
        bool continue_without_row(const std::string& title, const std::string& text) override;
        /// The question's two captions and "Cancel New Invoice".
        Answer resolve_manual_edit(const ManualEditQuestion& question) override;

    private:
        juce::Component& button;
    };

    /// The order editor's invoice generation (InvoiceOwner::generate_invoice, reached from the invoice
    /// tab's "generate invoice" button): generates the editor's invoice, the CRM told after the commit,
    /// and reloads the history tab when a new invoice was committed. Nothing is read or written when
    /// the editor may not write the order (OrderComponent::may_write, which tells the user: refused). The invoice tab is left to its
    /// caller to reload. A line a tab cannot price ends it failed, with the old invoice intact and a
    /// box "Invoice not created for order #<id>" naming the line; any other failure (a tab's invoice
    /// step has reported its own) is thrown with the old invoice intact. Returns how it ended.
    InvoiceGenerationResult generate_order_invoice(OrderComponent& editor);
}
