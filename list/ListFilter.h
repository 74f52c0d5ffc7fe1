#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ListRow.h"

// The filter pass of the order list's search: which loaded rows contain the search terms, and in how
// many cells. Plain code; any one thread at a time.
namespace KV
{
    /// One search term as the filter compares it.
    struct ListSearchTerm
    {
        /// What is looked for, ASCII letters in upper case; never empty.
        std::string text;
        /// The row must not contain the text.
        bool negated = false;
    };

    /// The terms of a search text: its words (white space of any kind and length separates them,
    /// duplicates are kept). A word longer than one character that begins with "!" is negated and
    /// looks for the rest; a lone "!" looks for an exclamation mark.
    std::vector<ListSearchTerm> list_search_terms(const std::string& text);

    /// A loaded row the filter accepted.
    struct ListMatch
    {
        /// Its place among the loaded rows.
        std::size_t row = 0;
        /// The number of its cells that matched the terms (a negated term that is absent counts 1).
        std::uint32_t total = 0;
    };

    /// The loaded rows of a list prepared for searching: every row's cells 1 to 40 with ASCII letters in
    /// upper case, held once so that no keystroke folds them again. The rows are only read, and must
    /// neither change nor go away while the filter lives.
    class ListFilter
    {
    public:
        explicit ListFilter(const std::vector<ListRow>& rows);

        /// The rows that match, in load order. With `only_recent`, rows that are not recent are left
        /// out. Without terms every (recent) row matches with a total of 0. With terms, each term counts
        /// the cells of the row that contain it; a negated term rejects the row when it counts any and
        /// adds 1 otherwise; with `all_terms` a term that counts none rejects the row. A row is accepted
        /// when its total reaches the number of terms (`all_terms`) or 1 (otherwise).
        /// `stop` is asked before every row; once it answers true the pass ends, `stopped` is set and
        /// what was found so far comes back.
        std::vector<ListMatch> find(const std::vector<ListSearchTerm>& terms, bool all_terms, bool only_recent,
                                    const std::function<bool()>& stop, bool& stopped) const;

        /// Copies of the matched rows in the order given, each with column 40 holding its total.
        std::vector<ListRow> copy_rows(const std::vector<ListMatch>& matches) const;

        std::size_t size() const { return rows.size(); }

        /// How far the search may read past the end of a row's texts.
        static constexpr std::size_t search_overread = 16;

    private:
        /// The number of cells of row `row` that contain `text`.
        std::uint32_t count_cells(std::size_t row, const std::string& text) const;

        const std::vector<ListRow>& rows;
        /// Every row's cells 1 to 40 folded, each followed by a NUL byte (which no cell and no term holds),
        /// then search_overread NUL bytes.
        std::string folded;
        /// Where each row's cells begin in `folded`; one more entry marks the end.
        std::vector<std::size_t> starts;
    };
}
