#pragma once
#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

#include "Assembly.h"
#include "AssemblyListOwner.h"

namespace KV
{
    /// One section of the printed cut lists: the pieces of one shape name and one kind (door or
    /// drawer). A door shape and a drawer shape of the same name are two sections.
    struct AssemblySection
    {
        std::string name;
        std::uint32_t type = AssemblyInvalid;

        bool operator==(const AssemblySection& other) const { return name == other.name && type == other.type; }
    };

    /// The header line of the chop-saw file, ended by CR LF; export_frame_cutlist_csv writes the lines
    /// after it.
    inline constexpr const char* chopsaw_csv_header =
        "KV #, Item #, Species, Type, Length, Width, Quantity, Dec Length\r\n";

    /// The cut-list view of the open order: one assembly per door or drawer piece, in the order
    /// added, each with the parts the shop cuts for it. It lives in memory only: the order editor
    /// clears it at every load, the door and drawer tabs add the assemblies, the frame and panel
    /// cut-list builders add their parts, and printing reads it. Main thread only; no operation
    /// reports a failure except as documented.
    class AssemblyList
    {
    public:
        /// An empty list bound to its order editor, which outlives it.
        explicit AssemblyList(AssemblyListOwner& owner);

        /// Removes every assembly and counts the clearing (see get_clear_count).
        void clear();
        /// How often the list has been cleared: a cut-list tab that added its parts while the count
        /// stood at one value adds them again once the count has moved on.
        std::uint64_t get_clear_count() const { return clear_count; }

        /// Finds the first assembly with this key whose type shares a bit with `type` and updates it:
        /// a non-empty name replaces its name, a height or width above 0 replaces its own, the
        /// attributes are added; its quantity and parts stay. Otherwise appends the new assembly
        /// {key, type, quantity 1, name, sizes as given (0 included), no parts, attributes}. The
        /// reference stays valid until the next addition.
        Assembly& add_assembly(std::uint64_t key, std::uint32_t type, const std::string& name, double height_mm,
                               double width_mm, const std::set<std::string>& attributes);

        /// Appends copies of `parts`, in order, to the assembly of this key and type, which is made
        /// (empty name, sizes 0, quantity 1) when there is none yet.
        void add_part(std::uint64_t key, std::uint32_t type, const std::vector<AssemblyPart>& parts);

        /// True when the list holds at least one assembly.
        bool has_assemblies() const;

        /// The assemblies in the order added.
        const std::vector<Assembly>& get_assemblies() const { return assemblies; }

        /// Writes the list to the log at debug severity (see log_assemblies).
        void log() const;

        /// Writes any list of assemblies to the log at debug severity: the count, one record per
        /// assembly and one per part.
        static void log_assemblies(const std::vector<Assembly>& assemblies);

        /// Writes the chop-saw lines of the frame parts after the caller's header: per assembly in
        /// order (item numbers from 1; an assembly without frame parts uses its number up), its arch
        /// rails, rails, mid rails, stiles and mid stiles, each in the order added, one line per part
        /// record: order id, item number, the wood type's label (accented letters as their base letters),
        /// the part code, the length and width
        /// as the owner's format_length_rounded gives them in its cut-list rounding mode, "1" and the
        /// unrounded length in inches (at most six significant digits), joined by ", " and ended by
        /// CR LF and a flush, in the classic locale whatever the stream's. Other part types are not
        /// written. When the order's wood type is not in KV::wood_types (none at all included) or its name
        /// makes no label, the species field is empty and a warning is logged.
        void export_frame_cutlist_csv(std::ostream& stream) const;

        // Simplification and selections: plain functions of copies; the list itself stays unchanged.

        /// Like assemblies merged into one with a quantity (each in the place where it first
        /// appeared), then the like parts within each assembly combined: equal types, equal attribute
        /// sets and each size within 1/48 inch. Parts of quantity 0 are dropped.
        static std::vector<Assembly> simplify_assemblies(const std::vector<Assembly>& source);
        /// simplify_assemblies of the list's own assemblies.
        std::vector<Assembly> get_simplified_assemblies() const;
        /// Copies of the parts matching `mask` of the assemblies of one section (an empty name: every
        /// section; a section type of 0: either kind), each carrying the attributes of its assembly
        /// that contain none of the key phrases (case-sensitive substrings; the others are logged and
        /// left off). Sorted: the larger height first, and within one height group (sort_parts) the
        /// longer part first.
        static std::vector<AssemblyPart> select_parts(const std::vector<Assembly>& assemblies,
                                                      const std::string& section, std::uint32_t mask,
                                                      const std::set<std::string>& key_phrases,
                                                      std::uint32_t section_type = AssemblyInvalid);
        /// select_parts, then like parts pooled into one record with the summed quantity; the order of
        /// select_parts stays.
        static std::vector<AssemblyPart> get_cutlist_parts(const std::vector<Assembly>& assemblies,
                                                           const std::string& section, std::uint32_t mask,
                                                           const std::set<std::string>& key_phrases,
                                                           std::uint32_t section_type = AssemblyInvalid);
        /// Orders parts by height groups, the tallest group first, and within a group by length, the
        /// longest first. A strict ordering even where sizes chain within 1/48 inch of each other
        /// (100.0, 100.4, 100.8 mm): the groups are those of group_heights.
        static void sort_parts(std::vector<AssemblyPart>& parts);
        /// The exact heights of the parts, ascending.
        static std::set<double> collect_heights(const std::vector<AssemblyPart>& parts);
        /// The parts' heights in groups, each given by its largest height, largest first: going down
        /// from the tallest, a height within 1/48 inch of the current group's largest joins that group,
        /// any other starts the next one. So every height belongs to exactly one group.
        static std::vector<double> group_heights(const std::vector<AssemblyPart>& parts);
        /// The index into `groups` (from group_heights) of the group that holds `h_mm`; groups.size()
        /// when none does.
        static std::size_t height_group_of(const std::vector<double>& groups, double h_mm);
        /// The distinct names of the list's assemblies, in order of first appearance (the empty name
        /// included).
        std::vector<std::string> get_section_names() const;
        /// The type of the first assembly of that name whose type is not 0; 0 when there is none.
        std::uint32_t get_section_type(const std::string& name) const;
        /// The distinct (name, type) pairs of the list's assemblies, in order of first appearance.
        std::vector<AssemblySection> get_sections() const;

        // The cut-list HTML fragments of the printed pages, written from the simplified assemblies.
        // Lengths are the owner's format_length_rounded in its cut-list rounding mode; section names
        // and attribute texts are HTML-escaped. Each leaves the list unchanged.

        /// The frame parts of the whole order, pooled: one table per part type (S, R, Arch, MS, MR)
        /// and strip width, rows of count and length, the longest first.
        void export_frame_cutlist_html(std::ostream& stream) const;
        /// Per section, the panels grouped by height, the tallest first; one row per simplified
        /// assembly and panel width.
        void export_panel_cutlist_html(std::ostream& stream) const;
        /// Per section, one table per distinct piece: count and size, and the parts of one piece.
        void export_section_parts_html(std::ostream& stream) const;

    private:
        std::vector<Assembly> assemblies;
        AssemblyListOwner* owner;
        std::uint64_t clear_count = 0;
    };
}
