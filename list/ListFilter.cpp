#include "ListFilter.h"

#include <cstring>

#include "VtlText.h"

namespace
{
    char fold(char c)
    {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }

    std::string folded_text(const std::string& text)
    {
        std::string out(text);
        for (auto& c : out)
            c = fold(c);
        return out;
    }
}

std::vector<KV::ListSearchTerm> KV::list_search_terms(const std::string& text)
{
    std::vector<ListSearchTerm> terms;
    for (const auto& word : Vtl::splitWords(text))
    {
        ListSearchTerm term;
        term.negated = word.size() > 1 && word[0] == '!';
        term.text = folded_text(term.negated ? word.substr(1) : word);
        terms.push_back(std::move(term));
    }
    return terms;
}

KV::ListFilter::ListFilter(const std::vector<ListRow>& rows) : rows(rows)
{
    std::size_t bytes = 0;
    for (const auto& row : rows)
        for (int column = 1; column <= list_column_count; ++column)
            bytes += row.cells[static_cast<std::size_t>(column)].size() + 1;
    folded.reserve(bytes);
    starts.reserve(rows.size() + 1);
    for (const auto& row : rows)
    {
        starts.push_back(folded.size());
        for (int column = 1; column <= list_column_count; ++column)
        {
            for (const char c : row.cells[static_cast<std::size_t>(column)])
                // A cell cannot hold a NUL byte (the database's texts cannot); should one come anyway, it
                // must not end the cell early.
                folded += c == '\0' ? ' ' : fold(c);
            folded += '\0';
        }
    }
    starts.push_back(folded.size());
}

std::uint32_t KV::ListFilter::count_cells(std::size_t row, const std::string& text) const
{
    const char* at = folded.data() + starts[row];
    const char* const end = folded.data() + starts[row + 1];
    std::uint32_t count = 0;
    while (at < end)
    {
        const void* hit = ::memmem(at, static_cast<std::size_t>(end - at), text.data(), text.size());
        if (hit == nullptr)
            break;
        ++count;
        // Each cell counts once, however often it holds the text: go on after its NUL.
        const auto* cell_end = static_cast<const char*>(hit) + text.size() - 1;
        at = static_cast<const char*>(std::memchr(cell_end, '\0', static_cast<std::size_t>(end - cell_end))) + 1;
    }
    return count;
}

std::vector<KV::ListMatch> KV::ListFilter::find(const std::vector<ListSearchTerm>& terms, bool all_terms,
                                                bool only_recent, const std::function<bool()>& stop,
                                                bool& stopped) const
{
    stopped = false;
    std::vector<ListMatch> matches;
    const std::uint32_t needed = all_terms ? static_cast<std::uint32_t>(terms.size()) : 1;
    for (std::size_t row = 0; row < rows.size(); ++row)
    {
        if (stop())
        {
            stopped = true;
            break;
        }
        if (only_recent && !rows[row].is_recent)
            continue;
        if (terms.empty())
        {
            matches.push_back({row, 0});
            continue;
        }
        std::uint32_t total = 0;
        bool rejected = false;
        for (const auto& term : terms)
        {
            const auto count = count_cells(row, term.text);
            if (term.negated)
            {
                rejected = count > 0;
                total += 1;
            }
            else
            {
                rejected = all_terms && count == 0;
                total += count;
            }
            if (rejected)
                break;
        }
        if (!rejected && total >= needed)
            matches.push_back({row, total});
    }
    return matches;
}

std::vector<KV::ListRow> KV::ListFilter::copy_rows(const std::vector<ListMatch>& matches) const
{
    std::vector<ListRow> copies;
    copies.reserve(matches.size());
    for (const auto& match : matches)
    {
        copies.push_back(rows[match.row]);
        copies.back().cells[list_column_count] = std::to_string(match.total);
    }
    return copies;
}
