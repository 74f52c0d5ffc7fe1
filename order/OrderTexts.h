#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The order editor's own texts and its progress count, apart from the window so that they are
// tested without one.
namespace KV
{
    /// "This order has " and the modified tabs' names in notebook order: one name gives
    /// "1 tab (customer", two "2 tabs (customer, status", more the count and the first name followed
    /// by ", ..." ("3 tabs (customer, ..."). The closing parenthesis belongs to what the caller adds.
    std::string unsaved_tabs_text(const std::vector<std::string>& tab_names);

    /// The order's stored warnings as shown before printing and after loading: "Order #<id> has the
    /// following warning message" (with "s" for more than one), ":\r\n", then for each message in set
    /// order "\r\n- " and the message.
    std::string warnings_text(std::uint64_t order_id, const std::set<std::string>& messages);

    /// The title of the question asked before printing an order with warnings.
    std::string print_warnings_title(std::uint64_t order_id);

    /// An order as the texts name it: "order #<id>", or "the new order" for order id 0 (a new order
    /// has no number before its first save is over).
    std::string order_name(std::uint64_t order_id);

    /// The title of the question asked before closing an order with unsaved changes: "Close new order?"
    /// for order id 0, else "Close order #<id>?".
    std::string close_question_title(std::uint64_t order_id);

    /// The title of the box of a save that failed: "Failed to save order #<id>!", or "Failed to save
    /// the new order!" for a new order (the id its rolled-back save drew names no order).
    std::string save_failed_title(std::uint64_t order_id);

    /// The text of that box when the save was cut off by the connection to the database lost: nothing
    /// of it was stored, the changes are still in the editor and can be saved again.
    std::string save_lost_connection_text();

    /// The text of the box (write_refused_title) of a write that acts at once cut off by the connection
    /// to the database lost: nothing was changed, and it can be done again.
    std::string change_lost_connection_text();

    /// The title of the box of a save whose commit the connection to the database was lost during,
    /// which the server, reached again, showed to have arrived: "Order #<id> saved".
    std::string saved_after_doubt_title(std::uint64_t order_id);

    /// The text of that box: the connection was lost during the commit, the database was reached
    /// again and shows the save arrived.
    std::string saved_after_doubt_text(std::uint64_t order_id);

    /// The title of the box of a save whose commit the connection to the database was lost during,
    /// while the server cannot be reached to tell whether it arrived: "Order #<id> may not be saved",
    /// or for a new order (stored as `order_id` if it arrived) "The new order may not be saved".
    std::string save_in_doubt_title(std::uint64_t order_id, bool new_order);

    /// The text of that box: the save may or may not have arrived; the changes are still in the
    /// editor, and the next save finds out first and stores the order once.
    std::string save_in_doubt_text(std::uint64_t order_id, bool new_order);

    /// The text of the box of a write that acts at once whose commit the
    /// connection to the database was lost during, while the server cannot tell whether it arrived.
    std::string change_in_doubt_text();

    /// The title of that box: "Change of order #<id> may not be stored".
    std::string change_in_doubt_title(std::uint64_t order_id);

    /// The title of the box of an invoice generation whose commit the connection to the database was
    /// lost during, while the server cannot tell whether it arrived: "New invoice of order #<id> may
    /// not be stored".
    std::string invoice_in_doubt_title(std::uint64_t order_id);

    /// The text of that box; `after_save` for the generation that follows a committed save.
    std::string invoice_in_doubt_text(std::uint64_t order_id, bool after_save);

    /// The title of the box of a save that committed, after which the connection to the database was
    /// lost before the editor read the order back: "Order #<id> saved, but not read back".
    std::string saved_not_read_back_title(std::uint64_t order_id);

    /// The text of that box: the order was saved, the editor could not show it as stored (and, with
    /// `invoice_wanted`, no new invoice was generated), and how to see it.
    std::string saved_not_read_back_text(std::uint64_t order_id, bool invoice_wanted);

    /// The title of the box of an invoice generation cut off by the connection to the database lost;
    /// `after_save` for the one that follows a committed save of the order (InvoiceOnSave):
    /// "Order #<id> saved without its new invoice", else "Invoice not created for order #<id>".
    std::string invoice_lost_connection_title(std::uint64_t order_id, bool after_save);

    /// The text of that box: after a save, that the order was saved and its invoice was not, and how
    /// to make it; else that no new invoice was made and the order keeps the one it had.
    std::string invoice_lost_connection_text(std::uint64_t order_id, bool after_save);

    /// The title of the box of a print cut off by the connection to the database lost while its pages
    /// were made, before any was printed: "Order #<id> not printed".
    std::string not_printed_lost_title(std::uint64_t order_id);

    /// The text of that box: nothing was printed, and how to print.
    std::string not_printed_lost_text(std::uint64_t order_id);

    /// The title of the box of a print run whose history rows the connection to the database was lost
    /// before: "Order #<id> printed without its history rows".
    std::string printed_rows_lost_title(std::uint64_t order_id);

    /// The text of that box: the pages were printed, their 'printed' rows were not written.
    std::string printed_rows_lost_text(std::uint64_t order_id);

    /// The title of the box of an order closed while the connection to the database was lost:
    /// "Order #<id> closed, its lock not released".
    std::string closed_lock_kept_title(std::uint64_t order_id);

    /// The text of that box: the order was closed, its changes as they were (saved or dropped); its
    /// editing lock could not be released, and the database releases it with the lost connection.
    std::string closed_lock_kept_text(std::uint64_t order_id);

    /// The title of the box of a press of the lock button cut off by the connection to the database
    /// lost: "Lock of order #<id> not changed".
    std::string lock_lost_title(std::uint64_t order_id);

    /// The text of that box: the lock was not changed here; a lock this program held goes with the
    /// lost connection; how to try again.
    std::string lock_lost_text(std::uint64_t order_id);

    /// The title of the box of an order that could not be opened because the connection to the
    /// database was lost: "Order #<id> not opened".
    std::string open_lost_title(std::uint64_t order_id);

    /// The text of that box: the order was not opened, nothing of it changed, and how to try again.
    std::string open_lost_text(std::uint64_t order_id);

    /// A write of an open order, as the box that refuses it names it: the order's save, or any other
    /// write (invoice generation and the writes that act at once).
    enum class OrderWrite
    {
        save,
        change
    };

    /// Why a write of an open order was refused.
    enum class WriteRefusal
    {
        /// The editor is open read-only.
        read_only,
        /// The editor's program lost the editing lock and another program holds it now.
        held_by_other,
        /// The editor's program lost the editing lock and another program wrote the order meanwhile.
        changed_meanwhile,
        /// The connection to the database was lost and could not be opened again.
        connection_lost
    };

    /// A refused write of an open order, to tell the user once no transaction is open any more.
    struct WriteRefused
    {
        OrderWrite write;
        WriteRefusal why;
        /// Who holds the lock now (held_by_other).
        std::string holder;
    };

    /// "save" or "change": the verb of the refusal's title and log line.
    std::string order_write_verb(OrderWrite write);

    /// The title of the box that refuses a write: "Cannot save " or "Cannot change ", the order_name
    /// and "!".
    std::string write_refused_title(std::uint64_t order_id, OrderWrite write);

    /// The text of that box; `holder` (the lock user, "'unknown'" for none) is named for
    /// held_by_other. A refused save says that the changes are still in the editor; a lost connection
    /// says so.
    std::string write_refused_text(WriteRefusal why, OrderWrite write, const std::string& holder);

    /// The progress of a load or a save: a fraction from 0 to 1, moved on by `step` at every stage.
    struct OrderProgress
    {
        double progress = 0;
        double step = 0;

        /// Starts a load or a save: progress 0, the given step per stage.
        void start(double step_per_stage);
        /// Moves on by one stage: an empty `stage` ends the count (1); otherwise a negative progress
        /// is taken as 0, then the step is added, capped at 1.
        void advance(const std::string& stage);
        /// The log text of the current state: "<id>: status <percent>%: <stage>".
        std::string describe(std::uint64_t order_id, const std::string& stage) const;
    };
}
