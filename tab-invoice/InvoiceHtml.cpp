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

    out << "\t<table class=\"invoicetable\">\n"
        << "\t\t<tr>\n"
        << "\t\t\t<th>Description</th>\n"
        << "\t\t\t<th>Notes</th>\n"
        << "\t\t\t<th>Quantity</th>\n"
        << "\t\t\t<th>Unit Price</th>\n";
    if (with_adjustment)
        out << "\t\t\t<th>Adjustment</th>\n";
    out << "\t\t\t<th>Cost</th>\n"
        << "\t\t</tr>\n";

    const char* const number_cell = "\t\t\t<td style=\"white-space: nowrap;\" class=\"number\">";
    bool odd = true;
    for (const auto& row : rows)
    {
        if (!is_active_invoice_row(row))
            continue;

        const bool show_quantity = row.quantity != 0.0 || !row.quantity_text.empty();
        const Vtl::Money unit_price = show_quantity ? row.unit_price : Vtl::Money(0);
        const Vtl::Money per_unit = show_quantity ? row.adjustment_per_unit : Vtl::Money(0);
        const bool adjustment_per_unit = per_unit.is_non_zero();
        const Vtl::Money adjustment = adjustment_per_unit ? per_unit : row.adjustment;
        const bool show_unit_price = !(unit_price == Vtl::Money(0) && row.unit_text.empty());

        if (row.type == "subtotal")
            out << "\t\t<tr class=\"spacerrow\">\n"
                << "\t\t\t<td colspan=\"" << columns << "\"></td>\n"
                << "\t\t</tr>\n";

        if (row.type == "total")
        {
            out << "\t\t\t<tr class=\"darkrow\">\n"
                << "\t\t\t\t<td class=\"big_and_bold\" colspan=\"" << columns - 1 << "\">Total cost:</td>\n"
                << "\t\t\t\t<td class=\"big_and_bold mono\">" << row.subtotal.to_string() << "</td>\n"
                << "\t\t\t</tr>\n";
        }
        else
        {
            out << "\t\t<tr class=\"" << (odd ? "oddrow" : "evenrow") << "\">\n"
                << "\t\t\t<td>" << html_escape(row.description) << "</td>\n"
                << "\t\t\t<td>" << html_escape(row.additional_notes) << "</td>\n"
                << number_cell << (show_quantity ? format_typed_number(row.quantity) : std::string()) << " "
                << html_escape(row.quantity_text) << "</td>\n"
                << number_cell << (show_unit_price ? unit_price.to_string() : std::string()) << " "
                << html_escape(row.unit_text) << "</td>\n";
            if (with_adjustment)
                out << number_cell << (adjustment.is_non_zero() ? adjustment.to_string() : std::string()) << " "
                    << (adjustment_per_unit ? html_escape(row.unit_text) : std::string()) << "</td>\n";
            out << number_cell << row.subtotal.to_string() << "</td>\n"
                << "\t\t</tr>\n";
        }
        odd = !odd;
    }
    out << "\t</table>\n"
        << "\n";

    out << "\t<table class=\"postinvoice\">\n";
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
