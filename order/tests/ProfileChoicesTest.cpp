// The profile cascade, its warnings and columns, the drawer page choice and the picture edge, and the
// wood tab's look-ups and questions over caches filled by hand: all without a window or a database.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "KVLookupCaches.h"
#include "KVNameMatching.h"
#include "ProfileChoices.h"
#include "WoodChoices.h"

namespace
{
    // Id 0 means no profile throughout, so numbering starts at 1. Frames, panels and outside
    // profiles use separate ranges (1 to 3, 11 to 18, 21 and 22), so an id landing in the wrong
    // field shows in a failed comparison.
    enum : std::uint64_t
    {
        shaker = 1,
        slim = 2,
        mitred = 3,
        flat = 11,
        raised = 12,
        deep = 13,
        solid = 14,
        edge3 = 15,
        solid_raised = 16,
        mdf_panel = 17,
        beadboard = 18,
        square_edge = 21,
        bevel = 22
    };

    // Sets the three panel flags only. Mitre, groove and width settings keep the defaults of
    // ProfileRec until make_table changes them.
    KV::ProfileRec rec(std::uint64_t id, const std::string& name, bool is_flat, bool is_solid, bool is_raised)
    {
        KV::ProfileRec r;
        r.id = id;
        r.name = name;
        r.is_flat_panel = is_flat;
        r.is_solid_panel = is_solid;
        r.is_raised_panel = is_raised;
        return r;
    }

    // Each row's map key equals the id inside its record. Extra settings must follow the row's
    // assignment from rec, because that assignment replaces the whole record and would wipe them.
    KV::ProfileTable make_table()
    {
        KV::ProfileTable t;
        t[shaker] = rec(shaker, "Shaker", false, false, false);
        t[slim] = rec(slim, "Slim Shaker", false, false, false);
        // Widths are in millimetres: 57.15 is 2.25 inches and 69.85 is 2.75 inches. This is the
        // only row with allowed widths of its own.
        t[slim].restrict_rails_and_stiles = {57.15, 69.85};
        t[mitred] = rec(mitred, "Mitred Frame", false, false, false);
        t[mitred].is_mitre_frame = true;
        t[flat] = rec(flat, "Flat Panel", true, false, false);
        t[raised] = rec(raised, "Raised Panel", false, false, true);
        t[deep] = rec(deep, "Deep Raised Panel", false, false, true);
        // Needing a mitred frame is a different flag from being one: the Mitred Frame row has
        // is_mitre_frame, while this panel and the bevel have requires_mitre_frame.
        t[deep].requires_mitre_frame = true;
        t[solid] = rec(solid, "Solid", true, true, false);
        t[edge3] = rec(edge3, "3 mm Wood Edge", true, true, false);
        // Solid and raised but not flat, unlike the 3 mm edge, which is solid and flat. The
        // cascade cases expect this one to drop the frame and the 3 mm edge to keep it.
        t[solid_raised] = rec(solid_raised, "Solid Raised", false, true, true);
        t[mdf_panel] = rec(mdf_panel, "mdf flat", true, false, false);
        t[beadboard] = rec(beadboard, "Beadboard", true, false, false);
        t[beadboard].is_grooved = true;
        t[square_edge] = rec(square_edge, "Square Edge", false, false, false);
        t[bevel] = rec(bevel, "Mitred Bevel", false, false, false);
        t[bevel].requires_mitre_frame = true;
        return t;
    }

    // These ids tell a cascade which rows get special treatment. Tests that need a shop without a
    // Solid profile pass other values while keeping the same table.
    const KV::SpecialProfiles special{solid, edge3, edge3};

    // Declared ahead of its body because PrintTo below calls it. The unnamed namespace reopened
    // further down is the same one within this source file, so both refer to one function.
    std::string widths(const std::vector<double>& list);
}

namespace KV
{
    // GoogleTest finds this printer by argument-dependent lookup, so it has to live in the
    // namespace of ProfileChoices. Without it, a failed comparison of two states would not print
    // these named fields.
    void PrintTo(const ProfileChoices& c, std::ostream* out);
    // The three enabled flags print as adjoining digits in the order onlay, normal, grooves, so
    // "enabled 110" means that only the grooves are off.
    void PrintTo(const ProfileChoices& c, std::ostream* out)
    {
        *out << "outside " << c.outside << " frame " << c.frame << " panel " << c.panel << " onlay " << c.onlay
             << " normal " << c.normal << " mdf " << c.mdf << " enabled " << c.onlay_enabled << c.normal_enabled
             << c.grooves_enabled << " restriction " << widths(c.restriction);
    }
}

namespace
{
    // Puts a space after every width, the last included: {57.15, 69.85} gives "57.15 69.85 " and
    // {0} gives "0 ". An empty list gives an empty string, so no restriction and a restriction to
    // 0 stay distinct.
    std::string widths(const std::vector<double>& list)
    {
        std::ostringstream out;
        for (double w : list)
            out << w << ' ';
        return out.str();
    }
}

TEST(ProfileCascade, EachChangeRunsItsStepsToAConsistentEnd)
{
    const auto table = make_table();
    struct Case
    {
        // Each row holds a start, one change and the full state expected afterwards. For example,
        // shaker over raised with onlay 5 and the frame set to 0 must end with no frame, panel 14,
        // no onlay and widths {0}.
        const char* what;
        std::uint64_t frame, panel, onlay, normal;
        bool change_frame;
        // The new frame id when change_frame is true, otherwise the new panel id; 0 takes the
        // frame away.
        std::uint64_t to;
        // Expected:
        std::uint64_t frame_after, panel_after, onlay_after, normal_after;
        bool onlay_enabled, normal_enabled, mdf;
        // The restriction is what holds after the change, the bubble only what that change
        // announces. Choosing the 3 mm edge under the slim frame keeps 57.15 and 69.85 in force
        // but announces nothing.
        std::string restriction, style, bubble;
    } cases[] = {
        {"no frame over a raised panel: panel becomes Solid, restricted to 0", shaker, raised, 5, 0, true, 0,
         0, solid, 0, 0, false, false, false, "0 ", "Solid", ""},
        {"no frame over Solid: panel stays, widths 0", shaker, solid, 5, 0, true, 0,
         0, solid, 0, 0, false, false, false, "0 ", "Solid", ""},
        {"no frame over 3 mm edge: panel stays", shaker, edge3, 0, 0, true, 0,
         0, edge3, 0, 0, false, false, false, "0 ", "Solid", ""},
        {"restricting frame: restriction and bubble", shaker, flat, 5, 0, true, slim,
         slim, flat, 5, 0, true, false, false, "57.15 69.85 ", "Flat Panel", "57.15 69.85 "},
        {"plain frame over a solid panel lifts the restriction", 0, solid, 0, 0, true, shaker,
         shaker, solid, 0, 0, true, false, false, "", "Solid Flat", ""},
        {"solid raised panel named Solid drops the frame, which then asks for the Solid panel", shaker, flat, 5,
         0, false, solid_raised, 0, solid, 0, 0, false, false, false, "0 ", "Solid", ""},
        {"a flat 3 mm edge panel keeps the frame", slim, flat, 0, 0, false, edge3,
         slim, edge3, 0, 0, true, false, false, "57.15 69.85 ", "Solid Flat", ""},
        {"Deep with a capital keeps the normal moulding off", shaker, flat, 0, 7, false, deep,
         shaker, deep, 0, 0, true, false, false, "", "Raised", ""},
        {"lower-case mdf in the name ticks MDF", shaker, raised, 0, 0, false, mdf_panel,
         shaker, mdf_panel, 0, 0, true, true, true, "", "Flat Panel", ""},
        {"a raised panel without frame stays (no restriction then)", 0, solid, 0, 0, false, raised,
         0, raised, 0, 0, false, false, false, "", "Raised", ""},
    };
    for (const auto& c : cases)
    {
        KV::ProfileCascade cascade(table, special);
        cascade.load(square_edge, c.frame, c.panel, c.onlay, c.normal, false);
        // The load's own steps may have changed the start; set the mouldings as the case wants them.
        cascade.set_onlay(c.onlay);
        cascade.set_normal(c.normal);
        // Only the effects of this last change are kept, so a bubble raised while setting up the
        // start cannot satisfy the check below.
        const auto effects = c.change_frame ? cascade.set_frame(c.to) : cascade.set_panel(c.to);
        const auto& s = cascade.get();
        // Adds the row's description to any failure up to the end of this loop pass, since all
        // rows share the same checks.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(s.frame, c.frame_after);
        EXPECT_EQ(s.panel, c.panel_after);
        EXPECT_EQ(s.onlay, c.onlay_after);
        EXPECT_EQ(s.normal, c.normal_after);
        EXPECT_EQ(s.onlay_enabled, c.onlay_enabled);
        EXPECT_EQ(s.normal_enabled, c.normal_enabled);
        EXPECT_EQ(s.mdf, c.mdf);
        EXPECT_EQ(widths(s.restriction), c.restriction);
        // The style depends on the frame as well as the panel: panel 14 gives "Solid" without a
        // frame but "Solid Flat" inside the shaker frame.
        EXPECT_EQ(cascade.drawer_style(s.frame, s.panel), c.style);
        EXPECT_EQ(widths(effects.bubble_widths), c.bubble);
    }
}

// Tries 4 x 7 starts with 4 x 7 targets, 784 combinations, applying each target once frame first
// and once panel first.
TEST(ProfileCascade, SameFinalChoicesGiveTheSameStateWhateverTheOrder)
{
    const auto table = make_table();
    const std::vector<std::uint64_t> frames = {0, shaker, slim, mitred};
    const std::vector<std::uint64_t> panels = {flat, raised, deep, solid, edge3, solid_raised, beadboard};
    for (auto start_frame : frames)
        for (auto start_panel : panels)
            for (auto frame : frames)
                for (auto panel : panels)
                {
                    KV::ProfileCascade a(table, special), b(table, special);
                    a.load(square_edge, start_frame, start_panel, 0, 0, false);
                    b.load(square_edge, start_frame, start_panel, 0, 0, false);
                    a.set_frame(frame);
                    a.set_panel(panel);
                    b.set_panel(panel);
                    b.set_frame(frame);
                    // The restriction always follows the final frame and panel.
                    for (auto* cascade : {&a, &b})
                        EXPECT_EQ(cascade->get().restriction,
                                  cascade->restriction_for(cascade->get().frame, cascade->get().panel));
                    // The two orders may end on different choices, which is allowed. From shaker
                    // over raised with targets no frame and raised, frame first ends on raised,
                    // while panel first ends on Solid because removing the frame replaces the
                    // panel last. Only equal ends are compared.
                    if (a.get().frame == b.get().frame && a.get().panel == b.get().panel)
                    {
                        // Compares the whole state, so mouldings, enabled flags and the MDF tick
                        // must not depend on the path either.
                        EXPECT_EQ(a.get(), b.get()) << start_frame << "/" << start_panel << " -> " << frame << "/"
                                                    << panel;
                    }
                }
}

TEST(ProfileCascade, ChainsEndEvenWhenTheShopHasNoSolidProfile)
{
    auto table = make_table();
    // The table still has a row named Solid; only its id is withheld here. The expectations
    // therefore also show that the cascade does not fall back on finding that row by name.
    KV::ProfileCascade cascade(table, KV::SpecialProfiles{});
    cascade.load(square_edge, shaker, raised, 0, 0, false);
    cascade.set_frame(0);
    EXPECT_EQ(cascade.get().panel, raised) << "without a Solid profile the panel stays";
    // Without a frame, the restriction to 0 belongs to panels such as Solid and the 3 mm edge; a
    // raised panel left in place gets none.
    EXPECT_TRUE(cascade.get().restriction.empty());
    // A solid raised panel while no Solid exists: frame goes, panel stays.
    cascade.set_frame(shaker);
    // The frame has to be back before this call, otherwise the check for frame 0 would hold
    // without anything having been dropped.
    cascade.set_panel(solid_raised);
    EXPECT_EQ(cascade.get().frame, 0u);
    EXPECT_EQ(cascade.get().panel, solid_raised);
}

TEST(ProfileCascade, WarningsColumnsAndQuestions)
{
    const auto table = make_table();
    const std::string incompatible = "Frame and panel profile are not compatible.";
    struct Case
    {
        std::uint64_t outside, frame, panel;
        // Order matters in this comparison: the outside profile's warning comes before the
        // panel's.
        std::vector<std::string> expected;
    } cases[] = {
        {square_edge, shaker, flat, {}},
        {square_edge, shaker, solid, {incompatible}},
        {square_edge, mitred, edge3, {incompatible}},
        {bevel, shaker, deep,
         {"Outside profile Mitred Bevel can only be used with mitred frames.",
          "Panel profile Deep Raised Panel can only be used with mitred frames."}},
        {bevel, mitred, deep, {}},
        {bevel, 0, solid, {}},
    };
    for (const auto& c : cases)
    {
        KV::ProfileCascade cascade(table, special);
        // The incompatible rows rely on load leaving the pair as given, so that warnings can
        // report it.
        cascade.load(c.outside, c.frame, c.panel, 0, 0, false);
        EXPECT_EQ(cascade.warnings(), c.expected) << c.outside << "/" << c.frame << "/" << c.panel;
    }
    // No frame with a panel that is neither Solid nor 3 mm (only reachable without a Solid profile).
    KV::ProfileCascade plain(table, KV::SpecialProfiles{0, 0, edge3});
    plain.load(0, 0, raised, 0, 0, false);
    EXPECT_EQ(plain.warnings(), std::vector<std::string>{incompatible});

    KV::ProfileCascade cascade(table, special);
    cascade.load(0, mitred, flat, 0, 0, true);
    // The normal moulding needs the MDF tick, which the last argument of load sets here; the same
    // flat panel without it has the moulding disabled in the cascade cases.
    cascade.set_normal(7);
    // Values are texts ready for the columns: lengths with six decimals, and a choice of 0 as
    // nullopt rather than "0".
    const KV::ColumnMap expected = {{"groove_distance_mm", "152.400000"}, {"use_mdf_panels", "TRUE"},
                                    {"panel_profiles_id", "11"},          {"frame_profiles_id", "3"},
                                    {"outside_profiles_id", std::nullopt}, {"onlay_moulding_id", std::nullopt},
                                    {"normal_moulding_id", "7"}};
    // The groove distance is held between 12.7 and 152.4 mm: 7 inches is 177.8 and comes out as
    // 152.4, 3.0 is raised to 12.7, and 57.15 passes unchanged.
    EXPECT_EQ(cascade.columns(7 * 25.4), expected);
    EXPECT_EQ(cascade.columns(3.0).at("groove_distance_mm"), "12.700000");
    EXPECT_EQ(cascade.columns(57.15).at("groove_distance_mm"), "57.150000");
    EXPECT_TRUE(cascade.has_mitre_frames());
    // One moulding is enough: the onlay is 0 here and only the normal moulding 7 is set.
    EXPECT_TRUE(cascade.has_mouldings());
    EXPECT_FALSE(cascade.has_3mm_edges());
    cascade.set_frame(0);
    cascade.set_panel(edge3);
    EXPECT_FALSE(cascade.has_mitre_frames());
    EXPECT_FALSE(cascade.has_mouldings()) << "no frame drops the onlay; a 3 mm panel drops the normal moulding";
    EXPECT_TRUE(cascade.has_3mm_edges());
}

TEST(DrawerPage, ChosenByGroupsThenNameThenPart)
{
    // The flag in each page marks the ones with groups. No page in this list has it, so the choice
    // falls to the name.
    const std::vector<KV::DrawerPage> plain = {{"Flat Panel Drawer", false}, {"Raised", false}, {"Solid", false}};
    // A flagged page wins over a matching name: from page 0, "Raised" leads to page 1 although
    // page 0 bears that name. When the current page is itself flagged, as page 2 is, the answer is
    // -1.
    const std::vector<KV::DrawerPage> grouped = {{"Raised", false}, {"Solid", true}, {"Flat Panel", true}};
    struct Case
    {
        const std::vector<KV::DrawerPage>* pages;
        // May be -1 when no page is current; the name still decides then. As a result, -1 means
        // that no page is chosen, as for an empty or unmatched style.
        int current;
        std::string style;
        int expected;
    } cases[] = {
        {&plain, 0, "Raised", 1},      {&plain, 0, "Flat Panel", 0}, {&plain, 1, "Solid Flat", -1},
        {&plain, 1, "", -1},           {&grouped, 0, "Raised", 1},   {&grouped, 2, "Raised", -1},
        {&plain, -1, "Solid", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KV::choose_drawer_page(*c.pages, c.current, c.style), c.expected)
            << c.current << " " << c.style;
}

TEST(ProfileTexts, BubbleJoinsTheWidthsWithAnd)
{
    // Stands in for the caller's formatter by counting quarter inches: 57.15 / 25.4 * 4 is 9,
    // giving 9/4". The cast cuts off fractions, so the widths used are whole quarters.
    const auto inches = [](double mm) { return std::to_string(static_cast<int>(mm / 25.4 * 4)) + "/4\""; };
    EXPECT_EQ(KV::restriction_bubble_text({57.15, 69.85}, inches),
              "Rails and stiles will be restricted to 9/4\" and 11/4\".");
    EXPECT_EQ(KV::restriction_bubble_text({0.0}, inches), "Rails and stiles will be restricted to 0/4\".");
}

TEST(ProfilePicture, TopLeftEdgeIsTheFirstOpaquePixelOrTenByTen)
{
    // Starts fully transparent and fills everything right of and below the given corner with
    // black, so that corner is the edge to be found.
    const auto picture = [](int width, int height, int opaque_x, int opaque_y) {
        juce::Image image(juce::Image::ARGB, width, height, true);
        for (int x = opaque_x; x < width; ++x)
            for (int y = opaque_y; y < height; ++y)
                image.setPixelAt(x, y, juce::Colours::black);
        return image;
    };
    // The scan column 10 lies right of the edge at x 4, so going down it meets the first opaque
    // pixel at y 20.
    EXPECT_EQ(KV::find_top_left_edge(picture(128, 128, 4, 20), 10), juce::Point<int>(4, 20));
    // A y of 120 is above 100, and that replaces both coordinates, even though x 4 alone would
    // have been acceptable.
    EXPECT_EQ(KV::find_top_left_edge(picture(128, 200, 4, 120), 10), juce::Point<int>(10, 10));
    EXPECT_EQ(KV::find_top_left_edge(picture(128, 128, 80, 30), 75), juce::Point<int>(10, 10))
        << "a transparent scan column gives the picture's size, which is above 100";
    // Column 75 is transparent here too, but the size of 90 is not above 100 and is returned as it
    // is.
    EXPECT_EQ(KV::find_top_left_edge(picture(90, 90, 80, 30), 75), juce::Point<int>(90, 90));
    // A null image has width and height 0, so the size is again the answer.
    EXPECT_EQ(KV::find_top_left_edge(juce::Image(), 10), juce::Point<int>(0, 0));
}

namespace
{
    /// Fills the wood and finish caches with a few rows and empties them again.
    struct WoodCaches : ::testing::Test
    {
        void SetUp() override
        {
            // A generic lambda, because the caches hold different record types. Indexing creates
            // the row, and the id goes into the record as well as the key.
            const auto add = [](auto& cache, std::uint64_t id, const std::string& name) {
                cache[id].id = id;
                cache[id].name = name;
            };
            add(KV::wood_types, 1, "Eastern Maple");
            add(KV::wood_types, 2, "Red Oak");
            add(KV::wood_types, 3, "MDF");
            add(KV::finish_types, 1, "Unfinished GC");
            add(KV::finish_types, 2, "Clear Lacquer");
            add(KV::finish_details, 1, "Glaze");
            add(KV::finish_details, 2, "Heavy Distressing Edges");
            // The default ids that are_default_wood_ids compares with; 0 stands for no finish
            // detail.
            KV::default_values.default_ids.wood_types_id = 1;
            KV::default_values.default_ids.finish_types_id = 1;
            KV::default_values.default_ids.finish_details_id = 0;
        }
        // The caches are globals shared by every test in the program. GoogleTest runs this after
        // failed checks too, so no rows or default ids leak into the next test.
        void TearDown() override
        {
            KV::wood_types.clear();
            KV::finish_types.clear();
            KV::finish_details.clear();
            KV::default_values = KV::DefaultValuesRec();
        }
    };
}

TEST_F(WoodCaches, QuestionsReadTheCachedNames)
{
    EXPECT_TRUE(KV::is_distressed_finish(2));
    EXPECT_FALSE(KV::is_distressed_finish(1));
    EXPECT_FALSE(KV::is_distressed_finish(0));
    EXPECT_FALSE(KV::is_distressed_finish(99)) << "an id the cache lacks reads as an empty name";
    // The cached name is "Unfinished GC", so further words in the name do not prevent a match.
    EXPECT_TRUE(KV::is_unfinished_finish(1));
    EXPECT_FALSE(KV::is_unfinished_finish(2));
    EXPECT_FALSE(KV::is_unfinished_finish(0));
    EXPECT_TRUE(KV::is_mdf_wood("MDF"));
    // This question takes the name itself, not an id, and a name that merely starts with
    // lower-case mdf does not count.
    EXPECT_FALSE(KV::is_mdf_wood("mdf core"));
    EXPECT_TRUE(KV::are_default_wood_ids(1, 1, 0));
    // One id that differs from the defaults is enough to make the answer false.
    EXPECT_FALSE(KV::are_default_wood_ids(1, 1, 1));
    const KV::ColumnMap expected = {{"wood_types_id", "2"}, {"finish_types_id", std::nullopt}, {"finish_details_id", std::nullopt}};
    EXPECT_EQ(KV::wood_columns(2, 0, 0), expected);
}

TEST_F(WoodCaches, LookUpsPickByPartialNames)
{
    struct Case
    {
        KV::WoodLookup field;
        std::string text;
        // Two kinds of miss are kept apart: empty text gives nullopt, while text that matches no
        // row, such as "zzzz", gives id 0.
        std::optional<std::uint64_t> expected;
    } cases[] = {
        {KV::WoodLookup::wood_type, "", std::nullopt},
        {KV::WoodLookup::wood_type, "red", KV::find_wood_type_id("red")},
        {KV::WoodLookup::finish_type, "clear", KV::find_finish_type_id("clear")},
        {KV::WoodLookup::finish_details, "", std::nullopt},
        {KV::WoodLookup::finish_details, "glaz", KV::find_finish_detail_id("glaz")},
        {KV::WoodLookup::finish_details, "zzzz", std::uint64_t{0}},
    };
    // The rows above take their expected ids from the finders, so these two checks tie the finders
    // to real rows: "red" to Red Oak, id 2, and "glaz" to Glaze, id 1, both ignoring case.
    EXPECT_EQ(KV::find_wood_type_id("red"), 2u);
    EXPECT_EQ(KV::find_finish_detail_id("glaz"), 1u);
    for (const auto& c : cases)
        EXPECT_EQ(KV::wood_lookup(c.field, c.text), c.expected) << c.text;
}
