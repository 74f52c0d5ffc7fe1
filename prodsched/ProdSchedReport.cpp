#include "ProdSchedReport.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <sstream>

#include "KVHtmlText.h"
#include "KVLogging.h"
#include "ProdSchedRows.h"

namespace
{
    const char* const eol = "\r\n";
    const char* const red_unknown = "<span style=\"color: red;\">UNKNOWN FIELD NAME</span>";
    const char* const red_more = "<span style=\"color: red;\">...+</span>";
    // The count columns summed per report.
    const std::array<const char*, 8> count_columns = {"Qty", "Do", "Dw", "So", "Pl", "DT", "BB", "Mi"};

    bool is_count_column(const std::string& name)
    {
        return std::find_if(count_columns.begin(), count_columns.end(),
                            [&name](const char* c) { return name == c; }) != count_columns.end();
    }

    /// `text` as lines: every line break inside it and the end become CR LF.
    void line(std::ostream& out, const std::string& text = {})
    {
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
                out << '\r';
            out << text[i];
        }
        out << eol;
    }

    /// The leading whole number of `text` as the C library reads it (0 when there is none).
    long long leading_number(const std::string& text)
    {
        std::size_t i = 0;
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            negative = text[i++] == '-';
        long long value = 0;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
            value = std::min<long long>(value * 10 + (text[i] - '0'), 1000000000000LL);
        return negative ? -value : value;
    }

    /// The entry's column name and width: "Comments:40" gives "Comments" and 40.
    std::pair<std::string, long long> split_entry(const std::string& entry)
    {
        const auto colon = entry.find(':');
        if (colon == std::string::npos)
            return {entry, 0};
        return {entry.substr(0, colon), leading_number(entry.substr(colon + 1))};
    }

    /// How many characters `text` shows: its UTF-8 code points.
    std::size_t shown_length(const std::string& text)
    {
        return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
    }

    /// A cell as the page shows it: its HTML and how many characters it shows.
    struct HtmlCell
    {
        std::string html;
        std::size_t length = 0;
    };

    /// The HTML cell of `text` cut to `width` characters: at the last blank, full stop, comma or star
    /// at or before width - 3, or else after width - 3 characters; escaped; the red marker after a cut.
    HtmlCell fitted_html_cell(const std::string& text, long long width)
    {
        if (width <= 5 || static_cast<unsigned long long>(width) >= text.size())
            return {KV::html_escape_text(text), shown_length(text)};
        const auto limit = static_cast<std::size_t>(width - 3);
        const auto at = text.find_last_of(" .,*", limit);
        const std::string cut = at == std::string::npos ? text.substr(0, limit) : text.substr(0, at);
        return {KV::html_escape_text(cut) + red_more, shown_length(cut) + 4};
    }

    /// The columns are laid out by the page's width, not by their texts, so that a long text wraps
    /// inside its cell however long it is and never widens the table past the page. A column whose
    /// header and texts are short gets their width; the others share what is left evenly.
    const char* const layout_rules = "<style>\n"
                                     "  #page { overflow-wrap: break-word; }\n"
                                     "  #page table { table-layout: fixed; width: 100%; }\n"
                                     "  #page th { box-sizing: border-box; }\n"
                                     "</style>";

    /// The style attribute of the header `entry` of a column whose cells show at most `longest_cell`
    /// characters: the width of the header in bold (0.7 em a character) or of the cells (0.65 em, a
    /// digit's width), at least three header characters, and 0.8 em for padding and border; nothing
    /// for a column wider than 10 em.
    std::string column_width(const std::string& entry, std::size_t longest_cell)
    {
        const auto hundredths = std::max({70 * shown_length(entry), 65 * longest_cell, std::size_t(210)}) + 80;
        if (hundredths > 1000)
            return {};
        const auto tenths = (hundredths + 9) / 10;
        return " style=\"width: " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "em;\"";
    }

    const std::string& cell(const std::vector<std::string>& row, int column_id)
    {
        return row.at(static_cast<std::size_t>(column_id - 1));
    }

    bool passes(const KV::ScheduleReport& report, const std::vector<std::string>& row)
    {
        if (!report.column_primary.empty())
        {
            const int id = KV::schedule_column_id(report.column_primary);
            if (id == 0 || cell(row, id).empty())
                return false;
        }
        if (!report.column_is_empty.empty())
        {
            const int id = KV::schedule_column_id(report.column_is_empty);
            if (id == 0 || !cell(row, id).empty())
                return false;
        }
        return true;
    }

    void write_header_row(const KV::ScheduleReport& report, const std::vector<std::size_t>& longest_cells,
                          std::ostream& html)
    {
        line(html, "\t<tr>");
        for (std::size_t i = 0; i < report.entries.size(); ++i)
        {
            const auto& entry = report.entries[i];
            line(html, "\t\t<th" + column_width(entry, longest_cells[i]) + ">" + KV::html_escape_text(entry) + "</th>");
        }
        line(html, "\t</tr>");
    }

    void write_snippet(const KV::ScheduleReportStamp& stamp, const char* name, std::ostream& out)
    {
        const auto it = stamp.snippets.find(name);
        line(out, it == stamp.snippets.end() ? std::string() : it->second);
    }
}

std::string KV::commas_to_semicolons(std::string text)
{
    std::replace(text.begin(), text.end(), ',', ';');
    return text;
}

std::string KV::schedule_csv_cell(const std::string& text)
{
    // No cell is quoted, so a line break inside one would end the record there.
    std::string cell;
    cell.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        cell += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
    }
    return commas_to_semicolons(std::move(cell));
}

bool KV::is_safe_report_basename(const std::string& basename)
{
    return basename.find('/') == std::string::npos && basename.find('\\') == std::string::npos &&
           basename.find("..") == std::string::npos;
}

void KV::write_schedule_report(const ScheduleReport& report, const std::vector<std::vector<std::string>>& rows,
                               const ScheduleReportStamp& stamp, const ScheduleMiscLookup& misc,
                               std::ostream& html, std::ostream& csv)
{
    write_snippet(stamp, "start of html", html);
    write_snippet(stamp, "start of head", html);
    line(html);
    line(html, "<!-- ");
    line(html, stamp.title_and_version);
    line(html, stamp.about_text);
    line(html);
    line(html, "production schedule");
    line(html, "generated on " + stamp.generated_on);
    line(html, "by " + stamp.user_and_host);
    line(html, "-->");
    line(html);
    write_snippet(stamp, "production schedule style", html);
    line(html, layout_rules);
    write_snippet(stamp, "end of head", html);
    line(html);
    write_snippet(stamp, "start of body", html);
    line(html, "<div id=\"page\">");
    line(html, "<p>" + html_escape_text(report.name) + " - Last Updated " + stamp.generated_on + "</p>");
    line(html, "<table>");

    // The rows are written after the header, whose widths depend on them.
    // How many characters each column's longest cell shows.
    std::vector<std::size_t> longest(report.entries.size());
    for (const auto& entry : report.entries)
        csv << schedule_csv_cell(entry) << ", ";
    csv << eol;
    std::ostringstream rows_html;

    std::map<std::string, long long> totals;
    int written = 0;
    for (const auto& row : rows)
    {
        if (!passes(report, row))
            continue;
        ++written;
        const long long days_late = leading_number(cell(row, schedule_column_id("Days Late")));
        const std::uint64_t order_id =
            static_cast<std::uint64_t>(std::max<long long>(0, leading_number(cell(row, schedule_column_id("K.V.")))));
        line(rows_html, "\t<tr>");
        // A column shown by several entries ("Qty" and "Qty:5") still counts once per row.
        std::set<std::string> summed;
        for (std::size_t column = 0; column < report.entries.size(); ++column)
        {
            const auto [name, width] = split_entry(report.entries[column]);
            const int id = schedule_column_id(name);
            std::string csv_cell = "UNKNOWN FIELD NAME";
            HtmlCell html_cell{red_unknown, shown_length(csv_cell)};
            if (id != 0)
            {
                csv_cell = cell(row, id);
                html_cell = fitted_html_cell(csv_cell, width);
            }
            long long value = id == 0 ? 0 : leading_number(html_cell.html);
            if ((name == "Mi" || name == "Qty") && value != 0)
            {
                long long uncounted = 0;
                for (const auto& misc_line : misc(order_id))
                {
                    if (!misc_line.item_read)
                    {
                        KV_LOG_WARNING << "for order #" << order_id << ", column " << name
                                       << ": a miscellaneous line without a readable item counts in the schedule";
                        continue;
                    }
                    if (misc_line.count_in_schedule)
                        continue;
                    ++uncounted;
                    KV_LOG_TRACE << "for order #" << order_id << ", column " << name
                                 << ": reversing the count for item \"" << misc_line.name << "\"";
                }
                if (uncounted != 0)
                {
                    csv_cell = value == uncounted ? std::string() : std::to_string(value - uncounted);
                    html_cell = {csv_cell, csv_cell.size()};
                    value -= uncounted;
                }
            }
            if (is_count_column(name) && summed.insert(name).second)
                totals[name] += value;
            longest[column] = std::max(longest[column], html_cell.length);
            line(rows_html, std::string(days_late > 6 ? "\t\t<td style=\"color:red;\">" : "\t\t<td>") + html_cell.html
                                + "</td>");
            csv << schedule_csv_cell(csv_cell) << ", ";
        }
        line(rows_html, "\t</tr>");
        csv << eol;
    }

    const bool any_total = std::any_of(totals.begin(), totals.end(), [](const auto& t) { return t.second != 0; });
    std::vector<std::string> total_texts;
    if (any_total)
    {
        for (std::size_t column = 0; column < report.entries.size(); ++column)
        {
            const auto& entry = report.entries[column];
            total_texts.push_back(is_count_column(entry) ? std::to_string(totals[entry]) : std::string());
            longest[column] = std::max(longest[column], total_texts.back().size());
            csv << schedule_csv_cell(total_texts.back()) << ", ";
        }
        csv << eol;
    }

    write_header_row(report, longest, html);
    html << rows_html.str();
    if (written >= 10)
        write_header_row(report, longest, html);
    if (any_total)
    {
        line(html, "\t<tr>");
        for (const auto& text : total_texts)
            line(html, "\t\t<td>" + text + "</td>");
        line(html, "\t</tr>");
    }

    line(html, "</table>");
    line(html, "</div>");
    write_snippet(stamp, "end of body", html);
    write_snippet(stamp, "end of html", html);
    line(html);
}
