#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <iterator>
#include <random>
#include <regex>
#include <thread>

#include "KVChildProcess.h"
#include "KVDialogs.h"
#include "KVIdentity.h"
#include "LoopbackWebServer.h"
#include "MOTDAndVersionCheckThread.h"
#include "ShellTestSupport.h"

namespace
{
    /// The maker's web site played by a static web server of the test's own on the loopback address.
    class MakerSite
    {
    public:
        MakerSite() : folder(make_folder()), server(folder)
        {
        }
        ~MakerSite()
        {
            folder.deleteRecursively();
        }

        /// Puts a file on the site ("kv/motd.txt").
        void put(const std::string& path, const std::string& content)
        {
            folder.getChildFile(path).replaceWithText(content, false, false, "\n");
        }
        /// An installer listing, newest first, as the web server's index page.
        void list_installers(const std::vector<std::string>& versions)
        {
            std::string page = "<html><body>\n";
            for (const auto& v : versions)
                page += "<a href=\"kv-ostravik-" + v + "-win64.exe\">kv-ostravik-" + v + "-win64.exe</a>\n";
            put("kv/download/ostravik/index.html", page + "</body></html>\n");
        }

        std::string site() const { return server.site(); }

    private:
        static juce::File make_folder()
        {
            auto made = juce::File::createTempFile("kvsite");
            made.getChildFile("kv/download/ostravik").createDirectory();
            return made;
        }

        juce::File folder;
        KVTest::LoopbackWebServer server;
    };

    /// Runs the message loop until `count` boxes were asked for, at most 10 seconds.
    void wait_for_boxes(const KV::ScopedBoxResponder& boxes, std::size_t count)
    {
        for (int i = 0; i < 500 && boxes.requests().size() < count; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }

    const KV::BoxRequest* find_box(const std::vector<KV::BoxRequest>& boxes, const juce::String& title)
    {
        for (const auto& box : boxes)
            if (box.title == title)
                return &box;
        return nullptr;
    }
}

TEST(VersionListing, ScanFindsWhatThePatternFinds)
{
    // The pattern the scan stands for, as std::regex runs it; only short listings reach it here.
    const std::regex installer("href=\"kv-ostravik-([0-9-.]+)-win", std::regex_constants::ECMAScript);
    // Pieces that meet every edge of it: the link's start whole and cut short, version characters,
    // "-win" whole and in parts, and characters that end a version.
    const char* const pieces[] = {"href=\"kv-ostravik-", "href=\"kv-ostravik", "href=\"", "kv-ostravik-", "-win",
                                  "win", "-wi", "0", "7", "12", ".", "-", "--", "a", "w", "\"", " ", "\xc3\xa9"};
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> count(0, 10), piece(0, std::size(pieces) - 1);
    for (int i = 0; i < 20000; ++i)
    {
        std::string listing;
        for (auto n = count(random); n > 0; --n)
            listing += pieces[piece(random)];
        std::smatch match;
        std::optional<std::string> expected;
        if (std::regex_search(listing, match, installer))
            expected = match[1].str();
        ASSERT_EQ(KV::find_newest_version(listing), expected) << "\"" << listing << "\"";
    }
}

TEST(VersionListing, LongRunsAreScannedWithoutRecursion)
{
    const std::string digits(200000, '7');
    struct
    {
        std::string listing;
        std::optional<std::string> newest;
    } cases[] = {
        {"<a href=\"kv-ostravik-" + digits + "-win64.exe\">", digits},
        // A run that is no version does not hide the link after it.
        {"<a href=\"kv-ostravik-" + digits + ".exe\"> <a href=\"kv-ostravik-7.0.1-2400-win64.exe\">", "7.0.1-2400"},
        {"<a href=\"kv-ostravik-" + digits + "-mac\">", std::nullopt},
    };
    // Texts this long are compared without printing them.
    for (const auto& c : cases)
    {
        const auto newest = KV::find_newest_version(c.listing);
        EXPECT_TRUE(newest == c.newest) << c.listing.substr(0, 40) << "... gave "
                                        << (newest ? std::to_string(newest->size()) + " characters" : "none");
    }
}

TEST(VersionCheckSite, NewerInstallerIsOfferedAndTheSecondMessageOfTheDayIsShown)
{
    MakerSite site;
    // Only the first (newest) link counts.
    site.list_installers({"7.0.1-2400", "9.0.0-1"});
    site.put("kv/motd.txt", "  \n\t \n");
    site.put("kv/download/ostravik/motd.txt", "\nThe shop is closed on Friday for the inventory.\n\n");

    KVShellTest::FakeOpener opener;
    KVShellTest::LogCapture log;
    KV::ScopedBoxResponder boxes([](const KV::BoxRequest& box) { return box.button_index("OK"); });
    KV::check_motd_and_version(site.site());
    wait_for_boxes(boxes, 2);

    const auto requests = boxes.requests();
    ASSERT_EQ(requests.size(), 2u);
    const auto* offer = find_box(requests, "This version is out of date!");
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->icon, KV::BoxIcon::info);
    EXPECT_EQ(offer->text, "You are using version 7.0.1-2382 but the newer version 7.0.1-2400 is available for "
                           "download.\n\nOpen the download page?");
    EXPECT_EQ(offer->buttons, juce::StringArray({"OK", "Cancel"}));

    const auto* motd = find_box(requests, KV::get_title_and_version());
    ASSERT_NE(motd, nullptr);
    EXPECT_EQ(motd->text, "The shop is closed on Friday for the inventory.");

    // OK opened the download listing and asked the program to quit.
    const auto listing = KV::download_listing_address(site.site());
    EXPECT_EQ(opener.opened(), juce::StringArray({juce::String(listing)}));
    EXPECT_EQ(log.starting_with("info|launching download page " + listing).size(), 1u);
    EXPECT_EQ(log.starting_with("info|exiting from KV since the download page has been opened").size(), 1u);
}

TEST(VersionCheckSite, CurrentVersionAndFirstMessageOfTheDay)
{
    MakerSite site;
    site.list_installers({"7.0.1-2382", "7.0.1-2381"});
    site.put("kv/motd.txt", "Sharpen the jointer knives before Monday.\n");
    site.put("kv/download/ostravik/motd.txt", "not this one");

    KV::ScopedBoxResponder boxes(0);
    KV::check_motd_and_version(site.site());
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);

    const auto requests = boxes.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, juce::String(KV::get_title_and_version()));
    EXPECT_EQ(requests[0].text, "Sharpen the jointer knives before Monday.");
}

TEST(VersionCheckSite, UnreachableOrEmptySiteShowsNothing)
{
    {
        MakerSite site;
        site.put("kv/download/ostravik/index.html", "<html>no installers yet</html>");
        KV::ScopedBoxResponder boxes(0);
        KV::check_motd_and_version(site.site());
        juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
        // Missing messages are no messages: the server's error pages are not shown.
        EXPECT_EQ(boxes.requests().size(), 0u);
    }
    {
        // A missing first message makes the second place count.
        MakerSite site;
        site.put("kv/download/ostravik/motd.txt", "Glue-up station moved to bay 2.");
        KV::ScopedBoxResponder boxes(0);
        KV::check_motd_and_version(site.site());
        juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
        ASSERT_EQ(boxes.requests().size(), 1u);
        EXPECT_EQ(boxes.requests()[0].text, "Glue-up station moved to bay 2.");
    }

    KV::ScopedBoxResponder boxes(0);
    KV::check_motd_and_version("http://127.0.0.1:1");
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
    EXPECT_TRUE(boxes.requests().empty());
}

TEST(VersionCheckSite, AStopEndsTheFetchOfASiteThatNeverAnswers)
{
    // The connection is taken but never answered: curl alone would wait a minute per fetch.
    juce::StreamingSocket silent;
    ASSERT_TRUE(silent.createListener(0, "127.0.0.1"));
    const std::string site = "http://127.0.0.1:" + std::to_string(silent.getBoundPort());

    KVShellTest::LogCapture log;
    KV::ScopedBoxResponder boxes(0);
    const auto stop_at = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    int asked = 0;
    KV::check_motd_and_version(site, [&] {
        ++asked;
        return std::chrono::steady_clock::now() >= stop_at;
    });
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
    EXPECT_GT(asked, 0);
    EXPECT_TRUE(boxes.requests().empty());
    // The listing's fetch was ended by the stop, and nothing more was fetched.
    EXPECT_EQ(log.starting_with("trace|external command: curl").size(), 1u);
    EXPECT_EQ(log.starting_with("error|rc=143 when running: curl").size(), 1u);
}
