/*
 * Writes an order's printed pages as HTML, and its chop saw list as CSV, to a stream. The page
 * writer puts a head and a footer around a body chosen by page number, and each body is put
 * together from a summary, a details or box section, blocks the order writes itself and stored
 * snippets. Texts come from the order, dates and linked orders from the query object, and
 * profiles, mouldings and customers from the caches. The results tell whether a page has content
 * of its own; the text is written in either case, so the caller has to look at the result before
 * using the page.
 */
#include "OrderPages.h"

#include <cstdlib>
#include <sstream>
#include <utility>

#include "AssemblyList.h"
#include "KVDatabaseAccess.h"
#include "KVDates.h"
#include "KVHtmlText.h"
#include "KVPictures.h"
#include "KVUtilities.h"
#include "PrintPages.h"
#include "VtlMeasurement.h"
#include "VtlText.h"

namespace
{
    // Page text goes through here so that its lines end alike; without a text it writes an empty
    // line.
    void line(std::ostream& out, const std::string& text = {})
    {
        KV::write_page_line(out, text);
    }

    /// The order's fixed groove spacing, 2 1/4 inches; any other is printed in red.
    constexpr double standard_groove_mm = 57.15;

    // The caption is put into the page unescaped, so it has to be valid HTML as it stands. The
    // column is the name of a stored order column that holds a number.
    struct SummaryEntry
    {
        const char* caption;
        const char* column;
    };

    // The order of the entries is the order in print, three to a row, so these 18 fill six rows.
    // An insertion moves the entries behind it to other cells.
    const SummaryEntry square_footage_entries[] = {
        {"Flat Panel Square", "sf_summary_flat_panel_square"},
        {"Flat Panel Arch", "sf_summary_flat_panel_arched"},
        {"Flat Panel Drawers", "sf_summary_flat_panel_drawer"},
        {"Raised Panel Square", "sf_summary_raised_panel_square"},
        {"Raised Panel Arch", "sf_summary_raised_panel_arched"},
        {"Raised Panel Drawers", "sf_summary_raised_panel_drawer"},
        {"Solid Flat Panel Sq.", "sf_summary_solid_flat_panel_square"},
        {"Solid Flat Panel Arch", "sf_summary_solid_flat_panel_arched"},
        {"Solid Flat Panel Drawers", "sf_summary_solid_flat_panel_drawer"},
        {"Solids", "sf_summary_solid"},
        {"Mitred Solids", "sf_summary_mitred_solid"},
        {"3-Piece Solids", "sf_summary_3_piece_solid"},
        {"Glass Frame Square", "sf_summary_glass_frame_square"},
        {"Glass Frame Arch", "sf_summary_glass_frame_arched"},
        {"Nbr Mullion Frames", "sf_summary_mullion_frame"},
        {"Plywood", "sf_summary_plywood"},
        {"Butcher Block", "sf_summary_butcher_block"},
        {"DTDB", "sf_summary_dtdb"},
    };

    // The image is encoded in memory, with no file in between. An invalid image gives an empty
    // text, which leaves the data URL without content.
    std::string png_base64(const juce::Image& image)
    {
        if (!image.isValid())
            return {};
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream(image, png);
        return KV::base64_encode(static_cast<const unsigned char*>(png.getData()),
                                 static_cast<std::uint32_t>(png.getDataSize()));
    }

    // Turns NULL into 0, which the callers take for "no date".
    std::int64_t epoch_or_zero(const pqxx::field& field)
    {
        return field.is_null() ? 0 : field.as<std::int64_t>();
    }

    /// The customer's postal address, one part a line, as the invoice's sold-to block shows it.
    std::string address_block(const KV::CustomerRec& customer)
    {
        // The name's line is written even when the name is empty, so an unknown customer still
        // gives one empty line.
        std::string text = customer.name + "\n";
        if (!customer.street.empty())
            text += customer.street + "\n";
        // City and province share a line: "Guelph" and "ON" become "Guelph, ON". A city alone ends
        // its own line, and a province alone starts one.
        if (!customer.city.empty())
            text += customer.city + (customer.province.empty() ? "\n" : ", ");
        if (!customer.province.empty())
            text += customer.province + "\n";
        if (!customer.postal_code.empty())
            text += customer.postal_code + "\n";
        return text;
    }
}

KV::TransactionPageQueries::TransactionPageQueries(DBT& transaction, std::uint64_t order_id)
    : transaction(transaction), order_id(order_id)
{
}

// Orders belong together when they carry the same link value. If orders 10, 12 and 15 share one,
// order 12 gets 10 and 15, in rising order and without itself.
std::vector<std::uint64_t> KV::TransactionPageQueries::get_linked_order_ids()
{
    const auto id = id_or_null(order_id);
    std::vector<std::uint64_t> ids;
    for (const auto& row : transaction.exec("SELECT orders_id FROM kelvane.order_links WHERE orders_id!=" + id
                                            + " AND link IN (SELECT link FROM kelvane.order_links WHERE orders_id="
                                            + id + ") ORDER BY orders_id"))
        ids.push_back(row[0].as<std::uint64_t>());
    return ids;
}

std::int64_t KV::TransactionPageQueries::get_invoice_created()
{
    // The cast to INTEGER drops the fraction of a second that EXTRACT returns, which could not be
    // read as a whole number.
    const auto rows = transaction.exec("SELECT EXTRACT(EPOCH FROM created)::INTEGER FROM kelvane.invoices WHERE orders_id="
                                       + id_or_null(order_id));
    // No invoice and an invoice without a creation date both give 0.
    return rows.empty() ? 0 : epoch_or_zero(rows[0][0]);
}

// The actual date wins, and the estimated one stands in while the order has no actual date. With
// neither, or with no such order, the result is 0.
std::int64_t KV::TransactionPageQueries::get_ship_date()
{
    const auto rows = transaction.exec(
        "SELECT EXTRACT(EPOCH FROM estimated_ship_date\t)::INTEGER AS estimated, EXTRACT(EPOCH FROM "
        "actual_ship_date\t)::INTEGER AS actual FROM kelvane.orders WHERE id="
        + id_or_null(order_id));
    if (rows.empty())
        return 0;
    const auto actual = epoch_or_zero(rows[0]["actual"]);
    return actual != 0 ? actual : epoch_or_zero(rows[0]["estimated"]);
}

// The snippet cache is dereferenced here and so must be set on construction. The customer, profile
// and moulding caches are followed only when a page needs them.
KV::OrderPages::OrderPages(const PrintableOrder& order, OrderPageQueries& queries, PageStamp stamp, PageCaches caches)
    : order(order), queries(queries), caches(caches), frame(order, std::move(stamp), *caches.snippets)
{
}

void KV::OrderPages::write_block(OrderBlock block, std::ostream& out) const
{
    // The tabs end their lines as they like; the page's lines all end in CR LF.
    std::ostringstream html;
    order.write_block(block, html);
    out << to_crlf(html.str());
}

// The snippet goes out as the frame returns it, with no escaping here, since snippets carry markup
// of their own.
void KV::OrderPages::write_snippet(const std::string& name, std::ostream& out) const
{
    line(out, frame.get_snippet(name));
}

// Pages 1, 2, 11 and 12 are variants of one order page, told apart by the number passed on. A
// number without a case still gets a head and a footer, and the result is false.
bool KV::OrderPages::write_page(int page, std::ostream& out)
{
    frame.write_html_head(page, out);
    bool content = false;
    switch (page)
    {
    case 1:
    case 2:
    case 11:
    case 12: content = write_order_page(page, out); break;
    case 3: content = write_frame_cutlist_page(page, out); break;
    case 4: content = write_panel_cutlist_page(page, out); break;
    case 5: content = write_assembly_list_page(page, out); break;
    case 6: content = write_solid_cutlist_page(page, out); break;
    case 7: content = write_plywood_cutlist_page(page, out); break;
    case 8: content = write_box_cutlist_page(page, out); break;
    case 9: content = write_butcher_block_cutlist_page(page, out); break;
    case 10: content = write_misc_items_page(page, out); break;
    case 13: content = write_invoice_report_page(page, out); break;
    default: break;
    }
    frame.write_html_footer(page, out);
    return content;
}

// The order page counts as having content even when the order holds no products, unlike the cut
// lists, which depend on their block.
bool KV::OrderPages::write_order_page(int page, std::ostream& out)
{
    frame.write_two_line_summary(out);
    write_details_section(page, out);
    line(out, "<div id=\"section_3\">");
    for (const auto block : {OrderBlock::doors, OrderBlock::drawers, OrderBlock::solids, OrderBlock::plywood,
                             OrderBlock::boxes, OrderBlock::butcher_blocks})
        write_block(block, out);
    line(out, "</div> <!-- section_3 -->");
    write_bottom_section(page, out);
    return true;
}

// The totals are written along with the list, but only the cut list itself decides the result.
bool KV::OrderPages::write_frame_cutlist_page(int page, std::ostream& out)
{
    frame.write_one_line_summary(page, out);
    write_details_section(page, out);
    line(out, "<div id=\"section_3\">");
    write_block(OrderBlock::frame_cutlist, out);
    write_block(OrderBlock::frame_totals, out);
    line(out, "</div> <!-- section_3 -->");
    line(out);
    line(out, "<div id=\"section_4\">");
    write_snippet("bottom frame cut list", out);
    line(out, "</div>");
    return order.has_block(OrderBlock::frame_cutlist);
}

// Solids and plywood are printed here as well but do not count: an order with solids and no panels
// gives false, and its solids are reported by page 6.
bool KV::OrderPages::write_panel_cutlist_page(int page, std::ostream& out)
{
    frame.write_one_line_summary(page, out);
    write_details_section(page, out);
    line(out, "<div id=\"section_3\">");
    write_block(OrderBlock::panel_cutlist, out);
    write_block(OrderBlock::solids, out);
    write_block(OrderBlock::plywood, out);
    line(out, "</div> <!-- section_3 -->");
    line(out);
    line(out, "<div id=\"section_4\">");
    write_snippet("bottom panel cut list", out);
    line(out, "</div>");
    return order.has_block(OrderBlock::panel_cutlist);
}

// The common shape of the assembly, solid and plywood pages. The block that is printed is also the
// one that decides the result.
bool KV::OrderPages::write_single_block_page(int page, OrderBlock block, std::ostream& out)
{
    frame.write_one_line_summary(page, out);
    write_details_section(page, out);
    line(out, "<div id=\"section_3\">");
    write_block(block, out);
    line(out, "</div>");
    return order.has_block(block);
}

bool KV::OrderPages::write_assembly_list_page(int page, std::ostream& out)
{
    return write_single_block_page(page, OrderBlock::assemblies, out);
}

bool KV::OrderPages::write_solid_cutlist_page(int page, std::ostream& out)
{
    return write_single_block_page(page, OrderBlock::solids, out);
}

bool KV::OrderPages::write_plywood_cutlist_page(int page, std::ostream& out)
{
    return write_single_block_page(page, OrderBlock::plywood, out);
}

bool KV::OrderPages::write_box_cutlist_page(int page, std::ostream& out)
{
    frame.write_one_line_summary(page, out);
    // This page has a section of its own in place of the details, so it shows no pictures, comment
    // or product lines.
    write_box_section(out);
    line(out, "<div id=\"section_3\">");
    write_block(OrderBlock::box_cutlist, out);
    line(out, "</div> <!-- section_3 -->");
    line(out);
    return order.has_block(OrderBlock::box_cutlist);
}

bool KV::OrderPages::write_butcher_block_cutlist_page(int page, std::ostream& out)
{
    frame.write_one_line_summary(page, out);
    write_details_section(page, out);
    line(out, "<div id=\"section_3\">");
    write_block(OrderBlock::butcher_blocks, out);
    line(out, "</div> <!-- section_3 -->");
    return order.has_block(OrderBlock::butcher_blocks);
}

bool KV::OrderPages::write_misc_items_page(int page, std::ostream& out)
{
    frame.write_one_line_summary(page, out);
    write_details_section(page, out);
    line(out, "<div id=\"section_3\">");
    write_block(OrderBlock::misc_items, out);
    line(out, "</div> <!-- section_3 -->");
    line(out);
    return order.has_block(OrderBlock::misc_items);
}

void KV::OrderPages::write_box_section(std::ostream& out) const
{
    const auto defaults = order.get_box_defaults();
    line(out, "<div id=\"section_2\">");
    line(out, "Wood: " + html_escape(order.get_header_text("woodtype")) + "<br/>" + "Scoop: "
                  + (defaults.scoop ? "<span class=\"red\">YES</span>" : "no") + "<br/>");
    // The three tests together cover each kind of notch: "none" prints one line saying so, "front
    // and back" prints both lengths, and any other value prints the back notch alone.
    if (defaults.notch == "none")
        line(out, "Notch: none<br/>");
    if (defaults.notch == "front and back")
        line(out, "Front notch: <span class=\"mono red\">" + html_escape(order.format_printed_length(defaults.front_notch_mm))
                      + "</span><br/>");
    if (defaults.notch != "none")
        line(out, "Back notch: <span class=\"mono red\">" + html_escape(order.format_printed_length(defaults.back_notch_mm))
                      + "</span>");
    line(out, "</div>");
}

bool KV::OrderPages::write_invoice_report_page(int page, std::ostream& out)
{
    const std::string blank_date = "________";
    // The invoice number decides what the page is: without one it is headed QUOTE and has no
    // invoice row, but is otherwise laid out the same.
    const auto invoice_number = order.get_stored_text("invoice_number");
    const bool invoice = !invoice_number.empty();

    const auto created = queries.get_invoice_created();
    const std::string date = created != 0 ? html_escape(format_date(created)) : blank_date;
    const auto shipped = queries.get_ship_date();
    const std::string ship_date = shipped != 0 ? html_escape(format_date(shipped)) : blank_date;

    CustomerRec customer;
    // An empty text converts to 0. When the cache has no such customer, the record stays empty and
    // the page is still printed, with a blank address.
    const auto customer_id = std::strtoull(order.get_stored_text("customers_id").c_str(), nullptr, 10);
    if (const auto found = caches.customers->find(static_cast<std::uint32_t>(customer_id));
        found != caches.customers->end())
        customer = found->second;
    const auto sold_to = address_block(customer);
    auto ship_to = order.get_stored_text("ship_to");
    // The customer's own address is used when nothing was entered, when the entry only repeats the
    // customer's name, and when it is still the placeholder. The comparison is made on raw text:
    // once escaped, a name with an ampersand would no longer match.
    if (ship_to.empty() || ship_to == customer.name || ship_to == "SHIP TO")
        ship_to = sold_to;

    line(out, "<div id=\"section_2\">");
    line(out, "\t<div class=\"right_block\">");
    line(out, std::string("\t\t<span class=\"big_and_bold\">") + (invoice ? "INVOICE" : "QUOTE") + "</span>");
    line(out, "\t\t<table style=\"border-spacing: 0;\">");
    // Both numbers come from integer columns: nothing in them needs escaping.
    if (invoice)
        line(out, "\t\t\t<tr><td>Invoice:</td><td>" + invoice_number + "</td></tr>");
    line(out, "\t\t\t<tr><td>Order:</td><td>" + std::to_string(order.get_order_id()) + "</td></tr>");
    line(out, "\t\t\t<tr><td>Date:</td><td>" + date + "</td></tr>");
    line(out, "\t\t\t<tr><td>Ship date:</td><td>" + ship_date + "</td></tr>");
    line(out, "\t\t</table>");
    line(out, "\t</div>");
    line(out, "\t<div class=\"left_block\">");
    write_snippet("invoice left block", out);
    line(out, "\t</div>");
    line(out);
    line(out, "\t<div class=\"sold_and_ship_to\">");
    line(out, "\t\t<div class=\"right_block\">");
    line(out, "\t\t\t<span style=\"margin-left: -2em;\">Ship to:</span><br/>");
    line(out, html_escape(ship_to));
    line(out, "\t\t</div>");
    line(out, "\t\t<div class=\"left_block\">");
    line(out, "\t\t\t<span style=\"margin-left: -2em;\">Sold to:</span><br/>");
    line(out, html_escape(sold_to));
    line(out, "\t\t</div>");
    line(out, "\t</div>");
    line(out, "</div>");

    line(out, "<div id=\"section_3\">");
    write_block(OrderBlock::invoice, out);
    line(out, "</div>");
    line(out);
    return order.has_block(OrderBlock::invoice);
}

// Decides whether the details section describes wood and profiles. Misc items count as products
// here, so an order with nothing else still gets its product lines.
bool KV::OrderPages::has_products() const
{
    for (const auto block : {OrderBlock::doors, OrderBlock::drawers, OrderBlock::solids, OrderBlock::plywood,
                             OrderBlock::boxes, OrderBlock::butcher_blocks, OrderBlock::misc_items})
        if (order.has_block(block))
            return true;
    return false;
}

// A null pointer means that no profile is chosen; callers rely on it to tell "no frame" from a
// frame they cannot draw. The pointer leads into the cache, so it should not be kept beyond the
// page.
const KV::ProfileRec* KV::OrderPages::find_profile(const std::string& id_column) const
{
    const auto id = std::strtoull(order.get_stored_text(id_column).c_str(), nullptr, 10);
    if (id == 0)
        return nullptr;
    const auto found = caches.profiles->find(id);
    // A profile the cache lacks still counts as chosen: it prints an empty picture.
    static const ProfileRec missing;
    return found == caches.profiles->end() ? &missing : &found->second;
}

// An empty text reads as 0, so a column without a value prints like a zero.
double KV::OrderPages::stored_number(const std::string& column) const
{
    return std::strtod(order.get_stored_text(column).c_str(), nullptr);
}

// Builds finished HTML, with the parts escaped one by one. Red Oak with Shaker, Raised Panel and
// Ogee Edge gives "Red Oak / Shaker frame / Raised Panel panel / Ogee Edge outside profile", and
// the finish type and its detail follow on a second line.
std::string KV::OrderPages::product_lines() const
{
    const auto* frame_profile = find_profile("frame_profiles_id");
    const auto* panel_profile = find_profile("panel_profiles_id");
    // Stored values come as PostgreSQL's text, where a true flag is the letter t.
    const bool mdf = order.get_stored_text("use_mdf_panels") == "t";

    std::string text = html_escape(order.get_header_text("woodtype"));
    text += frame_profile != nullptr ? " / " + html_escape(order.get_header_text("frameprofile")) + " frame"
                                     : std::string(" / no frame");
    // The onlay is named before the normal moulding. An id the cache lacks still prints the word
    // moulding, with no name before it.
    for (const char* column : {"onlay_moulding_id", "normal_moulding_id"})
    {
        const auto id = std::strtoull(order.get_stored_text(column).c_str(), nullptr, 10);
        if (id == 0)
            continue;
        const auto name = caches.moulding_names->find(id);
        text += " / <span class=\"red\">"
                + html_escape_text(name == caches.moulding_names->end() ? std::string() : name->second)
                + " moulding</span>";
    }
    text += " / " + html_escape(order.get_header_text("panelprofile")) + " panel";
    if (panel_profile != nullptr && panel_profile->is_grooved)
    {
        const double groove = stored_number("groove_distance_mm");
        const auto distance = html_escape(order.format_printed_length(groove));
        // Compared with a tolerance, since a tiny rounding difference in the stored length would
        // otherwise turn a standard spacing red. A spacing of 50.8 mm is far enough off to be red.
        text += Vtl::mmApproximatelyEqual(groove, standard_groove_mm)
                    ? ", " + distance + " centers"
                    : ", <span class=\"red\">" + distance + " centers</span>";
    }
    if (mdf)
        text += " / <span class=\"red\">MDF panel</span>";
    const auto outside = order.get_header_text("outsideprofile");
    // The header shows this text for an empty choice. It is tested before escaping, which would
    // change the angle brackets.
    if (outside != "<none>")
        text += " / " + html_escape(outside) + " outside profile";
    text += "<br/>\n" + html_escape(order.get_header_text("finishtype"));
    const auto detail = order.get_header_text("finishdetail");
    if (detail != "<none>")
        text += " / " + html_escape(detail);
    return text;
}

// The comment is written as it comes, so the caller has to pass finished HTML. The left half holds
// the frame and panel pictures, with the outside profile and the MDF marker laid over them.
void KV::OrderPages::write_picture_box(const std::string& comment, std::ostream& out) const
{
    line(out, "<div class=\"hbox\">");
    // The relative position makes the offsets of the overlaid pictures count from this box. Font
    // size 0 removes the gaps that line breaks would leave between the pictures and that the
    // computed offsets do not include.
    line(out, "\t<div class=\"hb_left\" style=\"position:relative; padding:0; margin:0; font-size:0;\">");
    int width = 0;
    for (const auto& [column, name] : {std::pair<const char*, const char*>{"frame_profiles_id", "frame"},
                                       std::pair<const char*, const char*>{"panel_profiles_id", "panel"}})
        if (const auto* profile = find_profile(column))
        {
            line(out, std::string("\t\t<img class=\"") + name + "profile\" alt=\"" + name
                          + " profile\" src=\"data:image/png;base64," + profile->image_base64 + "\"/>");
            // Adds up the pictures' widths at a third of their size, each rounded down: 300 and
            // 200 pixels give 100 + 66 = 166. The marker is placed by this sum.
            width += profile->image.isValid() ? profile->image.getWidth() / 3 : 0;
        }
    if (const auto* outside = find_profile("outside_profiles_id"))
    {
        const int w = outside->image.isValid() ? outside->image.getWidth() : 0;
        const int h = outside->image.isValid() ? outside->image.getHeight() : 0;
        // Size and position are divided by the same three, so the outside profile keeps its place
        // relative to the reduced pictures.
        line(out, "\t\t<img style=\"position:absolute; width:" + std::to_string(w / 3) + "px; height:"
                      + std::to_string(h / 3) + "px; left:" + std::to_string(order.get_outside_profile_x() / 3)
                      + "px; top:" + std::to_string(order.get_outside_profile_y() / 3)
                      + "px; \" alt=\"outside profile\" src=\"data:image/png;base64," + outside->image_base64 + "\"/>");
    }
    if (order.get_stored_text("use_mdf_panels") == "t")
    {
        // The marker at two thirds of its size, over the pictures' top right corner by 5 pixels.
        const auto marker = get_mdf_image();
        const int t = static_cast<int>(marker.getWidth() / 1.5);
        const int v = static_cast<int>(marker.getHeight() / 1.5);
        // With pictures 166 pixels wide and a marker 60 pixels wide, t is 40 and left is 166 - 40
        // + 5 = 131, so the marker ends at 171, five pixels past the pictures.
        line(out, "\t\t<img style=\"position:absolute; width:" + std::to_string(t) + "px; height:" + std::to_string(v)
                      + "px; left:" + std::to_string(width - t + 5) + "px; top:" + std::to_string(-5)
                      + "px; \" alt=\"mdf\" src=\"data:image/png;base64," + png_base64(marker) + "\"/>");
    }
    line(out, "\t</div>");
    line(out, "\t<div class=\"hb_right comment\" style=\"margin-left: 1em;\">");
    line(out, comment);
    line(out, "\t</div>");
    line(out, "</div>");
}

// The section shared by the order page and the cut lists except the box list. The page number
// decides which parts appear: the confirmation message, the added comment items and the note on
// linked orders.
void KV::OrderPages::write_details_section(int page, std::ostream& out)
{
    line(out);
    line(out, "<!-- ********************* -->");
    line(out, "<!-- profile image section -->");
    line(out, "<!-- ********************* -->");
    line(out, "<div id=\"section_2\">");
    if (page == 2)
        write_snippet("confirmation copy message", out);

    const bool products = has_products();
    if (products)
        line(out, product_lines());

    // Escaped before the order appends its items, so that what they add is not escaped here a
    // second time.
    std::string comment = html_escape(order.get_header_text("comment"));
    if (page != 10)
        order.append_comment_items(comment);
    // A comment alone is enough for the box, so an order without products still prints its
    // remarks.
    if (products || !comment.empty())
        write_picture_box(comment, out);

    // The excluded pages skip the query as well as the note; of the pages that come here, 1, 2, 5,
    // 6, 10, 11 and 12 show it.
    if (page != 3 && page != 4 && page != 7 && page != 8 && page != 9)
    {
        const auto linked = queries.get_linked_order_ids();
        if (!linked.empty())
        {
            // This order's own number comes first and the linked ones follow in red, as in "12 /
            // 10 / 15".
            std::string text = "<div class=\"shipwith\">Also shipping with <span class=\"mono\">"
                               + std::to_string(order.get_order_id());
            for (const auto id : linked)
                text += " / <span class=\"red\">" + std::to_string(id) + "</span>";
            line(out, text + "</span></div>");
        }
    }
    line(out, "</div> <!-- 'section_2' -->");
    line(out);
}

// Closes the order page. Page 1 gets the sign-off with the production date, pages 2, 11 and 12 get
// the logo block instead, and the square footage table follows on each of them.
void KV::OrderPages::write_bottom_section(int page, std::ostream& out)
{
    line(out);
    line(out, "<div id=\"section_4\">");
    line(out, "<div id=\"bottom\">");
    if (page == 1)
    {
        const auto start = order.get_stored_text("ready_to_ship_start_date");
        const auto text = start.empty() ? std::string("Production date not set.") : "P.E.D. " + format_short_date(start);
        // The line after this snippet closes a paragraph that is not opened here, so the snippet
        // has to leave one open.
        write_snippet("kelvane signoff", out);
        line(out, "<b>" + text + "</b></p>");
    }
    if (page == 2 || page == 11 || page == 12)
    {
        line(out, "\t<div id=\"bottom_left_logo\">");
        line(out, "\t\t<img alt=\"Logo\" src=\"" + frame.get_snippet("bottom left logo url") + "\" />");
        line(out, "\t\t" + frame.get_snippet("bottom left line 1"));
        line(out, "\t\t" + frame.get_snippet("bottom left line 2"));
        line(out, "\t</div>");
    }

    // The count is read as a floating-point number and cut to a whole one. Only exactly 1 takes
    // the singular, so an empty column prints "0 pieces".
    const auto pieces = static_cast<long long>(stored_number("sf_summary_number_of_pieces"));
    line(out, "\t<div id=\"summary\">");
    line(out, "\t\tSquare Footage Summary (<span style=\"font-weight: bold;\">" + std::to_string(pieces) + "</span> "
                  + (pieces == 1 ? "piece" : "pieces") + "):");
    line(out, "\t\t<br/>&nbsp;");
    line(out, "\t\t<table style=\"border-collapse: collapse; width: 100%\";>");
    int index = 0;
    for (const auto& entry : square_footage_entries)
    {
        // Each third entry starts a row, and starting one first closes the row before it, except
        // at index 0. The last row is closed after the loop, whether or not it is full.
        if (index % 3 == 0)
        {
            if (index != 0)
                line(out, "\t\t\t</tr>");
            line(out, "\t\t\t<tr>");
        }
        ++index;
        const double value = stored_number(entry.column);
        // An entry with a value is bold and framed. The caption cell lacks its right border and
        // the number cell its left one, so the two look like one box; entries at zero stay grey.
        const bool bold = value > 0;
        const std::string style = bold ? "font-weight: bold;" : "color: #444;";
        line(out, "\t\t\t\t<td style=\"" + style + (bold ? " border: 1px solid #888; border-right: none;" : "")
                      + "\">&nbsp;" + entry.caption + "</td><td style=\"" + style
                      + (bold ? " border: 1px solid #888; border-left: none;" : "") + " text-align: right;\">"
                      + Vtl::toString(value, 2) + "&nbsp;</td>");
    }
    line(out, "\t\t\t</tr>");
    line(out, "\t\t</table>");
    line(out, "\t</div>");
    line(out, "</div>");
    line(out, "</div> <!-- section_4 -->");
}

// Writes CSV without the HTML frame or the line ending conversion of the pages. The column header
// is written even when there are no frames, so the result has to be checked to tell an empty list;
// it depends on the frame cut list, the block whose pieces page 3 prints.
bool KV::write_chopsaw_page(const PrintableOrder& order, std::ostream& stream)
{
    stream << chopsaw_csv_header;
    order.write_block(OrderBlock::frame_csv, stream);
    // Pushes buffered text out before returning, so that a failed write already shows in the
    // stream's state when the caller looks at it.
    stream.flush();
    return order.has_block(OrderBlock::frame_cutlist);
}
