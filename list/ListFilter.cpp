#include "ListFilter.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "VtlText.h"

namespace
{
    char fold(char c)
    {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }

    /// The first place of `text` (not empty) in [at, end), or `end`. Reads up to
    /// KV::ListFilter::search_overread bytes past `end`, which must be there to read.
    const char* find_text(const char* at, const char* end, const std::string& text)
    {
        const std::size_t length = text.size();
        if (static_cast<std::size_t>(end - at) < length)
            return end;
        const char* const last_start = end - length;
#if defined(__SSE2__)
        // Sixteen places at a time: those where the first and the last byte of the text are found,
        // then the bytes between compared at those places only.
        const __m128i first = _mm_set1_epi8(text.front());
        const __m128i last = _mm_set1_epi8(text.back());
        for (const char* block = at; block <= last_start; block += 16)
        {
            const __m128i starts_here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
            const __m128i ends_here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + length - 1));
            auto candidates = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi8(starts_here, first), _mm_cmpeq_epi8(ends_here, last))));
            while (candidates != 0)
            {
                const char* place = block + __builtin_ctz(candidates);
                if (place > last_start)
                    return end;
                if (length <= 2 || std::memcmp(place + 1, text.data() + 1, length - 2) == 0)
                    return place;
                candidates &= candidates - 1;
            }
        }
        return end;
#else
        const void* hit = ::memmem(at, static_cast<std::size_t>(end - at), text.data(), length);
        return hit == nullptr ? end : static_cast<const char*>(hit);
#endif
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
    // The search reads up to 16 bytes past a row's end; past the last row that is padding.
    folded.assign(bytes + search_overread, '\0');
    starts.reserve(rows.size() + 1);
    char* out = folded.data();
    for (const auto& row : rows)
    {
        starts.push_back(static_cast<std::size_t>(out - folded.data()));
        for (int column = 1; column <= list_column_count; ++column)
        {
            for (const char c : row.cells[static_cast<std::size_t>(column)])
                // A cell cannot hold a NUL byte (the database's texts cannot); should one come anyway, it
                // must not end the cell early.
                *out++ = c == '\0' ? ' ' : fold(c);
            *out++ = '\0';
        }
    }
    starts.push_back(bytes);
}

std::uint32_t KV::ListFilter::count_cells(std::size_t row, const std::string& text) const
{
    const char* at = folded.data() + starts[row];
    const char* const end = folded.data() + starts[row + 1];
    std::uint32_t count = 0;
    while (at < end)
    {
        const char* hit = find_text(at, end, text);
        if (hit == end)
            break;
        ++count;
        // Each cell counts once, however often it holds the text: go on after its NUL.
        const char* cell_end = hit + text.size() - 1;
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
