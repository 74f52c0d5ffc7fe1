/*
 * Checks one door or drawer line against its group's height, the shape's widths and the profiles,
 * and corrects the record where it can. recalculate runs the checks in a fixed order: panel counts
 * are settled first, then a drawer's rails are reduced, and the exposed panel is measured on the
 * result. Problems that remain go into the row's messages, and a line that is only too narrow also
 * yields the width it would need. The functions hold no state of their own; everything comes from
 * the row model and DCheckInputs.
 */
#include "DRowChecks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "KVNamedValues.h"
#include "VtlMeasurement.h"
#include "VtlText.h"

namespace
{
    /// One step of a rail: 1/32 inch.
    constexpr double step_mm = 0.79375;

    std::string len(double mm) { return Vtl::mmToText(mm, 4); }

    /// The number of panels that a length needs when one panel may be at most `threshold` long.
    std::int32_t panels_for(double length_mm, double threshold_mm)
    {
        // For example 1300 mm at a threshold of 600 gives 2.17, rounded up to 3 panels. The
        // threshold must be above 0, which the caller ensures; the clamp keeps the result at 1 or
        // more and within what the cast can hold.
        const double count = std::ceil(length_mm / threshold_mm);
        return static_cast<std::int32_t>(std::clamp(count, 1.0, 1000000.0));
    }

    // The four outer widths around the panel. All four within tolerance of 0 means there is no
    // frame, and the size checks then do not apply.
    struct Frame
    {
        double top = 0.0, bottom = 0.0, left = 0.0, right = 0.0;
        bool none() const
        {
            return Vtl::mmApproximatelyEqual(top, 0.0) && Vtl::mmApproximatelyEqual(bottom, 0.0)
                   && Vtl::mmApproximatelyEqual(left, 0.0) && Vtl::mmApproximatelyEqual(right, 0.0);
        }
    };

    template <typename Rec>
    Frame frame_of(const Rec& record, const KV::RailsStilesRec& setting)
    {
        // Custom widths replace the shape's as a whole; the two are not mixed side by side.
        const KV::RailsStilesRec& rs = record.has_rails_and_stiles ? record.rails_and_stiles : setting;
        return {rs.top_rail_mm, rs.bottom_rail_mm, rs.left_stile_mm, rs.right_stile_mm};
    }
}

// An id of 0 and an id missing from the cache both give default flags, so callers need not test
// for either.
KV::DProfileFlags KV::cached_profile_flags(std::uint64_t profile_id)
{
    DProfileFlags flags;
    if (profile_id == 0)
        return flags;
    const auto found = profiles.find(profile_id);
    if (found == profiles.end())
        return flags;
    const ProfileRec& p = found->second;
    flags.allow_multiple_panels = p.allow_multiple_panels;
    flags.is_flat_panel = p.is_flat_panel;
    flags.is_mini = p.is_mini;
    flags.is_mitre_frame = p.is_mitre_frame;
    flags.is_grooved = p.is_grooved;
    flags.related_mini_id = p.related_mini_id;
    return flags;
}

KV::DProfileFlags KV::DCheckInputs::profile_flags(std::uint64_t id) const
{
    // A caller may supply its own lookup, which lets the checks run without the caches; with none
    // set, the cache is read.
    return profile ? profile(id) : cached_profile_flags(id);
}

double KV::DCheckInputs::value(const std::string& name) const
{
    return named_value ? named_value(name) : get_named_value(name);
}

// Messages are cleared first because the checks only add to them. Panel counts precede the rail
// reduction because that refuses drawers with several panels: a count reset to 1 lets it go ahead.
// The exposed panel comes after the reduction so that rails already lowered are not reported as
// too wide.
template <typename Rec>
KV::DRecalculation KV::DRowChecks<Rec>::recalculate(DRowModel<Rec>& row, const DCheckInputs& in)
{
    DRecalculation result;
    row.messages.clear();
    auto_mid_rails_and_stiles(row, in);
    auto_reduce_rails(row, in);
    result.width_needed_mm = check_exposed_panel(row, in);
    check_arch_frame(row, in);
    return result;
}

template <typename Rec>
bool KV::DRowChecks<Rec>::auto_mid_rails_and_stiles(DRowModel<Rec>& row, const DCheckInputs& in)
{
    auto& rec = row.record;
    bool changed = false;
    // Doors with details are left out, so panel counts the user chose are not overwritten.
    if (DKind<Rec>::is_door && !rec.has_detail)
    {
        const double h = in.group_height_mm;
        const double w = rec.width_mm;
        if (h > 0.0 && w > 0.0 && rec.quantity > 0)
        {
            const double width_threshold = in.value("door width add panel (mm)");
            const double height_threshold = in.value("door height add panel (mm)");
            // A threshold of 0 or less would ask for endless panels: it adds none instead.
            if (width_threshold <= 0.0)
                KV_LOG_WARNING << "\"door width add panel (mm)\" is " << width_threshold
                               << ", so no automatic mid-stile is added";
            if (height_threshold <= 0.0)
                KV_LOG_WARNING << "\"door height add panel (mm)\" is " << height_threshold
                               << ", so no automatic mid-rail is added";
            // Strictly above: a door exactly at the threshold keeps a single panel in that
            // direction.
            const bool wide = width_threshold > 0.0 && w > width_threshold;
            const bool high = height_threshold > 0.0 && h > height_threshold;
            if (wide || high)
            {
                KV_LOG_TRACE << "need to insert automatic mid-stile or mid-rail to door due to grain height="
                             << len(h) << ", width=" << len(w);
                row.set_default_details();
                // The width decides horizontal_panels and the height vertical_panels; a direction
                // within its threshold is set to 1.
                rec.detail.horizontal_panels = wide ? panels_for(w, width_threshold) : 1;
                rec.detail.vertical_panels = high ? panels_for(h, height_threshold) : 1;
                changed = true;
            }
        }
    }

    // Runs after the automatic counts, so it also takes back panels added just above when a
    // profile forbids them. An id of 0 sets no restriction, and one forbidding profile, frame or
    // panel, is enough.
    bool single_panel_only = false;
    if (in.frame_profile_id != 0 && !in.profile_flags(in.frame_profile_id).allow_multiple_panels)
        single_panel_only = true;
    else if (in.panel_profile_id != 0 && !in.profile_flags(in.panel_profile_id).allow_multiple_panels)
        single_panel_only = true;
    if (single_panel_only && rec.has_detail
        && (rec.detail.horizontal_panels > 1 || rec.detail.vertical_panels > 1))
    {
        KV_LOG_DEBUG << "frame and/or panel profile does not allow multiple panels -- resetting the number of "
                        "panels down to 1";
        rec.detail.horizontal_panels = 1;
        rec.detail.vertical_panels = 1;
        return true;
    }
    return changed;
}

template <typename Rec>
std::optional<double> KV::DRowChecks<Rec>::check_exposed_panel(DRowModel<Rec>& row, const DCheckInputs& in)
{
    const char* kind = DKind<Rec>::kind();
    const auto& rec = row.record;
    const DProfileFlags panel = in.profile_flags(in.panel_profile_id);
    const double h = in.group_height_mm;
    const double w = rec.width_mm;
    const Frame f = frame_of(rec, in.setting);
    if (f.none())
        return std::nullopt;
    // The exposed panel is what the frame leaves free: a width of 200 with two stiles of 60 shows
    // 80.
    const double ph = h - f.top - f.bottom;
    const double pw = w - f.left - f.right;
    double k = panel.is_flat_panel ? in.value("flat panel minimum exposed panel size (mm)")
                                   : in.value(DKind<Rec>::is_door ? "raised panel minimum exposed door panel size (mm)"
                                                                  : "raised panel minimum exposed drawer panel size (mm)");
    // The mini minimum takes precedence here over both the flat and the raised one.
    if (panel.is_mini || (rec.has_detail && rec.detail.use_mini_profile))
        k = in.value("mini profile minimum exposed panel size (mm)");
    // A line still being typed gets no complaint about its size.
    if (Vtl::mmApproximatelyEqual(h, 0.0) || !row.is_complete(h))
        return std::nullopt;
    if (!Vtl::mmLessThan(ph, k) && !Vtl::mmLessThan(pw, k))
        return std::nullopt;
    KV_LOG_INFO << len(h) << " x " << len(w) << " " << kind << " is too small; exposed panel size should be >= "
                << len(k) << " but instead is " << len(ph) << " x " << len(pw);
    if (Vtl::mmGreaterOrEqual(ph, k))
    {
        row.messages.insert(std::string(kind) + " is too narrow");
        // Equals the minimum plus both stiles. With a minimum of 100, a width of 200 and 80
        // exposed, it gives 100 - 80 + 200 = 220.
        return k - pw + w;
    }
    if (Vtl::mmGreaterOrEqual(pw, k))
        row.messages.insert(std::string(kind) + " is too short");
    else
        row.messages.insert(std::string(kind) + " is too small");
    // A height problem yields no width, since widening the line would not cure it.
    return std::nullopt;
}

template <typename Rec>
void KV::DRowChecks<Rec>::check_arch_frame(DRowModel<Rec>& row, const DCheckInputs& in)
{
    if (!DKind<Rec>::is_door)
        return;
    // The name is searched for "arch" anywhere, in lower case; an incomplete line is not reported
    // yet.
    if (row.is_complete(in.group_height_mm) && in.shape_name.find("arch") != std::string::npos
        && in.frame_profile_id == 0)
        row.messages.insert(in.shape_name + " without a frame");
}

// Lowers a drawer's rails by 1/32 inch at a time until the exposed height reaches the minimum or
// the rails can go no lower. If that fails and a related mini profile exists, it starts over with
// the mini's minimum. Only the height drives the reduction; the width is left to
// check_exposed_panel. Returns whether the record was changed.
template <typename Rec>
bool KV::DRowChecks<Rec>::auto_reduce_rails(DRowModel<Rec>& row, const DCheckInputs& in)
{
    if (DKind<Rec>::is_door)
        return false;
    const std::string kind = DKind<Rec>::kind();
    auto& rec = row.record;
    const double h = in.group_height_mm;
    const double w = rec.width_mm;
    if (Vtl::mmApproximatelyEqual(h, 0.0) || !row.is_complete(h))
        return false;
    if (rec.has_detail && (rec.detail.vertical_panels > 1 || rec.detail.horizontal_panels > 1))
    {
        KV_LOG_DEBUG << "do not reduce " << kind << " with multiple panels";
        return false;
    }
    // Widths the user entered through the row's menu carry this flag and are left alone.
    if (rec.has_rails_and_stiles && rec.rails_and_stiles.prevent_auto_reduction)
        return false;
    const Frame start = frame_of(rec, in.setting);
    if (start.none())
        return false;

    std::uint64_t p = in.panel_profile_id;
    bool use_mini = false;
    if (rec.has_detail && rec.detail.use_mini_profile)
    {
        // When the line already uses the mini profile, the flags are taken from the related
        // profile; without a related one, the panel's own id stays in use.
        const std::uint64_t related = in.profile_flags(p).related_mini_id;
        if (related != 0)
        {
            KV_LOG_TRACE << "switching from panel profile id #" << p << " to mini panel profile id #" << related;
            p = related;
            use_mini = true;
        }
    }
    const DProfileFlags panel = in.profile_flags(p);
    const bool mitred = in.profile_flags(in.frame_profile_id).is_mitre_frame;
    const bool flat = panel.is_flat_panel;
    bool mini = panel.is_mini;
    bool mini_available = panel.related_mini_id != 0;
    const double z = in.value("minimum rail and stile width (mm)");
    KV_LOG_DEBUG << "seeing if we have to reduce the rails for a " << (mitred ? "mitred " : "") << "drawer"
                 << " measuring " << len(h) << " x " << len(w) << " (top rail is " << len(start.top)
                 << ", bottom rail is " << len(start.bottom) << "), panel is" << (mini ? "" : " not")
                 << " a mini profile" << ", related mini profile is" << (mini_available ? "" : " not")
                 << " available";

    double t = start.top, b = start.bottom, l = start.left, r = start.right;
    bool reduced = false;
    bool switch_to_mini = false;
    // A sorted copy, because the search below relies on ascending order to find the next smaller
    // width just before its hit.
    std::vector<double> allowed = in.allowed_widths;
    std::sort(allowed.begin(), allowed.end());
    for (;;)
    {
        // The rails were restored at the switch and the stiles are restored here, so the second
        // attempt starts from the original widths. Setting reduced makes the change to the mini
        // profile count even if no rail has to shrink, and clearing mini_available prevents a
        // second switch.
        if (switch_to_mini)
        {
            KV_LOG_INFO << "  -> try to reduce using the mini profile instead";
            l = start.left;
            r = start.right;
            use_mini = true;
            mini = true;
            mini_available = false;
            reduced = true;
            switch_to_mini = false;
        }
        // Read again on each pass because the switch changes mini. A flat panel keeps its own
        // minimum even then.
        const double k = flat   ? in.value("flat panel minimum exposed panel size (mm)")
                         : mini ? in.value("mini profile minimum exposed panel size (mm)")
                                : in.value("raised panel minimum exposed drawer panel size (mm)");
        const double e = h - t - b;
        KV_LOG_TRACE << "-> exposed panel height for " << len(h) << " x " << len(w) << " " << kind << " is "
                     << len(e) << " (preferred exposed panel height is " << len(k) << ")";
        if (Vtl::mmGreaterOrEqual(e, k))
        {
            KV_LOG_TRACE << "  -> exposed panel height is greater than or equal to the preferred exposed panel "
                            "height of "
                         << len(k);
            break;
        }
        // Both rails must be at the minimum to stop here; while one is still wider, the reduction
        // goes on.
        if (Vtl::lessOrApproximatelyEqual(t, z) && Vtl::lessOrApproximatelyEqual(b, z))
        {
            if (mini_available && !use_mini)
            {
                KV_LOG_TRACE << "  -> cannot reduce further, but a mini profile is available, so switch to it and "
                                "try again";
                t = start.top;
                b = start.bottom;
                switch_to_mini = true;
                continue;
            }
            KV_LOG_TRACE << "  -> cannot reduce further: top rail: " << len(t) << ", bottom rail: " << len(b);
            break;
        }
        KV_LOG_TRACE << "  -> need to reduce the rails: height=" << len(h) << ", top rail=" << len(t)
                     << ", bottom rail=" << len(b) << ", exposed panel height=" << len(e);
        if (!allowed.empty())
        {
            // Finds the smallest allowed width not below the current top rail. The entry before it
            // is the next one to try; a hit on the first entry means nothing smaller exists.
            const auto s = std::find_if(allowed.begin(), allowed.end(),
                                        [&](double size) { return Vtl::mmGreaterOrEqual(size, t); });
            if (s == allowed.end())
            {
                KV_LOG_ERROR << "  -> cannot reduce due to restricted rails and stiles not containing the current "
                                "value of "
                             << len(t) << "!?";
                row.messages.insert("cannot reduce " + kind);
                break;
            }
            if (s == allowed.begin())
            {
                if (mini_available && !use_mini)
                {
                    KV_LOG_TRACE << "  -> cannot reduce due to restricted rails and stiles not having a value below "
                                 << len(t) << ", but a mini profile is available";
                    t = start.top;
                    b = start.bottom;
                    switch_to_mini = true;
                    continue;
                }
                KV_LOG_WARNING << "  -> cannot reduce due to restricted rails and stiles not containing a value "
                                  "smaller than "
                               << len(t);
                row.messages.insert("cannot reduce " + kind);
                break;
            }
            t = *(s - 1);
            KV_LOG_TRACE << "  -> due to restricted rails and stiles, the next size we need to try is " << len(t);
            // One step is added because the common code below takes one off. With 38.1, 50.8 and
            // 57.15 allowed and a rail of 57.15, t becomes 51.59375 and ends at 50.8. All sides
            // are set equal so that both rails move together.
            t = t + step_mm;
            b = l = r = t;
        }
        // Only the first reduction rounds to 1/32 inch, so later steps stay on that grid: 50
        // becomes 50.00625 and then 49.2125.
        if (!reduced)
        {
            t = Vtl::roundToThirtySecond(t);
            b = Vtl::roundToThirtySecond(b);
            reduced = true;
        }
        // The wider rail shrinks first; once both agree within tolerance they shrink together.
        // When the bottom is the wider one, n is set back to t so that the top stays as it is.
        double n = t - step_mm;
        if (Vtl::mmApproximatelyEqual(t, b))
        {
            KV_LOG_TRACE << "    -> both top and bottom rails have been reduced to " << len(n);
            b = n;
        }
        else if (t > b)
            KV_LOG_TRACE << "    -> top rail has been reduced to " << len(n);
        else
        {
            b = b - step_mm;
            KV_LOG_TRACE << "    -> bottom rail has been reduced to " << len(b);
            n = t;
        }
        // Mitred frames and restricted widths need one width on all four sides; otherwise the
        // stiles keep theirs.
        if (!mitred && allowed.empty())
            t = n;
        else
            t = b = l = r = n;
    }
    // Leaving here keeps the record untouched, though a "cannot reduce" message may have been
    // added.
    if (!reduced)
        return false;

    KV_LOG_TRACE << "-> rails have been reduced: top rail is " << len(t) << " and bottom rail is " << len(b);
    // Copying the shape's values first fills the fields not set below, such as the mid rail and
    // mid stile.
    if (!rec.has_rails_and_stiles)
        rec.rails_and_stiles = in.setting;
    // From now on frame_of reads these widths, so the next recalculation starts from the reduced
    // rails, not from the shape's.
    rec.has_rails_and_stiles = true;
    rec.rails_and_stiles.top_rail_mm = t;
    rec.rails_and_stiles.bottom_rail_mm = b;
    rec.rails_and_stiles.left_stile_mm = l;
    rec.rails_and_stiles.right_stile_mm = r;
    rec.rails_and_stiles.is_auto_reduced = true;
    // The details must agree with the minimum that was applied: they are created if needed to
    // record the mini profile, and an existing mini choice is dropped when the reduction did not
    // use one.
    if (use_mini)
    {
        if (!rec.has_detail)
            row.set_default_details();
        rec.detail.use_mini_profile = true;
    }
    else if (rec.has_detail)
        rec.detail.use_mini_profile = false;
    return true;
}

template struct KV::DRowChecks<KV::DoorRec>;
template struct KV::DRowChecks<KV::DrawerRec>;
