#pragma once
#include <cstdint>
#include <string>

namespace KV
{
    /// What the cut-list view of an order (KV::AssemblyList) needs of the order editor that owns it.
    /// The order editor implements it and gives itself to its list at construction; the list keeps
    /// the pointer for life and never owns it. All members are called on the message thread only, and
    /// none throws.
    class AssemblyListOwner
    {
    public:
        virtual ~AssemblyListOwner() = default;

        /// The order's id; 0 until the order is saved for the first time.
        virtual std::uint64_t get_order_id() const = 0;
        /// The order's wood type (kelvane.wood_types id) as last loaded; 0 when none is set.
        virtual std::uint64_t get_wood_types_id() const = 0;
        /// The order's frame and panel profiles (kelvane.profiles ids) as last loaded; 0 when none is set.
        virtual std::uint64_t get_frame_profiles_id() const = 0;
        virtual std::uint64_t get_panel_profiles_id() const = 0;
        /// Vtl::mmToText(Vtl::roundMm(mm, rounding_mode), 4) with every trailing inch mark, "c" and
        /// "m" removed: "26 7/16" for 671.5125 mm in mode 1.
        virtual std::string format_length_rounded(double mm, int rounding_mode) const = 0;
        /// The user setting CutlistRounding read with the default 0: the Vtl::roundMm mode of the sizes
        /// that the cut lists write.
        virtual int get_cutlist_rounding() const = 0;

    protected:
        AssemblyListOwner() = default;
        AssemblyListOwner(const AssemblyListOwner&) = default;
        AssemblyListOwner& operator=(const AssemblyListOwner&) = default;
    };
}
