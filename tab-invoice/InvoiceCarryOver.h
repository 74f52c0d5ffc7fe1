#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <pqxx/pqxx>

#include "VtlMoney.h"

// The rows of an order's invoice as the invoice tab loads them, and the texts of the questions asked
// while the manual edits of a previous invoice are carried into a new one. No window is needed.
namespace KV
{
    class DatabaseAccess;
    class DBT;

    /// One row of kelvane.invoice_records as the invoice tab loads it.
    struct InvoiceRow
    {
        std::uint64_t id = 0;
        std::string type;
        std::string description;
        /// Column additional_notes.
        std::string notes;
        double quantity = 0.0;
        /// The database's own text of `quantity` ("1", "3.12"): what the tab shows and what a carried
        /// quantity writes back.
        std::string quantity_as_text;
        std::string quantity_text;
        Vtl::Money unit_price;
        std::string unit_text;
        Vtl::Money adjustment_per_unit;
        Vtl::Money adjustment;
        Vtl::Money subtotal;
        bool manual_edit = false;
        bool manual_delete = false;
        std::string username;
    };

    /// The invoice tab's load: every row of the order's invoice, by type and then by id.
    std::string invoice_rows_sql(std::uint64_t order_id);

    /// A row read by column name from a result of invoice_rows_sql or of "SELECT * FROM
    /// kelvane.invoice_records": NULL texts and money read as empty and $0.00; a NULL quantity or manual
    /// flag throws the database library's conversion error.
    InvoiceRow invoice_row_from(const pqxx::row& row);
    std::vector<InvoiceRow> invoice_rows_from(const pqxx::result& rows);

    /// The order's invoice rows, read outside any transaction as the invoice tab reads them. A failure
    /// has been reported by the database layer and is thrown.
    std::vector<InvoiceRow> read_invoice_rows(DatabaseAccess& db, std::uint64_t order_id);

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

    /// Flips the manual deletion of one row and sets its cost: the cost rule for a row that is restored,
    /// $0.00 for a row that is deleted; records the user, address and time. Commits nothing. Fails
    /// (reported) when the row does not exist.
    void toggle_invoice_record_delete(DBT& transaction, std::uint64_t row_id);

    /// The invoice tab's own rows of a new invoice: the 'total' rows are replaced by one "Total" holding
    /// the sum of the 'subtotal' and 'tax' rows (rows deleted by hand hold $0.00). Commits nothing.
    void write_invoice_total(DBT& transaction, std::uint64_t invoice_id);
}
