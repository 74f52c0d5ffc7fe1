/*
 * Composes user-facing strings purely from its arguments, keeping no state between calls. The row
 * label is made first and handed to the question builder, which uses it unchanged as the title.
 * The missing-row warning is fixed text and depends on neither.
 */
#include "InvoiceCarryOver.h"

#include "VtlText.h"

namespace KV
{
    std::string manual_edit_row_label(const InvoiceRow& row)
    {
        // With type "other", cost "$5.00" and two empty middle parts this gives "other -  -  -
        // $5.00"; the loop cuts three characters twice, leaving "other - $5.00". Each pass
        // shortens the string, so the loop ends.
        std::string label = (row.manual_delete ? "deleted " : "") + row.type + " - " + row.description + " - "
                            + row.additional_notes + " - " + row.subtotal.to_string();
        // An empty part leaves " -  -" behind; dropping one " - " of it joins its neighbours.
        for (auto at = label.find(" -  -"); label.size() > 4 && at != std::string::npos; at = label.find(" -  -"))
            label.erase(at, 3);
        return label;
    }

    std::string row_not_found_text()
    {
        // The text does not identify the row, so that is left to the caller.
        return "The previous invoice has manual edits to a row that normally would be duplicated, but this row "
               "wasn't found in the new invoice.\r\n\r\nPlease make sure you understand what this means:\r\n\r\n"
               "THIS ROW DOES NOT EXIST IN THE NEW INVOICE!\r\nSOME MODIFICATIONS TO THE INVOICE WILL BE LOST IF "
               "YOU CONTINUE!\r\n\r\n(Perhaps a new row needs to be manually added, or maybe this row no longer "
               "applies?)\r\n\r\nIf you continue with the new invoice, please make sure you copy down the "
               "information for this row and re-apply the modifications if necessary.";
    }

    ManualEditQuestion manual_edit_question(const std::string& row_label, const std::string& label,
                                            const std::string& old_shown, const std::string& new_shown)
    {
        const auto old_value = Vtl::trimmed(old_shown);
        const auto new_value = Vtl::trimmed(new_shown);
        ManualEditQuestion question;
        question.title = row_label;
        question.text = "A difference in a manually edited row was detected between the previous and new "
                        "invoice.\r\n\r\nOld "
                        + label + ": " + old_value + ".\r\n\r\nNew " + label + ": " + new_value + ".\r\n";
        // Length is measured before trimming, so padding counts: 19 characters still fit, 20 do
        // not. One long value switches both captions to the field label, keeping the buttons
        // parallel; the question text still carries both trimmed values in full.
        const bool long_values = old_shown.size() > 19 || new_shown.size() > 19;
        question.use_old = "Use old " + (long_values ? label : old_value);
        question.use_new = "Use new " + (long_values ? label : new_value);
        return question;
    }
}
