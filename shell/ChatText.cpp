#include "ChatText.h"

#include <cstdlib>
#include <locale>
#include <stdexcept>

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
    const auto text = setting_text.trim();
    if (text.isNotEmpty() && text.length() <= 6 && text.containsOnly("0123456789"))
        return text.getIntValue();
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
    : order_number_pattern(L"(?:^| |# *)([0-9]{5})(?:$|[^-0-9])", ecmascript),
      name_source(build_name_pattern(staff)),
      name_pattern(any_case_pattern(name_source)),
      url_pattern(any_case_pattern(L"(https?://[^ ,\"']+)|(www\\.[^ ,\"']+)"))
{
}

std::vector<KV::OrderReference> KV::ChatPatterns::order_references(const std::string& message) const
{
    std::vector<OrderReference> found;
    const auto text = to_wide(message);
    for (std::wsregex_iterator it(text.begin(), text.end(), order_number_pattern), end; it != end; ++it)
    {
        auto match = it->str();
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
    for (std::wsregex_iterator it(text.begin(), text.end(), url_pattern), end; it != end; ++it)
    {
        const auto& match = *it;
        found.push_back(match[1].length() > 0 ? to_utf8(match[1].str()) : "http://" + to_utf8(match[2].str()));
    }
    return found;
}

std::vector<KV::TextHighlight> KV::ChatPatterns::highlights(const juce::String& text) const
{
    std::vector<TextHighlight> found;
    const auto wide = to_wide(text);
    const auto add = [&](const std::wregex& pattern, juce::Colour colour) {
        for (std::wsregex_iterator it(wide.begin(), wide.end(), pattern), end; it != end; ++it)
            found.push_back({static_cast<int>(it->position()), static_cast<int>(it->length()), colour});
    };
    add(order_number_pattern, juce::Colour(0xFF0000FF));
    add(name_pattern, juce::Colour(0xFFFF0000));
    add(url_pattern, juce::Colour(0xFF0000FF));
    return found;
}

juce::String KV::shorten_to_fit(juce::String text, float cell_width,
                                const std::function<float(const juce::String&)>& width_of)
{
    while (!(width_of(text) < cell_width * 7.0f / 8.0f) && text.length() > 12)
        text = text.dropLastCharacters(5) + "...";
    return text;
}
