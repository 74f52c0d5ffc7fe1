/*
 * Keeps six edge toggles consistent and translates between them and two counts, one for the long
 * edges and one for the width edges. A click flips one toggle and then adjusts the others; when
 * that would leave no choice standing, it names a further toggle for the caller to click.
 * with_counts replays such clicks on an empty set, so a stored record and a user's clicks obey the
 * same rules.
 */
#include "EdgeSet.h"

namespace KV
{
    const char* edge_toggle_text(EdgeToggle toggle)
    {
        switch (toggle)
        {
        case EdgeToggle::none: return "none";
        case EdgeToggle::all: return "all";
        case EdgeToggle::long1: return "1L";
        case EdgeToggle::long2: return "2L";
        case EdgeToggle::wide1: return "1W";
        case EdgeToggle::wide2: return "2W";
        }
        // Reached only by a value outside the enum, since each toggle has its case above.
        return "";
    }

    // For 2 and 2, the click on "2L" leaves "all" off, and the click on "2W" then switches it on.
    // For 3 and 1, the long count is passed over and only "1W" is on.
    EdgeSet EdgeSet::with_counts(int long_count, int wide_count)
    {
        EdgeSet set;
        if (long_count != 1 && long_count != 2 && wide_count != 1 && wide_count != 2)
        {
            set.click(EdgeToggle::none);
            return set;
        }
        if (long_count == 1)
            set.click(EdgeToggle::long1);
        else if (long_count == 2)
            set.click(EdgeToggle::long2);
        if (wide_count == 1)
            set.click(EdgeToggle::wide1);
        else if (wide_count == 2)
            set.click(EdgeToggle::wide2);
        return set;
    }

    std::optional<EdgeToggle> EdgeSet::click(EdgeToggle toggle)
    {
        on[index(toggle)] = !on[index(toggle)];
        const bool now_on = on[index(toggle)];
        switch (toggle)
        {
        case EdgeToggle::none:
            // At this point the set has nothing on; the click on "all" that the caller must
            // deliver fills it again.
            if (!now_on)
                return EdgeToggle::all;
            for (EdgeToggle t : all_edge_toggles)
                if (t != EdgeToggle::none)
                    set(t, false);
            return std::nullopt;
        case EdgeToggle::all:
            // "2L" and "2W" are still on here. They go off when the returned click on "none"
            // clears the other toggles.
            if (!now_on)
                return EdgeToggle::none;
            set(EdgeToggle::none, false);
            set(EdgeToggle::long1, false);
            set(EdgeToggle::wide1, false);
            set(EdgeToggle::long2, true);
            set(EdgeToggle::wide2, true);
            return std::nullopt;
        default:
            apply_side_rules(toggle);
            return std::nullopt;
        }
    }

    // Partners are cleared first, because "none" and "all" are then worked out from the sides that
    // remain. With "2L", "2W" and "all" on, a click on "1W" clears "2W", and "all" goes off with
    // it. Switching off the last side brings "none" on.
    void EdgeSet::apply_side_rules(EdgeToggle clicked)
    {
        if (is_on(clicked))
        {
            switch (clicked)
            {
            case EdgeToggle::long1: set(EdgeToggle::long2, false); break;
            case EdgeToggle::long2: set(EdgeToggle::long1, false); break;
            case EdgeToggle::wide1: set(EdgeToggle::wide2, false); break;
            case EdgeToggle::wide2: set(EdgeToggle::wide1, false); break;
            default: break;
            }
        }
        const bool any_side = is_on(EdgeToggle::long1) || is_on(EdgeToggle::long2) || is_on(EdgeToggle::wide1)
                              || is_on(EdgeToggle::wide2);
        set(EdgeToggle::none, !any_side);
        set(EdgeToggle::all, is_on(EdgeToggle::long2) && is_on(EdgeToggle::wide2));
    }

    int EdgeSet::long_count() const
    {
        return is_on(EdgeToggle::long1) ? 1 : is_on(EdgeToggle::long2) ? 2 : 0;
    }

    int EdgeSet::wide_count() const
    {
        return is_on(EdgeToggle::wide1) ? 1 : is_on(EdgeToggle::wide2) ? 2 : 0;
    }

    std::string EdgeSet::describe() const
    {
        std::string text;
        for (bool b : on)
            text += b ? 'x' : '.';
        return text;
    }
}
