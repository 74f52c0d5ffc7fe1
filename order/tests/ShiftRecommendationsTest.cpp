// The shift recommendations without a window: the reasons of each station, counts only ever raised,
// the spray rules, the exact texts of the box, its buttons, which named values and questions a run
// reads, and a missing named value.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ShiftRecommendations.h"

namespace
{
    /// The order's content as a table of answers; records which questions were asked.
    struct Answers : KV::ShiftQuestions
    {
        // Each flag starts false, so a test sets just the facts it needs and all other questions
        // answer no.
        bool mitre = false, mouldings = false, edges = false, door_mullions = false, drawer_mullions = false,
             edge_tape = false, butcher_blocks = false, build_downs = false, boxes = false, distressed = false,
             unfinished = false;
        // Ids may repeat, and a repeated id counts once per occurrence: {1, 1} adds the shifts of
        // item 1 twice.
        std::vector<std::uint64_t> misc;
        // Holds the labels in call order, so comparing the whole vector checks which questions
        // were asked, how often and in what sequence.
        std::vector<std::string> asked;

        // The overrides for yes/no questions pass through here, so none of them can answer without
        // leaving a trace. The labels are the test's own words and must match the expected lists
        // letter for letter.
        bool ask(const char* name, bool answer)
        {
            asked.push_back(name);
            return answer;
        }
        bool has_mitre_frames() override { return ask("mitre", mitre); }
        bool has_mouldings() override { return ask("mouldings", mouldings); }
        bool has_3mm_edges() override { return ask("edges", edges); }
        bool has_door_mullions() override { return ask("door mullions", door_mullions); }
        bool has_drawer_mullions() override { return ask("drawer mullions", drawer_mullions); }
        bool has_edge_tape() override { return ask("edge tape", edge_tape); }
        bool has_butcher_blocks() override { return ask("butcher blocks", butcher_blocks); }
        bool has_build_downs() override { return ask("build-downs", build_downs); }
        bool has_dovetail_boxes() override { return ask("boxes", boxes); }
        bool is_distressed() override { return ask("distressed", distressed); }
        bool is_unfinished() override { return ask("unfinished", unfinished); }
        // Recorded by hand because it returns a list instead of a bool; the label "misc" then
        // takes its place in the same sequence as the other questions.
        std::vector<std::uint64_t> get_misc_item_ids() override
        {
            asked.push_back("misc");
            return misc;
        }
    };

    /// Named values of a test's own; records the names read; a name not held throws.
    struct NamedValues
    {
        // The station defaults are 3 for assembly and 0 for custom, and the names in brackets hold
        // what one reason adds. The expected counts in the tests below are sums of these numbers,
        // so changing one here means recalculating them. Each test has its own copy to edit.
        std::map<std::string, double> values = {
            {"shifts assembly", 3},
            {"shifts assembly (mitre frames)", 2},
            {"shifts custom", 0},
            {"shifts custom (mouldings)", 1},
            {"shifts custom (3 mm edges)", 1.9},
            {"shifts custom (mullions)", 2},
            {"shifts custom (edge taping)", 1},
            {"shifts custom (butcher blocks)", 2},
            {"shifts custom (butcher block build-downs)", 1},
            {"shifts custom (dovetail drawer boxes)", 1},
            {"shifts custom (distressing)", 1},
            {"shifts spray", 2},
        };
        // Includes names whose lookup failed, since a name is added before it is searched for.
        std::vector<std::string> read;

        // The returned function captures this object by pointer, so the object must stay alive and
        // in place while an engine uses it. The tests ensure this by declaring it before the
        // engine. Later edits to the values are seen by the next lookup.
        KV::NamedValueLookup lookup()
        {
            return [this](const std::string& name) {
                read.push_back(name);
                const auto it = values.find(name);
                // Using find instead of operator[] matters: operator[] would insert a missing name
                // with the value 0 and the run would carry on with it.
                if (it == values.end())
                    throw std::runtime_error("Failed to find a value named \"" + name + "\".");
                return it->second;
            };
        }
    };

    // The two counts are both plain ints, so swapping them compiles: assembly comes first, then
    // custom.
    KV::MiscItemRec item(std::uint64_t id, const std::string& name, int assembly, int custom)
    {
        KV::MiscItemRec rec;
        rec.id = id;
        rec.name = name;
        rec.assembly_shifts = assembly;
        rec.custom_shifts = custom;
        return rec;
    }

    // The map key repeats the record's id and the two must agree. Item 3 needs no shifts, so it
    // gives no reason at either station, and id 99 is left out on purpose for the unknown item
    // case below.
    const std::map<std::uint64_t, KV::MiscItemRec> catalogue = {
        {1, item(1, "Lazy susan", 1, 2)},
        {2, item(2, "Crown moulding", 0, 1)},
        {3, item(3, "Hinge", 0, 0)},
    };

    // A station the user has ticked, which the engine must leave alone. The count of 0 does not
    // matter because of the true beside it: with false, a finished order with 0 spray shifts would
    // get a proposal.
    const KV::ShiftStationState edited{0, true};

    // Spells out carriage returns and line feeds, so a failed comparison shows them as readable
    // text. Expected and actual text both go through it, which keeps the comparison exact.
    std::string shown(const std::string& text)
    {
        std::string out;
        for (char c : text)
            out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
        return out;
    }
}

TEST(ShiftRecommendations, MitreFramesRaiseAssemblyWithTheExactBox)
{
    Answers order;
    order.mitre = true;
    NamedValues named;
    KV::ShiftRecommendations engine(order, named.lookup(), catalogue);

    // Assembly has the default of 3 plus 2 for mitre frames, which gives 5, more than the current
    // 3.
    const auto found = engine.recommend(1234, {3, false}, edited, edited);
    EXPECT_EQ(found.reasons, 1);
    // ASSERT ends the test here if there is no proposal, because the next line dereferences it.
    ASSERT_TRUE(found.assembly);
    EXPECT_EQ(*found.assembly, 5);
    EXPECT_FALSE(found.custom);
    EXPECT_FALSE(found.spray);
    EXPECT_EQ(found.title, "Recommended schedule changes for order #1234!");
    // There is no line about the default, because the current count of 3 equals it; the custom
    // reasons test below shows the line when they differ.
    EXPECT_EQ(shown(found.message), shown("\r\nMitre frames require 2 additional assembly shifts.\r\n"
                                          "\r\nThe number of assembly shifts needs to be changed from 3 to 5 shifts."));
    EXPECT_EQ(found.buttons, (std::vector<std::string>{"Make This Change", "Don't Modify This Schedule",
                                                       "Don't Ask Again For This Schedule"}));
    // The ticked stations are not asked about, and their named values are not read.
    EXPECT_EQ(order.asked, (std::vector<std::string>{"mitre", "misc"}));
    EXPECT_EQ(named.read, (std::vector<std::string>{"shifts assembly", "shifts assembly (mitre frames)"}));
}

TEST(ShiftRecommendations, AssemblyAndCustomAreOnlyRaisedForAReason)
{
    // Worked row "items and mitre frames": assembly is 3 + 2 + 1 + 1 = 7 and custom is 0 + 2 + 2 =
    // 4. The reasons are the mitre frames and the item twice at each station, so 5.
    struct
    {
        const char* name;
        long assembly;
        long custom;
        bool mitre;
        std::vector<std::uint64_t> misc;
        long expected_assembly;  // -1: no proposal
        long expected_custom;
        // Counts reasons only of stations that get a proposal: with 7 assembly shifts the mitre
        // frames still apply, but 5 is below 7, so the result is 0.
        int reasons;
    } cases[] = {
        {"mitre frames raise 3 to 5", 3, 0, true, {}, 5, -1, 1},
        {"a count of 7 is never lowered", 7, 0, true, {}, -1, -1, 0},
        {"the default alone is never proposed", 2, 0, false, {}, -1, -1, 0},
        {"a count equal to the proposal needs nothing", 5, 0, true, {}, -1, -1, 0},
        {"items add to both stations", 3, 0, false, {1, 2, 3}, 4, 3, 3},
        {"items and mitre frames", 0, 0, true, {1, 1}, 7, 4, 5},
        {"an unknown item counts 0 shifts", 3, 0, false, {99}, -1, -1, 0},
        {"a negative count is raised", -4, -1, false, {2}, -1, 1, 1},
    };
    for (const auto& c : cases)
    {
        Answers order;
        order.mitre = c.mitre;
        order.misc = c.misc;
        NamedValues named;
        KV::ShiftRecommendations engine(order, named.lookup(), catalogue);
        const auto found = engine.recommend(7, {c.assembly, false}, {c.custom, false}, edited);
        // The -1 can stand for "no proposal" because the proposals expected in this table are all
        // positive.
        EXPECT_EQ(found.assembly ? *found.assembly : -1, c.expected_assembly) << c.name;
        EXPECT_EQ(found.custom ? *found.custom : -1, c.expected_custom) << c.name;
        EXPECT_EQ(found.reasons, c.reasons) << c.name;
        EXPECT_EQ(found.wants_box(), c.reasons > 0) << c.name;
        if (c.reasons == 0)
        {
            // A run without reasons must leave no text or buttons behind, not just report that no
            // box is wanted.
            EXPECT_TRUE(found.message.empty() && found.title.empty() && found.buttons.empty()) << c.name;
        }
    }
}

TEST(ShiftRecommendations, CustomReasonsInTheirOrderWithTheirNamedValues)
{
    Answers order;
    // Mitre frames stay false, so the only reason at assembly is the lazy susan.
    order.mouldings = order.edges = order.door_mullions = order.drawer_mullions = order.edge_tape =
        order.butcher_blocks = order.build_downs = order.boxes = order.distressed = true;
    order.misc = {1, 2};
    NamedValues named;
    KV::ShiftRecommendations engine(order, named.lookup(), catalogue);
    const auto found = engine.recommend(42, {2, false}, {1, false}, edited);

    // Assembly: the lazy susan (no "additional"); custom: the eight questions (mullions of doors and
    // drawers are one reason; a stored 1.9 counts 2 shifts), then the two items; defaults lines for both stations,
    // whose counts differ from their defaults.
    EXPECT_EQ(found.reasons, 1 + 8 + 2);
    ASSERT_TRUE(found.assembly && found.custom);
    EXPECT_EQ(*found.assembly, 3 + 1);
    // The terms follow the order of the message: the default 0, the eight questions from mouldings
    // to distressing, then 2 for the lazy susan and 1 for the crown moulding, 14 in all.
    EXPECT_EQ(*found.custom, 0 + 1 + 2 + 2 + 1 + 2 + 1 + 1 + 1 + 2 + 1);
    // The same item reads differently per station: "1 assembly shift" without "additional", but "2
    // additional custom shifts". Blank lines separate the reasons, the defaults and the changes,
    // and the text ends without a line break.
    EXPECT_EQ(shown(found.message),
              shown("\r\nLazy susan requires 1 assembly shift."
                    "\r\nMouldings require 1 additional custom shift."
                    "\r\n3mm edges require 2 additional custom shifts."
                    "\r\nMullions require 2 additional custom shifts."
                    "\r\nEdge tape requires 1 additional custom shift."
                    "\r\nButcher blocks require 2 additional custom shifts."
                    "\r\nButcher block build-downs require 1 additional custom shift."
                    "\r\nDTDB requires 1 additional custom shift."
                    "\r\nDistressing requires 1 additional custom shift."
                    "\r\nLazy susan requires 2 additional custom shifts."
                    "\r\nCrown moulding requires 1 additional custom shift."
                    "\r\n"
                    "\r\nThe default number of shifts at assembly is 3."
                    "\r\nThe default number of shifts at custom is 0."
                    "\r\n"
                    "\r\nThe number of assembly shifts needs to be changed from 2 to 4 shifts."
                    "\r\nThe number of custom shifts needs to be changed from 1 to 14 shifts."));
}

TEST(ShiftRecommendations, QuestionsAreAskedInOrderAndDrawersOnlyWithoutDoorMullions)
{
    // Drawer mullions are true in both rounds, so only the door answer decides whether the drawer
    // question is asked.
    for (bool door_mullions : {false, true})
    {
        Answers order;
        order.door_mullions = door_mullions;
        order.drawer_mullions = true;
        NamedValues named;
        KV::ShiftRecommendations engine(order, named.lookup(), catalogue);
        const auto found = engine.recommend(1, edited, {0, false}, edited);
        std::vector<std::string> expected = {"mouldings", "edges", "door mullions"};
        if (!door_mullions)
            expected.push_back("drawer mullions");
        for (const char* q : {"edge tape", "butcher blocks", "build-downs", "boxes", "distressed", "misc"})
            expected.push_back(q);
        EXPECT_EQ(order.asked, expected) << door_mullions;
        EXPECT_EQ(found.reasons, 1) << door_mullions;
        // The mullions value is read once in either round, and values belonging to questions
        // answered no are not read at all.
        EXPECT_EQ(named.read, (std::vector<std::string>{"shifts custom", "shifts custom (mullions)"}));
    }
}

TEST(ShiftRecommendations, SprayFollowsTheFinish)
{
    // An unfinished order drops a positive count to 0. A finished order gets a proposal only at
    // exactly 0: the named value rounded to a whole number, but at least 1, so 0 gives 1, 1.7
    // gives 2 and 3 gives 3. Negative counts are left as they are.
    struct
    {
        const char* name;
        bool unfinished;
        long count;
        double shifts_spray;
        long expected;  // -1: no proposal
        const char* line;
    } cases[] = {
        {"unfinished with 2 spray shifts", true, 2, 2, 0, "\r\nUnfinished orders don't need any spray shifts."},
        {"unfinished with none", true, 0, 2, -1, ""},
        {"unfinished with a negative count", true, -1, 2, -1, ""},
        {"finished with 2", false, 2, 2, -1, ""},
        {"finished with none, named value 0", false, 0, 0, 1, "\r\nFinished orders should get 1 spray shift."},
        {"finished with none, named value 3", false, 0, 3, 3, "\r\nFinished orders should get 3 spray shifts."},
        {"finished with none, named value 1.7", false, 0, 1.7, 2, "\r\nFinished orders should get 2 spray shifts."},
        {"finished with a negative count", false, -2, 3, -1, ""},
    };
    for (const auto& c : cases)
    {
        Answers order;
        order.unfinished = c.unfinished;
        NamedValues named;
        // Replaces the usual 2 in this row's own copy, so rows do not affect each other.
        named.values["shifts spray"] = c.shifts_spray;
        KV::ShiftRecommendations engine(order, named.lookup(), catalogue);
        const auto found = engine.recommend(0, edited, edited, {c.count, false});
        EXPECT_EQ(found.spray ? *found.spray : -1, c.expected) << c.name;
        // The test is for below 0, not for 0, because 0 is a real proposal for an unfinished
        // order.
        if (c.expected < 0)
        {
            EXPECT_EQ(found.reasons, 0) << c.name;
            continue;
        }
        EXPECT_EQ(found.reasons, 1) << c.name;
        // Order id 0: a new order, not saved yet.
        EXPECT_EQ(found.title, "Recommended schedule changes for the new order!") << c.name;
        // The last word is singular only for a target of 1, so a change to 0 ends in "0 shifts."
        EXPECT_EQ(shown(found.message), shown(std::string(c.line) + "\r\n\r\nThe number of spray shifts needs to be "
                                              "changed from " + std::to_string(c.count) + " to "
                                              + std::to_string(c.expected) + (c.expected == 1 ? " shift." : " shifts.")))
            << c.name;
        EXPECT_EQ(found.buttons.at(0), "Make This Change") << c.name;
    }
}

TEST(ShiftRecommendations, TwoOrThreeProposalsMakeTheseChanges)
{
    Answers order;
    order.mitre = true;
    order.mouldings = true;
    NamedValues named;
    KV::ShiftRecommendations engine(order, named.lookup(), catalogue);

    // Assembly goes from 3 to 5 and custom from 0 to 1; two proposals are enough for the plural
    // button text.
    const auto two = engine.recommend(5, {3, false}, {0, false}, edited);
    EXPECT_EQ(two.proposal_count(), 2);
    EXPECT_EQ(two.buttons.at(0), "Make These Changes");

    // The same engine runs again with spray open as well. The 3 reasons belong to this run alone,
    // so nothing carries over from the first.
    const auto three = engine.recommend(5, {3, false}, {0, false}, {0, false});
    EXPECT_EQ(three.proposal_count(), 3);
    EXPECT_EQ(three.reasons, 3);
    EXPECT_EQ(three.buttons.at(0), "Make These Changes");
    EXPECT_EQ(shown(three.message),
              shown("\r\nMitre frames require 2 additional assembly shifts."
                    "\r\nMouldings require 1 additional custom shift."
                    "\r\nFinished orders should get 2 spray shifts."
                    "\r\n"
                    "\r\nThe number of assembly shifts needs to be changed from 3 to 5 shifts."
                    "\r\nThe number of custom shifts needs to be changed from 0 to 1 shift."
                    "\r\nThe number of spray shifts needs to be changed from 0 to 2 shifts."));
}

TEST(ShiftRecommendations, AllStationsEditedAskNothing)
{
    Answers order;
    order.mitre = order.mouldings = order.distressed = true;
    order.misc = {1};
    NamedValues named;
    // With no values held, any lookup would throw, so the run can finish only if ticked stations
    // read nothing.
    named.values.clear();
    KV::ShiftRecommendations engine(order, named.lookup(), catalogue);
    const auto found = engine.recommend(9, edited, edited, edited);
    EXPECT_EQ(found.reasons, 0);
    EXPECT_FALSE(found.wants_box());
    EXPECT_TRUE(order.asked.empty());
    EXPECT_TRUE(named.read.empty());
}

TEST(ShiftRecommendations, AMissingNamedValueStopsTheRun)
{
    Answers order;
    order.mouldings = true;
    NamedValues named;
    named.values.erase("shifts custom (mouldings)");
    KV::ShiftRecommendations engine(order, named.lookup(), catalogue);
    // The exception from the lookup must reach the caller, not be swallowed or turned into a count
    // of 0.
    EXPECT_THROW(engine.recommend(9, edited, {0, false}, edited), std::runtime_error);

    // Without mouldings the missing value is never needed.
    order.mouldings = false;
    // The engine was built before the answer changed, so this also shows that answers are asked
    // afresh on each run and that a failed run does not block the next.
    EXPECT_NO_THROW(engine.recommend(9, edited, {0, false}, edited));
}
