/*
 * Splits names into comparable words, scores how well two names agree, and ties each public finder
 * to its cache and fallback name. The finders leave the walk to find_best_match_id, which calls
 * word_list for both names and match_factor when neither the names nor the word lists are equal.
 */
#include "KVNameMatching.h"

#include <algorithm>

#include "KVLookupCaches.h"

namespace
{
    /// The characters a label keeps, whatever the program's locale.
    bool is_label_character(char c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
    }

    /// ASCII letters only; other bytes (UTF-8 included) stay as they are.
    std::string lower_case(std::string text)
    {
        for (auto& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return text;
    }
}

// A word without any character a label keeps is caught here rather than by the label maker's failure:
// that failure would be made, logged and thrown once per candidate and per keystroke.
std::vector<std::string> KV::name_matching::word_list(const std::string& name, bool keep_empty_words)
{
    std::vector<std::string> words;
    for (auto word : Vtl::splitWords(name))
    {
        // A kept empty word counts in the candidate's length. "Smith & Sons" in the cache has
        // three words, so a search for "Smith Sons" scores 2 / (2 + 0 + 2 + 3), about 0.29,
        // instead of matching outright.
        if (std::any_of(word.begin(), word.end(), is_label_character))
            words.push_back(Vtl::makeLabel(word));
        else if (keep_empty_words)
            words.emplace_back();
    }
    // Sorting makes "Maple Eastern" and "Eastern Maple" the same list.
    std::sort(words.begin(), words.end());
    return words;
}

double KV::name_matching::match_factor(const std::vector<std::string>& wanted,
                                       const std::vector<std::string>& candidate, const std::string& candidate_name)
{
    const auto lower_name = lower_case(candidate_name);
    std::size_t matched = 0;
    for (const auto& word : wanted)
    {
        // An empty wanted word would be found in every name, which is why the wanted list is built
        // without them.
        if (std::find(candidate.begin(), candidate.end(), word) != candidate.end()
            || lower_name.find(lower_case(word)) != std::string::npos)
            ++matched;
    }
    const std::size_t unmatched = wanted.size() - matched;
    // Matched and unmatched add up to the wanted count, so the factor stays below 0.5. Two equal
    // lists of two words would give 2 / 6.
    const std::size_t denominator = matched + unmatched + wanted.size() + candidate.size();
    return denominator == 0 ? 0.0 : static_cast<double>(matched) / static_cast<double>(denominator);
}

void KV::name_matching::log_possible_match(const std::string& wanted, double factor, const std::string& name)
{
    KV_LOG_TRACE << "looking for \"" << wanted << "\", found possible match (factor=" << Vtl::toString(factor, 2)
                 << ") with " << name;
}

std::uint64_t KV::find_customer_id(const std::string& name)
{
    return find_best_match_id(name, customers, "Contractor PST");
}

std::uint64_t KV::find_finish_detail_id(const std::string& name)
{
    return find_best_match_id(name, finish_details, "");
}

std::uint64_t KV::find_finish_type_id(const std::string& name)
{
    return find_best_match_id(name, finish_types, "Unfinished GC");
}

std::uint64_t KV::find_misc_item_id(const std::string& name)
{
    return find_best_match_id(name, misc_items, "");
}

std::uint64_t KV::find_profile_id(const std::string& name)
{
    return find_best_match_id(name, profiles, "");
}

std::uint64_t KV::find_wood_type_id(const std::string& name)
{
    return find_best_match_id(name, wood_types, "Eastern Maple");
}
