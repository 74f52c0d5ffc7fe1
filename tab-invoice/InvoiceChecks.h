#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <pqxx/pqxx>

#include "VtlMoney.h"

// What the invoice tab reads, checks and shows of an order's invoice rows, without a window: the row as
// loaded, the checks that the invoice adds up, which rows count as active, and the texts of the table
// cells and of the summary line.
namespace KV
{
    /// One loaded invoice row: the columns of the invoice tab's query, in its order (id,
    /// invoice_record_type, description, additional_notes, quantity, quantity_text, unit_price,
    /// unit_text, adjustment_per_unit, adjustment, subtotal, manual_edit, manual_delete, username).
    struct InvoiceRow
    {
        std::uint64_t id = 0;
        std::string type;
        std::string description;
        std::string additional_notes;
        double quantity = 0.0;
        /// The database's own text of `quantity` ("1", "3.12"): what the table shows, and what a
        /// quantity carried into a new invoice writes back.
        std::string quantity_as_text;
        std::string quantity_text;
        Vtl::Money unit_price;
        std::string unit_text;
        Vtl::Money adjustment_per_unit;
        Vtl::Money adjustment;
        Vtl::Money subtotal;
        /// The cost as the server wrote it ("$0.00"): what decides whether an amount-only row is empty.
        std::string subtotal_text;
        bool manual_edit = false;
        bool manual_delete = false;
        std::string username;

        /// The row as read by column name; NULL texts and money read as empty and $0.00. A NULL
        /// quantity, manual_edit or manual_delete fails with the database library's conversion error.
        static InvoiceRow from_row(const pqxx::row& row);
    };

    /// The invoice tab's load: every row of the order `order_id`'s invoice with the columns above, by
    /// type and then by id. Invoice generation keeps these rows as the previous invoice.
    std::string invoice_rows_sql(std::uint64_t order_id);

    /// Every row of a result, in its order (see InvoiceRow::from_row for what fails).
    std::vector<InvoiceRow> invoice_rows_of(const pqxx::result& result);

    /// Whether the printed invoice and the table count the row: 'subtotal', 'tax' and 'total' rows
    /// always; any other row when it is not deleted and its quantity is not 0 or its cost text is not
    /// exactly "$0.00".
    bool is_active_invoice_row(const InvoiceRow& row);

    /// The outcome of the checks of one loaded invoice: the first failed check's message (empty when
    /// all pass) and whether one failed.
    struct InvoiceVerdict
    {
        bool problem = false;
        std::string message;
    };

    /// The checks of an invoice, in order, the first failure winning: the 'subtotal' rows add up to the
    /// rows that are not 'subtotal', 'total' or 'tax'; the 'total' rows add up to the 'subtotal' and
    /// 'tax' rows; the total is above $0.00 and below $10,000.00; every row bound by the cost rule
    /// (invoice_record_breaks_cost_rule) carries its cost. Amounts are equal when less than half a cent
    /// apart. No rows at all give a total of $0.00, which is unusual. Never throws.
    InvoiceVerdict check_invoice(const std::vector<InvoiceRow>& rows);

    /// The summary line of an invoice: "Invoice was generated on <created> by <user>.", a line break,
    /// " Order was last saved on <last saved>." and, when the order is newer than the invoice,
    /// "  Order is newer than the invoice.". The times are shown as given.
    std::string invoice_information_text(const std::string& created, const std::string& user,
                                         const std::string& last_saved, bool order_is_newer);

    /// The table columns: column id N (1 to 11) shows result column N − 1.
    namespace invoice_column
    {
        constexpr int id = 1;
        constexpr int type = 2;
        constexpr int description = 3;
        constexpr int notes = 4;
        constexpr int quantity = 5;
        constexpr int quantity_text = 6;
        constexpr int unit_price = 7;
        constexpr int unit_text = 8;
        constexpr int adjustment_per_unit = 9;
        constexpr int adjustment = 10;
        constexpr int cost = 11;
    }

    /// How one table cell is drawn: its text, right-aligned (the amounts and the quantity) or not, and
    /// red (an amount at or below zero) or black.
    struct InvoiceCellLook
    {
        std::string text;
        bool right_aligned = false;
        bool red = false;
    };

    /// The look of the cell of column `column_id` whose field holds `field_text` (NULL as empty): outside
    /// the "Cost" column "0" and "$0.00" are shown empty; the quantity and the four amount columns are
    /// right-aligned and red at or below zero.
    InvoiceCellLook invoice_cell_look(int column_id, const std::string& field_text);
}

namespace KV
{
    /// The cost a row gets back when its deletion by hand is undone: (unit price + adjustment per unit)
    /// × quantity + adjustment for a quantity other than 0; for a row of quantity 0, its adjustment when
    /// that is not zero, else the cost it had before it was deleted. Never throws.
    Vtl::Money invoice_restored_cost(double quantity, const Vtl::Money& unit_price,
                                     const Vtl::Money& adjustment_per_unit, const Vtl::Money& adjustment,
                                     const Vtl::Money& cost_before_delete);
}
