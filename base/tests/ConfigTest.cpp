/*
 * Checks KV::Config from outside: each test points XDG_CONFIG_HOME at a fresh temporary folder,
 * lets a Config start there, and then compares the getters' answers with what the XML file on disk
 * holds. Many tests keep the Config in an inner block, because the file is looked at only once
 * that object is gone and can write no more. Messages to the user are caught by ScopedBoxResponder
 * and log lines by LogCapture, so a test can count how often something is said. The fixture's
 * environment variable and the global KV::config outlive a single object, so both have to be put
 * back before the next test.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "KVConfig.h"
#include "KVDialogs.h"
#include "LogCapture.h"
#include "OwnTempFolder.h"

namespace
{
    // Gives the content undecoded, so the garbage and cut-off files can be compared byte for byte.
    // The size is passed along, so a zero byte would not end the string early. A file that cannot
    // be loaded gives an empty string, just as an empty file does.
    std::string bytes_of(const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData(data);
        return std::string(static_cast<const char*>(data.getData()), data.getSize());
    }

    // The mask drops the file type and keeps the permission, set-id and sticky bits, so a result
    // can be compared with 0600 or 0700 exactly. The struct starts zeroed: a path that does not
    // exist gives 0, which matches no mode expected here.
    mode_t mode_of(const juce::File& file)
    {
        struct stat info {};
        stat(file.getFullPathName().toRawUTF8(), &info);
        return info.st_mode & 07777;
    }

    // Each test gets its own settings folder through XDG_CONFIG_HOME, which does not exist yet.
    class ConfigFile : public ::testing::Test
    {
    protected:
        // Only names the xdg folder and the file in it and creates neither, so a first start has
        // to make both folders itself. The variable must be set before a test makes its first
        // Config.
        void SetUp() override
        {
            root = KVTest::make_own_temp_folder("kvconfig");
            setenv("XDG_CONFIG_HOME", root.getChildFile("xdg").getFullPathName().toRawUTF8(), 1);
            file = root.getChildFile("xdg/Kelvane/Ostravik.xml");
        }
        // Runs after the test's local objects are destroyed, so no local Config can write into the
        // folder once it is deleted. A Config held in the global KV::config is not covered by
        // that: the test must reset it itself.
        void TearDown() override
        {
            unsetenv("XDG_CONFIG_HOME");
            root.deleteRecursively();
        }

        // Puts a file in place before any Config has run, so the settings folder has to be created
        // here first.
        void write_file(const juce::String& xml)
        {
            file.getParentDirectory().createDirectory();
            file.replaceWithText(xml);
        }

        // The file as the framework wrote it: key → value, in file order.
        juce::StringPairArray stored()
        {
            // This array ignores letter case in its keys by default: a lookup finds a name in any
            // case, and two names that differ only in case count as one in size().
            juce::StringPairArray values;
            auto doc = juce::XmlDocument::parse(file);
            // An ASSERT cannot be used in a function that returns a value, so the failure is
            // recorded and an empty array returned. The caller's own checks then fail too, without
            // a null document being read.
            EXPECT_NE(doc, nullptr) << file.loadFileAsString();
            if (doc == nullptr)
                return values;
            EXPECT_EQ(doc->getTagName(), "PROPERTIES");
            for (auto* e : doc->getChildWithTagNameIterator("VALUE"))
                values.set(e->getStringAttribute("name"), e->getStringAttribute("val"));
            return values;
        }

        juce::File root, file;
    };
}

TEST_F(ConfigFile, FirstStartWritesDefaultsPrivately)
{
    // Ties the fixture's path to the one Config picks; the checks of the file below mean something
    // only if the two agree.
    EXPECT_EQ(KV::Config::get_default_file(), file);
    {
        KV::Config settings;
        EXPECT_TRUE(settings.get_bool(KV::key::ShowConfig, false)) << "the first start opens the settings window";
    }
    const auto values = stored();
    // The number of values a first start writes. A setting added with a default changes it here,
    // in ExistingValuesAndLetterCaseAreKept and in the count of known keys.
    EXPECT_EQ(values.size(), 28);
    EXPECT_FALSE(values.containsKey("HighriseApiToken"));
    EXPECT_FALSE(values.containsKey("DatabasePassword")) << "the built-in password is never written";
    // Searches the whole text, so the password would be found under another key's name as well.
    EXPECT_EQ(file.loadFileAsString().indexOf("mR7pK26Wf"), -1);
    struct
    {
        const char* key;
        const char* value;
    } samples[] = {{"ShowConfig", "1"},          {"DatabaseTcpPort", "5432"},  {"DatabaseUsername", "postgres"},
                   {"CutlistCombined", "none"}, {"PrintMethod", "open"},
                   {"ListLimitLoad", "100"},   {"JavascriptClose", "0"}};
    for (const auto& s : samples)
        EXPECT_EQ(values[s.key], s.value) << s.key;
    // getFullPathName gives a folder without a closing slash, while the stored default has one, so
    // it is added for the comparison.
    EXPECT_EQ(values["ChopsawDirectory"], file.getParentDirectory().getChildFile("chopsaw").getFullPathName() + "/");
    EXPECT_FALSE(values["DatabaseIpAddress"].isEmpty());

    EXPECT_EQ(mode_of(file), 0600u);
    EXPECT_EQ(mode_of(file.getParentDirectory()), 0700u);
    // Two levels above the file is the xdg folder itself, which the first start also had to
    // create; it must be as private as the folder inside it.
    EXPECT_EQ(mode_of(file.getParentDirectory().getParentDirectory()), 0700u);

    // Later writes replace the file; it must stay private.
    {
        KV::Config settings;
        // The caller's default is empty, so the answer can only come from the value built into
        // Config: that one goes before the caller's.
        EXPECT_EQ(settings.get_string(KV::key::DatabasePassword, {}), "mR7pK26Wf") << "read while the file has none";
        settings.set_string(KV::key::DatabasePassword, "n3w-secret");
    }
    EXPECT_EQ(mode_of(file), 0600u);
    EXPECT_EQ(stored()["DatabasePassword"], "n3w-secret");

    // A settings folder that others may enter is closed to them before anything is written.
    chmod(file.getParentDirectory().getFullPathName().toRawUTF8(), 0755);
    {
        // No setting is changed in this block, so starting and ending a Config must be enough to
        // bring the folder from 0755 back to 0700.
        KV::Config settings;
    }
    EXPECT_EQ(mode_of(file.getParentDirectory()), 0700u);
}

TEST_F(ConfigFile, GettersReadWholeNumbersOnly)
{
    KV::Config settings;
    // Any whole number but 0 reads as true, negative ones included. Blanks around a number are
    // allowed: " 7 " reads as 7, while get_string still gives it with its blanks.
    struct
    {
        const char* text;
        bool as_bool;
        int as_int;
    } cases[] = {{"1", true, 1}, {"2", true, 2}, {"-1", true, -1}, {"0", false, 0}, {" 7 ", true, 7}};
    for (const auto& c : cases)
    {
        settings.set_string("TestValue", c.text);
        // The default passed is the opposite of the expected answer, and 77 below is none of the
        // expected numbers, so a getter that fell back to its default would fail.
        EXPECT_EQ(settings.get_bool("TestValue", !c.as_bool), c.as_bool) << '"' << c.text << '"';
        EXPECT_EQ(settings.get_int("TestValue", 77), c.as_int) << '"' << c.text << '"';
        EXPECT_EQ(settings.get_string("TestValue", "default"), c.text) << '"' << c.text << '"';
    }
    EXPECT_TRUE(settings.get_bool("MissingKey", true));
    EXPECT_FALSE(settings.get_bool("MissingKey", false));
    EXPECT_EQ(settings.get_int("ListWndQuickPickMode", 1), 1);
    EXPECT_EQ(settings.get_string("MissingKey", "fallback"), "fallback");

    settings.set_bool("Flag", true);
    EXPECT_EQ(settings.get_string("Flag", {}), "1");
    settings.set_bool("Flag", false);
    EXPECT_EQ(settings.get_string("Flag", {}), "0");
    settings.set_int("Year", 2024);
    EXPECT_EQ(settings.get_string("Year", {}), "2024");
}

// A stored text that is no number of its setting's kind is never read in part: the setting's
// built-in value is used (the caller's default for a key with none), and the user is told once per
// key, in the log and in a box; the text stays in the file.
TEST_F(ConfigFile, AStoredTextThatIsNoNumberIsSaidOnceAndTheBuiltInValueUsed)
{
    // The expected numbers tell the possible mistakes apart. "12O" ends in a letter: read in part
    // it would give 12, and the caller's default would give 0, but the built-in value is 120.
    // "1000" is above the limit of 999 and also gives 120, so it is not cut down to the limit.
    struct
    {
        const char* key;
        const char* text;
        int as_int;     // get_int with the caller's default 0 (1 for ListWndQuickPickMode)
        bool reported;
        const char* said;
    } ints[] = {
        {KV::key::MetricLimit, "12O", 120, true, "\"Imperial/metric limit\" (MetricLimit)"},
        {KV::key::MetricLimit, "abc", 120, true, "which is not a whole number from 0 to 999. Kelvane uses 120"},
        {KV::key::MetricLimit, "", 120, true, "holds \"\""},
        {KV::key::MetricLimit, "1000", 120, true, "from 0 to 999"},
        {KV::key::MetricLimit, "96", 96, false, ""},
        {KV::key::CutlistRounding, "3.5", 1, true, "from 1 to 6"},
        {KV::key::ListLimitLoad, "5x", 100, true, "\"Percentage of orders to load\""},
        {KV::key::ListAgeOfRecentOrders, "5x", 7, true, "\"Recent orders (age in days)\""},
        {KV::key::ListAgeOfRecentOrders, "30", 30, false, ""},
        {"ListWndQuickPickMode", "2x", 1, true, "which is not a whole number. Kelvane uses 1"},
    };
    // The caller's default is false, so a true for "12abc", "true" or an empty text comes from the
    // built-in value. "1x" must give false, though its first digit alone would read as true.
    // SomeFlag has no built-in value and gets the caller's false.
    struct
    {
        const char* key;
        const char* text;
        bool as_bool;  // get_bool with the caller's default false
        bool reported;
    } bools[] = {
        {KV::key::InvoiceOnSave, "12abc", true, true},  {KV::key::InvoiceOnSave, "true", true, true},
        {KV::key::InvoiceOnSave, "0", false, false},    {KV::key::ShowGreetingJoke, "1x", false, true},
        {KV::key::ShowGreetingJoke, "2", true, false},  {KV::key::FindOldYetModified, "", true, true},
        {"SomeFlag", "0x1", false, true},
    };
    for (const auto& c : ints)
    {
        // A new Config for each case: MetricLimit comes up several times, and each bad text must
        // be reported afresh although an earlier case has already had its message.
        KV::Config settings;
        settings.set_string(c.key, c.text);
        KV::ScopedBoxResponder boxes;
        KVTest::LogCapture log;
        const int fallback = std::string(c.key) == "ListWndQuickPickMode" ? 1 : 0;
        EXPECT_EQ(settings.get_int(c.key, fallback), c.as_int) << c.key << " \"" << c.text << '"';
        // The second, identical read must give the same number without a second box or log line.
        EXPECT_EQ(settings.get_int(c.key, fallback), c.as_int) << c.key << " \"" << c.text << '"';
        const auto told = boxes.requests();
        EXPECT_EQ(told.size(), c.reported ? 1u : 0u) << c.key << " \"" << c.text << "\" is said once or not at all";
        EXPECT_EQ(log.starting_with(std::string("warning|the setting ") + c.key).size(), c.reported ? 1u : 0u)
            << log.text();
        if (c.reported && !told.empty())
        {
            EXPECT_TRUE(told[0].text.contains(c.said) && told[0].text.contains(file.getFullPathName()))
                << told[0].text;
            EXPECT_EQ(told[0].icon, KV::BoxIcon::warning);
        }
        EXPECT_EQ(settings.get_string(c.key, "?"), c.text) << "the stored text stays";
    }
    for (const auto& c : bools)
    {
        KV::Config settings;
        settings.set_string(c.key, c.text);
        KV::ScopedBoxResponder boxes;
        EXPECT_EQ(settings.get_bool(c.key, false), c.as_bool) << c.key << " \"" << c.text << '"';
        EXPECT_EQ(settings.get_bool(c.key, false), c.as_bool) << c.key << " \"" << c.text << '"';
        // An ASSERT, unlike the check of the numbers above, because the next lines take the first
        // request without looking whether there is one.
        ASSERT_EQ(boxes.requests().size(), c.reported ? 1u : 0u) << c.key << " \"" << c.text << '"';
        if (c.reported)
            EXPECT_TRUE(boxes.requests()[0].text.contains("which is not a number (1 for on, 0 for off)"))
                << boxes.requests()[0].text;
    }
}

TEST_F(ConfigFile, ExistingValuesAndLetterCaseAreKept)
{
    write_file("<?xml version=\"1.0\"?>\n<PROPERTIES>"
               "<VALUE name=\"showconfig\" val=\"0\"/>"
               "<VALUE name=\"DATABASETCPPORT\" val=\"not a port\"/>"
               "</PROPERTIES>");
    {
        KV::Config settings;
        EXPECT_FALSE(settings.get_bool(KV::key::ShowConfig, true));
        // get_string does no number check: the text comes back as it stands, though the setting is
        // a port.
        EXPECT_EQ(settings.get_string(KV::key::DatabaseTcpPort, {}), "not a port");
        settings.set_bool(KV::key::ShowConfig, true);
    }
    const auto values = stored();
    // The false makes indexOf compare letter case, unlike the array's own lookup. Position 0 shows
    // that the entry kept its place as well as its name.
    EXPECT_EQ(values.getAllKeys().indexOf("showconfig", false), 0) << "overwritten in place, under its own name";
    EXPECT_EQ(values.getAllKeys().indexOf("ShowConfig", false), -1);
    EXPECT_EQ(values["showconfig"], "1");
    // The same total as after a first start: the 2 entries already there stand for their defaults
    // whatever their case, and 26 are added.
    EXPECT_EQ(values.size(), 28);
}

// A settings file that cannot be read is said (the file and why), copied before anything is written,
// and written over only once the user has acted on it; the built-in settings are used meanwhile.
TEST_F(ConfigFile, AnUnreadableFileIsKeptAndSaidUntilTheUserActs)
{
    // The "cut short" case keeps 20 characters of the second entry, up to name="Datab. The first
    // entry is still complete, yet nothing of it may be used: the file counts as unreadable as a
    // whole.
    const std::string whole = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                              "  <VALUE name=\"DatabaseIpAddress\" val=\"shop-server.lan\"/>\n"
                              "  <VALUE name=\"DatabaseTcpPort\" val=\"6543\"/>\n</PROPERTIES>\n";
    struct
    {
        const char* what;
        std::string content;  // nothing: a folder in the file's place
        const char* why;
    } cases[] = {
        {"cut short", whole.substr(0, whole.find("  <VALUE name=\"DatabaseTcpPort\"") + 20), "it is no complete XML document"},
        {"cut to nothing", "", "it is empty"},
        {"garbage", "\x1f\x8b garbage \xff\xfe not a settings file", "it holds no XML document"},
        {"another document", "<html><body>settings</body></html>", "its outer element is <html>, not <PROPERTIES>"},
        {"a folder", {}, "it is a folder, not a file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Removes the file and the copy left by the previous case; otherwise a copy with other
        // content would already hold the name checked below.
        file.getParentDirectory().deleteRecursively();
        // Told by its label, since its content is empty just like that of "cut to nothing".
        const bool folder = std::string(c.what) == "a folder";
        if (folder)
            ASSERT_TRUE(file.createDirectory());
        else
        {
            file.getParentDirectory().createDirectory();
            // Not through the framework, which deletes a file it is asked to make empty.
            std::ofstream(file.getFullPathName().toStdString(), std::ios::binary) << c.content;
            ASSERT_TRUE(file.existsAsFile());
        }
        const juce::File copy = file.getSiblingFile("Ostravik.unreadable.xml");
        {
            // Captured before the Config is made, so that an error logged while it starts is
            // counted. Asking for the description afterwards must not log a second one.
            KVTest::LogCapture log;
            KV::Config settings;
            EXPECT_TRUE(settings.get_read_failure().startsWith(c.why)) << settings.get_read_failure();
            EXPECT_TRUE(settings.is_file_kept());
            const auto told = settings.describe_read_failure(true);
            EXPECT_TRUE(told.startsWith("The settings file " + file.getFullPathName() + " could not be read: " + c.why))
                << told;
            EXPECT_EQ(log.starting_with("error|the settings file " + file.getFullPathName().toStdString()).size(), 1u)
                << log.text();
            if (folder)
                EXPECT_EQ(settings.get_kept_copy(), juce::File());
            else
            {
                EXPECT_EQ(settings.get_kept_copy(), copy);
                EXPECT_TRUE(told.contains("A copy of the file is kept as " + copy.getFullPathName())) << told;
                EXPECT_EQ(bytes_of(copy), c.content);
                EXPECT_EQ(mode_of(copy), 0600u) << "the copy may hold the password";
            }

            // The built-in settings are used; what the program sets is not written over the file.
            EXPECT_EQ(settings.get_string(KV::key::MetricLimit, {}), "120");
            EXPECT_TRUE(settings.get_bool(KV::key::ShowConfig, false));
            settings.set_bool(KV::key::ShowConfig, true);
            settings.set_string("MainWnd", "state");
            // The changes above stay in memory, and write_now says that it wrote nothing. The end
            // of the block is a second chance to write, so the file is compared only after it.
            EXPECT_FALSE(settings.write_now());
        }
        if (folder)
            EXPECT_TRUE(file.isDirectory());
        else
            EXPECT_EQ(bytes_of(file), c.content)
                << "nothing is written over the file without the user's act";

        // A second start keeps no second copy of the same file; the user's act replaces the file.
        {
            KV::Config settings;
            EXPECT_EQ(settings.get_kept_copy(), folder ? juce::File() : copy);
            settings.set_string(KV::key::DatabaseIpAddress, "typed-again.lan");
            // The address is set before this call, while the file is still kept, and must be in
            // the new file: changes made in the meantime are not lost.
            settings.replace_unreadable_file();
            EXPECT_FALSE(settings.is_file_kept());
        }
        EXPECT_FALSE(file.getSiblingFile("Ostravik.unreadable-2.xml").exists());
        if (folder)
            continue;
        const auto values = stored();
        EXPECT_EQ(values["DatabaseIpAddress"], "typed-again.lan");
        EXPECT_FALSE(values.containsKey("DatabasePassword")) << "the built-in password is never written";
        EXPECT_EQ(bytes_of(copy), c.content) << "the copy stays";
    }
}

TEST_F(ConfigFile, TheUnreadableFileIsSaidInOneBoxNamingItAndTheCopy)
{
    write_file("not a settings file");
    // report_unreadable_settings takes no Config, so the test fills the global one.
    KV::config = std::make_unique<KV::Config>();
    KV::ScopedBoxResponder boxes;
    KV::report_unreadable_settings(true);
    const auto requests = boxes.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].icon, KV::BoxIcon::warning);
    EXPECT_TRUE(requests[0].text.contains(file.getFullPathName()) && requests[0].text.contains("could not be read: it holds no XML document")
                && requests[0].text.contains(file.getSiblingFile("Ostravik.unreadable.xml").getFullPathName())
                && requests[0].text.contains("until you close the settings window"))
        << requests[0].text;
    // Ends the Config before the file is read, which shows that closing it does not write over the
    // text either.
    KV::config.reset();
    EXPECT_EQ(file.loadFileAsString(), "not a settings file");

    // A file that was read is not mentioned.
    file.deleteFile();
    KV::config = std::make_unique<KV::Config>();
    KV::report_unreadable_settings(true);
    KV::config.reset();
    // The responder has been counting since the first report, so 1 means that the second call
    // added no box.
    EXPECT_EQ(boxes.requests().size(), 1u);
}

TEST_F(ConfigFile, OnlyRealChangesNeedWriting)
{
    KV::Config settings;
    // Writes the defaults of the first start, which would otherwise leave the settings waiting to
    // be saved before the test has changed anything.
    ASSERT_TRUE(settings.write_now());
    // The port already has this text by default, so setting it again is no change; 5433 below is
    // one.
    settings.set_string(KV::key::DatabaseTcpPort, "5432");
    EXPECT_FALSE(settings.needsToBeSaved());
    settings.set_int(KV::key::DatabaseTcpPort, 5433);
    EXPECT_TRUE(settings.needsToBeSaved());
}

TEST_F(ConfigFile, KnownKeysGrowWithUseInByteOrder)
{
    KV::Config settings;
    auto keys = KV::Config::known_keys();
    EXPECT_EQ(keys.size(), 31u);
    EXPECT_TRUE(keys.count("HighriseApiToken"));
    EXPECT_TRUE(keys.count("DatabaseCaFile")) << "shown in the settings window though it has no default";

    // Reading a key is enough to make it known, and so is setting one: 31 and these two give 33.
    // The variable holds a copy, so the set has to be fetched again.
    settings.get_int("check_year_for_closed_days", 0);
    settings.set_string("MainWnd", "state");
    keys = KV::Config::known_keys();
    EXPECT_EQ(keys.size(), 33u);
    EXPECT_EQ(*keys.rbegin(), "check_year_for_closed_days") << "lower-case initials sort after upper-case ones";
    EXPECT_EQ(*keys.begin(), "ChatHistoryInDays");
}

TEST_F(ConfigFile, ChopsawFolderIsAnAbsolutePathHere)
{
    const juce::String folder = file.getParentDirectory().getChildFile("chopsaw").getFullPathName() + "/";
    struct
    {
        const char* stored;
        juce::String read;
        // A Windows path, a relative one and an empty text give the default folder with a warning.
        // An absolute path is returned as stored: no closing slash is added or taken away.
        bool warned;
    } cases[] = {{"z:\\Chopsaw", folder, true},
                 {"Chopsaw", folder, true},
                 {"", folder, true},
                 {"/srv/chopsaw", "/srv/chopsaw", false},
                 {"/srv/chopsaw/", "/srv/chopsaw/", false}};
    for (const auto& c : cases)
    {
        KV::Config settings;
        EXPECT_EQ(settings.get_default_chopsaw_directory(), folder);
        settings.set_string(KV::key::ChopsawDirectory, c.stored);
        KVTest::LogCapture log;
        EXPECT_EQ(settings.get_chopsaw_directory(), c.read) << '"' << c.stored << '"';
        // Read twice so that the count below can show that the warning is not repeated.
        EXPECT_EQ(settings.get_chopsaw_directory(), c.read) << '"' << c.stored << '"';
        EXPECT_EQ(log.starting_with("warning|the setting ChopsawDirectory").size(), c.warned ? 1u : 0u)
            << '"' << c.stored << "\" is warned about once, or not at all: " << log.text();
        EXPECT_EQ(settings.get_string(KV::key::ChopsawDirectory, "?"), c.stored) << "the stored value stays";
    }
}
