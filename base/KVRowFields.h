#pragma once
#include <cstdint>
#include <string>

#include <pqxx/pqxx>

#include "VtlMoney.h"

// How the record constructors read a row's columns by name. `required` fails with the database
// library's conversion error on NULL; the others give their default. A missing column fails in every
// form.
namespace KV::row_fields
{
    template <typename T>
    T required(const pqxx::row& row, const char* column)
    {
        return row[column].as<T>();
    }

    template <typename T>
    T or_default(const pqxx::row& row, const char* column, T default_value)
    {
        return row[column].as<T>(default_value);
    }

    /// The column's bytes; NULL gives the empty text.
    inline std::string text(const pqxx::row& row, const char* column)
    {
        const auto field = row[column];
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
        return row[column].as<std::uint64_t>(0);
    }
}
