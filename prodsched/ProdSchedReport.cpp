#include "ProdSchedReport.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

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

    /// The HTML cell of `text` cut to `width` characters: at the last blank, full stop, comma or star
    /// at or before width - 3, or else after width - 3 characters; escaped; the red marker after a cut.
    std::string fitted_html_cell(const std::string& text, long long width)
    {
        if (width <= 5 || static_cast<unsigned long long>(width) >= text.size())
            return KV::html_escape_text(text);
        const auto limit = static_cast<std::size_t>(width - 3);
        const auto at = text.find_last_of(" .,*", limit);
        const std::string cut = at == std::string::npos ? text.substr(0, limit) : text.substr(0, at);
        return KV::html_escape_text(cut) + red_more;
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

    void write_header_row(const KV::ScheduleReport& report, std::ostream& html)
    {
        line(html, "\t<tr>");
        for (const auto& entry : report.entries)
            line(html, "\t\t<th>" + KV::html_escape_text(entry) + "</th>");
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
    write_snippet(stamp, "end of head", html);
    line(html);
    write_snippet(stamp, "start of body", html);
    line(html, "<div id=\"page\">");
    line(html, "<p>" + html_escape_text(report.name) + " - Last Updated " + stamp.generated_on + "</p>");
    line(html, "<table>");

    write_header_row(report, html);
    for (const auto& entry : report.entries)
        csv << schedule_csv_cell(entry) << ", ";
    csv << eol;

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
        line(html, "\t<tr>");
        // A column shown by several entries ("Qty" and "Qty:5") still counts once per row.
        std::set<std::string> summed;
        for (const auto& entry : report.entries)
        {
            const auto [name, width] = split_entry(entry);
            const int id = schedule_column_id(name);
            std::string html_cell = red_unknown;
            std::string csv_cell = "UNKNOWN FIELD NAME";
            if (id != 0)
            {
                csv_cell = cell(row, id);
                html_cell = fitted_html_cell(csv_cell, width);
            }
            long long value = id == 0 ? 0 : leading_number(html_cell);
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
                    html_cell = csv_cell = value == uncounted ? std::string() : std::to_string(value - uncounted);
                    value -= uncounted;
                }
            }
            if (is_count_column(name) && summed.insert(name).second)
                totals[name] += value;
            line(html, std::string(days_late > 6 ? "\t\t<td style=\"color:red;\">" : "\t\t<td>") + html_cell + "</td>");
            csv << schedule_csv_cell(csv_cell) << ", ";
        }
        line(html, "\t</tr>");
        csv << eol;
    }

    if (written >= 10)
        write_header_row(report, html);

    const bool any_total = std::any_of(totals.begin(), totals.end(), [](const auto& t) { return t.second != 0; });
    if (any_total)
    {
        line(html, "\t<tr>");
        for (const auto& entry : report.entries)
        {
            const std::string text = is_count_column(entry) ? std::to_string(totals[entry]) : std::string();
            line(html, "\t\t<td>" + text + "</td>");
            csv << schedule_csv_cell(text) << ", ";
        }
        line(html, "\t</tr>");
        csv << eol;
    }

    line(html, "</table>");
    line(html, "</div>");
    write_snippet(stamp, "end of body", html);
    write_snippet(stamp, "end of html", html);
    line(html);
}
