/*
 * Turns part and assembly flags into the fixed texts used in lists and logs, and joins attribute
 * sets into one text. The switches compare whole values rather than single bits, so a mask gets a
 * text only if it has a case of its own.
 */
#include "AssemblyTypes.h"

namespace KV
{
    std::string part_type_code(std::uint32_t flag)
    {
        switch (flag)
        {
            case PartNone: return "INV";
            case PartRail: return "RAIL";
            case PartMidRail: return "MR";
            case PartArchRail: return "ARCH";
            case PartStile: return "STILE";
            case PartMidStile: return "MS";
            // The one combined mask with a code: 31 gives "RS", while rail and stile together (1 +
            // 8 = 9) fall through to "?".
            case PartRailsAndStiles: return "RS";
            case PartPanel: return "PANEL";
            default: return "?";
        }
    }

    std::string part_type_name(std::uint32_t flag)
    {
        switch (flag)
        {
            case PartNone: return "invalid";
            case PartRail: return "rail";
            case PartMidRail: return "mid-rail";
            case PartArchRail: return "arch-rail";
            case PartStile: return "stile";
            case PartMidStile: return "mid-stile";
            case PartRailsAndStiles: return "rails-and-stiles";
            case PartPanel: return "panel";
            default: return "?";
        }
    }

    std::string assembly_type_name(std::uint32_t flag)
    {
        switch (flag)
        {
            case AssemblyInvalid: return "invalid";
            case AssemblyDoor: return "door";
            case AssemblyDrawer: return "drawer";
            default: return "?";
        }
    }

    std::string attributes_to_text(const std::set<std::string>& attributes)
    {
        std::string text;
        bool first = true;
        for (const auto& attribute : attributes)
        {
            // The separator goes before each text but the first, so none is left hanging at either
            // end.
            if (!first)
                text += ", ";
            text += attribute;
            first = false;
        }
        return text;
    }
}
