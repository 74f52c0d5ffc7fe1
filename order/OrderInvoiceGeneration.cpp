/*
 * Runs one invoice generation for an open order editor by putting two adapters between the editor
 * and the invoice engine: one answers the engine's questions about the order, the other puts its
 * questions to the user. generate_order_invoice checks that the editor may write, builds both
 * adapters and hands them to an InvoiceGenerator. A refusal met inside the engine's transaction is
 * stored in the source adapter and shown only after the engine has returned. The editor's known
 * revision and history tab are brought up to date only when an invoice was generated.
 */
#include "OrderInvoiceGeneration.h"

#include <algorithm>

#include "HighriseThreads.h"
#include "KVDatabaseAccess.h"
#include "KVDialogs.h"
#include "KVLineCheck.h"
#include "KVLogging.h"
#include "OrderBubble.h"
#include "OrderComponent.h"
#include "OrderTexts.h"

namespace KV
{
    OrderInvoiceSource::OrderInvoiceSource(OrderComponent& editor_) : editor(editor_) {}

    std::uint64_t OrderInvoiceSource::get_order_id()
    {
        return editor.order_ids.id;
    }

    std::uint64_t OrderInvoiceSource::get_deal_id()
    {
        return editor.order_ids.highrise_deal_id;
    }

    std::vector<std::string> OrderInvoiceSource::get_modified_tab_names()
    {
        return editor.get_modified_tab_names();
    }

    std::set<std::string> OrderInvoiceSource::get_warning_messages()
    {
        // Returned by value, so the caller holds a copy that later changes to the editor's
        // messages do not reach.
        return editor.order_ids.messages;
    }

    std::vector<InvoiceRow> OrderInvoiceSource::get_previous_rows()
    {
        return editor.invoice_tab.get_invoice_rows();
    }

    bool OrderInvoiceSource::get_retail_sale()
    {
        return editor.customer_tab.retailsale.get_state();
    }

    std::array<BaseTab*, 9> OrderInvoiceSource::get_invoice_tabs()
    {
        // The editor's table ranks the product tabs first, then the customer and the invoice tab.
        const auto ranked = editor.get_invoice_tabs();
        // Starts as nine null pointers: with seven ranked tabs the last two entries would stay
        // null, and with ten the tenth would be dropped.
        std::array<BaseTab*, 9> tabs{};
        std::copy_n(ranked.begin(), std::min(ranked.size(), tabs.size()), tabs.begin());
        return tabs;
    }

    bool OrderInvoiceSource::check_write(DBT& transaction)
    {
        // Assigned on every call, so a check that passes also clears the refusal of an earlier
        // one.
        refused = editor.check_write_in(transaction, OrderWrite::change);
        return !refused;
    }

    void OrderInvoiceSource::add_history_event(DBT& transaction, const std::string& event, const std::string& description)
    {
        // Written through the caller's transaction, so the history entry is committed or rolled
        // back together with the invoice.
        editor.history_tab.add_history_event(transaction, event, description, 0);
    }

    OrderInvoiceQuestions::OrderInvoiceQuestions(juce::Component& button_) : button(button_) {}

    void OrderInvoiceQuestions::tell_unsaved_tabs(const std::vector<std::string>& tab_names)
    {
        // The closing parenthesis starts this literal because unsaved_tabs_text ends inside the
        // list of tab names.
        show_order_bubble(button,
                          unsaved_tabs_text(tab_names)
                              + ") with unsaved modifications. Please save the order before generating a new invoice.",
                          10000);
    }

    bool OrderInvoiceQuestions::generate_despite_warnings(std::uint64_t order_id, const std::set<std::string>& messages)
    {
        // The answer is the index of the chosen caption, so only 0, "Generate Invoice", lets the
        // generation go on.
        return ask(BoxIcon::warning, "Order #" + juce::String(order_id) + " has warnings!",
                   warnings_text(order_id, messages), {"Generate Invoice", "Cancel"}, &button)
               == 0;
    }

    bool OrderInvoiceQuestions::continue_without_row(const std::string& title, const std::string& text)
    {
        // Going on loses the row's manual changes: Return keeps them.
        return ask(BoxIcon::warning, title, text, {"Continue To Generate A New Invoice", "Cancel New Invoice"}, nullptr,
                   1)
               == 0;
    }

    InvoiceQuestions::Answer OrderInvoiceQuestions::resolve_manual_edit(const ManualEditQuestion& question)
    {
        // Index 0 is the old value and 1 the new one; every other result falls through to cancel,
        // so no value is picked without a clear choice.
        const int chosen = ask(BoxIcon::question, question.title, question.text,
                               {juce::String(question.use_old), juce::String(question.use_new), "Cancel New Invoice"});
        if (chosen == 0)
            return Answer::use_old;
        if (chosen == 1)
            return Answer::use_new;
        return Answer::cancel;
    }

    InvoiceGenerationResult generate_order_invoice(OrderComponent& editor)
    {
        // A refusal here has already been shown to the user, so it is returned without a second
        // box.
        if (!editor.may_write(OrderWrite::change))
        {
            InvoiceGenerationResult refused;
            refused.outcome = InvoiceGenerationResult::Outcome::refused;
            return refused;
        }
        OrderInvoiceSource source(editor);
        OrderInvoiceQuestions questions(editor.invoice_tab.pbgenerate);
        InvoiceGenerator generator(*database_access, source, questions, &Highrise::publish_new_invoice);
        InvoiceGenerationResult result;
        try
        {
            // Only LineRefused is caught; any other exception leaves the function and skips the
            // steps below.
            result = generator.generate_invoice();
        }
        catch (const LineRefused& refused)
        {
            // The generation's transaction has rolled back: the old invoice stays.
            const auto order_id = editor.get_order_id();
            KV_LOG_WARNING << order_id << ": no new invoice: " << refused.what();
            show_message_box(BoxIcon::warning, "Invoice not created for order #" + juce::String(std::to_string(order_id)),
                             juce::String::fromUTF8(refused.what()), &editor);
            // The throw came before `result` was assigned, so the outcome has to be set by hand.
            result.outcome = InvoiceGenerationResult::Outcome::failed;
        }
        // Set when the order became unwritable between the check above and the engine's own
        // transaction.
        if (source.refused)
            editor.tell_write_refused(*source.refused);
        if (result.outcome == InvoiceGenerationResult::Outcome::generated)
        {
            // The generation raised the order's revision; without reading it again, retaking a
            // lost lock would mistake this editor's own write for another program's.
            editor.note_own_write();
            editor.reload_history();
        }
        return result;
    }
}
