#pragma once
#include <string>

#include "InvoiceChecks.h"

// The texts of the questions asked while the manual edits of a previous invoice are carried into a new
// one. No window is needed.
namespace KV
{
    /// The title of every question about one carried row: "deleted " for a row deleted by hand, the type,
    /// description, notes and cost joined by " - ", with the empty parts dropped ("other - $5.00").
    std::string manual_edit_row_label(const InvoiceRow& row);

    /// The warning shown when a row edited or deleted by hand has no single counterpart in the new invoice.
    std::string row_not_found_text();

    /// The question about one field that differs between a row edited by hand and the new invoice's.
    struct ManualEditQuestion
    {
        /// The row label (manual_edit_row_label).
        std::string title;
        std::string text;
        /// The captions of the buttons that keep the old and the new value.
        std::string use_old;
        std::string use_new;
    };

    /// The question for the field `label` ("quantity", "unit price", …) of the row `row_label`, with the
    /// two values as shown. Captions name the trimmed values, or the label when either value as given is
    /// longer than 19 characters.
    ManualEditQuestion manual_edit_question(const std::string& row_label, const std::string& label,
                                            const std::string& old_shown, const std::string& new_shown);
}
