/*
 * Pins the welcome message, the joke table, the choice of problem orders and the version check by
 * calling their functions with fixed input and comparing exact text. Facts go in as a plain struct
 * and the wording comes back as a string, so no window or database is set up here. Random numbers,
 * user counts and the actions after an offer are passed in as lambdas, which lets a test script
 * them and record the calls. The joke tests depend on each other's numbers: the table size checked
 * in one is the divisor used in the other.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <iterator>

#include "Greeting.h"
#include "MOTDAndVersionCheckThread.h"
#include "ProblemOrders.h"
#include "ShellTestSupport.h"

namespace
{
    // Facts with nothing to report: hour 9 lies in the "Good morning" range of 5 to 10, and the
    // other fields keep their defaults. Tests then set just the fields whose effect they check.
    KV::WelcomeFacts quiet_morning()
    {
        KV::WelcomeFacts f;
        f.hour = 9;
        return f;
    }

}

TEST(JokeTable, SizeMixAndEntries)
{
    const auto& jokes = KV::greeting_jokes;
    ASSERT_EQ(jokes.size(), 464u) << "a setup appears twice or an entry is missing";
    // Entries with an empty second string are one-liners. The two kinds must add up to the table:
    // 395 + 69 = 464, so adding or removing a joke means changing these numbers too.
    std::size_t with_punch_line = 0;
    for (const auto& [setup, punch_line] : jokes)
    {
        EXPECT_FALSE(setup.empty());
        EXPECT_LE(setup.size(), 101u) << setup;
        EXPECT_LE(punch_line.size(), 87u) << punch_line;
        // No entry is blank or padded.
        EXPECT_FALSE(std::isspace(static_cast<unsigned char>(setup.front())) || std::isspace(static_cast<unsigned char>(setup.back())))
            << "\"" << setup << "\"";
        if (!punch_line.empty())
        {
            ++with_punch_line;
            EXPECT_NE(punch_line.find_first_not_of(" \t\n"), std::string::npos) << setup;
        }
    }
    EXPECT_EQ(with_punch_line, 395u);
    EXPECT_EQ(jokes.size() - with_punch_line, 69u);
    EXPECT_EQ(jokes.at("Did you hear about the angry pancake?"), "He just flipped.");
    EXPECT_EQ(jokes.at("Broken pencils are pointless."), "");
}

TEST(JokeTable, RandomJokeWalksTheMapByTheGeneratorsNumber)
{
    for (const unsigned seed : {1u, 7u, 2024u})
    {
        // Seeding twice replays the generator: the number taken here is the one get_random_joke()
        // gets from its first rand() call. An extra rand() call inside that function would break
        // the match.
        std::srand(seed);
        const int drawn = std::rand();
        std::srand(seed);
        // Filled beforehand so that a string left untouched shows up, above all when the drawn
        // joke has an empty punch line.
        std::string setup = "old", punch_line = "old";
        KV::get_random_joke(setup, punch_line);
        // The remainder counts entries in the map's own order: a draw of 1000 gives 1000 % 464 =
        // 72, the entry 72 steps after the first. The divisor has to follow the table's size.
        const auto expected = std::next(KV::greeting_jokes.begin(), drawn % 464);
        EXPECT_EQ(setup, expected->first) << "seed " << seed;
        EXPECT_EQ(punch_line, expected->second) << "seed " << seed;
    }
}

TEST(Greeting, TimeOfDayAndName)
{
    struct
    {
        // The hours sit on both sides of each change of greeting, such as 4 and 5 or 17 and 18.
        // "Hello" covers two ranges, 0 to 4 and 11 to 12.
        int hour;
        const char* greeting;
    } hours[] = {{0, "Hello"},         {4, "Hello"},           {5, "Good morning"},  {10, "Good morning"},
                 {11, "Hello"},        {12, "Hello"},          {13, "Good afternoon"}, {17, "Good afternoon"},
                 {18, "Good evening"}, {20, "Good evening"},   {21, "Good night"},   {23, "Good night"}};
    for (const auto& h : hours)
        EXPECT_EQ(KV::greeting_for_hour(h.hour), h.greeting) << h.hour;

    const auto people = KVShellTest::staff({{"Mira", "Halvorsen"}, {"", "Reiner"}, {"Tomas", ""}, {"Ada", "Okafor"}});
    struct
    {
        // Case is ignored, and a name may be just part of the login, as in "ahalvorsen". An empty
        // result has two causes: nobody matched (guest) or the match has no first name (reiner).
        const char* user;
        const char* name;
    } users[] = {
        {"mira@office-1", "Mira"},
        // The last name alone is enough.
        {"ahalvorsen@office-1", "Mira"},
        {"AOKAFOR@shop", "Ada"},
        // An employee without a first name is found but gives no name.
        {"reiner@shop", ""},
        // Empty names match nobody, so a later employee can still be found.
        {"tomas@shop", "Tomas"},
        {"guest@shop", ""},
    };
    for (const auto& u : users)
        EXPECT_EQ(KV::greeting_name(people, u.user), u.name) << u.user;
}

TEST(Greeting, TextOfCountsSentencesAndJoke)
{
    auto facts = quiet_morning();
    // The three order counts are printed even at zero, while the login sentences, the piece list,
    // the late orders and the joke leave no trace when there is nothing to say.
    EXPECT_EQ(KV::compose_welcome_message(facts),
              "Good morning!\n\nOrders:\n\t- on shop floor today:  0\n\t- created in the past 48 hours:  0\n"
              "\t- updated in the past 48 hours:  0\n");

    facts.first_name = "Mira";
    facts.has_last_logout = true;
    facts.last_logout = "3 hours ago";
    facts.last_login = "2 days ago";
    // New orders are also contained in the updated counts, so the text subtracts them: 5 - 2 = 3
    // existing orders here, and 6 - 2 = 4 for the 48 hours below.
    facts.new_orders = 2;
    facts.updated_orders = 5;
    facts.on_floor = 4;
    facts.created_48h = 2;
    facts.updated_48h = 6;
    // The position decides the label: slot 0 is doors, 2 solids, 5 bblocks. Slots holding zero get
    // no line, and the total is 12 + 3 + 1 = 16.
    facts.pieces = {12, 0, 3, 0, 0, 1};
    facts.late_orders = 1;
    facts.joke_setup = "Broken pencils are pointless.";
    EXPECT_EQ(KV::compose_welcome_message(facts),
              "Good morning, Mira!\n\n"
              "Your previous logout was 3 hours ago. Your last login was 2 days ago.\n\n"
              "There have been 2 new orders since your last logout, and 3 existing orders were updated.\n\n"
              "Orders:\n\t- on shop floor today:  4\n\t- created in the past 48 hours:  2\n"
              "\t- updated in the past 48 hours:  4\n"
              "\nActive:\n\t- doors:    12\n\t- solids:   3\n\t- bblocks:  1\n\t- total:    16\n"
              "\n---\n\nThere is 1 late order on the shop floor.\n"
              "\n---\n\nHumour for today:\n\nBroken pencils are pointless.\n");

    // The sentence about changes since the last logout, for new and changed counts.
    struct
    {
        // The changed count includes the added ones: {1, 2} leaves one existing order, {2, 2}
        // none, and {3, 1} gives -2, which is treated as none.
        long long added, changed;
        const char* sentence;
    } cases[] = {
        {0, 0, ""},
        {1, 1, "There is 1 new order since your last logout.\n\n"},
        {2, 2, "There have been 2 new orders since your last logout.\n\n"},
        {0, 1, "1 existing order has been updated.\n\n"},
        {1, 2, "There is 1 new order since your last logout, and 1 existing order has been updated.\n\n"},
        {0, 4, "4 existing orders were updated.\n\n"},
        // Changed counts below the new ones cannot leave a sentence hanging.
        {3, 1, "There have been 3 new orders since your last logout.\n\n"},
    };
    for (const auto& c : cases)
    {
        auto f = quiet_morning();
        f.has_last_logout = true;
        f.last_logout = "1 hour ago";
        f.new_orders = c.added;
        f.updated_orders = c.changed;
        // Ending the expected prefix with "Orders:" proves that nothing else stands between the
        // logout sentence and the counts, which matters when the sentence is empty.
        const std::string expected =
            "Good morning!\n\nYour previous logout was 1 hour ago.\n\n" + std::string(c.sentence) + "Orders:\n";
        EXPECT_EQ(KV::compose_welcome_message(f).substr(0, expected.size()), expected)
            << c.added << " new, " << c.changed << " changed";
    }

    auto late = quiet_morning();
    late.late_orders = 3;
    late.joke_setup = "Why did the nail go to the doctor?";
    late.joke_punch_line = "It had a splitting headache.";
    const auto text = KV::compose_welcome_message(late);
    EXPECT_NE(text.find("\n---\n\nThere are 3 late orders on the shop floor.\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Humour for today:\n\nWhy did the nail go to the doctor?\n\nIt had a splitting headache.\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Active:"), std::string::npos) << text;
}

TEST(ProblemOrders, ChoiceTextAndStatisticsDays)
{
    const KV::ProblemList three = {{5, "e"}, {1, "a"}, {3, "c"}};
    int calls = 0;
    const auto counting = [&] { return ++calls; };
    // Up to three problems are returned as they are, so the number source must stay untouched.
    EXPECT_EQ(KV::choose_problems_to_show(three, counting), three);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(KV::choose_problems_to_show({}, counting), KV::ProblemList());

    // Repeated draws add nothing; three different orders end the drawing.
    const KV::ProblemList five = {{10, "a"}, {20, "b"}, {30, "c"}, {40, "d"}, {50, "e"}};
    // Each draw is reduced modulo the five entries: 6, 1 and 11 all give index 1, 8 gives 3 and 4
    // gives 4. That makes three different orders after five draws, so the 9 stays unused. A sixth
    // draw would show in the count, and a seventh would throw from at().
    const std::vector<int> draws = {6, 1, 11, 8, 4, 9};
    std::size_t next = 0;
    const auto shown = KV::choose_problems_to_show(five, [&] { return draws.at(next++); });
    EXPECT_EQ(shown, (KV::ProblemList{{20, "b"}, {40, "d"}, {50, "e"}}));
    EXPECT_EQ(next, 5u);

    EXPECT_EQ(KV::problems_text({}), "");
    // The paragraphs come out by ascending order number, although #7 is given first.
    EXPECT_EQ(KV::problems_text({{7, "Order #7 x."}, {3, "Order #3 y."}}),
              "The following potential problems were identified:\n\nOrder #3 y.\n\nOrder #7 x.\n\n");

    struct
    {
        int users_needed_at;  // the first number of days with five users; 0: never
        int days;
        // The search asks for 3 to 7 days one at a time, then goes on in weeks up to 70. A need
        // met at 8 days is therefore answered with 14, and 70 is returned even if too few users
        // were found.
        std::vector<int> asked;
    } cases[] = {
        {3, 3, {3}},
        {6, 6, {3, 4, 5, 6}},
        {8, 14, {3, 4, 5, 6, 7, 14}},
        {0, 70, {3, 4, 5, 6, 7, 14, 21, 28, 35, 42, 49, 56, 63, 70}},
    };
    for (const auto& c : cases)
    {
        std::vector<int> asked;
        const int days = KV::statistics_days([&](int d) {
            asked.push_back(d);
            return c.users_needed_at != 0 && d >= c.users_needed_at ? 5 : 2;
        });
        EXPECT_EQ(days, c.days) << c.users_needed_at;
        EXPECT_EQ(asked, c.asked) << c.users_needed_at;
    }
}

TEST(VersionCheck, ListingsAndTextualComparison)
{
    struct
    {
        // The version is the text between the program's name and "-win", so "-win64.exe" and
        // "-win.exe" both fit. Single quotes, capitals or a name without version digits give no
        // result.
        const char* listing;
        std::optional<std::string> newest;
    } listings[] = {
        {"<a href=\"kv-ostravik-7.0.1-2400-win64.exe\">x</a>", "7.0.1-2400"},
        // Only the first link counts, whatever a later one says.
        {"<a href=\"kv-ostravik-7.0.1-2390-win.exe\"> <a href=\"kv-ostravik-9.9.9-1-win.exe\">", "7.0.1-2390"},
        {"<a href='kv-ostravik-7.0.2-1-win.exe'> <a href=\"KV-OSTRAVIK-7.0.2-1-win\">", std::nullopt},
        {"<a href=\"kv-ostravik-beta-win.exe\">", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& l : listings)
        EXPECT_EQ(KV::find_newest_version(l.listing), l.newest) << l.listing;

    struct
    {
        // Characters are compared from the left, not numbers. "7.0.10-1" ranks higher because its
        // sixth character '0' sorts after '-', "10.0.0-1" ranks lower because '1' sorts before
        // '7', and a text that merely continues the current one ranks higher.
        const char* newest;
        bool announced;
    } versions[] = {{"7.0.1-2382", false}, {"7.0.1-2400", true},  {"7.0.10-1", true},
                    {"10.0.0-1", false},   {"7.0.1-2382.1", true}, {"7.0.1", false}};
    for (const auto& v : versions)
        EXPECT_EQ(KV::is_newer_version("7.0.1-2382", v.newest), v.announced) << v.newest;

    EXPECT_EQ(KV::out_of_date_text("7.0.1-2382", "7.0.1-2400"),
              "You are using version 7.0.1-2382 but the newer version 7.0.1-2400 is available for download.\n\n"
              "Open the download page?");
    // The query asks a web directory index for the latest modification first, which is what makes
    // taking the first link of the listing enough.
    EXPECT_EQ(KV::download_listing_address("http://h"), "http://h/kv/download/ostravik/?C=M;O=D");
    EXPECT_EQ(KV::motd_address("http://h"), "http://h/kv/motd.txt");
    EXPECT_EQ(KV::second_motd_address("http://h"), "http://h/kv/download/ostravik/motd.txt");
}

TEST(VersionCheck, AcceptingTheOfferOpensThePageThenQuits)
{
    // Both actions write to one list, so the comparison also checks their order: the page has to
    // be opened before the program quits.
    std::vector<std::string> steps;
    const auto open = [&](const std::string& address) { steps.push_back("open " + address); };
    const auto quit = [&] { steps.push_back("quit"); };

    KV::answer_download_offer(false, "http://h/list", open, quit);
    EXPECT_TRUE(steps.empty());

    KV::answer_download_offer(true, "http://h/list", open, quit);
    EXPECT_EQ(steps, (std::vector<std::string>{"open http://h/list", "quit"}));
}
