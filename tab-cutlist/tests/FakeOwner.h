/*
 * Stands in for an order editor with plain public fields that a test sets directly, even after a
 * list was built on the owner; the getters return the current values, so the next export sees the
 * change.
 */
#pragma once
#include <cstdint>
#include <string>

#include "AssemblyListOwner.h"
#include "VtlMeasurement.h"

namespace KVTest
{
    /// An order editor as the assembly list sees it, with the length formatter the order editor uses.
    class FakeOwner : public KV::AssemblyListOwner
    {
    public:
        std::uint64_t order_id = 1234;
        std::uint64_t wood_types_id = 7;
        int rounding = 1;
        std::uint64_t frame_profiles_id = 0;
        std::uint64_t panel_profiles_id = 0;

        std::uint64_t get_order_id() const override { return order_id; }
        std::uint64_t get_wood_types_id() const override { return wood_types_id; }
        std::uint64_t get_frame_profiles_id() const override { return frame_profiles_id; }
        std::uint64_t get_panel_profiles_id() const override { return panel_profiles_id; }
        std::string format_length_rounded(double mm, int rounding_mode) const override
        {
            // Uses the mode passed in, not the rounding field. Only trailing unit signs are cut: a
            // text such as 2 1/4" becomes 2 1/4.
            std::string text = Vtl::mmToText(Vtl::roundMm(mm, rounding_mode), 4);
            while (!text.empty() && (text.back() == '"' || text.back() == 'c' || text.back() == 'm'))
                text.pop_back();
            return text;
        }
        int get_cutlist_rounding() const override { return rounding; }
    };
}
