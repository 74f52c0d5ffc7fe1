/*
 * Rewrites the calculated rows of an invoice: discounts, packaging fee, subtotal and taxes. The
 * steps pass amounts to each other through the invoice_records table rather than through members,
 * so each reads what earlier ones inserted and their order matters. Rows edited or deleted by hand
 * are kept and decide what is written again. Order, customer, shipping method and terms come from
 * the stored input, while the caller supplies the transaction, which is not committed here.
 */
#include "CustomerInvoiceRows.h"

#include <utility>

#include "KVDatabaseAccess.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "VtlText.h"

namespace
{
    /// The customer record of the cache; an empty record for an id the cache does not hold.
    KV::CustomerRec customer_of(std::uint64_t customer_id)
    {
        const auto found = KV::customers.find(static_cast<std::uint32_t>(customer_id));
        // Id 0 means no customer here, so it gives the empty record even if the cache has an entry
        // under 0.
        if (customer_id == 0 || found == KV::customers.end())
            return {};
        return found->second;
    }

    // Changes only A to Z, so the bytes of accented UTF-8 letters stay intact whatever the locale.
    std::string lower(std::string text)
    {
        for (auto& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return text;
    }
}

// Takes a fraction, so 0.05 is formatted as 5. The percent sign is left to the caller.
std::string KV::invoice_percent_text(double fraction)
{
    return Vtl::toString(fraction * 100.0);
}

// Whole amounts lose their cents: one ending in 35.00 is shown as 35, while 12.50 stays as it is.
std::string KV::minimum_fee_note(const Vtl::Money& minimum)
{
    std::string amount = minimum.to_string();
    const std::string cents = ".00";
    if (amount.size() > cents.size() && amount.compare(amount.size() - cents.size(), cents.size(), cents) == 0)
        amount.erase(amount.size() - cents.size());
    return "minimum " + amount + " fee";
}

// Matches the phrase anywhere in the terms and in any ASCII case, so "NO CHARGE - sample" counts
// too.
bool KV::is_no_charge_terms(const std::string& terms)
{
    return lower(terms).find("no charge") != std::string::npos;
}

KV::CustomerInvoiceRows::CustomerInvoiceRows(CustomerInvoiceInput input_values) : input(std::move(input_values)) {}

// Reads only the first column of the first row, so the statement must put its amount there.
Vtl::Money KV::CustomerInvoiceRows::money_of(DBT& transaction, const std::string& sql)
{
    // A sum over no rows is NULL and a view without the order's row gives nothing: both count as
    // $0.00 rather than failing the invoice.
    const pqxx::result rows = transaction.exec(sql);
    if (rows.empty() || rows[0][0].is_null())
        return Vtl::Money(0);
    return Vtl::Money(std::string(rows[0][0].c_str()));
}

// Clears the automatic rows, then runs the four steps again around whatever was kept by hand.
void KV::CustomerInvoiceRows::rebuild_invoice(DBT& transaction, std::uint64_t invoice_id)
{
    const std::string id = std::to_string(invoice_id);
    // A row deleted by hand is only flagged and stays in the table. That lets the loop below see
    // it and not bring the same row back.
    transaction.exec("DELETE FROM kelvane.invoice_records WHERE invoices_id=" + id +
                     " AND manual_edit=FALSE AND manual_delete=FALSE AND invoice_record_type IN ('discount', 'ship', "
                     "'subtotal', 'tax')");

    // The order is a dependency: the packaging fee reads the discounts, the subtotal sums both,
    // and the taxes are worked out from the subtotal.
    const std::pair<const char*, void (CustomerInvoiceRows::*)(DBT&, std::uint64_t)> kinds[] = {
        {"discount", &CustomerInvoiceRows::add_discount_record},
        {"ship", &CustomerInvoiceRows::add_packaging_fee_record},
        {"subtotal", &CustomerInvoiceRows::add_subtotal_record},
        {"tax", &CustomerInvoiceRows::add_tax_records},
    };
    for (const auto& kind : kinds)
    {
        const std::string of_kind = " AND invoice_record_type='" + std::string(kind.first) + "'";
        // After the DELETE above, a row still found here is one kept by hand. For the packaging
        // fee and the subtotal a single such row replaces the whole step.
        const auto left = transaction.exec("SELECT id FROM kelvane.invoice_records WHERE invoices_id=" + id + of_kind);
        if (left.empty())
        {
            (this->*kind.second)(transaction, invoice_id);
            continue;
        }
        // The discounts and the taxes are rows of their own each: one kept by hand (GST deleted, say)
        // stands only for itself, and the others of its kind are written again.
        if (std::string(kind.first) != "discount" && std::string(kind.first) != "tax")
            continue;
        // The highest id so far separates kept rows from those about to be added, which relies on
        // new ids being larger. With GST kept as 41 and the subtotal at 50, new GST 51 and PST 52
        // are written, then 51 is removed because its description already exists at or below 50.
        // The descriptions thus act as keys, so rewording one stops it matching rows already kept.
        const std::string last = transaction.exec1("SELECT coalesce(max(id), 0) FROM kelvane.invoice_records WHERE "
                                                   "invoices_id=" + id)[0][0].c_str();
        (this->*kind.second)(transaction, invoice_id);
        transaction.exec("DELETE FROM kelvane.invoice_records WHERE invoices_id=" + id + of_kind + " AND id > " + last +
                         " AND description IN (SELECT description FROM kelvane.invoice_records WHERE invoices_id=" +
                         id + of_kind + " AND id <= " + last + ")");
    }
}

// Writes up to two rows: the customer's percentage and the "no charge" row that cancels the goods.
void KV::CustomerInvoiceRows::add_discount_record(DBT& transaction, std::uint64_t invoice_id)
{
    const std::string id = std::to_string(invoice_id);
    // Only record types sorting before 'discount' are summed, so a discount row never enters the
    // base it is calculated from.
    const std::string goods_sql = "SELECT SUM(subtotal) AS subtotal FROM kelvane.invoice_records WHERE "
                                  "invoice_record_type < 'discount' AND invoices_id=" + id;
    const CustomerRec customer = customer_of(input.customer_id);

    const double percent = customer.discount * 100.0;
    if (percent > 0.0)
    {
        const Vtl::Money base = money_of(transaction, goods_sql);
        // The amount is negative so that later sums can simply add it: goods of 200 at 10 percent
        // give 200 * -1 * 10 / 100 = -20.
        const Vtl::Money discount = (Vtl::Money(base * -1.0) * percent) / 100.0;
        const std::string percent_text = Vtl::toString(percent);
        KV_LOG_INFO << input.order_id << ": applying a " << percent_text << "% customer discount for "
                    << discount.to_string();
        transaction.exec("INSERT INTO kelvane.invoice_records (invoices_id, invoice_record_type, description, "
                         "adjustment, additional_notes, subtotal) VALUES (" + id + ", 'discount', " +
                         transaction.quote(percent_text + "% customer discount") + ", " +
                         transaction.quote(discount.to_string()) + ", " +
                         transaction.quote(percent_text + "% x " + base.to_string()) + ", " +
                         transaction.quote(discount.to_string()) + ")");
    }

    if (is_no_charge_terms(input.terms))
    {
        const Vtl::Money base = money_of(transaction, goods_sql);
        // Without a positive goods total there is nothing to cancel, and no row is written.
        if (base > Vtl::Money(0))
            transaction.exec("INSERT INTO kelvane.invoice_records (invoices_id, invoice_record_type, description, "
                             "subtotal ) VALUES (" + id + ", 'discount', 'no charge', " +
                             transaction.quote((Vtl::Money(0) - base).to_string()) + ")");
    }
}

// Charges separate rates on non-DTDB and DTDB goods after discount, subject to the shipping type's
// minimum. The discount rows must already be in the table.
void KV::CustomerInvoiceRows::add_packaging_fee_record(DBT& transaction, std::uint64_t invoice_id)
{
    const std::string id = std::to_string(invoice_id);
    const std::string order = std::to_string(input.order_id);

    // These zeros stand when ship_via names no known shipping type, which ends in a $0.00 fee row.
    double rate = 0.0;
    double dtdb_rate = 0.0;
    Vtl::Money minimum(0);
    const auto shipping =
        transaction.exec("SELECT * FROM kelvane.shipping_types WHERE name=" + transaction.quote(input.ship_via));
    if (!shipping.empty())
    {
        // A NULL percentage fails here with the database library's conversion error.
        rate = shipping[0]["packaging_fee_percentage"].as<double>();
        dtdb_rate = shipping[0]["packaging_fee_percentage_dtdb"].as<double>();
        const auto field = shipping[0]["packaging_fee_minimum"];
        if (!field.is_null())
            minimum = Vtl::Money(std::string(field.c_str()));
    }

    // These totals and the discount sum below are looked up by order, whereas the other steps
    // select by invoice.
    Vtl::Money goods = money_of(transaction, "SELECT total FROM kelvane.count_non_dtdb_invoice_records WHERE orders_id=" + order);
    Vtl::Money boxes = money_of(transaction, "SELECT total FROM kelvane.count_dtdb_invoice_records     WHERE orders_id=" + order);
    const auto discount_rows = transaction.exec("SELECT SUM(subtotal) AS discount FROM kelvane.invoice_records_per_order "
                                                "WHERE orders_id=" + order + " AND invoice_record_type='discount'");

    // Serves as the divisor for the split below, so a zero total skips it.
    const Vtl::Money all = goods + boxes;
    if (!discount_rows.empty() && all.is_non_zero())
    {
        const Vtl::Money discount = discount_rows[0][0].is_null() ? Vtl::Money(0)
                                                                   : Vtl::Money(std::string(discount_rows[0][0].c_str()));
        // Splits the discount in proportion to value. With goods 300, boxes 100 and a discount of
        // -40, the share is 0.75, giving -30 and -10 and leaving 270 and 90.
        const double share = goods.to_double() / all.to_double();
        const Vtl::Money goods_discount = discount * share;
        // Taken as the remainder instead of a second multiplication, so the two parts add up to
        // the discount despite rounding.
        const Vtl::Money boxes_discount = discount - goods_discount;
        KV_LOG_INFO << input.order_id << ": discount is " << discount.to_string() << ", of which "
                    << goods_discount.to_string() << " is for non-DTDB, and " << boxes_discount.to_string()
                    << " is for DTDB";
        goods += goods_discount;
        boxes += boxes_discount;
    }

    const Vtl::Money goods_fee = goods * rate;
    const Vtl::Money boxes_fee = boxes * dtdb_rate;
    const Vtl::Money fee = goods_fee + boxes_fee;

    const std::string insert = "INSERT INTO kelvane.invoice_records (invoices_id, invoice_record_type, description, ";
    // Tested before the minimum, so an order with no fee is not raised to the minimum.
    if (fee == Vtl::Money(0))
    {
        transaction.exec(insert + "subtotal) VALUES (" + id + ", 'ship', 'Packaging fee', '$0.00')");
    }
    else if (minimum > fee)
    {
        // One row at the minimum replaces both parts: a fee of 22.50 against a minimum of 25 is
        // billed as 25. A fee equal to the minimum goes to the branch below.
        transaction.exec(insert + "additional_notes, subtotal) VALUES (" + id + ", 'ship', 'Packaging fee', " +
                         transaction.quote(minimum_fee_note(minimum)) + ", " + transaction.quote(minimum.to_string()) +
                         ")");
    }
    else
    {
        // Each part with a fee gets its own row, and the note shows the rate and the discounted
        // amount it was applied to.
        if (goods_fee.is_non_zero())
            transaction.exec(insert + "additional_notes, subtotal) VALUES (" + id + ", 'ship', 'Packaging fee', " +
                             transaction.quote(invoice_percent_text(rate) + "% x " + goods.to_string() + " (packaging)") +
                             ", " + transaction.quote(goods_fee.to_string()) + ")");
        if (boxes_fee.is_non_zero())
            transaction.exec(insert + "additional_notes, subtotal) VALUES (" + id + ", 'ship', 'Packaging fee', " +
                             transaction.quote(invoice_percent_text(dtdb_rate) + "% x " + boxes.to_string() + " (dtdb)") +
                             ", " + transaction.quote(boxes_fee.to_string()) + ")");
    }
}

// Sums the record types sorting before 'subtotal', so the goods, discount and packaging fee rows
// must be written first.
void KV::CustomerInvoiceRows::add_subtotal_record(DBT& transaction, std::uint64_t invoice_id)
{
    const std::string id = std::to_string(invoice_id);
    const Vtl::Money subtotal = money_of(transaction, "SELECT SUM(subtotal) AS subtotal FROM kelvane.invoice_records "
                                                      "WHERE invoice_record_type < 'subtotal' AND invoices_id=" + id);
    transaction.exec("INSERT INTO kelvane.invoice_records (invoices_id, invoice_record_type, description, subtotal) "
                     "VALUES (" + id + ", 'subtotal', 'Subtotal', " + transaction.quote(subtotal.to_string()) + ")");
}

void KV::CustomerInvoiceRows::add_tax_records(DBT& transaction, std::uint64_t invoice_id)
{
    const std::string id = std::to_string(invoice_id);
    // Reads the stored subtotal row instead of summing again, so a subtotal edited by hand is also
    // what gets taxed.
    const Vtl::Money base = money_of(transaction, "SELECT SUM(subtotal) AS subtotal FROM kelvane.invoice_records "
                                                  "WHERE invoice_record_type='subtotal' AND invoices_id=" + id);
    const double gst = default_values.gst;
    const double hst = default_values.hst;
    const double pst = default_values.pst;

    // The name goes into the SQL unquoted, so pass only fixed literals; notes and amount are
    // quoted.
    const auto add_tax = [&](const char* name, const std::string& notes, const Vtl::Money& amount) {
        transaction.exec("INSERT INTO kelvane.invoice_records (invoices_id, invoice_record_type, description, "
                         "additional_notes, subtotal ) VALUES (" + id + ", 'tax', '" + name + "', " +
                         transaction.quote(notes) + ", " + transaction.quote(amount.to_string()) + ")");
    };
    // Rates are fractions, and one of 0 leaves its tax out. Each tax applies to the same base,
    // never to another tax: 200 at 0.05 gives 10.
    if (gst > 0.0)
        add_tax("GST", invoice_percent_text(gst) + "% x " + base.to_string(), base * gst);
    if (hst > 0.0)
        add_tax("HST", invoice_percent_text(hst) + "% x " + base.to_string(), base * hst);
    if (pst > 0.0)
    {
        // An exempt customer still gets a PST row, at zero, so that the invoice states the reason.
        if (customer_of(input.customer_id).pst_exempt)
            add_tax("PST", "PST exemption", Vtl::Money(0));
        else
            add_tax("PST", invoice_percent_text(pst) + "% x " + base.to_string(), base * pst);
    }
}
