// The chop-saw lines of KV::AssemblyList: the frame parts of an order, one line per piece to cut.
#include <locale>
#include <ostream>
#include <sstream>

#include "AssemblyList.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "KVUtilities.h"
#include "VtlException.h"
#include "VtlText.h"

namespace KV
{
    namespace
    {
        /// Within one assembly the saw takes the arch rails first, then the rails, mid rails, stiles
        /// and mid stiles.
        constexpr std::uint32_t saw_order[] = {PartArchRail, PartRail, PartMidRail, PartStile, PartMidStile};

        constexpr double inches_per_mm = 0.03937007874015748;

        /// The label of the order's wood type for the Species field. The saw reads ASCII only, so
        /// accented letters become their base letters first rather than vanishing. Without a label (no
        /// wood type, one the cache does not know, a name of punctuation only) the field stays empty
        /// and a warning says why: the lines are still worth cutting from.
        std::string chopsaw_species(std::uint64_t order_id, std::uint64_t wood_types_id)
        {
            const auto wood = wood_types.find(wood_types_id);
            if (wood == wood_types.end())
            {
                KV_LOG_WARNING << order_id << ": chop-saw lines: "
                               << (wood_types_id == 0 ? std::string("the order has no wood type")
                                                      : "wood type #" + std::to_string(wood_types_id) + " is unknown")
                               << "; the lines are written without a species";
                return {};
            }
            std::string species = to_base_letters(wood->second.name);
            try
            {
                return Vtl::makeLabel(species);
            }
            catch (const Vtl::Exception&)
            {
                KV_LOG_WARNING << order_id << ": chop-saw lines: the wood type \"" << wood->second.name
                               << "\" makes no label; the lines are written without a species";
                return {};
            }
        }
    }

    void AssemblyList::export_frame_cutlist_csv(std::ostream& stream) const
    {
        KV_LOG_INFO << "begin exporting frame cutlist to csv";

        const std::string order = id_or_null(owner->get_order_id());
        const std::string species = chopsaw_species(owner->get_order_id(), owner->get_wood_types_id());
        const int rounding = owner->get_cutlist_rounding();

        std::uint64_t item = 0;
        for (const auto& assembly : assemblies)
        {
            ++item;
            for (const auto type : saw_order)
                for (const auto& part : assembly.parts)
                {
                    if (part.type != type)
                        continue;
                    // The saw reads the file the way a fresh stream writes it: no grouping, general
                    // notation with six significant digits, CR LF line ends.
                    std::ostringstream line;
                    line.imbue(std::locale::classic());
                    line << order << ", " << item << ", " << species << ", " << part_type_code(type) << ", "
                         << owner->format_length_rounded(part.w_mm, rounding) << ", "
                         << owner->format_length_rounded(part.h_mm, rounding) << ", 1, "
                         << part.w_mm * inches_per_mm << "\r\n";
                    stream << line.str() << std::flush;
                }
        }

        KV_LOG_INFO << "finish exporting frame cutlist to csv";
    }
}
