#pragma once
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "KVLookupCaches.h"
#include "PrintableOrder.h"

namespace KV
{
    /// `text` with every line feed not already after a carriage return made CR LF.
    std::string to_crlf(const std::string& text);
    /// Writes `text` as one or more lines of a page: its line breaks and its end become CR LF.
    void write_page_line(std::ostream& out, const std::string& text = {});

    /// What every page of one print run states about its making, in the comment block of its head.
    struct PageStamp
    {
        /// The product title and version, "Ostravik Kelvane v7.0.1-2382".
        std::string title_and_version;
        /// The about window's text; its lines are written as lines of the comment.
        std::string about_text;
        /// When the run started, local time as "%Y-%m-%d %H:%M:%S %Z".
        std::string generated_on;
        /// The user's login name, "@" and the host name.
        std::string user_and_host;
        /// The page prints itself when it is opened (setting JavascriptPrint).
        bool javascript_print = false;
        /// With javascript_print: the page's window closes after printing or when it gets the focus
        /// back (setting JavascriptClose).
        bool javascript_close = false;
    };

    /// Where a print run takes the about window's text from: the program that shows that window sets
    /// it at start-up. Without it the text is empty. Message thread only.
    void set_about_text_source(std::function<std::string()> source);
    /// The about window's text from that source; the empty text without one.
    std::string get_about_text_for_pages();

    /// The stamp of a print run starting now: the program's title, this user and host, the local
    /// time, and JavascriptPrint and JavascriptClose read from KV::config as booleans (false when a key
    /// is missing or there are no settings). `about_text` is the about window's text. Never throws.
    PageStamp make_page_stamp(const std::string& about_text);

    /// The rules that every page carries after the shop's style sheet, whatever that sheet says:
    /// a text wraps inside its cell or block however long it is and never widens the page, so that
    /// a 10,000-character purchase order pushes nothing else off it (the summary table, the invoice's
    /// rows and its table of tax numbers, purchase order and shipping lay out their columns by the page's
    /// width, not by their texts; the order id takes a sixth of the summary's width and its other three
    /// columns share the rest; the invoice's header cells give their columns' shares, padding included;
    /// the one-column tables of doors, drawers, parts and cut lists take the width beside their
    /// indent, so that a comment without a blank breaks inside them, and keep their heading at the
    /// left above the rows, where it stood in the narrow table); a label hanging out to the left of the sold-to
    /// and ship-to blocks stays inside the printable area. One line each, the style element's tags
    /// included.
    const std::vector<std::string>& get_page_text_rules();

    /// The frame of an order's HTML pages (page types 1 to 13): the head, the footer with the closing
    /// snippets, the barcode of the order and page, and the summary sections that open the page
    /// bodies. The frame's markup names the sections by the ids section_1, section_5, barcode and
    /// last_line and the classes center, label, mono and order_id, which the shop's "css style"
    /// snippet styles.
    ///
    /// Every writer writes whole lines, each ended by CR LF; line breaks inside snippets and the about
    /// text are written as CR LF too. Snippets are taken by name from `snippets`; a missing name is
    /// written as an empty line. Order texts go through html_escape; page names and order ids are
    /// written as they are. The writers only read the order, the stamp and the snippets, and throw
    /// nothing but the stream's own exceptions. Message thread only (the order is read).
    class PageFrame
    {
    public:
        /// Keeps references to `order` and `snippets`, which must outlive the frame.
        PageFrame(const PrintableOrder& order, PageStamp stamp,
                  const std::map<std::string, std::string>& snippets = html_text);

        /// The snippet of that name, or the empty text.
        std::string get_snippet(const std::string& name) const;

        /// What a page's barcode encodes: the order id (as id_or_null writes it), "-" and the page
        /// number without leading zeros, "12345-13".
        std::string get_barcode_text(int page) const;

        /// The head of a page: the opening snippets, the title, the comment block saying who made the
        /// page when, the optional print script, the style sheet followed by the program's own rules
        /// (get_page_text_rules; landscape added on page 8), the start of the body and, on every page but
        /// 13, the barcode block.
        void write_html_head(int page, std::ostream& out) const;

        /// The footer of a page: section 5 with the "page footer" snippet, the barcode block on page 13
        /// only, the last line naming the page and order, and the closing snippets.
        void write_html_footer(int page, std::ostream& out) const;

        /// The barcode of the order and page as a div of inline PNG images. Every page carries exactly
        /// one: the head writes it, or on page 13 the footer.
        void write_barcode_block(int page, std::ostream& out) const;

        /// Section 1 of the cut-list and list pages (3 to 10): one centred line of the page name, the
        /// purchase order, the customer, the ship-to text unless it equals the customer text, and the
        /// order id; empty texts are left out with their separators.
        void write_one_line_summary(int page, std::ostream& out) const;

        /// Section 1 of the order pages (1, 2, 11, 12): a table of the purchase order, ship date and
        /// order id over the stored ship-to, ship-via and terms texts.
        void write_two_line_summary(std::ostream& out) const;

    private:
        void write_snippet(const std::string& name, std::ostream& out) const;

        const PrintableOrder& order;
        const PageStamp stamp;
        const std::map<std::string, std::string>& snippets;
    };
}
