/*
 * Turns query results into typed invoice rows, judges whether they add up, and prepares the texts
 * shown for them. The statement from invoice_rows_sql supplies the columns that from_row looks up
 * by name; invoice_rows_of builds the vector that check_invoice then works through.
 * invoice_cell_look starts from a field's text instead of a loaded row. The functions share no
 * state, so the only order between them is that rows must be loaded before they are checked.
 */
#include "InvoiceChecks.h"

#include "InvoiceRecords.h"
#include "KVRowFields.h"
#include "KVUtilities.h"

namespace
{
    // check_invoice tests for the same three names in its own branches, so a new summary type has
    // to be added in both places.
    bool is_summary_type(const std::string& type)
    {
        return type == "subtotal" || type == "tax" || type == "total";
    }
}

KV::InvoiceRow KV::InvoiceRow::from_row(const pqxx::row& row)
{
    using namespace row_fields;
    InvoiceRow r;
    r.id = required<std::uint64_t>(row, "id");
    r.type = text(row, "invoice_record_type");
    r.description = text(row, "description");
    r.additional_notes = text(row, "additional_notes");
    // The quantity column is read twice: here as a number for arithmetic, and on the next line as
    // text, so that no conversion from double alters what is shown or written back.
    r.quantity = required<double>(row, "quantity");
    r.quantity_as_text = text(row, "quantity");
    r.quantity_text = text(row, "quantity_text");
    r.unit_price = money(row, "unit_price");
    r.unit_text = text(row, "unit_text");
    r.adjustment_per_unit = money(row, "adjustment_per_unit");
    r.adjustment = money(row, "adjustment");
    r.subtotal_text = text(row, "subtotal");
    r.subtotal = Vtl::Money(r.subtotal_text);
    r.manual_edit = required<bool>(row, "manual_edit");
    r.manual_delete = required<bool>(row, "manual_delete");
    r.username = text(row, "username");
    return r;
}

std::string KV::invoice_rows_sql(std::uint64_t order_id)
{
    // from_row finds these columns by name, but the table goes by position, so moving or inserting
    // one here shifts the invoice_column ids.
    return "SELECT id, invoice_record_type, description, additional_notes, quantity, quantity_text, unit_price, "
           "unit_text, adjustment_per_unit, adjustment, subtotal, manual_edit, manual_delete, username FROM "
           "kelvane.invoice_records_per_order WHERE orders_id="
           + id_or_null(order_id) + " ORDER BY invoice_record_type, id";
}

std::vector<KV::InvoiceRow> KV::invoice_rows_of(const pqxx::result& result)
{
    std::vector<InvoiceRow> rows;
    rows.reserve(result.size());
    for (const auto& row : result)
        rows.push_back(InvoiceRow::from_row(row));
    return rows;
}

bool KV::is_active_invoice_row(const InvoiceRow& row)
{
    if (is_summary_type(row.type))
        return true;
    // The cost is compared as text: a row of quantity 0 with "$12.00" counts, one with "$0.00"
    // does not, and a NULL cost, read as empty text, counts as well.
    return !row.manual_delete && (row.quantity != 0.0 || row.subtotal_text != "$0.00");
}

KV::InvoiceVerdict KV::check_invoice(const std::vector<InvoiceRow>& rows)
{
    Vtl::Money subtotal, total, tax, others;
    for (const auto& row : rows)
    {
        // Rows of one type are summed, so several 'tax' rows are allowed. Products of $100.00 and
        // $50.00, a subtotal of $150.00, tax of $12.00 and a total of $162.00 pass both sums
        // below.
        if (row.type == "subtotal")
            subtotal += row.subtotal;
        else if (row.type == "total")
            total += row.subtotal;
        else if (row.type == "tax")
            tax += row.subtotal;
        else
            others += row.subtotal;
    }

    InvoiceVerdict verdict;
    auto fail = [&verdict](std::string message) {
        verdict.problem = true;
        verdict.message = std::move(message);
        return verdict;
    };
    if (subtotal - others != Vtl::Money(0))
        return fail("The subtotal " + subtotal.to_string() + " does not add up to the expected value of "
                    + others.to_string() + ".");
    if (total - subtotal - tax != Vtl::Money(0))
        return fail("The total " + total.to_string() + " does not add up to the expected value of "
                    + (subtotal + tax).to_string() + ".");
    // Both limits are themselves refused: $9,999.99 passes, $10,000.00 does not.
    if (total == Vtl::Money(0) || total < Vtl::Money(0) || total == Vtl::Money(10000)
        || total > Vtl::Money(10000))
        return fail("Unusual invoice total of " + total.to_string() + ".");
    // Deleted and summary rows are passed on too; whether the cost rule binds a row is decided by
    // invoice_record_breaks_cost_rule alone.
    for (const auto& row : rows)
    {
        InvoiceRecordAmounts amounts;
        amounts.quantity = row.quantity;
        amounts.unit_price = row.unit_price;
        amounts.adjustment_per_unit = row.adjustment_per_unit;
        amounts.adjustment = row.adjustment;
        amounts.subtotal = row.subtotal;
        amounts.manual_delete = row.manual_delete;
        if (invoice_record_breaks_cost_rule(amounts))
            return fail("Cost for \"" + row.description + "\" should be " + invoice_record_cost(amounts).to_string()
                        + ".");
    }
    return verdict;
}

std::string KV::invoice_information_text(const std::string& created, const std::string& user,
                                         const std::string& last_saved, bool order_is_newer)
{
    std::string text = "Invoice was generated on " + created + " by " + user + ".\n Order was last saved on "
                       + last_saved + ".";
    if (order_is_newer)
        text += "  Order is newer than the invoice.";
    return text;
}

KV::InvoiceCellLook KV::invoice_cell_look(int column_id, const std::string& field_text)
{
    InvoiceCellLook look;
    look.text = field_text;
    // The cost column is left out, so a cost of "$0.00" stays visible and is drawn red.
    if (column_id != invoice_column::cost && (field_text == "0" || field_text == "$0.00"))
        look.text.clear();
    switch (column_id)
    {
        case invoice_column::quantity:
        case invoice_column::unit_price:
        case invoice_column::adjustment_per_unit:
        case invoice_column::adjustment:
        case invoice_column::cost:
        {
            look.right_aligned = true;
            const Vtl::Money amount(look.text);
            look.red = amount == Vtl::Money(0) || amount < Vtl::Money(0);
            break;
        }
        default:
            break;
    }
    return look;
}

Vtl::Money KV::invoice_restored_cost(double quantity, const Vtl::Money& unit_price,
                                     const Vtl::Money& adjustment_per_unit, const Vtl::Money& adjustment,
                                     const Vtl::Money& cost_before_delete)
{
    // With quantity 0 the formula below would leave only the adjustment; when that is zero too,
    // the old cost is the only record of the amount. Otherwise 3 × ($10.00 + $0.50) + $2.00 gives
    // $33.50.
    if (quantity == 0.0 && !adjustment.is_non_zero())
        return cost_before_delete;
    return (unit_price + adjustment_per_unit) * quantity + adjustment;
}
