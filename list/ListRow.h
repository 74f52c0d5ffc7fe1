#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <string>

namespace KV
{
    /// The columns of the order list, numbered 1 to 40 as the table's column ids.
    inline constexpr int list_column_count = 40;

    /// The texts of a list row by column id (index 0 stays empty). Copies of a row share the texts of
    /// columns 1 to 39 until one of them is written, so that a search result of many rows costs one
    /// reference per row rather than forty texts; column 40, the search's number of matches, is each
    /// copy's own. Reading through a const row never copies; writing a shared text first makes the
    /// row's texts its own. Copies may live on different threads, as long as each copy is used by one.
    class ListCells
    {
    public:
        static constexpr std::size_t size() { return list_column_count + 1; }

        const std::string& operator[](std::size_t column) const
        {
            if (column == list_column_count)
                return matches;
            static const std::string empty;
            return texts ? (*texts)[column] : empty;
        }

        std::string& operator[](std::size_t column)
        {
            if (column == list_column_count)
                return matches;
            if (!texts)
                texts = std::make_shared<Texts>();
            else if (texts.use_count() > 1)
                texts = std::make_shared<Texts>(*texts);
            return (*texts)[column];
        }

    private:
        using Texts = std::array<std::string, list_column_count>;
        std::shared_ptr<Texts> texts;
        std::string matches;
    };

    /// One order as the list shows it. Every cell is text, the numeric ones too; index 0 stays empty.
    struct ListRow
    {
        /// The order was open as a document when the row was loaded (or was opened from this row since).
        bool is_open = false;
        /// One of the order's five time stamps lies within the recent period.
        bool is_recent = false;
        ListCells cells;
    };
}
