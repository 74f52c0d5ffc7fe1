#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BaseTab.h"
#include "KVProfileRec.h"

namespace KV
{
    /// Profile records by id: KV::profiles in the program, a table of its own in a test.
    using ProfileTable = std::map<std::uint64_t, ProfileRec>;

    /// The profiles the cascade treats by name: the "Solid" panel, the "3 mm Wood Edge" panel and the
    /// best match of "3 mm" (what the save's compatibility check accepts beside "Solid"); 0 where the
    /// shop has none.
    struct SpecialProfiles
    {
        std::uint64_t solid = 0;
        std::uint64_t wood_edge_3mm = 0;
        std::uint64_t three_mm = 0;

        /// The three looked up by name in KV::profiles (KV::find_profile_id).
        static SpecialProfiles from_cache();
    };

    /// The profile choices of one order and the state that follows from them: which widgets are
    /// enabled, the rail and stile widths the door and drawer tabs are restricted to and the drawer
    /// style the panel asks for. Plain data; ProfileCascade keeps it consistent.
    struct ProfileChoices
    {
        std::uint64_t outside = 0;
        std::uint64_t frame = 0;
        std::uint64_t panel = 0;
        std::uint64_t onlay = 0;
        std::uint64_t normal = 0;
        bool mdf = false;
        bool onlay_enabled = true;
        bool normal_enabled = false;
        bool grooves_enabled = false;
        /// The only rail and stile widths (mm) of the door and drawer tabs; empty for any.
        std::vector<double> restriction;

        bool operator==(const ProfileChoices& other) const;
    };

    /// What one change did besides changing the choices, for the tab to show.
    struct ProfileEffects
    {
        /// The frame steps ran with a frame that restricts the widths: the widths of the bubble.
        std::vector<double> bubble_widths;
        /// The panel steps ran with a panel: the drawer style it asks for ("" when none applies).
        bool panel_steps_ran = false;
        std::string drawer_style;
        /// A panel whose name holds "MDF" or "mdf" ticked the MDF box.
        bool mdf_ticked = false;
        /// The log lines of the steps, in order.
        std::vector<std::string> log;
    };

    /// The chain of consequences of a profile change, in this order.
    ///
    /// Panel changed (P its name): the normal moulding is allowed only for a P holding "custom", "deep"
    /// or "flat" (else it goes); a solid, raised, not flat panel whose P holds "Solid" or "3 mm" drops
    /// the frame (running the frame steps); a panel named with "MDF" or "mdf" ticks MDF; the grooves
    /// follow the panel's is_grooved; the drawer style follows the panel (drawer_style).
    ///
    /// Frame changed: with a frame, the onlay moulding is allowed and the frame's widths restrict the
    /// rails and stiles (and are announced); without one the onlay goes and the panel becomes "Solid"
    /// unless it is "Solid" or "3 mm Wood Edge" already (running the panel steps).
    ///
    /// Each step changes an id only to a value it has not had in this chain, so every chain ends after
    /// at most one frame and one panel step more. The restriction is worked out from the final frame
    /// and panel (see restriction_for), so the same final choices give the same restriction whatever
    /// order they were made in.
    class ProfileCascade
    {
    public:
        ProfileCascade(const ProfileTable& table, SpecialProfiles special);

        /// Sets every id and the MDF tick as stored, then runs the frame steps and the panel steps.
        ProfileEffects load(std::uint64_t outside, std::uint64_t frame, std::uint64_t panel, std::uint64_t onlay,
                            std::uint64_t normal, bool mdf);
        ProfileEffects set_frame(std::uint64_t id);
        ProfileEffects set_panel(std::uint64_t id);
        void set_outside(std::uint64_t id) { choices.outside = id; }
        void set_onlay(std::uint64_t id) { choices.onlay = id; }
        void set_normal(std::uint64_t id) { choices.normal = id; }
        void set_mdf(bool on) { choices.mdf = on; }

        const ProfileChoices& get() const { return choices; }
        /// The record of a profile id; null for 0 or an id the table lacks.
        const ProfileRec* record(std::uint64_t id) const;
        /// The name a picker shows for the id: the profile's name, or "<none>".
        std::string name(std::uint64_t id) const;

        /// Widths for the frame and panel: the frame's restricted widths with a frame, else the single
        /// width 0 for a panel named with "Solid" or "3 mm", else none.
        std::vector<double> restriction_for(std::uint64_t frame, std::uint64_t panel) const;
        /// The drawer style of the panel: "Raised"; "Flat Panel" when flat and not solid; "Solid Flat"
        /// when flat and solid; "Solid" when solid without a frame. "" without a panel record.
        std::string drawer_style(std::uint64_t frame, std::uint64_t panel) const;

        /// The compatibility warnings of the choices, in the order the save adds them.
        std::vector<std::string> warnings() const;
        /// An onlay or a normal moulding is chosen.
        bool has_mouldings() const { return choices.onlay != 0 || choices.normal != 0; }
        /// A frame is chosen and it is mitred.
        bool has_mitre_frames() const;
        /// A panel is chosen and its name holds "3 mm".
        bool has_3mm_edges() const;

        /// The order-row columns of the choices with the groove distance (held to 12.7 … 152.4 mm).
        ColumnMap columns(double groove_distance_mm) const;

    private:
        void frame_steps(ProfileEffects& effects, int depth);
        void panel_steps(ProfileEffects& effects, int depth);

        const ProfileTable& table;
        SpecialProfiles special;
        ProfileChoices choices;
    };

    /// One page of the drawer tab's shape notebook: its shape name and whether it holds groups.
    struct DrawerPage
    {
        std::string shape;
        bool has_groups = false;
    };

    /// The drawer page to show for `style` while page `current` is shown: nothing (-1) while the shown
    /// page holds groups; else the first page with groups; else the first page named `style`, else the
    /// first whose name holds it; -1 when none fits or `style` is empty.
    int choose_drawer_page(const std::vector<DrawerPage>& pages, int current, const std::string& style);

    /// "Rails and stiles will be restricted to 2 1/4" and 2 3/4"." with each width formatted by `format`.
    std::string restriction_bubble_text(const std::vector<double>& widths_mm,
                                        const std::function<std::string(double)>& format);
}

namespace KV
{
    /// The top-left edge of a profile picture: y the first row from the top whose pixel in
    /// `scan_column` is fully opaque (the height when none is), x the first fully opaque column of
    /// row y (the width when none is). Offsets above 100 (also y above 100 on a picture without width)
    /// are taken as a failed scan and give (10, 10).
    juce::Point<int> find_top_left_edge(const juce::Image& image, int scan_column);
}
