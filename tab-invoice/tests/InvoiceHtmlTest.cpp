// The printed invoice: the two tables exactly as written, the adjustment column, the row classes around
// rows that are not printed, the spacer before the subtotal, the total block, the tax numbers and the
// escaping of every text a user typed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "InvoiceHtml.h"

namespace
{
    // The cost argument fills both subtotal_text and subtotal, so the printed text and the amount
    // start out equal. Notes, adjustments and the manual flags keep their InvoiceRow defaults; a
    // test that needs them sets them on the returned row.
    KV::InvoiceRow row(const std::string& type, const std::string& description, double quantity,
                       const std::string& quantity_text, const std::string& unit_price, const std::string& unit_text,
                       const std::string& cost)
    {
        KV::InvoiceRow r;
        r.type = type;
        r.description = description;
        r.quantity = quantity;
        r.quantity_text = quantity_text;
        r.unit_price = Vtl::Money(unit_price);
        r.unit_text = unit_text;
        r.subtotal_text = cost;
        r.subtotal = Vtl::Money(cost);
        return r;
    }

    // Collects the page in a string stream so that tests can compare or search it as one string.
    // Leaving out the facts passes a value-initialized InvoicePageFacts.
    std::string html(const std::vector<KV::InvoiceRow>& rows, const KV::InvoicePageFacts& facts = {})
    {
        std::ostringstream out;
        KV::write_invoice_html(out, rows, facts);
        return out.str();
    }

    // The amounts add up like a real invoice: $30.00 + $15.00 = $45.00, less 5% ($2.25) gives
    // $42.75, plus $2.14 tax gives $44.89. The tests change rows by index, so the order matters: 0
    // is the printed door, 1 the deleted door, 2 the drawer.
    std::vector<KV::InvoiceRow> sample()
    {
        // Sits between two printed rows on purpose: it must neither appear in the output nor use
        // up an odd or even turn.
        auto deleted = row("door", "Deleted door", 1, "door", "$5.00", "/ ea", "$0.00");
        deleted.manual_delete = true;
        return {row("door", "Shaker door", 3, "doors", "$10.00", "/ ea", "$30.00"), deleted,
                row("drawer", "Slab drawer", 2, "drawers", "$7.50", "/ ea", "$15.00"),
                row("discount", "5.0% customer discount", 0, "", "$0.00", "", "-$2.25"),
                row("subtotal", "Subtotal", 0, "", "$0.00", "", "$42.75"),
                row("tax", "GST", 0, "", "$0.00", "", "$2.14"),
                row("total", "Total", 0, "", "$0.00", "", "$44.89")};
    }
}

TEST(InvoiceHtml, AnInvoiceWithoutAdjustmentsIsWrittenExactly)
{
    // The values are, in order, the GST, HST and PST numbers, the purchase order and the shipping
    // method. The empty HST number must leave out its whole line, as the expected second table
    // shows.
    KV::InvoicePageFacts facts{"81234 5678 RT0001", "", "PST 1234-567", "PO-7", "Pick Up"};
    // Row classes alternate over printed rows only: Shaker door odd, Slab drawer even because the
    // deleted door between them is skipped, discount odd. The spacer row has its own class and
    // does not count, so Subtotal is even and GST odd. Rows with quantity 0 and unit price $0.00
    // get a single space in those two cells instead of a zero. The total row is indented one tab
    // deeper than the others, and whitespace counts in this comparison.
    const std::string expected =
        "\t<table class=\"invoicetable\">\n"
        "\t\t<tr>\n"
        "\t\t\t<th style=\"width: 33%;\">Description</th>\n"
        "\t\t\t<th style=\"width: 25%;\">Notes</th>\n"
        "\t\t\t<th style=\"width: 12%;\">Quantity</th>\n"
        "\t\t\t<th style=\"width: 16%;\">Unit Price</th>\n"
        "\t\t\t<th style=\"width: 14%;\">Cost</th>\n"
        "\t\t</tr>\n"
        "\t\t<tr class=\"oddrow\">\n"
        "\t\t\t<td>Shaker door</td>\n"
        "\t\t\t<td></td>\n"
        "\t\t\t<td class=\"number\"><span style=\"white-space: nowrap;\">3</span> doors</td>\n"
        "\t\t\t<td class=\"number\"><span style=\"white-space: nowrap;\">$10.00</span> / ea</td>\n"
        "\t\t\t<td class=\"number\"><span style=\"white-space: nowrap;\">$30.00</span></td>\n"
        "\t\t</tr>\n"
        "\t\t<tr class=\"evenrow\">\n"
        "\t\t\t<td>Slab drawer</td>\n"
        "\t\t\t<td></td>\n"
        "\t\t\t<td class=\"number\"><span style=\"white-space: nowrap;\">2</span> drawers</td>\n"
        "\t\t\t<td class=\"number\"><span style=\"white-space: nowrap;\">$7.50</span> / ea</td>\n"
        "\t\t\t<td class=\"number\"><span style=\"white-space: nowrap;\">$15.00</span></td>\n"
        "\t\t</tr>\n"
        "\t\t<tr class=\"oddrow\">\n"
        "\t\t\t<td>5.0% customer discount</td>\n"
        "\t\t\t<td></td>\n"
        "\t\t\t<td class=\"number\"> </td>\n"
        "\t\t\t<td class=\"number\"> </td>\n"
        "\t\t\t<td class=\"number\"><span style=\"white-space: nowrap;\">-$2.25</span></td>\n"
        "\t\t</tr>\n"
        "\t\t<tr class=\"spacerrow\">\n"
        "\t\t\t<td colspan=\"5\"></td>\n"
        "\t\t</tr>\n"
        "\t\t<tr class=\"evenrow\">\n"
        "\t\t\t<td>Subtotal</td>\n"
        "\t\t\t<td></td>\n"
        "\t\t\t<td class=\"number\"> </td>\n"
        "\t\t\t<td class=\"number\"> </td>\n"
        "\t\t\t<td class=\"number\"><span style=\"white-space: nowrap;\">$42.75</span></td>\n"
        "\t\t</tr>\n"
        "\t\t<tr class=\"oddrow\">\n"
        "\t\t\t<td>GST</td>\n"
        "\t\t\t<td></td>\n"
        "\t\t\t<td class=\"number\"> </td>\n"
        "\t\t\t<td class=\"number\"> </td>\n"
        "\t\t\t<td class=\"number\"><span style=\"white-space: nowrap;\">$2.14</span></td>\n"
        "\t\t</tr>\n"
        "\t\t\t<tr class=\"darkrow\">\n"
        "\t\t\t\t<td class=\"big_and_bold\" colspan=\"3\">Total cost:</td>\n"
        "\t\t\t\t<td class=\"big_and_bold mono number\" colspan=\"2\" style=\"white-space: nowrap;\">$44.89</td>\n"
        "\t\t\t</tr>\n"
        "\t</table>\n"
        "\n"
        "\t<table class=\"postinvoice\">\n"
        "\t\t<tr><td>GST number:</td><td>81234 5678 RT0001</td></tr>\n"
        "\t\t<tr><td>PST number:</td><td>PST 1234-567</td></tr>\n"
        "\t\t<tr><td>Purchase Order:</td><td>PO-7</td></tr>\n"
        "\t\t<tr><td>Shipping:</td><td>Pick Up</td></tr>\n"
        "\t</table>\n";
    EXPECT_EQ(html(sample(), facts), expected);
}

TEST(InvoiceHtml, AnAdjustmentAnywhereAddsTheColumnToEveryRow)
{
    auto rows = sample();
    // One dollar on each of 3 doors: 3 × ($10.00 + $1.00) = $33.00, which is why the subtotal is
    // changed along with it.
    rows[0].adjustment_per_unit = Vtl::Money(1);
    rows[0].subtotal = Vtl::Money(33);
    const auto text = html(rows);
    EXPECT_NE(text.find("\t\t\t<th style=\"width: 14%;\">Adjustment</th>\n"), std::string::npos);
    // A per-unit adjustment is followed by the row's own unit text, here "/ ea".
    EXPECT_NE(text.find("class=\"number\"><span style=\"white-space: nowrap;\">$1.00</span> / ea</td>\n"),
              std::string::npos) << text;
    // With the sixth column the spacer has to span 6 instead of 5, and the total label 4 instead
    // of 3, while the amount keeps its 2. Otherwise these rows would be narrower than the table.
    EXPECT_NE(text.find("<td colspan=\"6\"></td>"), std::string::npos);
    EXPECT_NE(text.find("colspan=\"4\">Total cost:"), std::string::npos);

    // A row-wide adjustment of a row that is not printed still adds the column; it shows without unit.
    auto other = sample();
    other[1].adjustment = Vtl::Money(-3);
    // Index 2 is the drawer, a printed row, so its $2.00 can be looked for in the page. The space
    // before the closing td in the expected text is all that remains where a unit would stand.
    other[2].adjustment = Vtl::Money(2);
    const auto second = html(other);
    EXPECT_NE(second.find(">Adjustment</th>"), std::string::npos);
    EXPECT_NE(second.find("class=\"number\"><span style=\"white-space: nowrap;\">$2.00</span> </td>\n"),
              std::string::npos) << second;
}

TEST(InvoiceHtml, UserTextsAreEscapedEverywhere)
{
    // Row 0 is printed, so all four texts set on it reach the page.
    auto rows = sample();
    rows[0].description = "<b>door</b>";
    rows[0].additional_notes = "<i>note</i>";
    rows[0].quantity_text = "<u>doors</u>";
    rows[0].unit_text = "<s>/ ea</s>";
    KV::InvoicePageFacts facts{"<g>", "<h>", "<p>", "<po>", "<via>"};
    const auto text = html(rows, facts);
    // Each tag is searched with its closing bracket, so the writer's own markup does not match:
    // "<s>" is not found in "<span style=...>", nor "<p>" in any table tag.
    for (const char* tag : {"<b>", "<i>", "<u>", "<s>", "<g>", "<h>", "<p>", "<po>", "<via>"})
        EXPECT_EQ(text.find(tag), std::string::npos) << tag;
    // Absence of the raw tags alone would also hold if the texts were dropped; these checks prove
    // that they are printed in escaped form. The span around the number stays real markup, only
    // the text after it is escaped.
    EXPECT_NE(text.find("&lt;b&gt;door&lt;/b&gt;"), std::string::npos);
    EXPECT_NE(text.find("3</span> &lt;u&gt;doors&lt;/u&gt;"), std::string::npos);
    EXPECT_NE(text.find("$10.00</span> &lt;s&gt;/ ea&lt;/s&gt;"), std::string::npos);
    // This is the one test with an HST number filled in, so it also covers that line of the second
    // table.
    EXPECT_NE(text.find("<tr><td>HST number:</td><td>&lt;h&gt;</td></tr>"), std::string::npos);
}

TEST(InvoiceHtml, NoRowsWriteNothing)
{
    // Filled-in facts are not enough to print the second table: without rows the output is
    // entirely empty, with no table tags or headings.
    EXPECT_EQ(html({}, {"81234", "", "", "PO", "via"}), "");
}
