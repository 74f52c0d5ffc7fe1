#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <pqxx/pqxx>

#include "VtlMoney.h"

// How the record constructors read a row's columns by name. `required` fails with the database
// library's conversion error on NULL; the others give their default. A missing column fails in every
// form.
namespace KV::row_fields
{
    namespace detail
    {
        /// Reaches the result and the first column a row reads from (kept from its users by the library).
        struct RowParts : pqxx::row
        {
            static const pqxx::result& result_of(const pqxx::row& row) { return row.*(&RowParts::m_result); }
            static size_type begin_of(const pqxx::row& row) { return row.*(&RowParts::m_begin); }
        };

        /// The column numbers of the names read from the last result on this thread, so that the
        /// records built row by row look each name up once per result instead of once per row, and a
        /// reader of that result's current row moved from column to column rather than a field made
        /// (with its share of the result) for every value. The reader holds the result, so no later
        /// result can take its place unnoticed.
        struct ColumnNumbers
        {
            std::unique_ptr<pqxx::row::const_iterator> reader;
            const std::string* query = nullptr;
            pqxx::row::size_type begin = 0;
            long row_index = -1;
            std::vector<std::pair<const char*, pqxx::row::size_type>> numbers;
            std::vector<std::string> names;
            std::size_t next = 0;

            pqxx::row::size_type of(const pqxx::row& row, const char* column)
            {
                const auto& home = RowParts::result_of(row);
                const auto* id = &home.query();
                const auto first = RowParts::begin_of(row);
                if (id != query || first != begin)
                {
                    reader.reset();
                    query = id;
                    begin = first;
                    row_index = -1;
                    numbers.clear();
                    names.clear();
                    next = 0;
                }
                // The columns are mostly read in the same order on every row.
                for (std::size_t tried = 0; tried < numbers.size(); ++tried, ++next)
                {
                    if (next >= numbers.size())
                        next = 0;
                    if (numbers[next].first == column && names[next] == column)
                        return numbers[next++].second;
                }
                const auto number = row.column_number(column); // fails for a missing column
                numbers.emplace_back(column, number);
                names.emplace_back(column);
                next = 0;
                return number;
            }

            /// The row's field of `column`, valid until the next call on this thread.
            const pqxx::field& field(const pqxx::row& row, const char* column)
            {
                // A result without its statement's text cannot be told apart from another one; a slice
                // of a row is read as the library reads it.
                if (RowParts::result_of(row).query().empty() || RowParts::begin_of(row) != 0)
                {
                    reader = std::make_unique<pqxx::row::const_iterator>(row[row.column_number(column)]);
                    query = nullptr;
                    return *reader;
                }
                const auto number = of(row, column);
                const auto index = static_cast<long>(row.rownumber());
                if (reader == nullptr || index != row_index)
                {
                    reader = std::make_unique<pqxx::row::const_iterator>(row.begin());
                    row_index = index;
                }
                using Step = pqxx::row::difference_type;
                *reader += static_cast<Step>(begin + number) - static_cast<Step>(reader->num());
                return *reader;
            }
        };

        inline ColumnNumbers& column_numbers()
        {
            thread_local ColumnNumbers numbers;
            return numbers;
        }
    }

    /// The row's field of the named column, as `row[column]` gives it.
    inline pqxx::field at(const pqxx::row& row, const char* column)
    {
        return detail::column_numbers().field(row, column);
    }

    template <typename T>
    T required(const pqxx::row& row, const char* column)
    {
        return detail::column_numbers().field(row, column).as<T>();
    }

    template <typename T>
    T or_default(const pqxx::row& row, const char* column, T default_value)
    {
        return detail::column_numbers().field(row, column).as<T>(default_value);
    }

    /// The column's bytes; NULL gives the empty text.
    inline std::string text(const pqxx::row& row, const char* column)
    {
        const auto& field = detail::column_numbers().field(row, column);
        return std::string(field.c_str(), field.size());
    }

    /// A money column read from its text; NULL reads as the empty text, $0.00.
    inline Vtl::Money money(const pqxx::row& row, const char* column)
    {
        return Vtl::Money(text(row, column));
    }

    /// An id that may be NULL (giving 0).
    inline std::uint64_t id_or_zero(const pqxx::row& row, const char* column)
    {
        return detail::column_numbers().field(row, column).as<std::uint64_t>(0);
    }
}
