#include "InvoiceCarryOver.h"

#include "InvoiceRecords.h"
#include "KVDatabaseAccess.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVUtilities.h"
#include "VtlText.h"

namespace
{
    std::string text_of(const pqxx::row& row, const char* column)
    {
        const auto field = row[column];
        return field.is_null() ? std::string() : std::string(field.c_str());
    }

    Vtl::Money money_of(const pqxx::row& row, const char* column)
    {
        return Vtl::Money(text_of(row, column));
    }
}

namespace KV
{
    std::string invoice_rows_sql(std::uint64_t order_id)
    {
        return "SELECT id, invoice_record_type, description, additional_notes, quantity, quantity_text, unit_price, "
               "unit_text, adjustment_per_unit, adjustment, subtotal, manual_edit, manual_delete, username FROM "
               "kelvane.invoice_records_per_order WHERE orders_id="
               + id_or_null(order_id) + " ORDER BY invoice_record_type, id";
    }

    InvoiceRow invoice_row_from(const pqxx::row& row)
    {
        InvoiceRow r;
        r.id = row["id"].as<std::uint64_t>();
        r.type = text_of(row, "invoice_record_type");
        r.description = text_of(row, "description");
        r.notes = text_of(row, "additional_notes");
        r.quantity = row["quantity"].as<double>();
        r.quantity_as_text = row["quantity"].c_str();
        r.quantity_text = text_of(row, "quantity_text");
        r.unit_price = money_of(row, "unit_price");
        r.unit_text = text_of(row, "unit_text");
        r.adjustment_per_unit = money_of(row, "adjustment_per_unit");
        r.adjustment = money_of(row, "adjustment");
        r.subtotal = money_of(row, "subtotal");
        r.manual_edit = row["manual_edit"].as<bool>();
        r.manual_delete = row["manual_delete"].as<bool>();
        r.username = text_of(row, "username");
        return r;
    }

    std::vector<InvoiceRow> invoice_rows_from(const pqxx::result& rows)
    {
        std::vector<InvoiceRow> result;
        result.reserve(rows.size());
        for (const auto& row : rows)
            result.push_back(invoice_row_from(row));
        return result;
    }

    std::vector<InvoiceRow> read_invoice_rows(DatabaseAccess& db, std::uint64_t order_id)
    {
        return invoice_rows_from(db.exec(invoice_rows_sql(order_id), ""));
    }

    std::string manual_edit_row_label(const InvoiceRow& row)
    {
        std::string label = (row.manual_delete ? "deleted " : "") + row.type + " - " + row.description + " - "
                            + row.notes + " - " + row.subtotal.to_string();
        // An empty part leaves " -  -" behind; dropping one " - " of it joins its neighbours.
        for (auto at = label.find(" -  -"); label.size() > 4 && at != std::string::npos; at = label.find(" -  -"))
            label.erase(at, 3);
        return label;
    }

    std::string row_not_found_text()
    {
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
        const bool long_values = old_shown.size() > 19 || new_shown.size() > 19;
        question.use_old = "Use old " + (long_values ? label : old_value);
        question.use_new = "Use new " + (long_values ? label : new_value);
        return question;
    }

    void toggle_invoice_record_delete(DBT& transaction, std::uint64_t row_id)
    {
        const auto row = invoice_row_from(
            transaction.exec1("SELECT * FROM kelvane.invoice_records WHERE id=" + std::to_string(row_id), "")[0]);
        InvoiceRecordAmounts amounts;
        amounts.quantity = row.quantity;
        amounts.unit_price = row.unit_price;
        amounts.adjustment_per_unit = row.adjustment_per_unit;
        amounts.adjustment = row.adjustment;
        // A row deleted now costs nothing; a restored one costs what its amounts say.
        const Vtl::Money cost = row.manual_delete ? invoice_record_cost(amounts) : Vtl::Money(0);
        transaction.exec("UPDATE kelvane.invoice_records SET ip_address=INET_CLIENT_ADDR(), edited=NOW(), username='"
                             + transaction.esc(get_user_and_host()) + "', manual_delete='"
                             + (row.manual_delete ? "FALSE" : "TRUE") + "', subtotal='"
                             + transaction.esc(cost.to_string()) + "' WHERE id=" + std::to_string(row_id),
                         "");
    }

    void write_invoice_total(DBT& transaction, std::uint64_t invoice_id)
    {
        const auto id = id_or_null(invoice_id);
        transaction.exec("DELETE from kelvane.invoice_records WHERE invoices_id=" + id
                             + " AND invoice_record_type = 'total'",
                         "");
        const auto sum = transaction.exec("SELECT SUM(subtotal) FROM kelvane.invoice_records WHERE "
                                          "invoice_record_type IN ('subtotal', 'tax') AND invoices_id="
                                              + id,
                                          "");
        const Vtl::Money total(sum.empty() || sum[0]["sum"].is_null() ? std::string() : std::string(sum[0]["sum"].c_str()));
        transaction.exec("INSERT INTO kelvane.invoice_records (invoices_id, invoice_record_type, description, "
                         "quantity, unit_price, subtotal) VALUES ("
                             + id + ", 'total', 'Total', 0, 0, '" + transaction.esc(total.to_string()) + "')",
                         "");
    }
}
