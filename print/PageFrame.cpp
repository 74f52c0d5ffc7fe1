/*
 * Writes what surrounds the body of an order's HTML page: the head, the footer, the barcode block
 * and the summary sections. A caller makes one PageStamp, builds a PageFrame from it and then, for
 * each page, writes the head, the body and the footer to the same stream, in that order, as the
 * head opens elements that the footer closes. Output goes through write_page_line, which gives it
 * CR LF line ends. The stamp is a copy, so the pages of one frame state the same time, while the
 * order and the snippets are read through references at each write.
 */
#include "PageFrame.h"

#include <ctime>
#include <utility>

#include "Code39.h"
#include "KVConfig.h"
#include "KVIdentity.h"
#include "KVUtilities.h"
#include "PrintPages.h"

namespace
{
    // localtime_r fills the caller's own struct, where localtime would use one shared by the whole
    // process. strftime returns 0 when the text does not fit the buffer, and the result is then
    // empty.
    std::string local_time_text()
    {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char buffer[128];
        const auto size = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S %Z", &local);
        return std::string(buffer, size);
    }
}

// Looks at the character before each line feed in the input, not in the output, so existing CR LF
// pairs pass through unchanged: "a\nb\r\n" becomes "a\r\nb\r\n", and "\n\n" becomes two full
// pairs. A carriage return without a line feed is copied as it is.
std::string KV::to_crlf(const std::string& text)
{
    std::string converted;
    // Room for one added character per 32 of input, so 3200 characters reserve 3300. Text with
    // shorter lines just makes the string grow again.
    converted.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            converted += '\r';
        converted += text[i];
    }
    return converted;
}

void KV::write_page_line(std::ostream& out, const std::string& text)
{
    // The line end is added whatever the text ends with: "a" gives one line, "a\n" gives that line
    // and a blank one, and an empty text gives a blank line.
    out << to_crlf(text) << "\r\n";
}

namespace
{
    // Returns a reference to one function-local object, which the setter assigns and the getter
    // calls. It is built on first use, so it does not depend on the order in which the program's
    // globals are initialised.
    std::function<std::string()>& about_text_source()
    {
        static std::function<std::string()> source;
        return source;
    }
}

void KV::set_about_text_source(std::function<std::string()> source)
{
    about_text_source() = std::move(source);
}

std::string KV::get_about_text_for_pages()
{
    // Calling an empty std::function throws, so the source is tested first. It is called anew each
    // time and its text is not kept here.
    return about_text_source() ? about_text_source()() : std::string();
}

KV::PageStamp KV::make_page_stamp(const std::string& about_text)
{
    PageStamp stamp;
    stamp.title_and_version = get_title_and_version();
    stamp.about_text = about_text;
    stamp.generated_on = local_time_text();
    stamp.user_and_host = get_user_and_host();
    // Without settings both flags keep the false that PageStamp gives them, so the page carries no
    // print script.
    if (config != nullptr)
    {
        stamp.javascript_print = config->get_bool(key::JavascriptPrint, false);
        stamp.javascript_close = config->get_bool(key::JavascriptClose, false);
    }
    return stamp;
}

// Inside the parentheses `stamp` and the other names mean the parameters, not the members. The
// stamp is moved into the member, whereas the order and the snippets are bound by reference.
KV::PageFrame::PageFrame(const PrintableOrder& order, PageStamp stamp,
                         const std::map<std::string, std::string>& snippets)
    : order(order), stamp(std::move(stamp)), snippets(snippets)
{
}

std::string KV::PageFrame::get_snippet(const std::string& name) const
{
    // find leaves the map as it is when the name is missing; operator[] would add an entry and
    // does not work on a const map.
    const auto it = snippets.find(name);
    return it == snippets.end() ? std::string() : it->second;
}

void KV::PageFrame::write_snippet(const std::string& name, std::ostream& out) const
{
    write_page_line(out, get_snippet(name));
}

std::string KV::PageFrame::get_barcode_text(int page) const
{
    return id_or_null(order.get_order_id()) + "-" + std::to_string(page);
}

// The list is built at the first call and lives until the program ends, so the returned reference
// may be kept.
const std::vector<std::string>& KV::get_page_text_rules()
{
    static const std::vector<std::string> rules = {
        "<style>",
        "  body { overflow-wrap: break-word; }",
        "  #section_1 table, .postinvoice, .invoicetable { table-layout: fixed; width: 100%; }",
        "  #section_1 .order_id { width: 15%; }",
        "  .invoicetable th { box-sizing: border-box; }",
        "  table.dgroup { table-layout: fixed; width: 95%; }",
        "  table.dgroup th { text-align: left; }",
        "  .hb_right { min-width: 0; }",
        "  .sold_and_ship_to .left_block, .sold_and_ship_to .right_block { padding-left: 2em; box-sizing: border-box; }",
        "</style>",
    };
    return rules;
}

// The order of the pieces matters: "start of head" must come before the title, the styles and the
// script, and "end of head" before "start of body". The page name and id are written without
// html_escape.
void KV::PageFrame::write_html_head(int page, std::ostream& out) const
{
    const auto id = std::to_string(order.get_order_id());
    const auto page_name = get_page_name(page);

    write_snippet("start of html", out);
    write_snippet("start of head", out);
    write_page_line(out, "<title>" + id + " " + page_name + "</title>");

    write_page_line(out);
    write_page_line(out, "<!-- ");
    write_page_line(out, stamp.title_and_version);
    write_page_line(out, stamp.about_text);
    write_page_line(out);
    write_page_line(out, "order #" + id);
    write_page_line(out, page_name);
    write_page_line(out, "generated on " + stamp.generated_on);
    write_page_line(out, "by " + stamp.user_and_host);
    write_page_line(out, "-->");
    write_page_line(out);

    // The close handlers are nested in this block, so javascript_close has no effect unless
    // javascript_print is set too.
    if (stamp.javascript_print)
    {
        write_page_line(out, "<script>");
        write_page_line(out, "window.onload=function()");
        write_page_line(out, "{");
        write_page_line(out, "\twindow.focus();");
        write_page_line(out, "\twindow.print();");
        if (stamp.javascript_close)
        {
            // Both handlers are set after focus() and print() in the script, so neither is in
            // place yet when the page takes the focus for itself on loading.
            write_page_line(out, "\twindow.onafterprint=function() { window.close(); };");
            write_page_line(out, "\twindow.onfocus=function()      { window.close(); };");
        }
        write_page_line(out, "}");
        write_page_line(out, "</script>");
    }

    // The program's rules follow the shop's style sheet because, between CSS rules of equal
    // weight, the later one wins. Written before it, they could be overridden by the shop's own
    // table widths.
    write_snippet("css style", out);
    for (const auto& rule : get_page_text_rules())
        write_page_line(out, rule);
    if (page == 8)
    {
        // The dovetail drawer box cut list is too wide for a portrait page.
        write_page_line(out, "<style>");
        write_page_line(out, "@media print { @page {size: landscape}}");
        write_page_line(out, "</style>");
    }

    write_snippet("end of head", out);
    write_page_line(out);
    write_page_line(out, "<!-- ************************* -->");
    write_page_line(out, "<!-- inserting 'start of body' -->");
    write_page_line(out, "<!-- ************************* -->");
    write_snippet("start of body", out);

    // This test is the opposite of the one in write_html_footer. Change both together, or a page
    // ends up with two barcodes or with none.
    if (page != 13)
        write_barcode_block(page, out);
}

// The section_5 div opened here stays open across the snippet, the barcode of page 13 and the last
// line, and is closed just before the closing snippets. Nothing belonging to the page may be
// written after this call, as those snippets end the document.
void KV::PageFrame::write_html_footer(int page, std::ostream& out) const
{
    write_page_line(out);
    write_page_line(out, "<!-- *********************** -->");
    write_page_line(out, "<!-- inserting 'page footer' -->");
    write_page_line(out, "<!-- *********************** -->");
    write_page_line(out, "<div id=\"section_5\">");
    write_snippet("page footer", out);

    // The invoice report's head leaves its barcode to the footer.
    if (page == 13)
        write_barcode_block(page, out);

    write_page_line(out, "<div id=\"last_line\">&ctdot; " + get_page_name(page) + " #"
                             + std::to_string(order.get_order_id()) + " &ctdot;</div>");
    write_page_line(out, "</div>");

    write_page_line(out);
    write_page_line(out, "<!-- ***************************************** -->");
    write_page_line(out, "<!-- inserting 'end of body' and 'end of html' -->");
    write_page_line(out, "<!-- ***************************************** -->");
    write_snippet("end of body", out);
    write_snippet("end of html", out);
    write_page_line(out);
}

void KV::PageFrame::write_barcode_block(int page, std::ostream& out) const
{
    write_page_line(out, "<!-- insert barcode -->");
    write_page_line(out, "<div id=\"barcode\">");
    // The image texts go straight into data URIs, so the page needs no image files beside it and
    // can be moved or rendered alone. A text that needs several images gets one img element for
    // each, in the order returned.
    for (const auto& image : get_code39_images(get_barcode_text(page)))
        write_page_line(out, "<img alt=\"\" src=\"data:image/png;base64," + image + "\" />");
    write_page_line(out, "</div>");
}

void KV::PageFrame::write_one_line_summary(int page, std::ostream& out) const
{
    write_page_line(out);
    write_page_line(out, "<!-- ****************************************************** -->");
    write_page_line(out, "<!-- one line of summary information at the top of the page -->");
    write_page_line(out, "<!-- ****************************************************** -->");
    write_page_line(out, "<div id=\"section_1\" class=\"center\">");

    // The separator is added after each text that is present, and the order id closes the line
    // without one, so a missing text leaves no doubled separator. With purchase order "A1", no
    // customer, ship-to "Dock 2" and order 77, the line reads: page name, A1, Dock 2, 77.
    const std::string separator = " &centerdot; ";
    const auto purchase_order = order.get_header_text("po");
    const auto customer = order.get_header_text("customer");
    const auto ship_to = order.get_stored_text("ship_to");

    std::string text = "<span style=\"text-transform: capitalize;\">" + get_page_name(page) + "</span>" + separator;
    if (!purchase_order.empty())
        text += html_escape(purchase_order) + separator;
    if (!customer.empty())
        text += html_escape(customer) + separator;
    // The texts are compared before escaping and must match exactly; a difference in case or in a
    // blank shows both.
    if (!ship_to.empty() && ship_to != customer)
        text += html_escape(ship_to) + separator;
    text += std::to_string(order.get_order_id());
    write_page_line(out, text);

    write_page_line(out, "</div>");
}

// The table has four columns. In the first row the purchase order spans two, the ship date takes
// one, and the order id takes the last and reaches down into the second row, which therefore has
// three cells. Adding a cell to one row means adjusting these spans. Empty texts keep their label
// and cell here, unlike in write_one_line_summary.
void KV::PageFrame::write_two_line_summary(std::ostream& out) const
{
    write_page_line(out);
    write_page_line(out, "<!-- ******************************************************* -->");
    write_page_line(out, "<!-- two lines of summary information at the top of the page -->");
    write_page_line(out, "<!-- ******************************************************* -->");
    write_page_line(out, "<div id=\"section_1\">");
    write_page_line(out, "<table>");
    write_page_line(out, "\t<tr>");
    write_page_line(out, "\t\t<td colspan=2>\t<span class=\"label\">p.o.#\t</span> <span class=\"mono\">"
                             + html_escape(order.get_header_text("po")) + "</span>\t</td>");
    write_page_line(out, "\t\t<td>\t\t\t<span class=\"label\">ship\t</span> <span class=\"mono\">"
                             + html_escape(order.get_header_text("shipdate")) + "</span></td>");
    write_page_line(out, "\t\t<td rowspan=2 class=\"order_id\">" + html_escape(std::to_string(order.get_order_id()))
                             + "</td>");
    write_page_line(out, "\t</tr>");
    write_page_line(out, "\t<tr>");
    // A blank after each label (via and terms have theirs inside): the text after it may start a line
    // of its own, so a long one wraps inside its cell.
    write_page_line(out, "\t\t<td><span class=\"label\">ship to </span><span class=\"mono\">"
                             + html_escape(order.get_stored_text("ship_to")) + "</span></td>");
    write_page_line(out, "\t\t<td><span class=\"label\">via    </span><span class=\"mono\">"
                             + html_escape(order.get_stored_text("ship_via")) + "</span></td>");
    write_page_line(out, "\t\t<td><span class=\"label\">terms  </span><span class=\"mono\">"
                             + html_escape(order.get_stored_text("credit_terms")) + "</span></td>");
    write_page_line(out, "\t</tr>");
    write_page_line(out, "</table>");
    write_page_line(out, "</div>");
    write_page_line(out);
}
