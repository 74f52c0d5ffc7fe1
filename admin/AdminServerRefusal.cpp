/*
 * Keeps the database layer from showing its own box when the server rejects the values of a save,
 * and words the rejection for the user instead. The catch object hangs a callback into that layer;
 * the callback looks at the failure being handled and stores the first one of SQLSTATE class 22 or
 * 23. Later the stored message is searched for quoted names and matched against the editor's
 * fields. Both the text shown and the field that gets the keyboard come from this one search, so
 * they agree.
 */
#include "AdminServerRefusal.h"

#include <exception>

#include <pqxx/except>

#include "KVLogging.h"

namespace
{
    using KVAdmin::BoundField;

    /// The server's message without its severity word and without the lines after the first.
    std::string first_line(const std::string& message)
    {
        // Without a line break, find gives npos and the whole message is kept.
        auto line = message.substr(0, message.find('\n'));
        for (const char* prefix : {"ERROR:", "FATAL:"})
            if (line.rfind(prefix, 0) == 0)
                line = line.substr(std::string(prefix).size());
        // A prefix leaves its blanks behind: "ERROR:  value too long" ends as "value too long". A
        // line of blanks alone gives an empty string.
        const auto begin = line.find_first_not_of(' ');
        return begin == std::string::npos ? std::string() : line.substr(begin);
    }

    /// The texts the message puts between double quotes or in the parentheses of "Key (...)=(...)".
    std::vector<std::string> quoted_parts(const std::string& message)
    {
        std::vector<std::string> parts;
        // Quotes are taken in pairs, so the text between two quoted names is not mistaken for a
        // name itself. A last quote without a partner ends the search.
        for (std::size_t open = message.find('"'); open != std::string::npos; open = message.find('"', open))
        {
            const auto close = message.find('"', open + 1);
            if (close == std::string::npos)
                break;
            parts.push_back(message.substr(open + 1, close - open - 1));
            open = close + 1;
        }
        for (std::size_t key = message.find("Key ("); key != std::string::npos; key = message.find("Key (", key + 1))
        {
            const auto close = message.find(")=(", key);
            // The 5 skips "Key (": from "Key (name)=(Box)" only "name" is kept, the column and not
            // its value.
            if (close != std::string::npos)
                parts.push_back(message.substr(key + 5, close - key - 5));
        }
        return parts;
    }

    std::string without_blanks_around(const std::string& text)
    {
        const auto begin = text.find_first_not_of(" \t\r\n");
        const auto end = text.find_last_not_of(" \t\r\n");
        return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
    }

    /// The field the server's message names: a column it quotes, a constraint named after a column
    /// ("shipping_types_packaging_fee_percentage_check"), or else the text of a field it quotes.
    const BoundField* named_field(const std::string& message, const std::vector<BoundField>& fields)
    {
        const auto parts = quoted_parts(message);
        const BoundField* best = nullptr;
        for (const auto& part : parts)
            for (const auto& f : fields)
            {
                // The underscores on both sides keep a column from matching inside a longer word:
                // "fee" is found in "types_fee_check" but not in "types_coffee_check".
                const bool names_column = part == f.column
                                          || part.find("_" + f.column + "_") != std::string::npos;
                // The longest column named wins: "packaging_fee_percentage_dtdb" over its prefix.
                if (names_column && (best == nullptr || f.column.size() > best->column.size()))
                    best = &f;
            }
        if (best != nullptr)
            return best;
        // Typed text is compared only when no column matched, because a value may happen to equal
        // a name in the message. Empty fields are left out, or they would match an empty quoted
        // text.
        for (const auto& part : parts)
            for (const auto& f : fields)
                if (!without_blanks_around(f.text).empty() && without_blanks_around(f.text) == part)
                    return &f;
        return nullptr;
    }
}

KVAdmin::ServerRefusalCatch::ServerRefusalCatch()
{
    // The callback captures this and writes into refusal, so the object must stay where it was
    // built; that is why it cannot be copied.
    scope = std::make_unique<KV::ScopedLogOnlyFailures>([this] {
        // Asked by the database layer's report, inside the handler of the failure it reports.
        const auto current = std::current_exception();
        if (current == nullptr)
            return false;
        try
        {
            // Throwing the current exception again is the way to learn its type here; both
            // handlers below end it, so nothing escapes into the reporting layer.
            std::rethrow_exception(current);
        }
        catch (const pqxx::sql_error& e)
        {
            const auto& state = e.sqlstate();
            // The first two characters of an SQLSTATE are its class: "23505" starts with "23" and
            // is kept, "40001" is not and is reported as usual.
            if (state.rfind("22", 0) != 0 && state.rfind("23", 0) != 0)
                return false;
            // A later refusal is still only logged, but does not replace the first.
            if (!refusal)
                refusal = ServerRefusal{state, e.what()};
            KV_LOG_INFO << "the server refused the values typed (SQLSTATE " << state
                        << "): the editor's tab tells the user";
            return true;
        }
        catch (...)
        {
        }
        return false;
    });
}

// Defined here because the header only declares the scope's type, which unique_ptr must know in
// full to delete it. The scope is the last member and so goes first, before the refusal its
// callback writes to.
KVAdmin::ServerRefusalCatch::~ServerRefusalCatch() = default;

const KVAdmin::BoundField* KVAdmin::refused_field(const ServerRefusal& refusal, const std::vector<BoundField>& fields)
{
    return named_field(refusal.message, fields);
}

// The special sentences need a field; with none found the server's own line is used. For caption
// "name", text "Box" and state 23505 the result is: The name "Box" is already taken by another
// row.
std::string KVAdmin::server_refusal_text(const ServerRefusal& refusal, const std::vector<BoundField>& fields)
{
    const auto* field = named_field(refusal.message, fields);
    const auto said = first_line(refusal.message);
    if (field == nullptr)
        return "The database refused the values typed: " + said + ".";
    const std::string named = "The " + field->caption + " \"" + field->text + "\"";
    if (refusal.sqlstate == "23505")
        return named + " is already taken by another row.";
    if (refusal.sqlstate == "23503")
        return named + " names no row that exists.";
    if (refusal.sqlstate == "23502")
        return "The " + field->caption + " is empty.";
    return named + " is refused by the database: " + said + ".";
}
