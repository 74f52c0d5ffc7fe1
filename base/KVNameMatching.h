#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "KVLogging.h"
#include "VtlText.h"

// Turns a name typed by a user, or a fixed name written in the program, into the id of a lookup-cache
// row by fuzzy matching: an exact name first, then the same words in any order, then the name that
// shares the most words; when nothing matches, the fallback name; else 0. Reads the caches only and
// logs every step. Main thread only (the caches are not changed once loaded).
namespace KV
{
    namespace name_matching
    {
        /// The words of a name as the matcher compares them: split at blanks after white space is
        /// cleaned, each word made a label (only letters, digits, '_' and '.' kept, the first
        /// character upper-cased), sorted by bytes. A word with nothing to keep becomes an empty word
        /// when `keep_empty_words` is set and is left out otherwise.
        std::vector<std::string> word_list(const std::string& name, bool keep_empty_words);

        /// m / (m + u + |A| + |B|): m the words of `wanted` (A) that equal a word of `candidate` (B) or
        /// occur, in lower case, anywhere in the lower-case `candidate_name`; u the other words of A.
        double match_factor(const std::vector<std::string>& wanted, const std::vector<std::string>& candidate,
                            const std::string& candidate_name);

        void log_possible_match(const std::string& wanted, double factor, const std::string& name);
    }

    /// The id of the record of `cache` (a map from id to a record with a `name`) that best matches
    /// `wanted`, walking the cache in ascending id order:
    /// - a name equal to `wanted` byte for byte, or one with the same word list, ends the walk: the
    ///   first such record wins;
    /// - otherwise the record with the highest positive match factor; the lowest id wins a tie.
    /// When nothing matches and `fallback` is neither empty nor `wanted`, the best match of `fallback`.
    /// 0 when still nothing matches (logged as an error, not a failure).
    ///
    /// A word of `wanted` that holds no letter, digit, '_' or '.' (a lone "&" or "-") is ignored, so that
    /// "Smith & Sons" is looked up as "Smith Sons". Never throws for any name.
    template <typename Cache>
    std::uint64_t find_best_match_id(const std::string& wanted, const Cache& cache, const std::string& fallback)
    {
        const auto wanted_words = name_matching::word_list(wanted, false);
        std::uint64_t result = 0;
        double best_factor = 0.0;

        for (const auto& [id, record] : cache)
        {
            if (record.name == wanted)
            {
                KV_LOG_TRACE << "looking for \"" << wanted << "\", found exact match with " << record.name;
                result = static_cast<std::uint64_t>(id);
                break;
            }
            const auto words = name_matching::word_list(record.name, true);
            if (words == wanted_words)
            {
                KV_LOG_TRACE << "looking for \"" << wanted << "\", found near perfect match with " << record.name;
                result = static_cast<std::uint64_t>(id);
                break;
            }
            const double factor = name_matching::match_factor(wanted_words, words, record.name);
            if (factor > 0.0)
            {
                name_matching::log_possible_match(wanted, factor, record.name);
                if (factor > best_factor)
                {
                    best_factor = factor;
                    result = static_cast<std::uint64_t>(id);
                }
            }
        }

        if (result == 0 && !fallback.empty() && fallback != wanted)
        {
            KV_LOG_WARNING << "failed to find \"" << wanted << "\" so we'll look up \"" << fallback << "\" instead";
            result = find_best_match_id(fallback, cache, std::string());
        }
        if (result == 0)
        {
            KV_LOG_ERROR << "failed to find \"" << wanted << "\" and \"" << fallback << "\", returning id=" << 0;
            return 0;
        }

        const auto found = cache.find(static_cast<typename Cache::key_type>(result));
        const std::string name = found == cache.end() ? std::string() : found->second.name;
        KV_LOG_TRACE << "looking for \"" << wanted << "\", best match found was id " << result << " with \"" << name
                     << "\"";
        return result;
    }

    /// KV::customers; falls back to "Contractor PST".
    std::uint64_t find_customer_id(const std::string& name);
    /// KV::finish_details; no fallback.
    std::uint64_t find_finish_detail_id(const std::string& name);
    /// KV::finish_types; falls back to "Unfinished GC".
    std::uint64_t find_finish_type_id(const std::string& name);
    /// KV::misc_items; no fallback.
    std::uint64_t find_misc_item_id(const std::string& name);
    /// KV::profiles; no fallback.
    std::uint64_t find_profile_id(const std::string& name);
    /// KV::wood_types; falls back to "Eastern Maple".
    std::uint64_t find_wood_type_id(const std::string& name);
}
