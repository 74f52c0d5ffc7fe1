// The cut-list HTML fragments of KV::AssemblyList: the frame cut list, the panel cut list and the
// assembly list, each written from the simplified assemblies.
#include <algorithm>
#include <cctype>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "AssemblyList.h"
#include "CutlistTexts.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "KVUtilities.h"
#include "VtlMeasurement.h"

namespace KV
{
    namespace
    {
        /// Attributes of an assembly that contain one of these say something about the piece as a whole
        /// (its grain, its charge, its panels), not about its frame parts.
        const std::set<std::string> frame_key_phrases = {
            "rail",   "stile",   "horizontal grain", "vertical grain", "no charge",   "reframe",
            "sample", "mullion", "panels high",      "panels wide",    "panel high", "panel wide"};
        // The match is a case-sensitive substring search: an attribute such as "no charge sample"
        // is left out of the panel rows, while "No charge" is kept.
        const std::string panel_key_phrase = "no charge";

        // The order of the tables on the page: the stile tables of all width groups come first,
        // then the rails, and so on. It also works as a filter, since a part whose type is not
        // listed here gets no table in the frame cut list.
        constexpr std::uint32_t frame_table_order[] = {PartStile, PartRail, PartArchRail, PartMidStile, PartMidRail};

        // The text before the measure in a table heading. The frame export passes only types from
        // frame_table_order, so the empty default is not reached from there.
        std::string frame_title_prefix(std::uint32_t type)
        {
            switch (type)
            {
                case PartRail: return "R: ";
                case PartMidRail: return "MR: ";
                case PartArchRail: return "Arch: ";
                case PartStile: return "S: ";
                case PartMidStile: return "MS: ";
                default: return "";
            }
        }

        // Differs from the frame prefixes in covering panels too. The section list does not filter
        // by type, so an unlisted type is still printed, marked "?".
        std::string section_part_code(std::uint32_t type)
        {
            switch (type)
            {
                case PartRail: return "R";
                case PartMidRail: return "MR";
                case PartArchRail: return "Arch";
                case PartStile: return "S";
                case PartMidStile: return "MS";
                case PartPanel: return "P";
                default: return "?";
            }
        }

        std::string lower(std::string text)
        {
            // The lambda takes unsigned char because std::tolower is undefined for negative
            // values, which a plain char can hold for bytes outside ASCII.
            std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
            return text;
        }

        /// The assembly list's texts: html_escape of the text with its ampersands escaped first.
        std::string page_text(const std::string& text)
        {
            // Ampersands go first: done after html_escape, this step would also change the
            // ampersands of the entities that html_escape had just written.
            std::string amp;
            for (const char c : text)
                amp += c == '&' ? std::string("&amp;") : std::string(1, c);
            return html_escape(amp);
        }

        /// One cut-list row: the count, " - ", the length and the attributes in red.
        void write_row(std::ostream& stream, std::uint64_t quantity, const std::string& length,
                       const std::set<std::string>& attributes)
        {
            // The class is set only for a row that has attributes. They come from a std::set, so
            // they appear in sorted order and without duplicates.
            stream << "<tr><td";
            if (!attributes.empty())
                stream << " class=\"with_attributes\"";
            stream << ">" << quantity << " - " << length;
            for (const auto& attribute : attributes)
                stream << "<br/>" << std::endl << "<span class=\"red\">" << escape_cutlist_html(attribute) << "</span>";
            stream << "</td></tr>" << std::endl;
        }

        // Leaves its outer div open, and the caller has to close it after the section's tables.
        // The text is written as given, so callers escape the section name first.
        void write_section_heading(std::ostream& stream, const std::string& text)
        {
            stream << std::endl << "<div class=\"doors\">" << std::endl
                   << "\t<div class=\"underline\">" << text << "</div><br/>" << std::endl;
        }

        // Both name and type must match, so a door and a drawer assembly with the same name belong
        // to separate sections.
        bool in_section(const Assembly& assembly, const AssemblySection& section)
        {
            return assembly.name == section.name && assembly.type == section.type;
        }
    }

    void AssemblyList::export_frame_cutlist_html(std::ostream& stream) const
    {
        KV_LOG_INFO << "begin exporting frame cutlist to html";
        const int rounding = owner->get_cutlist_rounding();
        stream << std::endl << "<div class=\"doors\">" << std::endl;

        // For these parts h_mm is the measure that a table shares and shows in its heading, and
        // w_mm is the size printed in the row. The width groups are formed over all part types
        // together, so one group index means the same width for stiles and rails.
        const auto parts = get_cutlist_parts(get_simplified_assemblies(), "", PartRailsAndStiles, frame_key_phrases);
        collect_heights(parts);
        const auto groups = group_heights(parts);
        for (const auto type : frame_table_order)
            for (std::size_t group = 0; group < groups.size(); ++group)
            {
                bool open = false;
                for (const auto& part : parts)
                {
                    // The whole part list is scanned again for every pair of type and group, and a
                    // part is written only in the pass where both agree.
                    if (part.type != type || height_group_of(groups, part.h_mm) != group)
                        continue;
                    // The table is opened at the first match, so a type without parts in this
                    // group leaves no empty table. The heading shows the h_mm of that first part,
                    // which then stands for the whole group.
                    if (!open)
                    {
                        stream << "<table class=\"dgroup mono\">" << std::endl << "<tr><th>" << frame_title_prefix(type)
                               << owner->format_length_rounded(part.h_mm, rounding) << "</th></tr>" << std::endl;
                        open = true;
                    }
                    write_row(stream, part.quantity, owner->format_length_rounded(part.w_mm, rounding), part.attributes);
                }
                if (open)
                    stream << "</table>" << std::endl;
            }

        stream << "</div>" << std::endl;
        KV_LOG_INFO << "finished exporting frame cutlist to html";
    }

    void AssemblyList::export_panel_cutlist_html(std::ostream& stream) const
    {
        KV_LOG_INFO << "begin exporting panel cutlist to html";
        const int rounding = owner->get_cutlist_rounding();
        // Fetched once, because each section goes through the list once to gather its panels and
        // again for every height group.
        const auto simplified = get_simplified_assemblies();

        bool solid_look = false;
        // Only an order with a panel profile and no frame profile can get the solid wording. If
        // the profile id is not in the cache, the flag stays false and the ordinary wording is
        // used.
        if (owner->get_frame_profiles_id() == 0 && owner->get_panel_profiles_id() != 0)
        {
            const auto profile = profiles.find(owner->get_panel_profiles_id());
            solid_look = profile != profiles.end() && profile->second.is_solid_panel;
        }

        for (const auto& section : get_sections())
        {
            const auto& name = section.name;
            const auto type_name = assembly_type_name(section.type);
            KV_LOG_DEBUG << "panel cut list: looking for \"" << name << "\", type=" << section.type;

            // Keeps the heading from repeating a word the name already has. With the solid look,
            // "Shaker" becomes "Solid Shaker", while "Solid Slab" stays as it is. Otherwise
            // "Shaker" gets " panels" after the type name, but "Raised Panel" and "Solid Slab" do
            // not. The second test, rfind from position 0, looks only at the start of the name, so
            // "Semi-solid" still gets the suffix.
            std::string prefix, suffix;
            const std::string lowered = lower(name);
            if (solid_look)
            {
                if (lowered.find("solid") == std::string::npos)
                    prefix = "Solid ";
            }
            else if (lowered.find("panel") == std::string::npos && lowered.rfind("solid", 0) != 0)
                suffix = " panels";
            write_section_heading(stream, prefix + escape_cutlist_html(name) + " " + type_name + suffix);

            KV_LOG_TRACE << "extracting panels and heights from simplified assemblies";
            // Only this section's panels are gathered, so the height groups are formed anew for
            // each section and panels of other sections do not affect them.
            std::vector<AssemblyPart> panels;
            for (const auto& assembly : simplified)
                if (in_section(assembly, section))
                    for (const auto& part : assembly.parts)
                        if (part.type == PartPanel)
                            panels.push_back(part);
            collect_heights(panels);
            const auto groups = group_heights(panels);

            for (std::size_t group = 0; group < groups.size(); ++group)
            {
                KV_LOG_TRACE << "looking for all panels with a height of " << Vtl::mmToText(groups[group], 4);
                bool open = false;
                // Goes over the assemblies again instead of the gathered panels, because the
                // attributes printed in a row are those of the assembly. The filters must stay the
                // same as in the gathering loop, so that each part looked up here took part in
                // forming the groups.
                for (const auto& assembly : simplified)
                {
                    if (!in_section(assembly, section))
                        continue;
                    for (const auto& part : assembly.parts)
                    {
                        if (part.type != PartPanel || height_group_of(groups, part.h_mm) != group)
                            continue;
                        if (!open)
                        {
                            stream << "<table class=\"dgroup mono\">" << std::endl << "<tr><th>"
                                   << owner->format_length_rounded(part.h_mm, rounding) << "</th></tr>" << std::endl;
                            open = true;
                        }
                        // Built for each row from the assembly's full set. A dropped attribute is
                        // logged as a warning each time, so an assembly with several panel parts
                        // logs it more than once.
                        std::set<std::string> attributes;
                        for (const auto& attribute : assembly.attributes)
                        {
                            if (attribute.find(panel_key_phrase) == std::string::npos)
                                attributes.insert(attribute);
                            else
                                KV_LOG_WARNING << name << ": type=" << type_name << ": ignoring attribute \"" << attribute
                                               << "\" because it seems to match a key phrase we should be ignoring: \""
                                               << panel_key_phrase << "\"";
                        }
                        // The count is the part's total over the assembly, not the number per
                        // piece that the section list prints.
                        write_row(stream, part.quantity, owner->format_length_rounded(part.w_mm, rounding), attributes);
                    }
                }
                if (open)
                    stream << "</table>" << std::endl;
            }
            stream << "</div>" << std::endl;
        }
        KV_LOG_INFO << "finished exporting panel cutlist to html";
    }

    // Writes one table per simplified assembly under its section heading, with no grouping by
    // height. Parts are shown per piece, and attributes are not filtered, so "no charge" does
    // appear here.
    void AssemblyList::export_section_parts_html(std::ostream& stream) const
    {
        const int rounding = owner->get_cutlist_rounding();
        const auto simplified = get_simplified_assemblies();
        for (const auto& section : get_sections())
        {
            write_section_heading(stream, escape_cutlist_html(section.name) + " " + assembly_type_name(section.type));
            for (const auto& assembly : simplified)
            {
                if (!in_section(assembly, section))
                    continue;
                // The title gives the number of pieces and then height x width, for example "2 @
                // 600 x 400". The part rows below use the opposite order, width before height.
                const std::string title = std::to_string(assembly.quantity) + " @ "
                                          + owner->format_length_rounded(assembly.height_mm, rounding) + " x "
                                          + owner->format_length_rounded(assembly.width_mm, rounding);
                stream << std::endl << "<table class=\"dgroup mono\">" << std::endl << "<tr><th>" << page_text(title)
                       << "</th></tr>" << std::endl;
                for (const auto& part : assembly.parts)
                {
                    // A part with a count of zero gets no row.
                    if (part.quantity < 1)
                        continue;
                    std::ostringstream row;
                    // The stored count covers all pieces of the assembly, so dividing gives the
                    // parts for one piece: 4 stiles in an assembly of 2 doors print as 2. The
                    // field width applies only to the next output, so std::setw is repeated before
                    // each size to keep the columns aligned.
                    row << section_part_code(part.type) << ": " << part.quantity / assembly.quantity << " @ "
                        << std::setw(9) << std::right << owner->format_length_rounded(part.w_mm, rounding) << " x "
                        << std::setw(9) << std::right << owner->format_length_rounded(part.h_mm, rounding);
                    stream << "<tr><td>" << page_text(row.str()) << "</td></tr>" << std::endl;
                }
                // All attributes share one red cell at the end of the table, and an assembly
                // without any gets no such row.
                if (!assembly.attributes.empty())
                {
                    stream << "<tr><td class=\"red\">";
                    for (const auto& attribute : assembly.attributes)
                        stream << page_text(attribute + "\n");
                    stream << "</td></tr>" << std::endl;
                }
                stream << "</table>" << std::endl;
            }
            stream << "</div>" << std::endl;
        }
    }
}
