#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "InvoiceCarryOver.h"
#include "InvoiceChecks.h"
#include "VtlMoney.h"

// Generating an order's invoice: one transaction deletes the old invoice, creates the new one, lets the
// order's tabs add their rows in a fixed order, carries the manual edits of the old invoice over,
// writes the total and the history row and commits; the CRM hears of the new total after the commit.
// A question about a carried edit is never asked inside that transaction: the attempt that meets it is
// rolled back, the user answers, and the invoice is built again with the answers given so far.
// The order, the user's answers and the CRM are reached through the small interfaces below, so that
// the engine runs without a window. Message thread only.
namespace KV
{
    class BaseTab;
    class DatabaseAccess;
    class DBT;
    struct CarryOverAnswer;

    /// The answers the user gives while an invoice is generated. The order editor shows boxes and a
    /// balloon; tests answer in their place.
    class InvoiceQuestions
    {
    public:
        virtual ~InvoiceQuestions() = default;

        enum class Answer
        {
            use_old,
            use_new,
            cancel
        };

        /// Tabs hold unsaved changes and generation stops: tells the user which (`tab_names` in tab
        /// order) and that the order must be saved first.
        virtual void tell_unsaved_tabs(const std::vector<std::string>& tab_names) = 0;
        /// The order has stored warnings: true to generate all the same.
        virtual bool generate_despite_warnings(std::uint64_t order_id, const std::set<std::string>& messages) = 0;
        /// A row edited by hand has no counterpart in the new invoice: true to go on without it, false to
        /// cancel the new invoice. `title` is the row label, `text` row_not_found_text().
        virtual bool continue_without_row(const std::string& title, const std::string& text) = 0;
        /// A field of a row edited by hand differs in the new invoice; closing the box is `cancel`.
        virtual Answer resolve_manual_edit(const ManualEditQuestion& question) = 0;
    };

    /// What generation needs of the open order. The order editor provides it.
    class InvoiceOrder
    {
    public:
        virtual ~InvoiceOrder() = default;

        /// The order's id.
        virtual std::uint64_t get_order_id() = 0;
        /// The order's CRM deal, 0 for none.
        virtual std::uint64_t get_deal_id() = 0;
        /// The names of the tabs holding unsaved changes, in tab order.
        virtual std::vector<std::string> get_modified_tab_names() = 0;
        /// The order's stored warning messages.
        virtual std::set<std::string> get_warning_messages() = 0;
        /// The rows of the invoice being replaced, as the invoice tab last showed them.
        virtual std::vector<InvoiceRow> get_previous_rows() = 0;
        /// The customer tab's "retail sale" check box, read once per generation.
        virtual bool get_retail_sale() = 0;
        /// The tabs that write the invoice, in their order: doors, drawers, solids, plywood, dovetail
        /// boxes, butcher blocks, miscellaneous items, customer, invoice. The customer rows are computed
        /// from the product rows before them and the total from the customer rows, so the order matters;
        /// the last two are also asked again once manual edits were carried over. A null entry adds
        /// nothing.
        virtual std::array<BaseTab*, 9> get_invoice_tabs() = 0;
        /// Adds a row to the order's history inside the generation's transaction.
        virtual void add_history_event(DBT& transaction, const std::string& event, const std::string& description) = 0;
        /// The first statement of every transaction of the generation: whether the order may still be
        /// written (its editing lock checked again, the order's row locked until the transaction
        /// ends). False rolls the transaction back; the generation then ends refused, and the order
        /// tells the user once the transaction has ended.
        virtual bool check_write(DBT& transaction) = 0;
    };

    /// Tells the CRM of a new invoice; called after the commit. KV::Highrise::publish_new_invoice in the
    /// program. Must not throw.
    using InvoicePublisher = std::function<void(std::uint64_t order_id, std::uint64_t deal_id, const Vtl::Money& total)>;

    /// How a generation ended.
    struct InvoiceGenerationResult
    {
        enum class Outcome
        {
            /// The new invoice is committed.
            generated,
            /// Tabs hold unsaved changes; nothing was read or written.
            unsaved_tabs,
            /// The user did not generate in spite of the order's warnings; nothing was written.
            warnings_refused,
            /// The user cancelled the new invoice while its manual edits were carried over; rolled back.
            cancelled,
            /// A step failed and was reported; rolled back (set by callers that catch the failure).
            failed,
            /// The order may not be written (open read-only, or its editing lock lost); nothing was
            /// written (set by the order editor, which checks before it generates, and by the generator
            /// when InvoiceOrder::check_write refuses inside its transaction).
            refused
        };
        Outcome outcome = Outcome::unsaved_tabs;
        /// The new invoice's id and total when generated.
        std::uint64_t invoice_id = 0;
        Vtl::Money total;
    };

    class InvoiceGenerator
    {
    public:
        /// Generates on `db` (the program-wide connection) for `order`, asking `questions`. All three
        /// must outlive the generator.
        InvoiceGenerator(DatabaseAccess& db, InvoiceOrder& order, InvoiceQuestions& questions, InvoicePublisher publish);

        /// Replaces the order's invoice with one built afresh from the order as saved (see the file's
        /// comment). Refused while tabs hold unsaved changes, and when the user declines the order's
        /// warnings. A failure of any step after the transaction began (a tab's invoice step reports its
        /// own) rolls everything back, leaves the previous invoice as it was and is thrown; the CRM then
        /// hears nothing.
        InvoiceGenerationResult generate_invoice();

        /// Carries the manual edits and deletions of `previous` (the old invoice's rows, by type and id)
        /// into the invoice `new_invoice_id` within `transaction`, asking about every field that
        /// differs; when anything was carried over the customer and invoice tabs write their rows again.
        /// False when the user cancelled the new invoice (the caller rolls back). Commits nothing.
        bool reapply_manual_edits(DBT& transaction, const std::vector<InvoiceRow>& previous, std::uint64_t new_invoice_id);

        /// Asks about one differing field of the new row `row_id` and applies the answer: "use old"
        /// writes `old_stored` into `column` and sets `changed`; "use new" writes nothing. False for
        /// "Cancel New Invoice" or a closed box. A column other than the six that are carried over
        /// (quantity, unit_price, adjustment_per_unit, adjustment, description, additional_notes) is
        /// refused with a Vtl::Exception before anything is asked.
        bool resolve_manual_edit_conflict(DBT& transaction, bool& changed, std::uint64_t row_id,
                                          const std::string& column, const std::string& label,
                                          const std::string& row_label, const std::string& old_shown,
                                          const std::string& old_stored, const std::string& new_shown);

    private:
        /// Asks the carry-over question an attempt stopped at and keeps the answer in `asked`; false
        /// when the user cancelled the new invoice.
        bool ask_carry_over(CarryOverAnswer& asked);
        /// reapply_manual_edits with `answering` answering its questions.
        bool carry_over_with(InvoiceQuestions& answering, DBT& transaction, const std::vector<InvoiceRow>& previous,
                             std::uint64_t invoice_id);
        /// Writes the total's history row into the new invoice `invoice_id`, commits and tells the CRM.
        InvoiceGenerationResult finish(DBT& transaction, std::uint64_t invoice_id);
        /// The single row of the new invoice that matches `row`, or 0.
        std::uint64_t find_new_row(DBT& transaction, const InvoiceRow& row, std::uint64_t new_invoice_id);

        DatabaseAccess& db;
        InvoiceOrder& order;
        InvoiceQuestions& questions;
        /// Who answers the carry-over questions: `questions` itself, or the answers it gave in
        /// earlier attempts while an invoice is generated.
        InvoiceQuestions* carry_questions;
        InvoicePublisher publish;
    };
}
