/*
 * Works out what follows when an order's frame or panel profile changes, and turns the result into
 * order columns, save warnings and texts or positions for the tab. One shared choices state is
 * changed in place by two step functions, frame_steps and panel_steps, which call each other when
 * one choice forces the other. load, set_frame and set_panel each start such a chain, collect what
 * the tab has to show in a ProfileEffects, and compute the restriction last from the ids that are
 * left. Queries such as warnings and columns read the state as it stands, so they belong after the
 * change. The free functions at the end keep no state.
 */
#include "ProfileChoices.h"

#include <algorithm>

#include "KVLookupCaches.h"
#include "KVNameMatching.h"
#include "KVUtilities.h"
#include "VtlText.h"

namespace
{
    // The match is case-sensitive: "Solid" is not found in "solid", which is why the MDF test
    // spells out both forms.
    bool holds(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

    /// Chains end long before this; it only guards against a table that contradicts itself.
    constexpr int max_depth = 4;

    // The limits are half an inch and six inches: 0.5 * 25.4 = 12.7 and 6 * 25.4 = 152.4.
    constexpr double min_groove_mm = 12.7;
    constexpr double max_groove_mm = 152.4;
}

KV::SpecialProfiles KV::SpecialProfiles::from_cache()
{
    SpecialProfiles special;
    special.solid = find_profile_id("Solid");
    special.wood_edge_3mm = find_profile_id("3 mm Wood Edge");
    special.three_mm = find_profile_id("3 mm");
    return special;
}

// Compares every field, derived ones included; a field added to ProfileChoices has to be added
// here too, or changes to it go unnoticed.
bool KV::ProfileChoices::operator==(const ProfileChoices& other) const
{
    return outside == other.outside && frame == other.frame && panel == other.panel && onlay == other.onlay
           && normal == other.normal && mdf == other.mdf && onlay_enabled == other.onlay_enabled
           && normal_enabled == other.normal_enabled && grooves_enabled == other.grooves_enabled
           && restriction == other.restriction;
}

// The table is held by reference and must outlive the cascade; the special ids are copied, so a
// later change of the cache does not reach them.
KV::ProfileCascade::ProfileCascade(const ProfileTable& table_, SpecialProfiles special_)
    : table(table_), special(special_)
{
}

const KV::ProfileRec* KV::ProfileCascade::record(std::uint64_t id) const
{
    if (id == 0)
        return nullptr;
    const auto found = table.find(id);
    return found == table.end() ? nullptr : &found->second;
}

std::string KV::ProfileCascade::name(std::uint64_t id) const
{
    const auto* rec = record(id);
    return rec == nullptr ? std::string("<none>") : rec->name;
}

// A frame decides alone, whatever the panel is. {0.0} and {} differ: the first allows only width
// 0, the second any width. No frame with "3 mm Wood Edge" gives {0.0}.
std::vector<double> KV::ProfileCascade::restriction_for(std::uint64_t frame, std::uint64_t panel) const
{
    if (frame != 0)
    {
        const auto* rec = record(frame);
        return rec == nullptr ? std::vector<double>{} : rec->restrict_rails_and_stiles;
    }
    const auto panel_name = name(panel);
    if (holds(panel_name, "Solid") || holds(panel_name, "3 mm"))
        return {0.0};
    return {};
}

std::string KV::ProfileCascade::drawer_style(std::uint64_t frame, std::uint64_t panel) const
{
    const auto* rec = record(panel);
    if (rec == nullptr)
        return {};
    // Later tests overwrite earlier ones, so their order matters: a flat, solid panel becomes
    // "Solid Flat" first and ends as "Solid" when there is no frame.
    std::string style = "Raised";
    if (rec->is_flat_panel && !rec->is_solid_panel)
        style = "Flat Panel";
    if (rec->is_flat_panel && rec->is_solid_panel)
        style = "Solid Flat";
    if (rec->is_solid_panel && frame == 0)
        style = "Solid";
    return style;
}

KV::ProfileEffects KV::ProfileCascade::load(std::uint64_t outside, std::uint64_t frame, std::uint64_t panel,
                                            std::uint64_t onlay, std::uint64_t normal, bool mdf)
{
    // Starting from defaults keeps the previous order's state out, notably grooves_enabled, which
    // panel_steps sets only for a panel that has a record.
    choices = ProfileChoices();
    choices.outside = outside;
    choices.frame = frame;
    choices.panel = panel;
    choices.onlay = onlay;
    choices.normal = normal;
    choices.mdf = mdf;
    ProfileEffects effects;
    frame_steps(effects, 0);
    panel_steps(effects, 0);
    choices.restriction = restriction_for(choices.frame, choices.panel);
    return effects;
}

KV::ProfileEffects KV::ProfileCascade::set_frame(std::uint64_t id)
{
    ProfileEffects effects;
    choices.frame = id;
    frame_steps(effects, 0);
    // Must follow the steps: clearing the frame may have replaced the panel, and the restriction
    // depends on both.
    choices.restriction = restriction_for(choices.frame, choices.panel);
    return effects;
}

KV::ProfileEffects KV::ProfileCascade::set_panel(std::uint64_t id)
{
    ProfileEffects effects;
    choices.panel = id;
    panel_steps(effects, 0);
    choices.restriction = restriction_for(choices.frame, choices.panel);
    return effects;
}

void KV::ProfileCascade::panel_steps(ProfileEffects& effects, int depth)
{
    const std::string panel_name = name(choices.panel);
    const auto* panel = record(choices.panel);

    // A moulding the panel does not allow is cleared, not just disabled, so loading a stored order
    // can drop its normal moulding as well.
    choices.normal_enabled = holds(panel_name, "custom") || holds(panel_name, "deep") || holds(panel_name, "flat");
    if (!choices.normal_enabled)
        choices.normal = 0;

    const bool solid_name = holds(panel_name, "Solid") || holds(panel_name, "3 mm");
    // With frame 7 chosen, picking the raised "Solid" panel sets the frame to 0 and runs
    // frame_steps at depth 1. That clears the onlay and stops, as the panel is already
    // special.solid; the restriction then comes out as {0.0}.
    if (panel != nullptr && choices.frame != 0 && solid_name && panel->is_solid_panel && panel->is_raised_panel
        && !panel->is_flat_panel && depth < max_depth)
    {
        effects.log.push_back("solid raised panel " + panel_name + " takes no frame");
        choices.frame = 0;
        frame_steps(effects, depth + 1);
    }

    // The box is only ever ticked here; changing to a panel without MDF in its name leaves the
    // tick on.
    if (panel != nullptr && (holds(panel->name, "MDF") || holds(panel->name, "mdf")))
    {
        effects.mdf_ticked = true;
        choices.mdf = true;
    }

    if (choices.frame == 0 && solid_name)
        effects.log.push_back("restricting rails and stiles to 0\" due to solid panel");

    if (panel != nullptr)
        choices.grooves_enabled = panel->is_grooved;

    effects.panel_steps_ran = true;
    // Reads the ids from choices rather than the local record, because the nested frame steps may
    // have replaced the panel.
    effects.drawer_style = drawer_style(choices.frame, choices.panel);
}

void KV::ProfileCascade::frame_steps(ProfileEffects& effects, int depth)
{
    // Cleared on every pass: in load a frame may fill the widths and the panel steps then drop
    // that frame, and the bubble must not announce widths of a frame that is gone.
    effects.bubble_widths.clear();
    if (const auto* frame = record(choices.frame))
    {
        choices.onlay_enabled = true;
        effects.bubble_widths = frame->restrict_rails_and_stiles;
        return;
    }
    // Also reached with an id the table lacks, so after these steps the frame is either a known
    // record or 0.
    choices.frame = 0;
    choices.onlay = 0;
    choices.onlay_enabled = false;
    if (special.solid != 0 && choices.panel != special.solid && choices.panel != special.wood_edge_3mm
        && depth < max_depth)
    {
        // This is how set_frame(0) can report a drawer style and panel_steps_ran although the
        // caller changed only the frame.
        effects.log.push_back("no frame: the panel becomes " + name(special.solid));
        choices.panel = special.solid;
        panel_steps(effects, depth + 1);
    }
}

std::vector<std::string> KV::ProfileCascade::warnings() const
{
    std::vector<std::string> messages;
    // Compared by id, unlike the name tests in the steps. The two checks below exclude each other,
    // so the message appears at most once.
    const bool solid_panel = choices.panel == special.solid || choices.panel == special.three_mm;
    if (choices.frame == 0 && !solid_panel)
        messages.push_back("Frame and panel profile are not compatible.");
    if (choices.frame != 0 && solid_panel)
        messages.push_back("Frame and panel profile are not compatible.");
    if (choices.frame != 0 && !has_mitre_frames())
    {
        if (const auto* outside = record(choices.outside); outside != nullptr && outside->requires_mitre_frame)
            messages.push_back("Outside profile " + outside->name + " can only be used with mitred frames.");
        if (const auto* panel = record(choices.panel); panel != nullptr && panel->requires_mitre_frame)
            messages.push_back("Panel profile " + panel->name + " can only be used with mitred frames.");
    }
    return messages;
}

bool KV::ProfileCascade::has_mitre_frames() const
{
    const auto* frame = record(choices.frame);
    return frame != nullptr && frame->is_mitre_frame;
}

bool KV::ProfileCascade::has_3mm_edges() const
{
    return choices.panel != 0 && holds(name(choices.panel), "3 mm");
}

KV::ColumnMap KV::ProfileCascade::columns(double groove_distance_mm) const
{
    ColumnMap columns;
    // Out-of-range distances are pulled to the nearest limit, not rejected: 5 is stored as 12.7
    // and 200 as 152.4.
    columns["groove_distance_mm"] = double_to_fixed_text(std::clamp(groove_distance_mm, min_groove_mm, max_groove_mm));
    columns["use_mdf_panels"] = choices.mdf ? "TRUE" : "FALSE";
    columns["panel_profiles_id"] = id_column_value(choices.panel);
    columns["frame_profiles_id"] = id_column_value(choices.frame);
    columns["outside_profiles_id"] = id_column_value(choices.outside);
    columns["onlay_moulding_id"] = id_column_value(choices.onlay);
    columns["normal_moulding_id"] = id_column_value(choices.normal);
    return columns;
}

int KV::choose_drawer_page(const std::vector<DrawerPage>& pages, int current, const std::string& style)
{
    // A current index outside the list, such as -1, counts as no page shown and falls through to
    // the searches.
    if (current >= 0 && current < static_cast<int>(pages.size()) && pages[static_cast<std::size_t>(current)].has_groups)
        return -1;
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].has_groups)
            return static_cast<int>(i);
    // An empty style would be found in every shape name, so the partial search below would pick
    // the first page.
    if (style.empty())
        return -1;
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].shape == style)
            return static_cast<int>(i);
    // Runs only after the exact search failed, so "Solid" picks a page of that name even if "Solid
    // Flat" comes earlier, and takes "Solid Flat" only when there is no such page.
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (holds(pages[i].shape, style.c_str()))
            return static_cast<int>(i);
    return -1;
}

std::string KV::restriction_bubble_text(const std::vector<double>& widths_mm,
                                        const std::function<std::string(double)>& format)
{
    std::string text = "Rails and stiles will be restricted to";
    // Three widths read "a and b and c"; an empty list leaves "restricted to." with nothing named.
    for (std::size_t i = 0; i < widths_mm.size(); ++i)
        text += (i == 0 ? " " : " and ") + format(widths_mm[i]);
    return text + ".";
}

juce::Point<int> KV::find_top_left_edge(const juce::Image& image, int scan_column)
{
    const int width = image.isValid() ? image.getWidth() : 0;
    const int height = image.isValid() ? image.getHeight() : 0;
    // Starting at the height marks "no opaque pixel found"; the column search is then skipped and
    // x stays at the width.
    int y = height;
    if (scan_column >= 0 && scan_column < width)
        for (int row = 0; row < height; ++row)
            if (image.getPixelAt(scan_column, row).getAlpha() == 255)
            {
                y = row;
                break;
            }
    int x = width;
    if (y < height)
        for (int column = 0; column < width; ++column)
            if (image.getPixelAt(column, y).getAlpha() == 255)
            {
                x = column;
                break;
            }
    // A failed scan of a small picture passes this test: 80 by 60 without an opaque pixel in the
    // column gives (80, 60), and an invalid image gives (0, 0).
    if (x > 100 || y > 100)
        return {10, 10};
    return {x, y};
}
