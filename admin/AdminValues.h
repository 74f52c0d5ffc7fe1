#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include <pqxx/pqxx>

#include "VtlException.h"

// How the row editors of kv-admin turn typed texts into SQL values and stored values into texts.
// Every typed number is taken only when the whole text is one of its kind and lies within what a shop
// can mean by it; anything else is refused (KVAdmin::Refusal, naming the field and the text) before a
// statement runs. Texts go to the server quoted.
//
//     const auto esc = [&](const std::string& s) { return t.esc(s); };
//     values.push_back({"name", KVAdmin::quoted(esc, name_field.getText().toStdString())});
//     values.push_back({"customers_id", KVAdmin::typed_id(customer_field.getText().toStdString(), "customer id", true)});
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

        /// The component id of the editor's field the refusal names, when known: the reopened editor
        /// puts the keyboard there.
        std::string field_id;
    };

    /// The transaction's own quoting as an Escape; valid while the transaction lives.
    template <class Transaction> Escape escape_for(Transaction& t)
    {
        return [&t](const std::string& text) { return t.esc(text); };
    }

    /// The text escaped and between apostrophes: 'O''Brien'.
    std::string quoted(const Escape& escape, const std::string& text);
    /// As quoted, but NULL for the empty text.
    std::string quoted_or_null(const Escape& escape, const std::string& text);
    /// What a shop can mean by a typed number: from `least` to `most`, both included.
    struct NumberSpan
    {
        double least;
        double most;
    };

    /// A typed whole number (a count, a sort index) for SQL, in decimal: the whole text (blanks
    /// around it aside) must be one, within `span`; anything else, the empty text too, throws a
    /// Refusal that names `caption` and the text.
    std::string typed_whole(const std::string& text, const std::string& caption, const NumberSpan& span);
    /// A typed id of another table's row for SQL: a whole number from 1 on that an integer column
    /// holds; NULL for an empty (or blank) text when `may_be_empty`, else a Refusal.
    std::string typed_id(const std::string& text, const std::string& caption, bool may_be_empty);
    /// A typed decimal number (a multiplier, a rate, square feet) for SQL, written so that the server
    /// reads back the number typed: the whole text must be one, within `span`; else a Refusal.
    std::string typed_decimal(const std::string& text, const std::string& caption, const NumberSpan& span);
    /// A typed percent ("5" or "5 %" for five percent) within `span` (in percent) for SQL: the
    /// percent itself when `as_fraction` is false, else the fraction the column holds (5 gives
    /// 0.05, computed by the server in decimal). Anything else throws a Refusal.
    std::string typed_percent(const std::string& text, const std::string& caption, const NumberSpan& span,
                              bool as_fraction);
    /// A stored fraction shown as the percent it means ("0.05" gives "5"); the empty text for an
    /// empty one, a text that is no number unchanged.
    std::string fraction_as_percent(const std::string& stored);
    /// A typed length for a column in millimetres: a bare number is millimetres, a length with its
    /// unit ("1/2\"", "2 in", "12.7 mm", "1.5 cm") is read as the shop reads lengths; within `span`
    /// (millimetres). Anything else throws a Refusal.
    std::string typed_length_mm(const std::string& text, const std::string& caption, const NumberSpan& span);
    /// A typed list of lengths for an array column in millimetres, each as typed_length_mm reads it:
    /// the server's own form ("{19.05,22.225}") or the lengths separated by commas; NULL for an empty
    /// (or blank) text. Anything else throws a Refusal.
    std::string typed_lengths_mm_or_null(const std::string& text, const std::string& caption, const NumberSpan& span);
    /// A typed money amount (Vtl::Money::read_typed: the whole text, "1,234.56" and "-$5" but not
    /// "1,5" or "12abc") within `span` for SQL in fixed notation ('1234.560000'); an empty (or blank)
    /// text gives `empty` ("'$0'", "NULL"), or a Refusal when `empty` is itself empty. Anything else
    /// throws a Refusal naming `caption`.
    std::string typed_amount(const std::string& text, const std::string& caption, const NumberSpan& span,
                             const std::string& empty);

    /// The spans of the kinds of numbers kv-admin takes.
    namespace span
    {
        /// A cost, fee, surcharge or minimum: no shop charges less than nothing or a million dollars
        /// for one unit.
        constexpr NumberSpan cost{0.0, 1000000.0};
        /// An adjustment of a price, which may take off as well as add.
        constexpr NumberSpan adjustment{-1000000.0, 1000000.0};
        /// A multiplier of prices.
        constexpr NumberSpan multiplier{0.0, 1000.0};
        /// A size of a piece, in millimetres (ten metres).
        constexpr NumberSpan size_mm{0.0, 10000.0};
        /// An area in square feet.
        constexpr NumberSpan square_feet{0.0, 10000.0};
        /// A count of shifts or units of work.
        constexpr NumberSpan shifts{0.0, 1000.0};
        /// What an integer column holds.
        constexpr NumberSpan integer_column{-2147483648.0, 2147483647.0};
        /// A percentage of the goods: at least nothing and less than all of them (99.9999 %).
        constexpr NumberSpan percent_of_goods{0.0, 99.9999};
        /// A company id of the CRM: what a 64-bit column holds (0 or less means none).
        constexpr NumberSpan crm_id{-9.2e18, 9.2e18};
        /// A positive rate that a 32-bit column holds.
        constexpr NumberSpan positive_rate{1.0, 2147483647.0};
        /// A sales-tax rate in percent.
        constexpr NumberSpan tax_percent{0.0, 99.9999};
        /// Any number a price can be worked with.
        constexpr NumberSpan priced_number{-1000000.0, 1000000.0};
    }

    /// Whether `text` (UTF-8) holds nothing but blanks: every Unicode blank counts (the no-break space,
    /// the typographic spaces U+2000 to U+200A, the ideographic space U+3000, line breaks and tabs). Also
    /// true for the empty text.
    bool is_blank_only(const std::string& text);
    /// A server regular expression that matches a run of the blanks is_blank_only counts.
    std::string blank_run_pattern();

    /// What a named value ("other value") means, told by its name: "retail sale multiplier" multiplies
    /// prices, "shifts assembly" counts whole shifts, "door height add panel (mm)" is a size in
    /// millimetres; any other name holds a number a price can be worked with.
    enum class NamedValueKind
    {
        multiplier,  ///< a multiplier of prices, from 0
        shift_count, ///< a whole number of shifts, from 0
        size_mm,     ///< a size in millimetres, from 0
        number       ///< any number a price can be worked with
    };
    NamedValueKind named_value_kind(const std::string& name);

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
