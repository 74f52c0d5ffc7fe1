/*
 * Collects the door and drawer pieces of an order and writes such lists to the log. Every addition
 * goes through add_assembly; add_part calls it with an empty name and zero sizes, which leave an
 * existing assembly's name and sizes alone. Pieces and parts can therefore arrive in either order:
 * the first call makes the record and later ones fill it in. clear drops the records and moves a
 * count, so that whoever added parts can tell they are gone.
 */
#include "AssemblyList.h"

#include "KVLogging.h"
#include "VtlMeasurement.h"

namespace KV
{
    namespace
    {
        /// The text left-justified in `width` characters; a longer text stays whole.
        std::string padded(std::string text, std::size_t width)
        {
            // Without this test the unsigned subtraction would wrap for a longer text: width 2 and
            // "100" give 2 - 3, a huge count that makes append throw.
            if (text.size() < width)
                text.append(width - text.size(), ' ');
            return text;
        }

    }

    AssemblyList::AssemblyList(AssemblyListOwner& owner) : owner(&owner) {}

    void AssemblyList::clear()
    {
        assemblies.clear();
        ++clear_count;
    }

    Assembly& AssemblyList::add_assembly(std::uint64_t key, std::uint32_t type, const std::string& name,
                                         double height_mm, double width_mm, const std::set<std::string>& attributes)
    {
        for (auto& assembly : assemblies)
        {
            // One shared bit is enough: type 3 finds the door (1) or the drawer (2) of this key,
            // whichever was added first. Type 0 shares no bit with anything, so such a call
            // appends a new assembly each time.
            if (assembly.key != key || (assembly.type & type) == 0)
                continue;
            if (!name.empty())
                assembly.name = name;
            if (height_mm > 0.0)
                assembly.height_mm = height_mm;
            if (width_mm > 0.0)
                assembly.width_mm = width_mm;
            assembly.attributes.insert(attributes.begin(), attributes.end());
            return assembly;
        }

        Assembly assembly;
        assembly.key = key;
        assembly.type = type;
        assembly.quantity = 1;
        assembly.name = name;
        assembly.height_mm = height_mm;
        assembly.width_mm = width_mm;
        assembly.attributes = attributes;
        assemblies.push_back(std::move(assembly));
        return assemblies.back();
    }

    void AssemblyList::add_part(std::uint64_t key, std::uint32_t type, const std::vector<AssemblyPart>& parts)
    {
        // Parts are appended without comparison, so the same parts added twice stay listed twice
        // until the next clear.
        Assembly& assembly = add_assembly(key, type, "", 0.0, 0.0, {});
        assembly.parts.insert(assembly.parts.end(), parts.begin(), parts.end());
    }

    bool AssemblyList::has_assemblies() const
    {
        return !assemblies.empty();
    }

    void AssemblyList::log() const
    {
        log_assemblies(assemblies);
    }

    void AssemblyList::log_assemblies(const std::vector<Assembly>& assemblies)
    {
        const auto count = assemblies.size();
        KV_LOG_DEBUG << "number of door/drawer assemblies: " << count;
        std::size_t i = 0;
        for (const auto& assembly : assemblies)
        {
            // Counted up before use, so three assemblies are logged as 1/3 to 3/3.
            ++i;
            KV_LOG_DEBUG << i << "/" << count << ": " << assembly.name << " #" << assembly.key
                         << ": type=" << assembly_type_name(assembly.type) << ", quantity=" << assembly.quantity
                         << ", final height=" << Vtl::mmToText(assembly.height_mm, 4)
                         << ", final width=" << Vtl::mmToText(assembly.width_mm, 4)
                         << ", number of parts: " << assembly.parts.size()
                         << ", attributes: " << attributes_to_text(assembly.attributes);
            for (const auto& part : assembly.parts)
                KV_LOG_DEBUG << "  -> " << padded(part_type_name(part.type), 9)
                             << "  q=" << padded(std::to_string(part.quantity), 2)
                             << "  h=" << padded(Vtl::mmToText(part.h_mm, 4), 9)
                             << "  w=" << padded(Vtl::mmToText(part.w_mm, 4), 9)
                             << "  t=" << padded(Vtl::mmToText(part.t_mm, 4), 9)
                             << "  attribs=" << attributes_to_text(part.attributes);
        }
    }
}
