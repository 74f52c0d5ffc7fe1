#include "ChatText.h"

#include <cstdlib>
#include <locale>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "KVConfig.h"
#include "KVLogging.h"

namespace
{
    constexpr int default_history_days = 7;

    std::wstring to_wide(const juce::String& text)
    {
        return text.toWideCharPointer();
    }

    std::wstring to_wide(const std::string& text)
    {
        return to_wide(juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size())));
    }

    std::string to_utf8(const std::wstring& text)
    {
        return juce::String(text.c_str()).toStdString();
    }

    constexpr auto ecmascript = std::regex_constants::ECMAScript | std::regex_constants::optimize;
    constexpr auto ecmascript_any_case = ecmascript | std::regex_constants::icase;

    /// Ignoring case must work for names beyond ASCII ("Zoë" and "ZOË"), which the classic locale's
    /// character classes do not fold.
    std::wregex any_case_pattern(const std::wstring& source)
    {
        static const std::locale unicode = [] {
            try
            {
                return std::locale("C.UTF-8");
            }
            catch (const std::runtime_error&)
            {
                return std::locale::classic();
            }
        }();
        std::wregex pattern;
        pattern.imbue(unicode);
        pattern.assign(source, ecmascript_any_case);
        return pattern;
    }

    bool is_digit(wchar_t c)
    {
        return c >= L'0' && c <= L'9';
    }

    /// A stretch of a text in characters: a whole order number or web address with its delimiters.
    struct Span
    {
        std::size_t start = 0;
        std::size_t length = 0;
        std::size_t end() const { return start + length; }
    };

    // Order numbers and web addresses are found by hand rather than by std::regex: its executor
    // recurses once per repeated character, so a message of some ten thousand letters after "www."
    // or blanks after "#" would overflow the stack of every kv that shows it. The scanners below
    // find exactly what std::regex_iterator finds with the patterns
    // (?:^| |# *)([0-9]{5})(?:$|[^-0-9]) and, ignoring case, (https?://[^ ,"']+)|(www\.[^ ,"']+):
    // the leftmost match, its first alternative first, the next search from the end of the last
    // match.

    /// The end of an order number whose five digits begin at `digits`: just past them at the end of
    /// the text, else past the one character after them, which must be neither a digit nor "-".
    std::optional<std::size_t> order_number_end(const std::wstring& text, std::size_t digits)
    {
        if (text.size() - digits < 5)
            return std::nullopt;
        for (std::size_t i = digits; i < digits + 5; ++i)
            if (!is_digit(text[i]))
                return std::nullopt;
        const auto after = digits + 5;
        if (after == text.size())
            return after;
        if (text[after] == L'-' || is_digit(text[after]))
            return std::nullopt;
        return after + 1;
    }

    /// The order number that starts at `at`: its digits at the very start of the text, after one
    /// blank, or after "#" and all the blanks that follow it.
    std::optional<Span> order_number_at(const std::wstring& text, std::size_t at)
    {
        std::optional<std::size_t> end;
        if (at == 0)
            end = order_number_end(text, 0);
        if (!end && text[at] == L' ')
            end = order_number_end(text, at + 1);
        if (!end && text[at] == L'#')
        {
            auto digits = at + 1;
            while (digits < text.size() && text[digits] == L' ')
                ++digits;
            end = order_number_end(text, digits);
        }
        if (!end)
            return std::nullopt;
        return Span{at, *end - at};
    }

    /// Every order number of `text` in order; a delimiter one match takes is not there for the next.
    std::vector<Span> order_numbers(const std::wstring& text)
    {
        std::vector<Span> found;
        for (std::size_t at = 0; at < text.size();)
        {
            if (const auto number = order_number_at(text, at))
            {
                found.push_back(*number);
                at = number->end();
            }
            else
                ++at;
        }
        return found;
    }

    wchar_t ascii_lower(wchar_t c)
    {
        return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    }

    /// Whether `text` holds `word` (lower case) at `at`, ignoring the case of ASCII letters. No
    /// character beyond ASCII folds to the letters of "http", "https" or "www", in the C.UTF-8
    /// locale or the classic one.
    bool has_at(const std::wstring& text, std::size_t at, std::wstring_view word)
    {
        if (text.size() - at < word.size())
            return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if (ascii_lower(text[at + i]) != word[i])
                return false;
        return true;
    }

    /// The number of characters from `from` up to the first blank, comma, double quote or apostrophe.
    std::size_t address_body_length(const std::wstring& text, std::size_t from)
    {
        auto end = from;
        const auto ends_address = [](wchar_t c) { return c == L' ' || c == L',' || c == L'"' || c == L'\''; };
        while (end < text.size() && !ends_address(text[end]))
            ++end;
        return end - from;
    }

    /// A web address as written and whether it is one of "www." (opened with "http://" in front).
    struct WebAddress
    {
        Span span;
        bool www = false;
    };

    /// The web address that starts at `at`: "https://" before "http://" before "www.", each only
    /// with at least one character of address after it.
    std::optional<WebAddress> web_address_at(const std::wstring& text, std::size_t at)
    {
        for (const std::wstring_view scheme : {L"https://", L"http://"})
            if (has_at(text, at, scheme))
                if (const auto body = address_body_length(text, at + scheme.size()); body > 0)
                    return WebAddress{{at, scheme.size() + body}, false};
        if (has_at(text, at, L"www."))
            if (const auto body = address_body_length(text, at + 4); body > 0)
                return WebAddress{{at, 4 + body}, true};
        return std::nullopt;
    }

    /// Every web address of `text` in order, each search going on after the last address found.
    std::vector<WebAddress> web_addresses(const std::wstring& text)
    {
        std::vector<WebAddress> found;
        for (std::size_t at = 0; at < text.size();)
        {
            if (const auto address = web_address_at(text, at))
            {
                found.push_back(*address);
                at = address->span.end();
            }
            else
                ++at;
        }
        return found;
    }

    std::wstring build_name_pattern(const std::map<std::uint64_t, KV::EmployeeRec>& staff)
    {
        std::wstring pattern = L"\\.\\.\\.";
        for (const auto& [id, employee] : staff)
        {
            if (!employee.first_name.empty())
                pattern += L"|" + KV::escape_for_regex(to_wide(employee.first_name));
            if (!employee.last_name.empty())
                pattern += L"|" + KV::escape_for_regex(to_wide(employee.last_name));
        }
        return pattern;
    }
}

int KV::history_days(const juce::String& setting_text, const std::string& key)
{
    if (const auto read = Config::read_number(key, setting_text))
        return static_cast<int>(read.value);
    KV_LOG_WARNING << "the setting " << key << " is not a whole number of days: \"" << setting_text
                   << "\"; using " << default_history_days;
    return default_history_days;
}

std::string KV::chat_query(int days)
{
    return "SELECT ts, username, message FROM kelvane.chat WHERE ts > NOW() - INTERVAL '" + std::to_string(days)
           + " days' ORDER BY ts";
}

std::string KV::chat_insert(const std::string& username, const std::string& message, const SqlQuote& quote)
{
    return "INSERT INTO kelvane.chat (username, message) VALUES (" + quote(username) + ", " + quote(message) + ")";
}

std::string KV::history_query(int days, const std::vector<std::string>& events, const SqlQuote& quote)
{
    std::string list;
    for (const auto& event : events)
        list += (list.empty() ? "" : ", ") + quote(event);
    return "SELECT event_timestamp, event, orders_id, name, purchase_order, username, description "
           "FROM kelvane.order_history "
           "LEFT JOIN kelvane.orders    ON orders_id=orders.id "
           "LEFT JOIN kelvane.customers ON customers_id=customers.id "
           "WHERE event_timestamp > NOW() - INTERVAL '"
           + std::to_string(days) + " days' AND event IN (" + list + ") ORDER BY event_timestamp DESC";
}

std::wstring KV::escape_for_regex(const std::wstring& text)
{
    static const std::wstring special = L"\\^$.|?*+()[]{}";
    std::wstring out;
    for (const wchar_t c : text)
    {
        if (special.find(c) != std::wstring::npos)
            out += L'\\';
        out += c;
    }
    return out;
}

KV::ChatPatterns::ChatPatterns(const std::map<std::uint64_t, EmployeeRec>& staff)
    : name_source(build_name_pattern(staff)), name_pattern(any_case_pattern(name_source))
{
}

std::vector<KV::OrderReference> KV::ChatPatterns::order_references(const std::string& message) const
{
    std::vector<OrderReference> found;
    const auto text = to_wide(message);
    for (const auto& number : order_numbers(text))
    {
        auto match = text.substr(number.start, number.length);
        if (!match.empty() && (match[0] < L'0' || match[0] > L'9'))
            match.erase(0, 1);
        const auto narrow = to_utf8(match);
        found.push_back({std::strtoull(narrow.c_str(), nullptr, 10), narrow});
    }
    return found;
}

std::set<std::uint64_t> KV::ChatPatterns::order_ids(const std::string& message) const
{
    std::set<std::uint64_t> ids;
    for (const auto& reference : order_references(message))
        ids.insert(reference.id);
    return ids;
}

std::vector<std::string> KV::ChatPatterns::addresses(const std::string& message) const
{
    std::vector<std::string> found;
    const auto text = to_wide(message);
    for (const auto& address : web_addresses(text))
    {
        const auto written = to_utf8(text.substr(address.span.start, address.span.length));
        found.push_back(address.www ? "http://" + written : written);
    }
    return found;
}

std::vector<KV::TextHighlight> KV::ChatPatterns::highlights(const juce::String& text) const
{
    std::vector<TextHighlight> found;
    const auto wide = to_wide(text);
    const auto add = [&](const Span& span, juce::Colour colour) {
        found.push_back({static_cast<int>(span.start), static_cast<int>(span.length), colour});
    };
    const juce::Colour blue(0xFF0000FF), red(0xFFFF0000);
    for (const auto& number : order_numbers(wide))
        add(number, blue);
    for (std::wsregex_iterator it(wide.begin(), wide.end(), name_pattern), end; it != end; ++it)
        add({static_cast<std::size_t>(it->position()), static_cast<std::size_t>(it->length())}, red);
    for (const auto& address : web_addresses(wide))
        add(address.span, blue);
    return found;
}

juce::String KV::shorten_to_fit(juce::String text, float cell_width,
                                const std::function<float(const juce::String&)>& width_of)
{
    while (!(width_of(text) < cell_width * 7.0f / 8.0f) && text.length() > 12)
        text = text.dropLastCharacters(5) + "...";
    return text;
}
