// The recalculation of door and drawer rows: automatic panels, the profile's single-panel rule, the
// drawer rail reduction, the exposed panel check and the arch check, on plain row models.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "DRowChecks.h"
#include "VtlMeasurement.h"

using namespace KV;

namespace
{
    // The member width a row has when nothing else is set. Two of them take 111.125 mm off a
    // height or width, and the rest is the exposed panel.
    constexpr double standard = 55.5625; // 2 3/16"

    // The four exposed panel minimums are all different (50, 80, 60 and 40), so the outcome of a
    // case shows which of them was applied.
    const std::map<std::string, double> shop_values{
        {"door width add panel (mm)", 600.0},
        {"door height add panel (mm)", 1000.0},
        {"flat panel minimum exposed panel size (mm)", 50.0},
        {"raised panel minimum exposed door panel size (mm)", 80.0},
        {"raised panel minimum exposed drawer panel size (mm)", 60.0},
        {"mini profile minimum exposed panel size (mm)", 40.0},
        {"minimum rail and stile width (mm)", 38.1},
    };

    /// 1: frame without multiple panels; 2: mitred frame allowing them; 3: raised panel with mini 4;
    /// 4: the mini panel; 5: flat panel; 6: raised panel allowing multiple panels, no mini.
    DProfileFlags profile(std::uint64_t id)
    {
        DProfileFlags p;
        switch (id)
        {
        case 2: p.allow_multiple_panels = p.is_mitre_frame = true; break;
        // Points to id 4 below, so the rail reduction can look up the mini panel through the same
        // function.
        case 3: p.allow_multiple_panels = true; p.related_mini_id = 4; break;
        case 4: p.is_mini = p.allow_multiple_panels = true; break;
        case 5: p.is_flat_panel = p.allow_multiple_panels = true; break;
        case 6: p.allow_multiple_panels = true; break;
        // Id 1 and the unset id 0 end here with the flags as constructed. The cases still tell
        // them apart: id 1 resets multiple panels to one, while id 0 leaves them alone.
        default: break;
        }
        return p;
    }

    // Builds the inputs for one group height. Profile ids, allowed widths and the rail setting
    // keep their initial values until a test changes them.
    DCheckInputs inputs(double height, std::map<std::string, double> values = shop_values)
    {
        DCheckInputs in;
        in.group_height_mm = height;
        in.shape_name = "Square Raised";
        in.profile = profile;
        // The map is captured by value because the function object outlives this parameter. at()
        // throws std::out_of_range for an unknown name, which the last test of the file relies on.
        in.named_value = [values](const std::string& name) { return values.at(name); };
        return in;
    }

    // Fills the record and its text fields together. A quantity of 0 is how the tests make an
    // incomplete row.
    template <typename Rec>
    DRowModel<Rec> row(double width, int quantity = 1)
    {
        DRowModel<Rec> r;
        r.record.width_mm = width;
        r.record.quantity = quantity;
        r.quantity_text = std::to_string(quantity);
        r.width_text = Vtl::mmToText(width, 4);
        return r;
    }

    // Joins the messages with "|". A std::set iterates in sorted order, so an expected string has
    // to list its messages alphabetically.
    std::string messages(const std::set<std::string>& set)
    {
        std::string text;
        for (const auto& m : set)
            text += (text.empty() ? "" : "|") + m;
        return text;
    }
}

// The expected counts are the size divided by its threshold, rounded up: 1000 / 600 gives two
// wide, 2100 / 1000 three high, and 600 / 600 stays at one. A threshold of zero or below switches
// its direction off.
TEST(DRowChecks, AutomaticPanelsAndTheSingle_panelRule)
{
    struct Case
    {
        const char* name;
        bool door;
        double height, width;
        bool details_before;
        // Used only when details_before is set, as the count that the single-panel rule has to
        // bring back to one.
        int panels_high_before;
        std::uint64_t frame, panel;
        double width_threshold, height_threshold;
        bool has_detail;
        int high, wide;
    };
    // A reset leaves the details in place with one panel each way; it does not remove them. That
    // is why the reset cases expect has_detail to be true together with 1 and 1.
    const Case cases[] = {
        {"1000 wide with a 600 threshold: two wide", true, 500, 1000, false, 1, 0, 0, 600, 1000, true, 1, 2},
        {"exactly at the width threshold: none", true, 500, 600, false, 1, 0, 0, 600, 1000, false, 1, 1},
        {"2100 high: three high", true, 2100, 500, false, 1, 0, 0, 600, 1000, true, 3, 1},
        {"high and wide", true, 1500, 1300, false, 1, 0, 0, 600, 1000, true, 2, 3},
        {"existing details get no panels", true, 2100, 1000, true, 1, 0, 0, 600, 1000, true, 1, 1},
        {"frame without multiple panels resets", true, 2100, 1000, false, 1, 1, 0, 600, 1000, true, 1, 1},
        {"panel without multiple panels resets", true, 500, 1000, false, 1, 0, 1, 600, 1000, true, 1, 1},
        {"frame allowing them keeps them", true, 500, 1000, false, 1, 2, 6, 600, 1000, true, 1, 2},
        {"width threshold 0 adds nothing", true, 500, 1000, false, 1, 0, 0, 0, 1000, false, 1, 1},
        {"negative height threshold adds only width", true, 2100, 1000, false, 1, 0, 0, 600, -5, true, 1, 2},
        {"drawers get no automatic panels", false, 2100, 1000, false, 1, 0, 0, 600, 1000, false, 1, 1},
        {"drawer details reset by the profile", false, 300, 500, true, 3, 1, 0, 600, 1000, true, 1, 1},
    };
    for (const auto& c : cases)
    {
        // A fresh copy for each case, so the thresholds of one case do not reach the next.
        auto values = shop_values;
        values["door width add panel (mm)"] = c.width_threshold;
        values["door height add panel (mm)"] = c.height_threshold;
        DCheckInputs in = inputs(c.height, values);
        in.frame_profile_id = c.frame;
        in.panel_profile_id = c.panel;
        bool has_detail = false;
        int high = 0, wide = 0;
        // The record type is a template argument and cannot be chosen by a runtime flag, so each
        // branch runs its own type and copies the results into common variables.
        if (c.door)
        {
            auto r = row<DoorRec>(c.width);
            if (c.details_before)
            {
                r.set_default_details();
                r.record.detail.vertical_panels = c.panels_high_before;
            }
            DRowChecks<DoorRec>::auto_mid_rails_and_stiles(r, in);
            has_detail = r.record.has_detail;
            // Panels high are the vertical count and panels wide the horizontal one; swapping them
            // would break the cases that grow in one direction only.
            high = r.record.detail.vertical_panels;
            wide = r.record.detail.horizontal_panels;
        }
        else
        {
            auto r = row<DrawerRec>(c.width);
            if (c.details_before)
            {
                r.set_default_details();
                r.record.detail.vertical_panels = c.panels_high_before;
            }
            DRowChecks<DrawerRec>::auto_mid_rails_and_stiles(r, in);
            has_detail = r.record.has_detail;
            high = r.record.detail.vertical_panels;
            wide = r.record.detail.horizontal_panels;
        }
        EXPECT_EQ(has_detail, c.has_detail) << c.name;
        // Without details the panel counts mean nothing, so the 1 and 1 in those table rows are
        // fillers.
        if (c.has_detail)
        {
            EXPECT_EQ(high, c.high) << c.name;
            EXPECT_EQ(wide, c.wide) << c.name;
        }
    }
}

// Rails shrink in steps of 1/32" until the exposed height reaches the panel's minimum. At 150
// high, standard rails leave 38.875 of the 60 needed. Rails of 45.24375 leave 59.5125, which
// passes within the 1/48" (about 0.53 mm) tolerance that the exposed panel cases mention.
TEST(DRowChecks, DrawerRailReduction)
{
    struct Case
    {
        const char* name;
        double height;
        std::uint64_t frame, panel;
        std::vector<double> allowed;
        bool reduced;
        double top, bottom, left, right;
        bool mini;
        const char* message;
    };
    // At 120 high even the 38.1 minimum leaves only 43.8, so the rails stop there. With a related
    // mini profile the target drops to 40, met at 39.6875 with 40.625 exposed. With allowed sizes
    // the rails move to the next smaller entry, whatever the order of the list, and all four
    // pieces follow. A list without the current 55.5625 gives no reduction.
    const Case cases[] = {
        {"exposed panel already large enough", 200, 0, 6, {}, false, 0, 0, 0, 0, false, ""},
        {"150 high reaches 60 at 45.24 (1 25/32\")", 150, 0, 6, {}, true, 45.24375, 45.24375, standard, standard,
         false, ""},
        {"120 high stops at the minimum rail width", 120, 0, 6, {}, true, 38.1, 38.1, standard, standard, false, ""},
        {"mitred frame: all four pieces one size", 150, 2, 6, {}, true, 45.24375, 45.24375, 45.24375, 45.24375,
         false, ""},
        {"allowed sizes: the next smaller one", 150, 0, 6, {55.5625, 38.1, 44.45}, true, 44.45, 44.45, 44.45, 44.45,
         false, ""},
        {"allowed sizes without a smaller one", 150, 0, 6, {55.5625}, false, 0, 0, 0, 0, false, "cannot reduce drawer"},
        {"allowed sizes without the current one", 150, 0, 6, {30.0}, false, 0, 0, 0, 0, false,
         "cannot reduce drawer"},
        {"mini profile when the rails reach the minimum", 120, 0, 3, {}, true, 39.6875, 39.6875, standard, standard,
         true, ""},
        {"flat panel minimum of 50", 150, 0, 5, {}, true, 50.00625, 50.00625, standard, standard, false, ""},
    };
    for (const auto& c : cases)
    {
        DCheckInputs in = inputs(c.height);
        in.frame_profile_id = c.frame;
        in.panel_profile_id = c.panel;
        in.allowed_widths = c.allowed;
        // At 400 wide the panel is 288.875 across, so only the height can call for a reduction.
        auto r = row<DrawerRec>(400);
        const bool changed = DRowChecks<DrawerRec>::auto_reduce_rails(r, in);
        EXPECT_EQ(changed, c.reduced) << c.name;
        // A reduced drawer gets rails and stiles of its own. One that was not reduced must stay
        // without them, so that it keeps following its shape.
        EXPECT_EQ(r.record.has_rails_and_stiles, c.reduced) << c.name;
        // Compared before the early continue, because the "cannot reduce drawer" cases are among
        // those that change nothing.
        EXPECT_EQ(messages(r.messages), c.message) << c.name;
        if (!c.reduced)
            continue;
        const auto& rs = r.record.rails_and_stiles;
        EXPECT_NEAR(rs.top_rail_mm, c.top, 1e-6) << c.name;
        EXPECT_NEAR(rs.bottom_rail_mm, c.bottom, 1e-6) << c.name;
        EXPECT_NEAR(rs.left_stile_mm, c.left, 1e-6) << c.name;
        EXPECT_NEAR(rs.right_stile_mm, c.right, 1e-6) << c.name;
        // The mid rail keeps its standard width in every case, even where the other four pieces
        // are all made the same size.
        EXPECT_DOUBLE_EQ(rs.mid_rail_mm, standard) << c.name;
        EXPECT_TRUE(rs.is_auto_reduced) << c.name;
        // A row without details counts as not using the mini profile, so the flag is read only
        // when details exist.
        EXPECT_EQ(r.record.has_detail && r.record.detail.use_mini_profile, c.mini) << c.name;
        if (c.mini)
        {
            EXPECT_EQ(r.record.detail.grain_direction, GrainDirection::horizontal) << c.name;
        }
    }
}

// A 120 high drawer with panel 6 is reduced in the table above. Each refusal here is therefore
// caused by the one condition that its row adds, not by a drawer that needs no reduction.
TEST(DRowChecks, RailReductionLeavesAlone)
{
    DCheckInputs in = inputs(120);
    in.panel_profile_id = 6;

    auto prevented = row<DrawerRec>(400);
    prevented.record.has_rails_and_stiles = true;
    prevented.record.rails_and_stiles.prevent_auto_reduction = true;
    EXPECT_FALSE(DRowChecks<DrawerRec>::auto_reduce_rails(prevented, in));
    // A refusal also has to leave the stored widths untouched, not just return false.
    EXPECT_DOUBLE_EQ(prevented.record.rails_and_stiles.top_rail_mm, standard);

    auto multiple = row<DrawerRec>(400);
    multiple.set_default_details();
    multiple.record.detail.horizontal_panels = 2;
    EXPECT_FALSE(DRowChecks<DrawerRec>::auto_reduce_rails(multiple, in));

    // A quantity of 0 makes the row incomplete, and an incomplete row is not reduced.
    auto incomplete = row<DrawerRec>(400, 0);
    EXPECT_FALSE(DRowChecks<DrawerRec>::auto_reduce_rails(incomplete, in));

    auto door = row<DoorRec>(400);
    EXPECT_FALSE(DRowChecks<DoorRec>::auto_reduce_rails(door, in));

    // Works on a copy, with all four outer widths at zero: a front without a frame has no rails to
    // reduce.
    DCheckInputs frameless = in;
    frameless.setting.top_rail_mm = frameless.setting.bottom_rail_mm = 0.0;
    frameless.setting.left_stile_mm = frameless.setting.right_stile_mm = 0.0;
    auto solid = row<DrawerRec>(400);
    EXPECT_FALSE(DRowChecks<DrawerRec>::auto_reduce_rails(solid, frameless));

    // A reduced row that used the mini profile before and no longer needs it loses the flag.
    DCheckInputs tall = inputs(150);
    tall.panel_profile_id = 6;
    auto was_mini = row<DrawerRec>(400);
    was_mini.set_default_details();
    was_mini.record.detail.use_mini_profile = true;
    // At 150 high the rails alone give enough room, so the reduction happens and the mini flag
    // left from before is cleared.
    EXPECT_TRUE(DRowChecks<DrawerRec>::auto_reduce_rails(was_mini, tall));
    EXPECT_FALSE(was_mini.record.detail.use_mini_profile);
}

// The exposed size is the height or width less two 55.5625 members. At 165 high that leaves
// 53.875, enough for a flat panel's 50 but not for the 80 of a raised door. At 155 it leaves
// 43.875, enough only for the mini profile's 40.
TEST(DRowChecks, ExposedPanel)
{
    struct Case
    {
        const char* name;
        bool door;
        double height, width;
        std::uint64_t panel;
        bool mini_details;
        bool frameless;
        int quantity;
        const char* message;
        // The width that would just pass: 80 + 2 x 55.5625 = 191.125. It is offered only when the
        // width alone is short; a door short in both directions gets the message without a width.
        double width_needed; // 0: no bubble
    };
    const Case cases[] = {
        {"large enough", true, 300, 400, 0, false, false, 1, "", 0},
        {"too short", true, 150, 400, 0, false, false, 1, "door is too short", 0},
        {"too narrow", true, 400, 150, 0, false, false, 1, "door is too narrow", 191.125},
        {"too small", true, 150, 150, 0, false, false, 1, "door is too small", 0},
        {"no frame", true, 150, 150, 0, false, true, 1, "", 0},
        {"incomplete", true, 150, 150, 0, false, false, 0, "", 0},
        {"flat panel minimum 50", true, 165, 400, 5, false, false, 1, "", 0},
        {"raised minimum 80 at the same size", true, 165, 400, 0, false, false, 1, "door is too short", 0},
        {"mini details: minimum 40", true, 155, 400, 0, true, false, 1, "", 0},
        {"mini panel profile: minimum 40", true, 155, 400, 4, false, false, 1, "", 0},
        {"drawer minimum 60 (within 1/48\")", false, 171, 400, 0, false, false, 1, "", 0},
        {"drawer too short", false, 160, 400, 0, false, false, 1, "drawer is too short", 0},
    };
    for (const auto& c : cases)
    {
        DCheckInputs in = inputs(c.height);
        in.panel_profile_id = c.panel;
        // A front with zero width members has no exposed panel to check, so even 150 by 150
        // passes.
        if (c.frameless)
            in.setting.top_rail_mm = in.setting.bottom_rail_mm = in.setting.left_stile_mm =
                in.setting.right_stile_mm = 0.0;
        std::optional<double> needed;
        std::string text;
        if (c.door)
        {
            auto r = row<DoorRec>(c.width, c.quantity);
            if (c.mini_details)
            {
                r.set_default_details();
                r.record.detail.use_mini_profile = true;
            }
            needed = DRowChecks<DoorRec>::check_exposed_panel(r, in);
            text = messages(r.messages);
        }
        else
        {
            auto r = row<DrawerRec>(c.width, c.quantity);
            needed = DRowChecks<DrawerRec>::check_exposed_panel(r, in);
            text = messages(r.messages);
        }
        EXPECT_EQ(text, c.message) << c.name;
        EXPECT_EQ(needed.has_value(), c.width_needed > 0) << c.name;
        // Tests the optional again before reading it, since a failed EXPECT above does not stop
        // the loop.
        if (needed && c.width_needed > 0)
        {
            EXPECT_NEAR(*needed, c.width_needed, 1e-9) << c.name;
        }
    }
}

TEST(DRowChecks, ArchWithoutAFrameAndRecalculation)
{
    // The shape name is matched with its case, so "Arch top" gives no message where "arch top"
    // does. The message repeats the name as given.
    struct Case { const char* shape; std::uint64_t frame; const char* message; } cases[] = {
        {"arch top", 0, "arch top without a frame"},
        {"Arch top", 0, ""},
        {"arch top", 2, ""},
    };
    for (const auto& c : cases)
    {
        DCheckInputs in = inputs(300);
        in.shape_name = c.shape;
        in.frame_profile_id = c.frame;
        auto r = row<DoorRec>(400);
        DRowChecks<DoorRec>::check_arch_frame(r, in);
        EXPECT_EQ(messages(r.messages), c.message) << c.shape;
        // The drawer gets the same shape and frame as the door and must stay silent in all three
        // cases.
        auto drawer = row<DrawerRec>(400);
        DRowChecks<DrawerRec>::check_arch_frame(drawer, in);
        EXPECT_TRUE(drawer.messages.empty()) << c.shape;
    }

    // A recalculation derives its messages afresh, and sees the rails after their reduction.
    DCheckInputs in = inputs(150);
    in.panel_profile_id = 6;
    auto drawer = row<DrawerRec>(400);
    drawer.messages.insert("stale");
    const auto result = DRowChecks<DrawerRec>::recalculate(drawer, in);
    // Shows the order of the steps. Before the reduction the panel has 38.875 of the 60 needed and
    // would be reported as too short; after it, 59.5125 passes. The empty text also shows that the
    // "stale" message was dropped.
    EXPECT_EQ(messages(drawer.messages), "");
    EXPECT_FALSE(result.width_needed_mm);
    EXPECT_TRUE(drawer.record.has_rails_and_stiles);

    DCheckInputs arch = inputs(150);
    arch.shape_name = "arch";
    auto door = row<DoorRec>(150);
    const auto narrow = DRowChecks<DoorRec>::recalculate(door, arch);
    // Doors are not reduced, so 38.875 is left in both directions. The arch message comes first
    // only because the set is sorted.
    EXPECT_EQ(messages(door.messages), "arch without a frame|door is too small");
    EXPECT_FALSE(narrow.width_needed_mm);
}

TEST(DRowChecks, MissingNamedValueThrows)
{
    // With an empty map the first lookup throws, and recalculate has to let the exception through
    // instead of going on with a made-up threshold.
    DCheckInputs in = inputs(2100, {});
    auto r = row<DoorRec>(400);
    EXPECT_THROW(DRowChecks<DoorRec>::recalculate(r, in), std::out_of_range);
}
