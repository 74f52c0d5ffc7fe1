/*
 * Checks the chat's text handling: reading the history setting, building SQL statements, finding
 * order numbers, web addresses and names in messages, and shortening cell texts. Statements are
 * compared as strings, with a local function for the quoting, and are not executed. Fixed cases
 * pin down single rules, a seeded random run compares the scanners with std::wregex patterns, and
 * very long messages have a test of their own. The helpers turn highlights into the texts they
 * cover or into comparable tuples.
 */
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <tuple>

#include "ChatText.h"
#include "ShellTestSupport.h"

namespace
{
    /// Quotes as PostgreSQL does for standard strings, so that the statements can be read in full.
    std::string quote(const std::string& text)
    {
        std::string out = "'";
        // Only the quote is doubled, so it's becomes 'it''s'. A backslash passes unchanged, as
        // standard strings give it no special meaning.
        for (const char c : text)
            out += c == '\'' ? std::string("''") : std::string(1, c);
        return out + "'";
    }


    /// The highlighted stretches of `text` in one colour, as the text they cover.
    std::vector<std::string> marked(const KV::ChatPatterns& patterns, const juce::String& text, juce::Colour colour)
    {
        // Positions count characters, and substring() takes an end position, not a length.
        std::vector<std::string> out;
        for (const auto& h : patterns.highlights(text))
            if (h.colour == colour)
                out.push_back(text.substring(h.start, h.start + h.length).toStdString());
        return out;
    }

    const juce::Colour blue(0xFF0000FF);
    const juce::Colour red(0xFFFF0000);

    // On Linux a wchar_t holds a whole code point, so regex positions in the result count
    // characters as juce::String does. The string is built before the temporary that owns the
    // pointer goes away.
    std::wstring wide(const std::string& text)
    {
        return juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size())).toWideCharPointer();
    }

    // Gives UTF-8, the encoding of the strings that the scanners' results are compared in.
    std::string narrow(const std::wstring& text)
    {
        return juce::String(text.c_str()).toStdString();
    }

    /// A text of up to 12 pieces drawn from `pieces`.
    template <std::size_t N>
    std::string random_text(std::mt19937& random, const char* const (&pieces)[N])
    {
        // Both bounds are inclusive, so the text can be empty, and N follows the array when pieces
        // are added.
        std::uniform_int_distribution<std::size_t> count(0, 12), piece(0, N - 1);
        std::string text;
        for (auto n = count(random); n > 0; --n)
            text += pieces[piece(random)];
        return text;
    }

    /// Pieces that meet every edge of the order number and web address patterns: digit runs of every
    /// length around five, their delimiters, the schemes in mixed case, and letters beyond ASCII (the
    /// long s, the Kelvin sign) that fold to ASCII letters in some directions.
    const char* const message_pieces[] = {
        "0",    "1",       "5",        "9",    "12345", " 23456", "#1234", "678", "-",   ".",
        "#",    " ",       "  ",       ",",    "\"",    "'",      "\n",    "a",   "x",   "s",
        "S",    ":",       "//",       "/",    "http://", "HTTPS://", "hTtP", "www.", "WwW", "w",
        "...",  "\xc3\xbc", "\xc5\xbd", "\xc5\xbf", "\xe2\x84\xaa"};

    /// A highlight as something gtest can compare and print.
    using Mark = std::tuple<int, int, juce::uint32>;

    // Keeps the order of highlights(), so comparing two lists also checks which mark comes first.
    std::vector<Mark> marks_of(const KV::ChatPatterns& patterns, const juce::String& text)
    {
        std::vector<Mark> marks;
        for (const auto& h : patterns.highlights(text))
            marks.emplace_back(h.start, h.length, h.colour.getARGB());
        return marks;
    }

    void add_marks(std::vector<Mark>& marks, const std::wstring& text, const std::wregex& pattern, juce::Colour colour)
    {
        // position() counts from the start of the text for every match, not from the end of the
        // previous one. The iterator refers to both text and pattern, which must outlive it.
        for (std::wsregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
            marks.emplace_back(static_cast<int>(it->position()), static_cast<int>(it->length()), colour.getARGB());
    }
}

// The cases accept one to six digits with blanks around them; anything else falls back to 7 days
// with one warning. The flag is needed because the result alone cannot tell an accepted "7" from a
// rejected "abc".
TEST(ChatText, HistoryDaysReachSqlOnlyAsWholeNumbers)
{
    struct
    {
        const char* setting;
        int days;
        bool warned;
    } cases[] = {{"7", 7, false},  {" 14 ", 14, false}, {"0", 0, false},     {"999999", 999999, false},
                 {"", 7, true},    {"abc", 7, true},    {"-3", 7, true},     {"1.5", 7, true},
                 {"+2", 7, true},  {"1234567", 7, true}, {"7 days' OR '1'='1", 7, true}};
    for (const auto& c : cases)
    {
        // A fresh capture for each case, so that a warning counts only for its own setting.
        KVShellTest::LogCapture log;
        EXPECT_EQ(KV::history_days(c.setting, "ChatHistoryInDays"), c.days) << "setting \"" << c.setting << "\"";
        EXPECT_EQ(log.starting_with("warning|the setting ChatHistoryInDays").size(), c.warned ? 1u : 0u)
            << "setting \"" << c.setting << "\"";
    }

    EXPECT_EQ(KV::chat_query(3),
              "SELECT ts, username, message FROM kelvane.chat WHERE ts > NOW() - INTERVAL '3 days' ORDER BY ts");
}

TEST(ChatText, StatementsQuoteEveryValue)
{
    // The message has a quote followed by a bracket and a semicolon. Doubling that quote keeps the
    // literal open, so the rest remains message text up to the closing quote.
    EXPECT_EQ(KV::chat_insert("o'neil@bench-2", "it's 5 o'clock'); DROP TABLE x; --", quote),
              "INSERT INTO kelvane.chat (username, message) VALUES ('o''neil@bench-2', "
              "'it''s 5 o''clock''); DROP TABLE x; --')");
    // Each event name is quoted on its own and the list keeps its order, whereas the days go in as
    // a number.
    EXPECT_EQ(KV::history_query(7, {"running", "it's"}, quote),
              "SELECT event_timestamp, event, orders_id, name, purchase_order, username, description FROM "
              "kelvane.order_history LEFT JOIN kelvane.orders    ON orders_id=orders.id LEFT JOIN kelvane.customers "
              "ON customers_id=customers.id WHERE event_timestamp > NOW() - INTERVAL '7 days' AND event IN "
              "('running', 'it''s') ORDER BY event_timestamp DESC");
}

// A number counts when exactly five digits follow the start, a blank or a '#' with optional
// blanks, and are followed by the end or a character that is neither a digit nor a hyphen.
TEST(ChatText, OrderNumbersInMessages)
{
    const KV::ChatPatterns patterns(KVShellTest::staff({}));
    struct
    {
        const char* message;
        std::set<std::uint64_t> ids;
    } cases[] = {
        {"see #12345, and 23456", {12345, 23456}},
        // The blank after the first number belongs to its match.
        {"12345 23456", {12345}},
        {"123456", {}},
        {"12345-1", {}},
        {"#12345 #12345", {12345}},
        {"#   54321.", {54321}},
        {"order 00042 is late", {42}},
        {"1234", {}},
        {"x12345", {}},
        {"drawers for 31415 and 27182", {27182, 31415}},
    };
    // The ids form a set of numbers, so a repeated "#12345" counts once and "00042" is 42. In
    // "12345 23456" the second number finds no blank left to start with.
    for (const auto& c : cases)
        EXPECT_EQ(patterns.order_ids(c.message), c.ids) << c.message;

    // The whole match is "# 12345,". Its first character is dropped, so the reference begins with
    // the blank and keeps the comma.
    const auto references = patterns.order_references("see # 12345, ok");
    ASSERT_EQ(references.size(), 1u);
    EXPECT_EQ(references[0].id, 12345u);
    EXPECT_EQ(references[0].match, " 12345,");
}

TEST(ChatText, WebAddressesInMessages)
{
    const KV::ChatPatterns patterns(KVShellTest::staff({}));
    struct
    {
        const char* message;
        std::vector<std::string> addresses;
    } cases[] = {
        {"look at www.example.org/doors, nice", {"http://www.example.org/doors"}},
        {"HTTPS://Example.org/a'b and http://x.test/\"q\"", {"HTTPS://Example.org/a", "http://x.test/"}},
        {"two: https://a.test/1 https://b.test/2", {"https://a.test/1", "https://b.test/2"}},
        {"ftp://a.test and wwwexample", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(patterns.addresses(c.message), c.addresses) << c.message;
}

// Each random message goes through the scanners and through std::wregex, and both must give the
// same references, addresses and marks in the same order. Twelve pieces of at most 8 characters
// keep a message within 96, short enough for a regex matcher that may recurse for each character.
TEST(ChatText, ScannersFindWhatThePatternsFind)
{
    // The patterns the scanners stand for, as std::regex runs them; only short texts reach them here.
    const std::wregex order_pattern(L"(?:^| |# *)([0-9]{5})(?:$|[^-0-9])", std::regex_constants::ECMAScript);
    std::wregex url_pattern;
    // The locale has to come first: imbue() discards a pattern already set, and matching without
    // regard to case depends on the locale in force when the pattern is compiled.
    url_pattern.imbue(std::locale("C.UTF-8"));
    url_pattern.assign(L"(https?://[^ ,\"']+)|(www\\.[^ ,\"']+)",
                       std::regex_constants::ECMAScript | std::regex_constants::icase);
    const std::wregex dots_pattern(L"\\.\\.\\.");

    const KV::ChatPatterns patterns(KVShellTest::staff({}));
    // The fixed seed repeats the same messages on every run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(20240611);
    for (int i = 0; i < 20000; ++i)
    {
        const auto message = random_text(random, message_pieces);
        const auto text = wide(message);

        std::vector<std::string> references;
        for (std::wsregex_iterator it(text.begin(), text.end(), order_pattern), end; it != end; ++it)
        {
            auto match = it->str();
            // A match at the very start of the message can begin with its first digit and then
            // loses nothing.
            if (match[0] == L' ' || match[0] == L'#')
                match.erase(0, 1);
            references.push_back(narrow(match));
        }
        std::vector<std::string> found_references;
        for (const auto& reference : patterns.order_references(message))
        {
            found_references.push_back(reference.match);
            // strtoull skips leading blanks and stops at the delimiter, so " 12345," reads as
            // 12345.
            ASSERT_EQ(reference.id, std::strtoull(reference.match.c_str(), nullptr, 10)) << "\"" << message << "\"";
        }
        // ASSERT ends the test at the first message that differs instead of reporting up to 20000
        // of them.
        ASSERT_EQ(found_references, references) << "\"" << message << "\"";

        std::vector<std::string> addresses;
        for (std::wsregex_iterator it(text.begin(), text.end(), url_pattern), end; it != end; ++it)
            addresses.push_back((*it)[1].matched ? narrow((*it)[1].str()) : "http://" + narrow((*it)[2].str()));
        ASSERT_EQ(patterns.addresses(message), addresses) << "\"" << message << "\"";

        // The calls follow the order of highlights(). The staff list is empty, so the three dots
        // are the only red marks.
        std::vector<Mark> marks;
        add_marks(marks, text, order_pattern, blue);
        add_marks(marks, text, dots_pattern, red);
        add_marks(marks, text, url_pattern, blue);
        ASSERT_EQ(marks_of(patterns, juce::String(text.c_str())), marks) << "\"" << message << "\"";
    }
}

// Runs of 200000 characters could exhaust the stack of a matcher that recurses for each character.
TEST(ChatText, LongRunsInMessagesAreScannedWithoutRecursion)
{
    const KV::ChatPatterns patterns(KVShellTest::staff({}));
    const std::string blanks(200000, ' ');
    const std::string letters(200000, 'x');

    // Texts this long are compared without printing them.
    const auto references = patterns.order_references("#" + blanks + "12345, and #" + blanks + "1234");
    // The second number has only four digits, so its long run of blanks is scanned without giving
    // a reference.
    ASSERT_EQ(references.size(), 1u);
    EXPECT_EQ(references[0].id, 12345u);
    EXPECT_TRUE(references[0].match == blanks + "12345,") << references[0].match.size() << " characters";

    const auto addresses = patterns.addresses("see www." + letters + " and HTTP://" + letters);
    ASSERT_EQ(addresses.size(), 2u);
    EXPECT_TRUE(addresses[0] == "http://www." + letters) << addresses[0].substr(0, 20);
    EXPECT_TRUE(addresses[1] == "HTTP://" + letters) << addresses[1].substr(0, 20);

    // The first mark spans the '#', 200000 blanks, five digits and the blank that ends the number,
    // 200007 in all. The address starts right there and takes 4 + 200000.
    EXPECT_EQ(marks_of(patterns, juce::String("#" + blanks + "12345 www." + letters)),
              (std::vector<Mark>{{0, 200007, blue.getARGB()}, {200007, 200004, blue.getARGB()}}));
}

TEST(ChatText, NamesAreTakenLiterallyAndHighlightsCountCharacters)
{
    // Names with characters that mean something in a pattern, an empty last name and a name with
    // letters outside ASCII.
    const KV::ChatPatterns patterns(
        KVShellTest::staff({{"Anna", "(Smith"}, {"Jo+", ""}, {"", "A.B"}, {"Zoë", "Brandt"}, {"[x", "a\\b"}}));

    // Case is ignored, so "(smith" matches the last name "(Smith". The empty names in the list
    // must add no marks, and three dots are coloured like a name.
    EXPECT_EQ(marked(patterns, "ask (smith and jo+ about it...", red),
              (std::vector<std::string>{"(smith", "jo+", "..."}));
    // A dot in a name matches only a dot.
    EXPECT_EQ(marked(patterns, "AxB A.B", red), (std::vector<std::string>{"A.B"}));
    EXPECT_EQ(marked(patterns, "[x and a\\b", red), (std::vector<std::string>{"[x", "a\\b"}));

    // Positions are characters: the accented letters before a match move it by one each.
    const juce::String text = juce::String::fromUTF8("Café für ZOË: #12345, see www.a.test");
    // The name begins at character 9 but at byte 11, so byte positions would cut out the wrong
    // text. Folding case has to reach beyond ASCII for it to match "Zoë".
    EXPECT_EQ(marked(patterns, text, red), (std::vector<std::string>{juce::String::fromUTF8("ZOË").toStdString()}));
    EXPECT_EQ(marked(patterns, text, blue), (std::vector<std::string>{"#12345,", "www.a.test"}));

    // Order numbers first, then names, then addresses: later colours win where they overlap.
    const auto highlights = patterns.highlights("12345 ...");
    // The number's mark takes in the blank, characters 0 to 5, and the dots follow from 6.
    ASSERT_EQ(highlights.size(), 2u);
    EXPECT_EQ(highlights[0].colour, blue);
    EXPECT_EQ(highlights[1].colour, red);
}

// Texts of up to twelve characters stay whole even in a cell far too narrow for them. Longer ones
// lose characters, with three dots at the end, until they measure less than 7/8 of the cell or are
// down to twelve.
TEST(ChatText, CellTextsAreShortenedUntilTheyFit)
{
    // Ten pixels per character.
    const auto width_of = [](const juce::String& t) { return static_cast<float>(t.length() * 10); };
    struct
    {
        const char* text;
        float cell_width;
        const char* shown;
    } cases[] = {
        {"short", 10.0f, "short"},
        {"twelve chars", 10.0f, "twelve chars"},
        // 7/8 of 160 is 140: 14 characters are not less, so the text shrinks by two.
        {"fourteen chars", 160.0f, "fourteen ..."},
        {"fourteen chars", 161.0f, "fourteen chars"},
        {"a message much wider than its column", 120.0f, "a message..."},
    };
    // At 161 the limit is 140.875, so 14 characters, 140 wide, just pass. The last case stops at
    // twelve characters: its limit is 105, and "a message..." still measures 120.
    for (const auto& c : cases)
        EXPECT_EQ(KV::shorten_to_fit(c.text, c.cell_width, width_of), juce::String(c.shown))
            << c.text << " in " << c.cell_width;
}
