/*
 * Composes the order editor's titles and messages and keeps the progress count of a load or save.
 * The texts about a lost connection differ by when it was lost: before a commit nothing was
 * stored, during a commit the result is unknown, and after it the order is saved but a later step
 * is missing. Callers have to pick the function that fits that moment, because each text tells the
 * user whether to repeat the action. Only OrderProgress holds state: start sets it, advance moves
 * it and describe reads it.
 */
#include "OrderTexts.h"

#include <algorithm>
#include <sstream>

#include "KVIdentity.h"

std::string KV::unsaved_tabs_text(const std::vector<std::string>& tab_names)
{
    std::string text = "This order has ";
    switch (tab_names.size())
    {
        case 1:
            return text + "1 tab (" + tab_names[0];
        case 2:
            return text + "2 tabs (" + tab_names[0] + ", " + tab_names[1];
        // Kept apart from the default case, which reads the first name and so needs a non-empty
        // list.
        case 0:
            return text + "0 tabs (";
        default:
            return text + std::to_string(tab_names.size()) + " tabs (" + tab_names[0] + ", ...";
    }
}

std::string KV::warnings_text(std::uint64_t order_id, const std::set<std::string>& messages)
{
    std::string text = "Order #" + std::to_string(order_id) + " has the following warning message";
    // The set has already merged equal messages, so two identical warnings count as one and the
    // heading stays singular.
    if (messages.size() > 1)
        text += "s";
    text += ":\r\n";
    for (const auto& message : messages)
        text += "\r\n" + get_dash_text() + " " + message;
    return text;
}

std::string KV::print_warnings_title(std::uint64_t order_id)
{
    return "Print order #" + std::to_string(order_id) + " with warnings?";
}

std::string KV::order_name(std::uint64_t order_id)
{
    // Id 0 marks an order that has no number yet, so titles built on this never show "#0".
    return order_id == 0 ? std::string("the new order") : "order #" + std::to_string(order_id);
}

std::string KV::close_question_title(std::uint64_t order_id)
{
    if (order_id == 0)
        return "Close new order?";
    return "Close order #" + std::to_string(order_id) + "?";
}

std::string KV::save_failed_title(std::uint64_t order_id)
{
    return "Failed to save " + order_name(order_id) + "!";
}

std::string KV::save_lost_connection_text()
{
    // Holds only when the connection went before the commit; for a loss during the commit,
    // save_in_doubt_text makes no such promise.
    return "The connection to the database was lost while the order was being saved, so nothing of this save was "
           "stored. Your changes are still in the editor: save again once the database can be reached.";
}

std::string KV::change_lost_connection_text()
{
    // The counterpart of save_lost_connection_text for writes that act at once: no edits wait in
    // the editor, so the user has to repeat the action itself.
    return "The connection to the database was lost while the change was being written, so nothing was changed. "
           "Do it again once the database can be reached.";
}

std::string KV::saved_after_doubt_title(std::uint64_t order_id)
{
    return "Order #" + std::to_string(order_id) + " saved";
}

std::string KV::saved_after_doubt_text(std::uint64_t order_id)
{
    const std::string number = "#" + std::to_string(order_id);
    return "The connection to the database was lost while order " + number + " was being committed. It was opened "
           "again, and the database shows that the save arrived: order " + number + " is saved.";
}

std::string KV::save_in_doubt_title(std::uint64_t order_id, bool new_order)
{
    // new_order is passed separately because order_id is not 0 here: it is the number the order
    // has if the commit arrived. The title leaves that number out, while the text names it.
    if (new_order)
        return "The new order may not be saved";
    return "Order #" + std::to_string(order_id) + " may not be saved";
}

std::string KV::save_in_doubt_text(std::uint64_t order_id, bool new_order)
{
    const std::string number = "#" + std::to_string(order_id);
    // The two fragments differ in what is in doubt: for a new order whether it exists at all, for
    // a stored one whether it holds the changes.
    const std::string what = new_order ? "the new order was being committed as order " + number
                                       : "order " + number + " was being committed";
    const std::string may = new_order ? "order " + number + " may or may not exist now"
                                      : "order " + number + " may or may not hold your changes";
    // Promises that the next save first finds out what was stored and does not store the order
    // twice, so this wording depends on how the save behaves and has to change with it.
    return "The connection to the database was lost while " + what + ", and the database cannot be reached to "
           "find out whether the save arrived: " + may + ". Your changes are still in the editor. Save again once "
           "the database can be reached: the save finds out first, and stores the order once. To see what is "
           "stored instead, close the order without saving and open order " + number + " once the database can be "
           "reached.";
}

std::string KV::change_in_doubt_text()
{
    // Sends the user to reopen the order instead of repeating the change, since a repeat could
    // apply it a second time.
    return "The connection to the database was lost while the change was being committed, and the database cannot "
           "be reached to find out whether it arrived: the change may or may not have been written. Close the order "
           "and open it again once the database can be reached to see what is stored.";
}

std::string KV::change_in_doubt_title(std::uint64_t order_id)
{
    return "Change of order #" + std::to_string(order_id) + " may not be stored";
}

std::string KV::invoice_in_doubt_title(std::uint64_t order_id)
{
    return "New invoice of order #" + std::to_string(order_id) + " may not be stored";
}

std::string KV::invoice_in_doubt_text(std::uint64_t order_id, bool after_save)
{
    const std::string number = "#" + std::to_string(order_id);
    // The parentheses keep the choice to the opening words; without them the rest of the sentence
    // would belong to the second branch only.
    return (after_save ? "Order " + number + " was saved, but the" : std::string("The"))
           + " connection to the database was lost while its new invoice was being committed, and the database "
             "cannot be reached to find out whether the invoice arrived: order " + number
           + " may have the new invoice or keep the one it had. Once the database can be reached, close the order "
             "and open it again to see which, and press \"generate invoice\" on the invoice tab if it is the old one.";
}

std::string KV::saved_not_read_back_title(std::uint64_t order_id)
{
    return "Order #" + std::to_string(order_id) + " saved, but not read back";
}

std::string KV::saved_not_read_back_text(std::uint64_t order_id, bool invoice_wanted)
{
    // invoice_wanted is tested twice, for the missing invoice and for the closing advice, so both
    // parts of the message agree. Without it the text ends after the advice to reopen the order.
    return "Order #" + std::to_string(order_id) + " was saved, but the connection to the database was lost right "
           "after, so the editor could not read it back" + (invoice_wanted ? ", and no new invoice was generated" : "")
           + ". Close the order and open it again once the database can be reached"
           + (invoice_wanted ? ", then press \"generate invoice\" on its invoice tab." : ".");
}

std::string KV::invoice_lost_connection_title(std::uint64_t order_id, bool after_save)
{
    if (after_save)
        return "Order #" + std::to_string(order_id) + " saved without its new invoice";
    return "Invoice not created for order #" + std::to_string(order_id);
}

std::string KV::invoice_lost_connection_text(std::uint64_t order_id, bool after_save)
{
    const std::string number = "#" + std::to_string(order_id);
    // After a save the message must first say that the order itself is stored, or the user might
    // take the failed invoice for a failed save.
    if (after_save)
        return "Order " + number + " was saved, but its new invoice was not generated: the connection to the "
               "database was lost while the invoice was being made, and the order keeps the invoice it had "
               "before. Once the database can be reached, press \"generate invoice\" on the invoice tab to make "
               "the new one.";
    return "The connection to the database was lost while the invoice was being made, so no new invoice was "
           "generated: order " + number + " keeps the invoice it had. Press \"generate invoice\" again once the "
           "database can be reached.";
}

std::string KV::not_printed_lost_title(std::uint64_t order_id)
{
    return "Order #" + std::to_string(order_id) + " not printed";
}

std::string KV::not_printed_lost_text(std::uint64_t order_id)
{
    // Fits only a loss before the first page went out; once pages are printed,
    // printed_rows_lost_text applies.
    return "Nothing of order #" + std::to_string(order_id) + " was printed: the connection to the database was lost "
           "while its pages were being made. Print again once the database can be reached.";
}

std::string KV::printed_rows_lost_title(std::uint64_t order_id)
{
    return "Order #" + std::to_string(order_id) + " printed without its history rows";
}

std::string KV::printed_rows_lost_text(std::uint64_t order_id)
{
    // Says that the pages are complete so that the user does not print again just to fill the gap
    // in the history.
    return "Order #" + std::to_string(order_id) + " was printed, but its history rows were not written: the "
           "connection to the database was lost. The printed pages are complete; only the order's history does not "
           "show this print.";
}

std::string KV::closed_lock_kept_title(std::uint64_t order_id)
{
    return "Order #" + std::to_string(order_id) + " closed, its lock not released";
}

std::string KV::closed_lock_kept_text(std::uint64_t order_id)
{
    // The order can already be opened for editing while the lock still shows the old name, so the
    // text prepares the user for that.
    return "Order #" + std::to_string(order_id) + " was closed, but the connection to the database was lost, so "
           "its editing lock could not be released here. The database releases it by itself with the lost "
           "connection: the order can be opened for editing again, though its lock may still show your name until "
           "then.";
}

std::string KV::lock_lost_title(std::uint64_t order_id)
{
    return "Lock of order #" + std::to_string(order_id) + " not changed";
}

std::string KV::lock_lost_text(std::uint64_t order_id)
{
    // Speaks of a lock this program held only in general terms, because the button may have been
    // pressed to take a lock as well as to release one.
    return "The connection to the database was lost, so the editing lock of order #" + std::to_string(order_id)
           + " was not changed here. A lock this program held is released by the database with the lost "
             "connection. Press the lock button again once the database can be reached.";
}

std::string KV::open_lost_title(std::uint64_t order_id)
{
    return "Order #" + std::to_string(order_id) + " not opened";
}

std::string KV::open_lost_text(std::uint64_t order_id)
{
    return "The order was not opened: the connection to the database was lost while order #" + std::to_string(order_id)
           + " was being read. Nothing of it was changed. Open it again once the database can be reached.";
}

std::string KV::order_write_verb(OrderWrite write)
{
    return write == OrderWrite::save ? "save" : "change";
}

std::string KV::write_refused_title(std::uint64_t order_id, OrderWrite write)
{
    // For example, a refused save with order id 0 reads "Cannot save the new order!", and a
    // refused change of order 52 "Cannot change order #52!".
    return "Cannot " + order_write_verb(write) + " " + order_name(order_id) + "!";
}

std::string KV::write_refused_text(WriteRefusal why, OrderWrite write, const std::string& holder)
{
    const bool save = write == OrderWrite::save;
    // Answered before the outcome sentence is built, so a read-only refusal ends with the advice
    // about CTRL+L and says nothing about the editor's changes.
    if (why == WriteRefusal::read_only)
        return std::string("This order is read-only and cannot be ") + (save ? "saved" : "changed")
               + ". Please use CTRL+L to manage lock/unlock access rights, and then try again.";
    // Both sentences start with a space because they are appended directly to a finished sentence.
    const std::string outcome =
        save ? " The order was not saved; your changes are still in the editor." : " Nothing was changed.";
    if (why == WriteRefusal::connection_lost)
        return "The connection to the database was lost and could not be opened again." + outcome;
    // Only held_by_other and changed_meanwhile get this far, and both mean a lost lock. A new
    // WriteRefusal value without its own branch above would be reported as a change by another
    // program.
    std::string text = "This program lost the editing lock of this order";
    text += why == WriteRefusal::held_by_other ? ", and it is now held by " + holder + "."
                                               : ".\r\nThe order was changed by another program meanwhile.";
    return text + outcome;
}

void KV::OrderProgress::start(double step_per_stage)
{
    // Resets the count, so one object can serve several loads and saves in turn.
    progress = 0;
    step = step_per_stage;
}

void KV::OrderProgress::advance(const std::string& stage)
{
    // An empty stage is the end signal and jumps to 1 whatever the step, so a run that reports
    // fewer stages than planned still finishes full.
    if (stage.empty())
    {
        progress = 1;
        return;
    }
    if (progress < 0)
        progress = 0;
    // With a step of 0.25 the stages give 0.25, 0.5, 0.75 and 1; a fifth stage stays at 1 because
    // of the cap.
    progress = std::min(1.0, progress + step);
}

std::string KV::OrderProgress::describe(std::uint64_t order_id, const std::string& stage) const
{
    std::ostringstream text;
    // Default stream formatting keeps six significant digits, so 0.25 is logged as 25% and a third
    // as 33.3333%.
    text << order_id << ": status " << progress * 100 << "%: " << stage;
    return text.str();
}
