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

        /// Removes every assembly.
        void clear();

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
        /// record: order id, item number, the wood type's label, the part code, the length and width
        /// as the owner's format_length_rounded gives them in its cut-list rounding mode, "1" and the
        /// unrounded length in inches (at most six significant digits), joined by ", " and ended by
        /// CR LF and a flush, in the classic locale whatever the stream's. Other part types are not
        /// written. Throws Vtl::Exception("Cannot create a label with an empty text string.") before
        /// writing anything when the order's wood type is not in KV::wood_types or its name makes no
        /// label.
        void export_frame_cutlist_csv(std::ostream& stream) const;

    private:
        std::vector<Assembly> assemblies;
        AssemblyListOwner* owner;
    };
}
