#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include <pqxx/pqxx>

#include "VtlException.h"

// How the row editors of kv-admin turn typed texts into SQL values and stored values into texts.
// Amounts, and the numbers of the converters that take a caption, are taken only when the whole text is
// one; anything else is refused (KVAdmin::Refusal, naming the field and the text) before a statement
// runs. The other numbers are read the way the C library reads them, texts go to the server quoted,
// and the server's column types refuse what they cannot take.
//
//     const auto esc = [&](const std::string& s) { return t.esc(s); };
//     values.push_back({"name", KVAdmin::quoted(esc, name_field.getText().toStdString())});
//     values.push_back({"customers_id", KVAdmin::int_or_null(customer_field.getText().toStdString())});
namespace KVAdmin
{
    /// Escapes a text for use between apostrophes (the transaction's esc).
    using Escape = std::function<std::string(const std::string&)>;

    /// A typed value an editor does not take, found before anything is written; its text names the
    /// field and the value ("The cost \"1,5\" is not an amount: …"). Already told to nobody but the
    /// log: the editor's tab shows it with the editor still open (needs_reporting is false).
    class Refusal : public Vtl::Exception
    {
    public:
        Refusal(const std::string& function, const std::string& text);
    };

    /// The transaction's own quoting as an Escape; valid while the transaction lives.
    template <class Transaction> Escape escape_for(Transaction& t)
    {
        return [&t](const std::string& text) { return t.esc(text); };
    }

    /// The leading whole number of a text as the C library's atoi reads it: leading blanks, an optional
    /// sign, digits; 0 when there is none. Values beyond 64 bits are held at the nearest limit.
    std::int64_t read_c_int(const std::string& text);
    /// The leading number of a text as the C library's atof reads it (decimal point "." whatever the
    /// locale, exponents allowed); 0 when there is none.
    double read_c_double(const std::string& text);

    /// The text escaped and between apostrophes: 'O''Brien'.
    std::string quoted(const Escape& escape, const std::string& text);
    /// As quoted, but NULL for the empty text.
    std::string quoted_or_null(const Escape& escape, const std::string& text);
    /// A typed money amount (Vtl::Money::read_typed: the whole text, "1,234.56" and "-$5" but not "1,5"
    /// or "12abc") as an SQL value in fixed notation ('1234.560000'); anything else, the empty text
    /// too, throws a Refusal naming `caption`.
    std::string typed_money(const std::string& text, const std::string& caption);
    /// The same, '$0' for an empty (or blank) text.
    std::string money_or_zero(const std::string& text, const std::string& caption);
    /// The same, NULL for an empty (or blank) text.
    std::string money_or_null(const std::string& text, const std::string& caption);
    /// A typed whole number for SQL: NULL for an empty (or blank) text, else the whole text must be a
    /// whole number, written in decimal; anything else throws a Refusal that names `caption`.
    std::string whole_number_or_null(const std::string& text, const std::string& caption);
    /// A typed decimal number for SQL: the whole text (blanks around it aside) must be a decimal
    /// number, written as typed; anything else, the empty text too ("NaN", "Infinity", "1,5"), throws
    /// a Refusal that names `caption`.
    std::string decimal_number(const std::string& text, const std::string& caption);
    /// The text read as a C integer, in decimal; NULL when that gives 0 (also empty and non-numeric).
    std::string int_or_null(const std::string& text);
    /// The text read as a C integer, in decimal (0 for a text without digits).
    std::string int_text(const std::string& text);
    /// int_text between apostrophes.
    std::string quoted_int(const std::string& text);
    /// The text read as a C floating-point number in six decimals; NULL when it lies within 0.005 of 0.
    std::string number_or_null(const std::string& text);
    /// The text read as a C floating-point number in six decimals.
    std::string number_text(const std::string& text);
    /// number_text between apostrophes.
    std::string quoted_number(const std::string& text);

    /// The four ways the editors write a boolean into SQL.
    enum class BoolSpelling
    {
        bare_upper,   ///< TRUE, FALSE
        bare_lower,   ///< true, false
        quoted_upper, ///< 'TRUE', 'FALSE'
        quoted_lower  ///< 'true', 'false'
    };
    std::string bool_text(bool value, BoolSpelling spelling);

    /// A field's text as the server wrote it; the empty text for NULL.
    std::string field_text(const pqxx::field& field);
    /// A boolean column's value; a NULL cannot be read and throws.
    bool read_bool(const pqxx::field& field);
}
