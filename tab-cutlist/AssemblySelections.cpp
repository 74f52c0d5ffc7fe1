// The simplification of KV::AssemblyList and the part selections the printed cut lists are written from.
#include <algorithm>

#include "AssemblyList.h"
#include "KVLogging.h"
#include "VtlMeasurement.h"

namespace KV
{
    namespace
    {
        // 1/48 inch in millimetres (25.4 / 48): heights that lie less than this below a group's
        // tallest height belong to that group.
        constexpr double tolerance_mm = 0.5291666666666667;


        std::string describe(const Assembly& a)
        {
            return a.name + " assembly " + assembly_type_name(a.type) + ", h=" + Vtl::mmToText(a.height_mm, 4)
                   + " x w=" + Vtl::mmToText(a.width_mm, 4);
        }

        /// Exactly equal types, equal attributes, each size within 1/48 inch: parts that one cut-list line
        /// may count together.
        bool combinable(const AssemblyPart& a, const AssemblyPart& b)
        {
            // Stricter than AssemblyPart::matches, which accepts types that merely share a bit:
            // there a rail (1) would match rails-and-stiles (31), and one line would mix two
            // kinds.
            return a.type == b.type && a.attributes == b.attributes && Vtl::mmApproximatelyEqual(a.h_mm, b.h_mm)
                   && Vtl::mmApproximatelyEqual(a.w_mm, b.w_mm) && Vtl::mmApproximatelyEqual(a.t_mm, b.t_mm);
        }

        // Folds like parts of one assembly into the first of them and uses quantity 0 as the mark
        // of an absorbed part. Three like parts of quantity 1 go from 1, 1, 1 to 3, 0, 0, and the
        // final erase leaves one part of quantity 3.
        void combine_parts(Assembly& assembly)
        {
            auto& parts = assembly.parts;
            // A lone part has nothing to combine with and stays as it is, whatever its quantity.
            if (parts.size() < 2)
                return;
            // Written as i + 1 < size because the index is unsigned, so size - 1 would wrap around
            // on an empty list.
            for (std::size_t i = 0; i + 1 < parts.size(); ++i)
            {
                auto& a = parts[i];
                // Already absorbed by an earlier part; letting it take in others would lose them
                // at the erase.
                if (a.quantity == 0)
                    continue;
                for (std::size_t j = i + 1; j < parts.size(); ++j)
                {
                    auto& b = parts[j];
                    if (b.quantity == 0 || !combinable(a, b))
                        continue;
                    // The merge must come before the zeroing, since it adds b's quantity to a's.
                    // Positive sizes of a stay unchanged, so later candidates are still compared
                    // with the first part's sizes and not with an average.
                    a.merge(b);
                    b.quantity = 0;
                    KV_LOG_TRACE << "simplifying: combined " << part_type_name(a.type) << ", h=" << Vtl::mmToText(a.h_mm, 4)
                                 << " x w=" << Vtl::mmToText(a.w_mm, 4) << ", quantity=" << a.quantity;
                }
            }
            // remove_if keeps the survivors in their order, so a list that was sorted before
            // combining is still sorted by its leading parts.
            parts.erase(std::remove_if(parts.begin(), parts.end(), [](const AssemblyPart& p) { return p.quantity == 0; }),
                        parts.end());
        }
    }

    // Works on copies and leaves the source untouched. Each assembly is merged into the first
    // result that it matches or appended as a new one, so the results keep the order of first
    // appearance; only then are the parts inside each result combined.
    std::vector<Assembly> AssemblyList::simplify_assemblies(const std::vector<Assembly>& source)
    {
        KV_LOG_DEBUG << "simplifying " << source.size() << " assemblies";
        std::vector<Assembly> result;
        for (const auto& s : source)
        {
            // The incoming assembly is asked whether it matches the stored one, not the other way
            // round; keep this direction, as nothing here shows the test to be symmetric.
            auto match = std::find_if(result.begin(), result.end(), [&s](const Assembly& r) { return s.matches(r); });
            if (match != result.end())
            {
                KV_LOG_TRACE << "simplifying: found an existing match for " << describe(s);
                match->merge(s);
            }
            else
            {
                KV_LOG_TRACE << "simplifying: no match found, adding " << describe(s);
                result.push_back(s);
            }
        }
        KV_LOG_TRACE << "simplifying: new assembly size=" << result.size()
                     << "; attempt to combine rails and stiles where possible";
        // Runs after the last merge, so that parts brought in by any merged assembly are folded as
        // well.
        for (auto& assembly : result)
            combine_parts(assembly);
        KV_LOG_TRACE << "simplifying: final assembly contains " << result.size() << " entries";
        return result;
    }

    std::vector<Assembly> AssemblyList::get_simplified_assemblies() const
    {
        // The stored assemblies stay as they were added; the caller gets a simplified copy.
        return simplify_assemblies(assemblies);
    }

    // Returns the tallest height of each group, tallest first. For 100.0, 100.4 and 100.8 the
    // groups are 100.8 and 100.0: 100.4 lies 0.4 below the first leader and joins it, while 100.0
    // lies 0.8 below and opens a new group.
    std::vector<double> AssemblyList::group_heights(const std::vector<AssemblyPart>& parts)
    {
        std::vector<double> heights;
        heights.reserve(parts.size());
        for (const auto& p : parts)
            heights.push_back(p.h_mm);
        // The descending order is needed below: the last leader is then never smaller than h, and
        // the difference is never negative.
        std::sort(heights.begin(), heights.end(), std::greater<double>());
        std::vector<double> groups;
        // The distance is taken from the group's leader, not from the neighbouring height, so a
        // chain of small steps can't stretch a group beyond the tolerance.
        for (const double h : heights)
            if (groups.empty() || groups.back() - h >= tolerance_mm)
                groups.push_back(h);
        return groups;
    }

    // A height belongs to the leader at or just above it: with leaders 100.8 and 100.0, a height
    // of 100.4 gives index 0. The result groups.size() means no group, which does not arise for
    // heights the groups were made from.
    std::size_t AssemblyList::height_group_of(const std::vector<double>& groups, double h_mm)
    {
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (h_mm <= groups[i] && groups[i] - h_mm < tolerance_mm)
                return i;
        return groups.size();
    }

    void AssemblyList::sort_parts(std::vector<AssemblyPart>& parts)
    {
        // Comparing within a tolerance directly is no strict weak ordering (100.0 ~ 100.4 ~ 100.8 but
        // 100.0 < 100.8), so parts are first given the height group they belong to; within a group the
        // exact lengths, then the exact heights order them.
        const auto groups = group_heights(parts);
        // Sorting index pairs leaves the parts in place while the comparison reads them.
        std::vector<std::pair<std::size_t, std::size_t>> keys; // group, original position
        keys.reserve(parts.size());
        for (std::size_t i = 0; i < parts.size(); ++i)
            keys.emplace_back(height_group_of(groups, parts[i].h_mm), i);
        // Group 0 holds the tallest parts, so ascending group numbers put tall parts first. Parts
        // equal in group, length and height keep their original order through the stable sort.
        std::stable_sort(keys.begin(), keys.end(), [&parts](const auto& a, const auto& b) {
            if (a.first != b.first)
                return a.first < b.first;
            const auto& pa = parts[a.second];
            const auto& pb = parts[b.second];
            // Longer parts come first; the comparison is exact, because a tolerance here would
            // bring back the ordering problem that the groups solve.
            if (pa.w_mm != pb.w_mm)
                return pa.w_mm > pb.w_mm;
            return pa.h_mm > pb.h_mm;
        });
        std::vector<AssemblyPart> sorted;
        sorted.reserve(parts.size());
        // Moving is possible only now that the comparisons are done; each position occurs once in
        // the keys, so no part is moved twice.
        for (const auto& key : keys)
            sorted.push_back(std::move(parts[key.second]));
        parts = std::move(sorted);
    }

    // Returns copies of the parts that pass the filters, each carrying its assembly's attributes
    // too, so that parts from differently treated assemblies don't combine later.
    std::vector<AssemblyPart> AssemblyList::select_parts(const std::vector<Assembly>& assemblies,
                                                         const std::string& section, std::uint32_t mask,
                                                         const std::set<std::string>& key_phrases,
                                                         std::uint32_t section_type)
    {
        std::vector<AssemblyPart> result;
        for (const auto& assembly : assemblies)
        {
            // An empty section name selects assemblies of every name; likewise AssemblyInvalid
            // below selects every type.
            if (!section.empty() && assembly.name != section)
                continue;
            if (section_type != AssemblyInvalid && assembly.type != section_type)
                continue;
            for (const auto& part : assembly.parts)
            {
                // One shared bit is enough: the mask PartRailsAndStiles (31) takes an arch rail
                // (4) but not a panel (32).
                if (!part.matches_type(mask))
                    continue;
                AssemblyPart copy = part;
                for (const auto& attribute : assembly.attributes)
                {
                    // A phrase counts when it occurs anywhere in the attribute, with case
                    // respected. The test covers the assembly's attributes only; those the part
                    // already has are kept.
                    const auto phrase = std::find_if(key_phrases.begin(), key_phrases.end(), [&attribute](const std::string& p) {
                        return attribute.find(p) != std::string::npos;
                    });
                    if (phrase != key_phrases.end())
                        KV_LOG_WARNING << section << ": type=" << part_type_name(mask) << ": ignoring attribute \""
                                       << attribute << "\" because it seems to match a key phrase we should be ignoring: \""
                                       << *phrase << "\"";
                    else
                        copy.attributes.insert(attribute);
                }
                result.push_back(std::move(copy));
            }
        }
        sort_parts(result);
        return result;
    }

    // Puts the selected parts into one nameless assembly and simplifies that, so that like parts
    // from different assemblies are counted together. Combining keeps the first of each set of
    // like parts, so the order made by select_parts carries over.
    std::vector<AssemblyPart> AssemblyList::get_cutlist_parts(const std::vector<Assembly>& assemblies,
                                                              const std::string& section, std::uint32_t mask,
                                                              const std::set<std::string>& key_phrases,
                                                              std::uint32_t section_type)
    {
        KV_LOG_DEBUG << "extracting a subset of parts to build a specific cutlist: " << part_type_name(mask);
        Assembly pool;
        pool.key = 0;
        pool.type = AssemblyInvalid;
        pool.quantity = 1;
        pool.parts = select_parts(assemblies, section, mask, key_phrases, section_type);
        auto simplified = simplify_assemblies({pool});
        KV_LOG_DEBUG << "simplified the parts to build the " << part_type_name(mask) << " cutlist:";
        log_assemblies(simplified);
        return simplified.empty() ? std::vector<AssemblyPart>() : simplified.front().parts;
    }

    // Collects exact values in ascending order without any tolerance: 100.0 and 100.4 stay two
    // heights here, though group_heights would put them together.
    std::set<double> AssemblyList::collect_heights(const std::vector<AssemblyPart>& parts)
    {
        KV_LOG_DEBUG << "looking through " << parts.size() << " parts to find all heights";
        std::set<double> heights;
        for (const auto& p : parts)
            heights.insert(p.h_mm);
        for (const double h : heights)
            KV_LOG_TRACE << "-> height=" << Vtl::mmToText(h, 4);
        return heights;
    }

    std::vector<std::string> AssemblyList::get_section_names() const
    {
        KV_LOG_DEBUG << "obtaining section names from assemblies";
        std::vector<std::string> names;
        // Searching a vector instead of using a set keeps the names in the order of their first
        // appearance.
        for (const auto& a : assemblies)
            if (std::find(names.begin(), names.end(), a.name) == names.end())
            {
                names.push_back(a.name);
                KV_LOG_TRACE << "-> section name: " << a.name;
            }
        return names;
    }

    // The first assembly of that name with a valid type decides, even when later ones differ.
    // AssemblyInvalid comes back when there is none, and select_parts takes that value as no type
    // filter.
    std::uint32_t AssemblyList::get_section_type(const std::string& name) const
    {
        std::uint32_t type = AssemblyInvalid;
        for (const auto& a : assemblies)
            if (a.name == name && a.type != AssemblyInvalid)
            {
                type = a.type;
                break;
            }
        KV_LOG_TRACE << "type name \"" << name << "\" maps to type id " << type;
        return type;
    }

    std::vector<AssemblySection> AssemblyList::get_sections() const
    {
        KV_LOG_DEBUG << "obtaining sections from assemblies";
        std::vector<AssemblySection> sections;
        for (const auto& a : assemblies)
        {
            // Name and type together make a section, so doors and drawers that share a name give
            // two entries.
            const AssemblySection section{a.name, a.type};
            if (std::find(sections.begin(), sections.end(), section) == sections.end())
            {
                sections.push_back(section);
                KV_LOG_TRACE << "-> section: " << a.name << " " << assembly_type_name(a.type);
            }
        }
        return sections;
    }
}
