/*
 * Prices an invoice row, tests a stored cost against that price, writes quantities as text and
 * inserts a finished row. The insert and the test share one formula, so changing it can make rows
 * stored earlier fail the test. Nothing is kept between calls, and the insert runs in the caller's
 * transaction, which the caller has to commit.
 */
#include "InvoiceRecords.h"

#include <cmath>

#include "KVDatabaseAccess.h"
#include "KVLogging.h"
#include "KVUtilities.h"
#include "VtlText.h"

namespace KV
{
    Vtl::Money invoice_record_cost(const InvoiceRecordAmounts& row)
    {
        if (row.manual_delete)
            return Vtl::Money(0);
        // The adjustment per unit is multiplied with the price, the adjustment is added once:
        // $10.00 plus $0.50 per unit, quantity 3 and adjustment -$1.50 give 31.50 - 1.50 = $30.00.
        return (row.unit_price + row.adjustment_per_unit) * row.quantity + row.adjustment;
    }

    bool invoice_record_cost_is_checked(const InvoiceRecordAmounts& row)
    {
        return !row.manual_delete && row.quantity > 0.0;
    }

    bool invoice_record_breaks_cost_rule(const InvoiceRecordAmounts& row)
    {
        return invoice_record_cost_is_checked(row) && row.subtotal != invoice_record_cost(row);
    }

    std::string format_rounded_number(double x)
    {
        return Vtl::toString(Vtl::roundToCents(x));
    }

    std::string format_typed_number(double x)
    {
        auto text = format_rounded_number(x);
        // "4.0" is cut to "4" while "2.5" stays; a "-0.0" becomes "-0" here and "0" in the return.
        if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
            text.resize(text.size() - 2);
        return text == "-0" ? "0" : text;
    }

    std::string invoice_quantity_text(double quantity, const std::string& text)
    {
        if (text.empty() || text.find(' ') != std::string::npos)
            return text;
        const bool ends_in_s = text.back() == 's';
        if (quantity == 1.0)
            return ends_in_s ? text.substr(0, text.size() - 1) : text;
        return ends_in_s ? text : text + "s";
    }

    void InvoiceRecords::add_invoice_record(DBT& transaction, std::uint64_t invoice_id, const std::string& type,
                                            const std::string& description, double quantity,
                                            const std::string& quantity_text, const Vtl::Money& unit_price,
                                            const std::string& unit_text, const std::string& additional_notes,
                                            const Vtl::Money& adjustment)
    {
        InvoiceRecordAmounts amounts;
        // Rounded before the cost is computed, because the column gets the rounded quantity too:
        // 0.333 at $3.00 is stored as 0.33 and costs $0.99, so the stored row agrees with the cost
        // rule.
        amounts.quantity = Vtl::roundToCents(quantity);
        amounts.unit_price = unit_price;
        amounts.adjustment = adjustment;
        const Vtl::Money cost = invoice_record_cost(amounts);

        KV_LOG_DEBUG << "invoice #" << id_or_null(invoice_id) << ": " << type << ": " << description
                     << ": cost is " << cost.to_string();

        const std::string values[] = {
            transaction.esc(type),
            transaction.esc(description),
            format_rounded_number(quantity),
            transaction.esc(invoice_quantity_text(quantity, quantity_text)),
            transaction.esc(unit_price.to_string()),
            transaction.esc(unit_text),
            transaction.esc(adjustment.to_string()),
            transaction.esc(additional_notes),
            transaction.esc(cost.to_string()),
        };
        std::string sql = "INSERT INTO kelvane.invoice_records ( invoices_id, invoice_record_type, description, "
                          "quantity, quantity_text, unit_price, unit_text, adjustment, additional_notes, subtotal "
                          ") VALUES (" + id_or_null(invoice_id) + ",  '";
        // The statement text already opens the quote of the first value, so each later one first
        // closes the quote before it. The invoice id stands outside the quotes since it can be
        // NULL.
        for (std::size_t i = 0; i < std::size(values); ++i)
            sql += (i == 0 ? "" : "', '") + values[i];
        sql += "'  )";
        transaction.exec(sql, "");
    }
}
