/*
 * Streams an invoice as HTML text for the printed page. A first pass over the rows settles whether
 * the main table has five or six columns; header, cells and colspans all follow from that one
 * decision and have to be changed together. A second pass writes the rows, and a smaller table
 * with the order's facts closes the output. Amounts are formatted here and written as they are,
 * while descriptions, notes and typed texts go through html_escape.
 */
#include "InvoiceHtml.h"

#include "InvoiceRecords.h"
#include "KVUtilities.h"

void KV::write_invoice_html(std::ostream& out, const std::vector<InvoiceRow>& rows, const InvoicePageFacts& facts)
{
    if (rows.empty())
        return;

    bool with_adjustment = false;
    for (const auto& row : rows)
        if (row.adjustment_per_unit.is_non_zero() || row.adjustment.is_non_zero())
            with_adjustment = true;
    const int columns = with_adjustment ? 6 : 5;

    // The columns have set shares of the page's width, so that a long text wraps inside its cell and
    // never widens the table past the page; the shares leave the usual texts on one line.
    struct Column
    {
        const char* title;
        int percent;
    };
    // Each set of shares adds up to 100, for instance 28+21+11+14+14+12, so a wider column has to
    // take its percent from another. The array lengths must match the 6 and 5 of `columns`, which
    // bounds the loop that indexes them.
    static const Column with_adjustment_columns[] = {{"Description", 28}, {"Notes", 21}, {"Quantity", 11},
                                                     {"Unit Price", 14},  {"Adjustment", 14}, {"Cost", 12}};
    static const Column plain_columns[] = {
        {"Description", 33}, {"Notes", 25}, {"Quantity", 12}, {"Unit Price", 16}, {"Cost", 14}};
    out << "\t<table class=\"invoicetable\">\n"
        << "\t\t<tr>\n";
    for (int i = 0; i < columns; ++i)
    {
        const auto& column = with_adjustment ? with_adjustment_columns[i] : plain_columns[i];
        out << "\t\t\t<th style=\"width: " << column.percent << "%;\">" << column.title << "</th>\n";
    }
    out << "\t\t</tr>\n";

    // A number stays on one line; the text typed after it may wrap.
    const auto number = [](const std::string& text) {
        return text.empty() ? text : "<span style=\"white-space: nowrap;\">" + text + "</span>";
    };
    // Only the typed text is escaped; `value` must arrive already formatted. With both empty the
    // cell is still written, which keeps the later cells under their headings.
    const auto number_cell = [&number](const std::string& value, const std::string& text) {
        return "\t\t\t<td class=\"number\">" + number(value) + " " + html_escape(text) + "</td>\n";
    };
    bool odd = true;
    for (const auto& row : rows)
    {
        // Skipped before `odd` is flipped, so the stripes alternate over the printed rows only.
        if (!is_active_invoice_row(row))
            continue;

        // Without a quantity and its text, the amounts per unit count as zero. A row with quantity
        // 0, unit price 12.00, a flat adjustment of 5.00 and no texts prints empty quantity and
        // price cells and 5.00 as its adjustment.
        const bool show_quantity = row.quantity != 0.0 || !row.quantity_text.empty();
        const Vtl::Money unit_price = show_quantity ? row.unit_price : Vtl::Money(0);
        const Vtl::Money per_unit = show_quantity ? row.adjustment_per_unit : Vtl::Money(0);
        const bool adjustment_per_unit = per_unit.is_non_zero();
        // One column serves both kinds of adjustment: a non-zero amount per unit takes the cell,
        // and only then is the unit text put after it.
        const Vtl::Money adjustment = adjustment_per_unit ? per_unit : row.adjustment;
        // A price of zero is left blank unless a unit text was typed, which would otherwise stand
        // there without a number.
        const bool show_unit_price = !(unit_price == Vtl::Money(0) && row.unit_text.empty());

        if (row.type == "subtotal")
            out << "\t\t<tr class=\"spacerrow\">\n"
                << "\t\t\t<td colspan=\"" << columns << "\"></td>\n"
                << "\t\t</tr>\n";

        if (row.type == "total")
        {
            // The total, larger than the costs above it, takes the last two columns.
            out << "\t\t\t<tr class=\"darkrow\">\n"
                << "\t\t\t\t<td class=\"big_and_bold\" colspan=\"" << columns - 2 << "\">Total cost:</td>\n"
                << "\t\t\t\t<td class=\"big_and_bold mono number\" colspan=\"2\" style=\"white-space: nowrap;\">"
                << row.subtotal.to_string() << "</td>\n"
                << "\t\t\t</tr>\n";
        }
        else
        {
            out << "\t\t<tr class=\"" << (odd ? "oddrow" : "evenrow") << "\">\n"
                << "\t\t\t<td>" << html_escape(row.description) << "</td>\n"
                << "\t\t\t<td>" << html_escape(row.additional_notes) << "</td>\n"
                << number_cell(show_quantity ? format_typed_number(row.quantity) : std::string(), row.quantity_text)
                << number_cell(show_unit_price ? unit_price.to_string() : std::string(), row.unit_text);
            if (with_adjustment)
                out << number_cell(adjustment.is_non_zero() ? adjustment.to_string() : std::string(),
                                   adjustment_per_unit ? row.unit_text : std::string());
            out << "\t\t\t<td class=\"number\">" << number(row.subtotal.to_string()) << "</td>\n"
                << "\t\t</tr>\n";
        }
        odd = !odd;
    }
    out << "\t</table>\n"
        << "\n";

    out << "\t<table class=\"postinvoice\">\n";
    // The entries refer to the strings in `facts` instead of copying them, which holds because the
    // array ends with this call.
    const struct
    {
        const char* label;
        const std::string& number;
    } numbers[] = {{"GST", facts.gst_number}, {"HST", facts.hst_number}, {"PST", facts.pst_number}};
    for (const auto& n : numbers)
        if (!n.number.empty())
            out << "\t\t<tr><td>" << n.label << " number:</td><td>" << html_escape(n.number) << "</td></tr>\n";
    out << "\t\t<tr><td>Purchase Order:</td><td>" << html_escape(facts.purchase_order) << "</td></tr>\n"
        << "\t\t<tr><td>Shipping:</td><td>" << html_escape(facts.ship_via) << "</td></tr>\n"
        << "\t</table>\n";
}
