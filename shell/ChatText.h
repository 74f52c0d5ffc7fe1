#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "KVLookupRecords.h"

// What the chat and history windows do with texts, without a window: the age limit setting, their
// statements, the patterns that find order numbers, employee names and web addresses in a message,
// and the shortening of cell texts.
namespace KV
{
    /// Quotes one value for SQL through a connection (pqxx's quote): the text between apostrophes with
    /// every special character escaped.
    using SqlQuote = std::function<std::string(const std::string&)>;

    /// The days a window looks back, from the text of its setting (`key` names it in the log): a whole
    /// number of days written in digits, blanks around it allowed. Anything else (a sign, a fraction, a
    /// word, an empty text, more than six digits) gives the default 7 and a warning in the log, so that
    /// no setting text ever reaches a statement.
    int history_days(const juce::String& setting_text, const std::string& key);

    /// The chat rows of the last `days` days, oldest first (columns ts, username, message).
    std::string chat_query(int days);
    /// The statement that adds one chat row for `username` with `message`, both quoted by `quote`.
    std::string chat_insert(const std::string& username, const std::string& message, const SqlQuote& quote);
    /// The order-history rows of the last `days` days whose event is one of `events`, newest first,
    /// with the order's customer name and purchase order; every event text quoted by `quote`. An empty
    /// list is the caller's case: no statement is needed then.
    std::string history_query(int days, const std::vector<std::string>& events, const SqlQuote& quote);

    /// A coloured stretch of a shown text, in characters (not bytes).
    struct TextHighlight
    {
        int start = 0;
        int length = 0;
        juce::Colour colour;
    };

    /// An order number found in a chat message and the text it was found in (without its leading
    /// blank or "#").
    struct OrderReference
    {
        std::uint64_t id = 0;
        std::string match;
    };

    /// The three patterns of the chat's message column. Order numbers: exactly five digits after the
    /// start of the text, a blank or "#" with any blanks, and before the end of the text or one
    /// character that is neither a digit nor "-" (a delimiter that one match consumes is not there for
    /// the next). Names: any "..." and the first and last names of the staff, ignoring case; names are
    /// taken literally, whatever characters they hold. Web addresses: "http://" or "https://" (any
    /// case), or "www.", up to the first blank, comma, double quote or apostrophe.
    class ChatPatterns
    {
    public:
        explicit ChatPatterns(const std::map<std::uint64_t, EmployeeRec>& staff);

        /// Every order number of `message`, in the order of the text, repeats included.
        std::vector<OrderReference> order_references(const std::string& message) const;
        /// The distinct order numbers of `message`, ascending.
        std::set<std::uint64_t> order_ids(const std::string& message) const;
        /// Every web address of `message` as it is opened: a "www." address gets "http://" in front.
        std::vector<std::string> addresses(const std::string& message) const;
        /// Where `text` is drawn in colour, in the order the colours are applied (later ones win):
        /// order numbers blue, then names red, then web addresses blue; each the whole match, its
        /// delimiters included.
        std::vector<TextHighlight> highlights(const juce::String& text) const;

        /// The name pattern's source text, as it was built.
        const std::wstring& name_pattern_text() const { return name_source; }

    private:
        // Order numbers and web addresses are scanned by hand (see ChatText.cpp); the names, which
        // hold no repetition, stay a regular expression.
        std::wstring name_source;
        std::wregex name_pattern;
    };

    /// `text` with every character that has a meaning in a regular expression escaped.
    std::wstring escape_for_regex(const std::wstring& text);

    /// Shortens a cell text until it fits: while its width (by `width_of`) is not less than 7/8 of
    /// `cell_width` and it is longer than 12 characters, its last 5 characters give way to "...".
    juce::String shorten_to_fit(juce::String text, float cell_width,
                                const std::function<float(const juce::String&)>& width_of);
}
