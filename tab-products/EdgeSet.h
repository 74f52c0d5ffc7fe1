#pragma once
#include <array>
#include <optional>
#include <string>

// The six toggles that say which edges of a rectangular piece get a treatment (a profile, a
// build-down): "none", "all", "1L", "2L", "1W", "2W", where L counts the long edges (along the
// length) and W the width edges. A plain state machine: the detail editors of the butcher-block and
// solid tabs mirror it onto their toggle buttons. No window.
namespace KV
{
    /// One of the six toggles, in the order the editors lay them out.
    enum class EdgeToggle
    {
        none,
        all,
        long1,
        long2,
        wide1,
        wide2
    };

    /// The caption of a toggle: "none", "all", "1L", "2L", "1W" or "2W".
    const char* edge_toggle_text(EdgeToggle toggle);

    /// The on/off state of the six toggles and the rules that keep them consistent.
    class EdgeSet
    {
    public:
        /// All six off, as the buttons of a new editor start before they are given a record's counts.
        EdgeSet() = default;

        /// The state reached from all-off by the clicks that show a record's counts: "none" alone for
        /// 0 and 0, else "1L" or "2L" for the long count and "1W" or "2W" for the width count ("all"
        /// comes on with 2 and 2). Counts outside 0 to 2 count as 0.
        static EdgeSet with_counts(int long_count, int wide_count);

        /// A user's click: flips `toggle`, then applies the rules to the others, silently. Gives the
        /// toggle whose own click the editor must deliver afterwards (queued, as a click of its own),
        /// so that the set is never left without a choice: "all" when "none" was switched off, "none"
        /// when "all" was switched off; nothing otherwise.
        ///
        /// The rules: "none" switched on clears every other toggle. "all" switched on sets "2L" and
        /// "2W" and clears "none", "1L" and "1W". A side toggle switched on clears its partner ("1L"
        /// with "2L", "1W" with "2W"); then "none" is on exactly when no side toggle is, and "all"
        /// exactly when "2L" and "2W" both are.
        std::optional<EdgeToggle> click(EdgeToggle toggle);

        /// Whether a toggle is on.
        bool is_on(EdgeToggle toggle) const { return on[index(toggle)]; }

        /// Sets one toggle without applying any rule (an editor mirroring a button it cannot stop).
        void set(EdgeToggle toggle, bool state) { on[index(toggle)] = state; }

        /// The edges of the long direction the toggles stand for: 1 when "1L" is on, else 2 when "2L"
        /// is on, else 0.
        int long_count() const;
        /// The width edges likewise, from "1W" and "2W".
        int wide_count() const;

        /// The state as six letters in toggle order, "x" for on and "." for off ("x....." is "none"
        /// alone); for test messages.
        std::string describe() const;

        bool operator==(const EdgeSet& o) const { return on == o.on; }
        bool operator!=(const EdgeSet& o) const { return on != o.on; }

    private:
        static std::size_t index(EdgeToggle toggle) { return static_cast<std::size_t>(toggle); }
        void apply_side_rules(EdgeToggle clicked);

        std::array<bool, 6> on{};
    };

    /// Every toggle, in layout order; for walking the buttons of a set.
    inline constexpr std::array<EdgeToggle, 6> all_edge_toggles = {EdgeToggle::none,  EdgeToggle::all,
                                                                   EdgeToggle::long1, EdgeToggle::long2,
                                                                   EdgeToggle::wide1, EdgeToggle::wide2};
}
