/*
 * Replaces an order's invoice inside one transaction and carries the hand-made edits of the old
 * rows into the new ones. generate_invoice runs the attempts: the tabs write their rows,
 * reapply_manual_edits matches old rows to new ones and raises questions, and finish commits.
 * During an attempt carry_questions points to a ReplayedAnswers, which answers from the list
 * collected so far and stops at the first unknown question. That question leaves the transaction's
 * scope, is put to the user, and the next attempt starts from the beginning with one more answer.
 */
#include "InvoiceGeneration.h"

#include <optional>
#include <set>
#include <utility>

#include "BaseTab.h"
#include "InvoiceRecords.h"
#include "InvoiceRowActions.h"
#include "KVDatabaseAccess.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVUtilities.h"
#include "VtlException.h"

namespace
{
    /// One field compared between a row edited by hand and its counterpart in the new invoice.
    struct FieldDifference
    {
        // Goes into the UPDATE statement as a column name, so it must be one of the names in the
        // `carried` set of resolve_manual_edit_conflict.
        const char* column;
        const char* label;
        bool differs;
        std::string old_shown;
        // What is written back when the user keeps the old value. It carries no unit, unlike
        // old_shown: a quantity may be shown as "2 pieces" but is stored as "2".
        std::string old_stored;
        std::string new_shown;
    };

    // Returns all six fields, equal ones included; the caller skips those whose `differs` is
    // false. The order of the list is the order in which the user is asked. Units and
    // quantity_text only appear in the shown texts: a row where nothing but the unit changed
    // raises no question.
    std::vector<FieldDifference> compare_fields(const KV::InvoiceRow& old_row, const KV::InvoiceRow& new_row)
    {
        const auto with_unit = [](const Vtl::Money& amount, const std::string& unit) {
            return amount.to_string() + " " + unit;
        };
        // A carried quantity goes back into the number column, so its stored value is the number's text.
        return {
            {"quantity", "quantity", old_row.quantity_as_text != new_row.quantity_as_text,
             old_row.quantity_as_text + " " + old_row.quantity_text, old_row.quantity_as_text,
             new_row.quantity_as_text + " " + new_row.quantity_text},
            {"unit_price", "unit price", old_row.unit_price != new_row.unit_price,
             with_unit(old_row.unit_price, old_row.unit_text), old_row.unit_price.to_string(),
             with_unit(new_row.unit_price, new_row.unit_text)},
            {"adjustment_per_unit", "adjustment per unit", old_row.adjustment_per_unit != new_row.adjustment_per_unit,
             with_unit(old_row.adjustment_per_unit, old_row.unit_text), old_row.adjustment_per_unit.to_string(),
             with_unit(new_row.adjustment_per_unit, new_row.unit_text)},
            {"adjustment", "adjustment", old_row.adjustment != new_row.adjustment, old_row.adjustment.to_string(),
             old_row.adjustment.to_string(), new_row.adjustment.to_string()},
            {"description", "description", old_row.description != new_row.description, old_row.description,
             old_row.description, new_row.description},
            {"additional_notes", "notes", old_row.additional_notes != new_row.additional_notes, old_row.additional_notes,
             old_row.additional_notes, new_row.additional_notes},
        };
    }

    // Reads the table itself and not the view used by invoice_rows_sql, so it also sees rows
    // written earlier in this transaction. SELECT * works because from_row goes by column name,
    // but each column from_row asks for must exist in this table too.
    KV::InvoiceRow read_row(KV::DBT& transaction, std::uint64_t row_id)
    {
        return KV::InvoiceRow::from_row(
            transaction.exec1("SELECT * FROM kelvane.invoice_records WHERE id=" + std::to_string(row_id), "")[0]);
    }
}

namespace KV
{
    /// One carry-over question and the user's answer to it.
    struct CarryOverAnswer
    {
        /// A row without counterpart ("continue without it?") rather than a differing field.
        bool missing_row = false;
        KV::ManualEditQuestion question;
        bool go_on = true;
        KV::InvoiceQuestions::Answer answer = KV::InvoiceQuestions::Answer::use_new;

        // Compares what was asked and leaves out go_on and answer, since the freshly asked side
        // holds only their defaults. For a missing row use_old and use_new stay at their defaults
        // on both sides, so title and text decide.
        bool same_question(const CarryOverAnswer& other) const
        {
            return missing_row == other.missing_row && question.title == other.question.title
                   && question.text == other.question.text && question.use_old == other.question.use_old
                   && question.use_new == other.question.use_new;
        }
    };
}

namespace
{
    using KV::CarryOverAnswer;

    /// Gives the carry-over questions of one attempt the answers the user gave in earlier attempts, in
    /// the order they were asked. The first question without an answer stops the attempt (as a
    /// cancel would) and is kept, to be asked once the attempt's transaction has been rolled back.
    class ReplayedAnswers : public KV::InvoiceQuestions
    {
    public:
        // Keeps a reference, so the list must outlive this object and must not grow while it is in
        // use. generate_invoice appends only after the attempt's block has ended.
        explicit ReplayedAnswers(const std::vector<CarryOverAnswer>& known_) : known(known_) {}

        // This and the next method exist only to satisfy the interface: generate_invoice puts both
        // questions to the user directly, before the first attempt, and the carry-over code does
        // not raise them.
        void tell_unsaved_tabs(const std::vector<std::string>&) override {}
        bool generate_despite_warnings(std::uint64_t, const std::set<std::string>&) override { return true; }

        bool continue_without_row(const std::string& title, const std::string& text) override
        {
            CarryOverAnswer asked;
            asked.missing_row = true;
            asked.question.title = title;
            asked.question.text = text;
            const auto* given = answer_to(asked);
            // An unknown question gives false, which ends reapply_manual_edits just as a refusal
            // by the user would; `unanswered` tells the two apart.
            return given != nullptr && given->go_on;
        }

        Answer resolve_manual_edit(const KV::ManualEditQuestion& question) override
        {
            CarryOverAnswer asked;
            asked.question = question;
            const auto* given = answer_to(asked);
            return given != nullptr ? given->answer : Answer::cancel;
        }

        /// The question that stopped the attempt, if one did.
        std::optional<CarryOverAnswer> unanswered;

    private:
        // Answers are used up strictly in order: `next` moves on only after a match. With answers
        // to Q1 and Q2 known, an attempt asking Q1, Q2, Q3 gets two answers and stops at Q3, which
        // is stored in `unanswered`. The returned pointer leads into `known`, and the callers read
        // it at once.
        const CarryOverAnswer* answer_to(const CarryOverAnswer& asked)
        {
            if (next < known.size() && known[next].same_question(asked))
                return &known[next++];
            unanswered = asked;
            return nullptr;
        }

        const std::vector<CarryOverAnswer>& known;
        std::size_t next = 0;
    };
}

namespace KV
{
    InvoiceGenerator::InvoiceGenerator(DatabaseAccess& db_, InvoiceOrder& order_, InvoiceQuestions& questions_,
                                       InvoicePublisher publish_)
        : db(db_), order(order_), questions(questions_), carry_questions(&questions_), publish(std::move(publish_))
    {
    }

    // Checks for unsaved tabs and then for warnings before any transaction is opened, so those two
    // refusals need no rollback. After that it loops until an attempt is committed, the order
    // refuses writing, or the user cancels; an exception leaves the loop as well.
    InvoiceGenerationResult InvoiceGenerator::generate_invoice()
    {
        using Outcome = InvoiceGenerationResult::Outcome;
        InvoiceGenerationResult result;
        const auto order_id = order.get_order_id();

        const auto modified = order.get_modified_tab_names();
        if (!modified.empty())
        {
            KV_LOG_INFO << order_id << ": no new invoice while " << modified.size() << " tab(s) hold unsaved changes";
            questions.tell_unsaved_tabs(modified);
            result.outcome = Outcome::unsaved_tabs;
            return result;
        }
        const auto warnings = order.get_warning_messages();
        if (!warnings.empty() && !questions.generate_despite_warnings(order_id, warnings))
        {
            KV_LOG_INFO << order_id << ": no new invoice: the order's warnings were not accepted";
            result.outcome = Outcome::warnings_refused;
            return result;
        }

        // Taken once, before the loop, because each attempt deletes the old invoice, and because
        // all attempts must start from the same old rows for the known answers to fit.
        const auto previous = order.get_previous_rows();
        KV_LOG_INFO << order_id << ": generating a new invoice";
        const bool retail_sale = order.get_retail_sale();

        // Which carry-over questions come up depends on the rows the tabs write, but no box may wait
        // for the user while the transaction holds the order's rows. So an attempt that meets a
        // question it has no answer for is rolled back, the question is asked with no transaction
        // open, and the invoice is built again with every answer so far: the same rows give the same
        // questions in the same order.
        std::vector<CarryOverAnswer> answers;
        // Each pass either returns or adds one answer. If the carry-over raises two questions,
        // there are three transactions: the first stops at question one, the second at question
        // two, and the third commits.
        for (;;)
        {
            // Declared outside the inner block so that the question survives the transaction and
            // the ReplayedAnswers that found it.
            std::optional<CarryOverAnswer> unanswered;
            {
                DBT transaction(db, "creating invoice");
                // Checked anew in each attempt, since the editing lock may be lost while a
                // question box is open.
                if (!order.check_write(transaction))
                {
                    KV_LOG_INFO << order_id << ": no new invoice: the order may no longer be written";
                    result.outcome = Outcome::refused;
                    return result;
                }
                transaction.exec("DELETE FROM kelvane.invoices WHERE orders_id=" + id_or_null(order_id), "");
                const auto invoice_id =
                    transaction
                        .exec1("INSERT INTO kelvane.invoices (orders_id, username) VALUES (" + id_or_null(order_id)
                                   + ", " + transaction.quote(get_user_and_host()) + ") RETURNING id",
                               "")[0]["id"]
                        .as<std::uint64_t>();

                // Array order matters here: the customer entry computes from the product rows
                // already written, and the last entry takes the total from the customer rows.
                for (auto* tab : order.get_invoice_tabs())
                    if (tab != nullptr)
                        tab->try_rebuild_invoice(transaction, invoice_id, retail_sale);

                // Created afresh for each attempt, so that replay starts again at the first
                // answer.
                ReplayedAnswers replayed(answers);
                if (carry_over_with(replayed, transaction, previous, invoice_id))
                    return finish(transaction, invoice_id);
                // The delete, the new invoice and the tabs' rows are all undone here, so the
                // previous invoice is in place again while the user thinks.
                transaction.abort();
                unanswered = replayed.unanswered;
            }
            // A cancel is not added to `answers`; it leads to the return below, so replayed
            // answers are always ones that let the generation go on.
            if (unanswered && ask_carry_over(*unanswered))
            {
                answers.push_back(*unanswered);
                continue;
            }
            KV_LOG_INFO << order_id << ": the new invoice was cancelled; the previous one stays";
            result.outcome = Outcome::cancelled;
            return result;
        }
    }

    bool InvoiceGenerator::carry_over_with(InvoiceQuestions& answering, DBT& transaction,
                                           const std::vector<InvoiceRow>& previous, std::uint64_t invoice_id)
    {
        // Puts carry_questions back on every way out, exceptions included. `answering` is a local
        // object of the attempt, and the member would otherwise keep pointing to it after its end.
        struct Restore
        {
            InvoiceQuestions*& asked;
            InvoiceQuestions* before;
            ~Restore() { asked = before; }
        } restore{carry_questions, carry_questions};
        // Must follow the construction of `restore`, which has by then copied the pointer to put
        // back.
        carry_questions = &answering;
        return reapply_manual_edits(transaction, previous, invoice_id);
    }

    // Uses `questions`, not carry_questions, so the user is always the one asked. The caller keeps
    // `asked` only when this returns true.
    bool InvoiceGenerator::ask_carry_over(CarryOverAnswer& asked)
    {
        // An assignment, not a comparison: the reply is stored for the replay and returned in one
        // step.
        if (asked.missing_row)
            return asked.go_on = questions.continue_without_row(asked.question.title, asked.question.text);
        asked.answer = questions.resolve_manual_edit(asked.question);
        return asked.answer != InvoiceQuestions::Answer::cancel;
    }

    InvoiceGenerationResult InvoiceGenerator::finish(DBT& transaction, std::uint64_t invoice_id)
    {
        using Outcome = InvoiceGenerationResult::Outcome;
        InvoiceGenerationResult result;
        const auto order_id = order.get_order_id();
        // Read only after the carry-over, which may have had the total written again. If there is
        // no total row, or its amount is NULL, an empty text is handed to Vtl::Money below instead
        // of touching a row or value that is not there.
        const auto total_rows = transaction.exec(
            "SELECT subtotal FROM kelvane.invoice_records WHERE invoice_record_type='total' AND invoices_id="
                + id_or_null(invoice_id),
            "");
        const Vtl::Money total(total_rows.empty() || total_rows[0]["subtotal"].is_null()
                                   ? std::string()
                                   : std::string(total_rows[0]["subtotal"].c_str()));
        // Written before the commit, so the history row and the invoice are saved together or not
        // at all.
        order.add_history_event(transaction, "invoice", "new invoice: " + total.to_string());
        transaction.commit();
        KV_LOG_INFO << order_id << ": new invoice #" << invoice_id << " for " << total.to_string();

        // Only a committed invoice is news for the CRM.
        if (publish)
            publish(order_id, order.get_deal_id(), total);

        result.outcome = Outcome::generated;
        result.invoice_id = invoice_id;
        result.total = total;
        return result;
    }

    // Returns 0 when no read finds exactly one row. An old 'subtotal' row whose description has
    // changed is still found by the last read if the new invoice has a single 'subtotal' row; with
    // two rows of a type and no matching text, the result is 0 and the user is asked.
    std::uint64_t InvoiceGenerator::find_new_row(DBT& transaction, const InvoiceRow& row, std::uint64_t new_invoice_id)
    {
        // Ends inside an open quote after the type; each entry of `reads` begins by closing it.
        const std::string start = "SELECT * FROM kelvane.invoice_records WHERE invoices_id='"
                                  + std::to_string(new_invoice_id) + "' AND invoice_record_type='"
                                  + transaction.esc(row.type);
        const std::string description = transaction.esc(row.description);
        const std::string notes = transaction.esc(row.additional_notes);
        // From the narrowest match to the widest; a read that finds several rows is as good as none.
        const std::string reads[] = {
            start + "' AND description='" + description + "' AND additional_notes='" + notes + "'",
            start + "' AND description='" + description + "'",
            start + "' AND additional_notes='" + notes + "'",
            start + "'",
        };
        for (const auto& sql : reads)
        {
            const auto found = transaction.exec(sql, "");
            if (found.size() == 1)
                return found[0]["id"].as<std::uint64_t>();
        }
        return 0;
    }

    // Works through the old rows that were edited or deleted by hand; the others are left as the
    // tabs wrote them. When called outside generate_invoice, its questions go straight to the
    // user, because the constructor sets carry_questions to `questions`.
    bool InvoiceGenerator::reapply_manual_edits(DBT& transaction, const std::vector<InvoiceRow>& previous,
                                                std::uint64_t new_invoice_id)
    {
        if (previous.empty())
            return true;
        bool changed = false;
        bool result = true;
        for (const auto& old_row : previous)
        {
            if (!result)
                break;
            if (!old_row.manual_edit && !old_row.manual_delete)
                continue;
            const auto row_label = manual_edit_row_label(old_row);
            KV_LOG_INFO << "need to re-apply some manual changes to this row: " << row_label;

            const auto new_id = find_new_row(transaction, old_row, new_invoice_id);
            if (new_id == 0)
            {
                // On false, `continue` leads to the check at the top of the loop, which then ends
                // it.
                result = carry_questions->continue_without_row(row_label, row_not_found_text());
                continue;
            }

            if (old_row.manual_delete)
            {
                toggle_invoice_record_delete(transaction, new_id);
                changed = true;
            }
            if (old_row.manual_edit)
            {
                // Read once for all six fields. Writing one carried field does not upset the later
                // comparisons, since each field is compared only with its own old value.
                const auto new_row = read_row(transaction, new_id);
                for (const auto& field : compare_fields(old_row, new_row))
                {
                    if (!result)
                        break;
                    if (field.differs)
                        result = resolve_manual_edit_conflict(transaction, changed, new_id, field.column, field.label,
                                                              row_label, field.old_shown, field.old_stored,
                                                              field.new_shown);
                }
            }
            if (result && changed)
            {
                // Read again because the answers above may have updated the row; new_row still
                // holds the values from before.
                const auto row = read_row(transaction, new_id);
                // A row of quantity 0 carries its amount in its cost (packaging fee, subtotal, taxes, a
                // line added by hand), so only a row with a quantity is priced again.
                Vtl::Money cost = row.subtotal;
                // Deletion comes first, so a deleted row costs nothing even if it has a quantity.
                // Otherwise a carried quantity of 2 at $40.00, with $5.00 adjustment per unit and
                // an adjustment of -$10.00, is priced at 2 × $45.00 - $10.00 = $80.00.
                if (old_row.manual_delete)
                    cost = Vtl::Money(0);
                else if (row.quantity > 0.0)
                    cost = (row.unit_price + row.adjustment_per_unit) * row.quantity + row.adjustment;
                // Setting manual_edit marks the new row as edited by hand, so the next generation
                // will pick it up again as an old row to carry over.
                transaction.exec("UPDATE kelvane.invoice_records SET ip_address=INET_CLIENT_ADDR(), "
                                 "manual_edit='TRUE', edited=NOW(), username='"
                                     + transaction.esc(get_user_and_host()) + "', subtotal='"
                                     + transaction.esc(cost.to_string()) + "' WHERE id=" + std::to_string(new_id),
                                 "");
            }
        }
        if (changed)
        {
            // The customer rows not edited by hand and the total follow the corrected rows.
            const bool retail_sale = order.get_retail_sale();
            // Entries 7 and 8 are the customer and invoice tabs by their position in
            // get_invoice_tabs, so these indexes must follow any change to that array. The
            // customer goes first because the total is computed from its rows.
            const auto tabs = order.get_invoice_tabs();
            for (auto* tab : {tabs[7], tabs[8]})
                if (tab != nullptr)
                    tab->try_rebuild_invoice(transaction, new_invoice_id, retail_sale);
        }
        return result;
    }

    // Returns false only for a cancel; both other answers let the carry-over continue. `changed`
    // is set but never cleared here, so an earlier change stays noted when the user takes the new
    // value for a later field.
    bool InvoiceGenerator::resolve_manual_edit_conflict(DBT& transaction, bool& changed, std::uint64_t row_id,
                                                        const std::string& column, const std::string& label,
                                                        const std::string& row_label, const std::string& old_shown,
                                                        const std::string& old_stored, const std::string& new_shown)
    {
        // The column name goes into the statement as it stands, so only the carried columns pass.
        static const std::set<std::string> carried = {"quantity",   "unit_price",  "adjustment_per_unit",
                                                      "adjustment", "description", "additional_notes"};
        // Comes before the question, so that the user is not asked about a field that could not be
        // written.
        if (carried.count(column) == 0)
            throw Vtl::Exception(VTL_HERE, "The invoice column \"" + column + "\" is not carried into a new invoice.", "");
        switch (carry_questions->resolve_manual_edit(manual_edit_question(row_label, label, old_shown, new_shown)))
        {
        case InvoiceQuestions::Answer::use_old:
            KV_LOG_INFO << "row #" << row_id << ": re-applying manual modification:  field '" << column
                        << "' is changing from " << old_shown << " to " << new_shown;
            // Writes old_stored and not old_shown, whose unit text would not fit a number or money
            // column.
            transaction.exec("UPDATE kelvane.invoice_records SET " + column + "='" + transaction.esc(old_stored)
                                 + "' WHERE id=" + std::to_string(row_id),
                             "");
            changed = true;
            return true;
        case InvoiceQuestions::Answer::use_new:
            return true;
        case InvoiceQuestions::Answer::cancel:
            break;
        }
        return false;
    }
}
