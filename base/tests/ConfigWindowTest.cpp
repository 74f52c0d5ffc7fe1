/*
 * Drives the settings window from inside the process: a row is looked up by its label in the
 * component tree, edited through its own control, and the outcome is read back from the window,
 * the settings and the log. The fixture gives each test its own folder and settings, while one log
 * file serves the whole program, so LogTail remembers where that file ended and returns only what
 * came later. The usual order is to put special stored texts into the settings, open the window,
 * edit, call store_changes and compare. Two tests also go through closing, one with the window run
 * modally.
 */
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "KVConfig.h"
#include "KVConfigWindow.h"
#include "KVDialogs.h"
#include "KVLogging.h"
#include "OwnTempFolder.h"

namespace
{
    // The log file of this test program, set up once in a folder of its own; each test reads what was
    // added to it while the test ran.
    class LogTail
    {
    public:
        // The statics run their setup for the first LogTail only; each later one just notes the
        // present end of the same file. The file name must be set before read() is called, because
        // read() opens it.
        LogTail()
        {
            // Static so that the exit handler can use it without a capture. It is fully built
            // before std::atexit is called, so it is destroyed only after the handler has run.
            static std::string dir = "/tmp/kvwindowtest.XXXXXX";
            static const std::string path = []
            {
                // mkdtemp writes the chosen name over the X's in the string itself, so dir names
                // the real folder from here on. TMPDIR is set before logging starts, so that the
                // logging setup already finds it.
                mkdtemp(dir.data());
                setenv("TMPDIR", dir.c_str(), 1);
                KV::initialize_logging("KV");
                std::atexit([] { juce::File(dir).deleteRecursively(); });
                return KV::get_log_filename();
            }();
            file = path;
            start = read().size();
        }
        // Both this and the constructor flush before they measure, so records that were still
        // waiting when the LogTail was made count as old and not as added.
        std::string added() const { return read().substr(start); }

    private:
        std::string read() const
        {
            // Records reach the file in batches; what was logged so far is written out first.
            KV::flush_log();
            // A file that is empty or cannot be opened gives an empty text, not an error; start is
            // then 0.
            std::ifstream in(file, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        }
        std::string file;
        std::size_t start = 0;
    };

    // The search moves on by one character after each hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    int count_of(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    // Searches depth first and returns the first hit, or null. A child is tested before its own
    // children, and the parent passed in is never tested itself. Without a matcher the type alone
    // decides. T cannot be deduced from a lambda, so callers name it, which also lets the lambda
    // convert to std::function.
    template <typename T>
    T* find_child(juce::Component& parent, const std::function<bool(T&)>& matches = nullptr)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* c = dynamic_cast<T*>(child); c != nullptr && (!matches || matches(*c)))
                return c;
            if (auto* found = find_child<T>(*child, matches))
                return found;
        }
        return nullptr;
    }

    // googletest builds a new fixture for every test, so edits and stored values do not carry over
    // between tests; within one test, all rounds of a loop share the same settings.
    class SettingsWindow : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            root = KVTest::make_own_temp_folder("kvconfigwnd");
            settings = std::make_unique<KV::Config>(root.getChildFile("Kelvane/Ostravik.xml"));
        }
        void TearDown() override
        {
            // The window works on the settings by reference, so it goes first, then the settings,
            // and the folder that holds their file last.
            window.reset();
            settings.reset();
            root.deleteRecursively();
        }

        // Sections start closed; this opens them all, as a user would before editing. Calling it
        // again in the same test replaces the window, after which pointers and references to the
        // old window's rows and controls are dangling and must be looked up again.
        void open_window()
        {
            // The new window is built before the assignment destroys the old one, so for a moment
            // both exist on the same settings.
            window = std::make_unique<KV::ConfigWindow>(*settings);
            auto& panel = window->get_panel();
            for (int i = 0; i < panel.getSectionNames().size(); ++i)
                panel.setSectionOpen(i, true);
        }

        // Finds a row by its exact label. A reference cannot say "not found", so an unknown label
        // throws, which googletest reports as a failure of the running test with the label in the
        // message.
        juce::PropertyComponent& property(const juce::String& label)
        {
            auto* found = find_child<juce::PropertyComponent>(window->get_panel(), [&](juce::PropertyComponent& p)
                                                              { return p.getName() == label; });
            if (found == nullptr)
                throw std::runtime_error(("no property " + label).toStdString());
            return *found;
        }

        // Types into a text field the way a user does: open its editor, type, leave it.
        juce::String type_into(const juce::String& label, const juce::String& text)
        {
            auto* field = find_child<juce::Label>(property(label));
            EXPECT_NE(field, nullptr) << label;
            field->showEditor();
            auto* editor = field->getCurrentTextEditor();
            EXPECT_NE(editor, nullptr) << label;
            // With everything selected the insertion replaces the old text. It also leaves the
            // field's whole length limit to the new text, where otherwise the old characters would
            // use up part of it.
            editor->selectAll();
            editor->insertTextAtCaret(text);
            // Read while the editor is still open, since hideEditor removes it. The caller gets
            // the text as the field accepted it, which may be shorter than what was passed in.
            const auto typed = editor->getText();
            // False keeps the typed text; true would throw it away and put the old text back.
            field->hideEditor(false);
            return typed;
        }

        // Types into a slider's own text box and leaves it, as a user does.
        void type_into_slider(const juce::String& label, const juce::String& text)
        {
            auto* slider = find_child<juce::Slider>(property(label));
            ASSERT_NE(slider, nullptr) << label;
            // A slider shows its number in a child label, whose editor is opened the same way as
            // that of a text field.
            auto* box = find_child<juce::Label>(*slider);
            ASSERT_NE(box, nullptr) << label;
            box->showEditor();
            auto* editor = box->getCurrentTextEditor();
            ASSERT_NE(editor, nullptr) << label;
            editor->selectAll();
            editor->insertTextAtCaret(text);
            // Leaving the box is what makes the slider read the text, so a refusal or a new value
            // is there once this returns.
            box->hideEditor(false);
        }

        // Made with the fixture, before SetUp, so added() also covers what is logged while the
        // settings are created and prepared.
        LogTail log;
        juce::File root;
        std::unique_ptr<KV::Config> settings;
        std::unique_ptr<KV::ConfigWindow> window;
    };
}

TEST_F(SettingsWindow, SectionsEditorsAndTooltips)
{
    open_window();
    EXPECT_EQ(window->getName(), "Ostravik Kelvane v7.0.1-2382");
    EXPECT_EQ(window->get_panel().getSectionNames(),
              juce::StringArray({"Database Server", "Settings", "Greeting", "Highrise", "List Window",
                                 "Identify Problem Orders"}));
    // Built directly because open_window() would open the sections, and this checks how they
    // start.
    window = std::make_unique<KV::ConfigWindow>(*settings);
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(window->get_panel().isSectionOpen(i)) << "section " << i << " starts closed";

    struct
    {
        const char* label;
        const char* tooltip;
    } samples[] = {
        {"Hostname or IP address", "Name or IP address of the Kelvane database server."},
        {"Password", "Password to access the Kelvane database server."},
        {"Cut list rounding", "The type of rounding to apply to cut list values."},
        {"Include a bit of humour", "Include a dose of daily humour in the greeting message."},
        {"API token", "Highrise -> Settings -> My Info -> API token."},
        {"Percentage of orders to load", "How much of the order database to load into memory, starting with the newest orders."},
        {"Missing invoice or id", "Orders that are on the factory floor but do not have an invoice or invoice id."},
        {"Printer", "Name of the printer queue to print on; empty for the default printer."},
    };
    // The sections are still closed here: their rows are in the component tree all the same, so
    // property() finds them.
    for (const auto& s : samples)
        EXPECT_EQ(property(s.label).getTooltip(), s.tooltip) << s.label;
    EXPECT_EQ(find_child<juce::PropertyComponent>(window->get_panel()) != nullptr, true);
    int properties = 0;
    // A std::function, because a lambda held by auto could not call itself by name. It does not
    // look inside a row once it has counted it, so the controls within a row add nothing.
    std::function<void(juce::Component&)> count = [&](juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (dynamic_cast<juce::PropertyComponent*>(child) != nullptr)
                ++properties;
            else
                count(*child);
        }
    };
    count(window->get_panel());
    // Counts the rows of all six sections together; adding or removing a setting's row changes
    // this number.
    EXPECT_EQ(properties, 32);
}

TEST_F(SettingsWindow, ChangingThePortStoresAndLogsOneLine)
{
    open_window();
    type_into("TCP port", "5433");
    EXPECT_TRUE(window->store_changes());
    EXPECT_EQ(settings->get_string(KV::key::DatabaseTcpPort, {}), "5433");

    const auto added = log.added();
    EXPECT_EQ(count_of(added, "configuration changed: "), 1) << added;
    // The whole line is matched, from the level to the line break, so a change in the log's layout
    // shows up here as well as a wrong value.
    EXPECT_NE(added.find("    info  - configuration changed: DatabaseTcpPort: 5432 -> 5433\n"), std::string::npos) << added;
    // store_changes returns true only if it stored something. The first call has brought the
    // settings level with the window, so the second finds no difference.
    EXPECT_FALSE(window->store_changes()) << "nothing left to store";
}

TEST_F(SettingsWindow, TheDatabaseServersCaFileIsTypedBesideTheOtherDatabaseSettings)
{
    open_window();
    // The fallback "(none)" comes back only if the key is absent; an empty stored value would come
    // back as an empty text.
    EXPECT_EQ(settings->get_string(KV::key::DatabaseCaFile, "(none)"), "(none)") << "no default is written";
    // Compares just the first sentence of the tooltip, full stop included; what follows it may
    // change freely.
    EXPECT_EQ(property("CA certificate file").getTooltip().upToFirstOccurrenceOf(".", true, false),
              "Certificate file (PEM) of the authority that signed the database server's certificate.");
    type_into("CA certificate file", "/etc/kelvane/db-ca.crt");
    EXPECT_TRUE(window->store_changes());
    EXPECT_EQ(settings->get_string(KV::key::DatabaseCaFile, {}), "/etc/kelvane/db-ca.crt");
    // The old value was empty, which is why two spaces stand between the colon and the arrow.
    EXPECT_NE(log.added().find("configuration changed: DatabaseCaFile:  -> /etc/kelvane/db-ca.crt"), std::string::npos)
        << log.added();
}

TEST_F(SettingsWindow, FieldsHoldTheirLengthAtMost)
{
    open_window();
    // 120 characters are more than the longest limit below, 99, so each field has to cut the text.
    const juce::String long_text = juce::String::repeatedString("h", 120);
    struct
    {
        const char* label;
        const char* key;
        int limit;
    } cases[] = {{"Hostname or IP address", KV::key::DatabaseIpAddress, 20},
                 {"TCP port", KV::key::DatabaseTcpPort, 5},
                 {"Chopsaw output directory", KV::key::ChopsawDirectory, 99}};
    for (const auto& c : cases)
    {
        // The limit is checked twice: in the editor while typing, and in the window's value after
        // the field is left. The port field cuts the text to "hhhhh", so it limits length but lets
        // letters in; judging the number is left to the setting's reader.
        EXPECT_EQ(type_into(c.label, long_text).length(), c.limit) << c.label;
        EXPECT_EQ(window->get_value(c.key).toString().length(), c.limit) << c.label;
    }
}

TEST_F(SettingsWindow, SecretsAreMaskedAndNeverLogged)
{
    // Stored before the window opens, so that its field starts with a known old value to look for
    // in the log.
    settings->set_string(KV::key::HighriseApiToken, "tok-old-1234");
    open_window();
    struct
    {
        const char* label;
        const char* key;
        const char* old_value;
        const char* new_value;
    } cases[] = {{"Password", KV::key::DatabasePassword, "mR7pK26Wf", "Sw0rdfish!"},
                 {"API token", KV::key::HighriseApiToken, "tok-old-1234", "tok-new-5678"}};
    for (const auto& c : cases)
    {
        // These rows hold a text editor from the start, so no editor has to be opened first. Nor
        // is the field left before storing: the window's value follows the text as it changes.
        auto* editor = find_child<juce::TextEditor>(property(c.label));
        ASSERT_NE(editor, nullptr) << c.label;
        // A password character of 0 means that the editor shows its text as it is.
        EXPECT_NE(editor->getPasswordCharacter(), 0) << c.label << " is shown in clear";
        EXPECT_EQ(editor->getText(), c.old_value) << c.label;
        editor->selectAll();
        editor->insertTextAtCaret(c.new_value);
    }
    EXPECT_TRUE(window->store_changes());

    // The key must appear, so that the change can be traced, but neither the old nor the new
    // value. The text reaches back to the fixture's construction, so it also covers the set_string
    // call at the top.
    const auto added = log.added();
    for (const auto& c : cases)
    {
        EXPECT_EQ(settings->get_string(c.key, {}), c.new_value) << c.label;
        EXPECT_NE(added.find(std::string("configuration changed: ") + c.key), std::string::npos) << added;
        EXPECT_EQ(added.find(c.old_value), std::string::npos) << added;
        EXPECT_EQ(added.find(c.new_value), std::string::npos) << added;
    }
}

TEST_F(SettingsWindow, ChoicesCheckBoxesAndSliders)
{
    settings->set_string(KV::key::CutlistRounding, "7");      // matches no choice
    settings->set_string(KV::key::ShowGreetingJoke, "true");  // reads as false
    open_window();

    auto* rounding = find_child<juce::ComboBox>(property("Cut list rounding"));
    ASSERT_NE(rounding, nullptr);
    // The stored "7" fits no entry, so nothing is selected, where falling back to the first entry
    // would hide the mismatch. Index 2, the third entry, is stored as "3" below.
    EXPECT_EQ(rounding->getSelectedItemIndex(), -1);
    // The synchronous notification runs the listeners inside the call. No message loop runs in
    // this test, so an asynchronous one would not have reached the window's values by the time
    // store_changes is called.
    rounding->setSelectedItemIndex(2, juce::sendNotificationSync);

    auto* print = find_child<juce::ComboBox>(property("Print method"));
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->getText(), "open with the desktop's program for web pages");

    auto* joke = find_child<juce::ToggleButton>(property("Include a bit of humour"));
    ASSERT_NE(joke, nullptr);
    EXPECT_FALSE(joke->getToggleState()) << "\"true\" is not a number";
    auto* invoice = find_child<juce::ToggleButton>(property("Generate invoice on save"));
    ASSERT_NE(invoice, nullptr);
    EXPECT_TRUE(invoice->getToggleState());
    invoice->setToggleState(false, juce::sendNotificationSync);

    auto* age = find_child<juce::Slider>(property("Recent orders (age in days)"));
    ASSERT_NE(age, nullptr);
    EXPECT_EQ(age->getValue(), 7.0);
    age->setValue(30.0, juce::sendNotificationSync);

    EXPECT_TRUE(window->store_changes());
    EXPECT_EQ(settings->get_string(KV::key::CutlistRounding, {}), "3");
    EXPECT_EQ(settings->get_string(KV::key::InvoiceOnSave, {}), "0");
    EXPECT_EQ(settings->get_string(KV::key::ListAgeOfRecentOrders, {}), "30");
    // The box reads "true" as off, yet it is not written back as "0": only what the user changed
    // is stored.
    EXPECT_EQ(settings->get_string(KV::key::ShowGreetingJoke, {}), "true") << "an untouched box changes nothing";
    EXPECT_EQ(settings->get_string(KV::key::ListLimitLoad, {}), "100") << "an untouched slider changes nothing";

    // The change lines come in byte-wise key order.
    const auto added = log.added();
    const auto rounding_line = added.find("configuration changed: CutlistRounding: 7 -> 3");
    const auto invoice_line = added.find("configuration changed: InvoiceOnSave: 1 -> 0");
    const auto age_line = added.find("configuration changed: ListAgeOfRecentOrders: 7 -> 30");
    ASSERT_NE(rounding_line, std::string::npos) << added;
    ASSERT_NE(invoice_line, std::string::npos) << added;
    ASSERT_NE(age_line, std::string::npos) << added;
    EXPECT_LT(rounding_line, invoice_line);
    EXPECT_LT(invoice_line, age_line);
    // Three edits, three lines. The two set_string calls at the top fall within the same stretch
    // of log and write no such line.
    EXPECT_EQ(count_of(added, "configuration changed: "), 3) << added;
}

// Each stored print method is named by what the program does with it: the page goes to the printer
// queue, or to the desktop's program for web pages.
TEST_F(SettingsWindow, PrintMethodsAreNamedByWhatTheyDo)
{
    struct
    {
        const char* stored;
        const char* shown;
    } methods[] = {{"print", "print on the printer queue (CUPS)"},
                   {"open", "open with the desktop's program for web pages"},
                   {"mshtml", "print on the printer queue (CUPS), as stored by older versions"}};
    for (const auto& m : methods)
    {
        // Set before the window is built, so each round opens a new window on the new stored text
        // and looks the combo box up again.
        settings->set_string(KV::key::PrintMethod, m.stored);
        open_window();
        auto* print = find_child<juce::ComboBox>(property("Print method"));
        ASSERT_NE(print, nullptr);
        EXPECT_EQ(print->getText(), m.shown) << m.stored;
    }
}

TEST_F(SettingsWindow, ShowRunsModallyAndTurnsShowConfigOff)
{
    struct
    {
        const char* what;
        const char* new_port;
        bool changed;
    } cases[] = {{"closed without edits", nullptr, false}, {"port changed", "6000", true}};
    for (const auto& c : cases)
    {
        // Showing the window turns this off, so each round has to turn it on again for the check
        // for "0" to mean something.
        settings->set_bool(KV::key::ShowConfig, true);
        const auto port_before = settings->get_string(KV::key::DatabaseTcpPort, {});
        bool saw_window = false;
        // show_config_window does not return until the window is closed, so the edit and the
        // closing are posted beforehand and run from its modal loop. The captured locals are still
        // alive then, since the call has not yet returned.
        juce::MessageManager::callAsync(
            [&]
            {
                auto* shown = dynamic_cast<KV::ConfigWindow*>(juce::Component::getCurrentlyModalComponent());
                saw_window = shown != nullptr && shown->isVisible();
                if (shown == nullptr)
                    return;
                if (c.new_port != nullptr)
                    shown->get_value(KV::key::DatabaseTcpPort) = c.new_port;
                shown->closeButtonPressed();
            });
        // A tail of its own for each round, as the fixture's log would still hold the lines of
        // earlier rounds. The posted callback cannot have run yet, because no messages have been
        // handled since it was posted.
        LogTail tail;
        // Turning ShowConfig off does not count as a change: without edits the result is false and
        // no change line is logged, though that setting has just gone to "0".
        EXPECT_EQ(settings->show_config_window(), c.changed) << c.what;
        EXPECT_TRUE(saw_window) << c.what;
        EXPECT_EQ(settings->get_string(KV::key::ShowConfig, {}), "0") << c.what;
        EXPECT_EQ(settings->get_string(KV::key::DatabaseTcpPort, {}), c.new_port ? c.new_port : port_before) << c.what;
        EXPECT_EQ(count_of(tail.added(), "configuration changed: "), c.changed ? 1 : 0) << c.what << tail.added();
    }
}

// Every number of the window is read by its setting's reader: a text it refuses turns the field red
// and is said at the window's foot naming the field; the window then refuses to close, says so in a
// box and stores nothing of it. A slider's typed text that is refused leaves its value as it was.
TEST_F(SettingsWindow, NumbersAreReadWholeAndARefusedTextIsNeverStored)
{
    struct
    {
        const char* label;
        const char* key;
        const char* typed;
        const char* refusal;  // null: taken
    } cases[] = {
        {"Imperial/metric limit", KV::key::MetricLimit, "12O", "The Imperial/metric limit \"12O\" is not a whole number from 0 to 999"},
        {"Imperial/metric limit", KV::key::MetricLimit, "abc", "The Imperial/metric limit \"abc\" is not"},
        {"Imperial/metric limit", KV::key::MetricLimit, "", "The Imperial/metric limit \"\" is not"},
        {"Imperial/metric limit", KV::key::MetricLimit, "96", nullptr},
        {"TCP port", KV::key::DatabaseTcpPort, "54x2", "The TCP port \"54x2\" is not a whole number from 1 to 65535"},
        {"TCP port", KV::key::DatabaseTcpPort, "0", "The TCP port \"0\" is not"},
        {"Timeout (in seconds)", KV::key::DatabaseTimeout, "2.5", "The Timeout (in seconds) \"2.5\" is not"},
        {"Chat history (in days)", KV::key::ChatHistoryInDays, "7d", "The Chat history (in days) \"7d\" is not"},
        {"Order history (in days)", KV::key::OrderHistoryInDays, "-3", "The Order history (in days) \"-3\" is not"},
        {"Order history (in days)", KV::key::OrderHistoryInDays, "30", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.label) + " \"" + c.typed + "\"");
        // Taken afresh in each round, because an accepted text from an earlier round stays in the
        // shared settings.
        const auto stored = settings->get_string(c.key, {});
        open_window();
        type_into(c.label, c.typed);
        auto& field = property(c.label);
        // A copy taken before the closing, so it shows that the refusal appears on leaving the
        // field and not only when the user tries to close.
        const auto refusals = window->get_refusals();
        // Has to exist before the close button is pressed, so that it answers and records the box
        // that a refusal brings up.
        KV::ScopedBoxResponder boxes;
        window->closeButtonPressed();
        if (c.refusal == nullptr)
        {
            EXPECT_TRUE(refusals.isEmpty()) << refusals.joinIntoString("|");
            EXPECT_FALSE(window->isVisible()) << "the window closes";
            EXPECT_TRUE(boxes.requests().empty());
            // The hidden window still holds its values, so storing works after closing. The result
            // is true only because "96" and "30" differ from what was stored; an accepted case
            // that repeats the stored value would give false.
            EXPECT_TRUE(window->store_changes());
            EXPECT_EQ(settings->get_string(c.key, {}), c.typed);
            continue;
        }
        ASSERT_EQ(refusals.size(), 1) << refusals.joinIntoString("|");
        EXPECT_TRUE(refusals[0].startsWith(c.refusal)) << refusals[0];
        EXPECT_EQ(field.getTooltip(), refusals[0]) << "the field says why it is red";
        // Username is not edited here, so its background serves as the normal colour to compare
        // with.
        EXPECT_NE(field.findColour(juce::TextPropertyComponent::backgroundColourId),
                  property("Username").findColour(juce::TextPropertyComponent::backgroundColourId));
        EXPECT_TRUE(window->isVisible()) << "a refused field keeps the window open";
        EXPECT_FALSE(window->was_closed_by_user());
        ASSERT_EQ(boxes.requests().size(), 1u);
        EXPECT_TRUE(boxes.requests()[0].text.startsWith(c.refusal)) << boxes.requests()[0].text;
        EXPECT_FALSE(window->store_changes());
        EXPECT_EQ(settings->get_string(c.key, {}), stored) << "a refused text is never stored";
    }

    // A slider's typed text: refused, said, its value unchanged; a number typed after it is taken.
    struct
    {
        const char* label;
        const char* key;
        const char* typed;
        const char* refusal;
        const char* value_after;
    } sliders[] = {
        {"Recent orders (age in days)", KV::key::ListAgeOfRecentOrders, "5x", "The Recent orders (age in days) \"5x\" is not a whole number from 2 to 60", "7"},
        {"Percentage of orders to load", KV::key::ListLimitLoad, "5x", "The Percentage of orders to load \"5x\" is not a whole number from 0 to 100", "100"},
        {"Percentage of orders to load", KV::key::ListLimitLoad, "50", nullptr, "50"},
    };
    // One window serves all the rows, so their order matters. Row three types "50" into the slider
    // that has just refused "5x". The foot label is found by its refusal text, and in that round
    // only the line for "Recent orders" from row one is left to find it by.
    open_window();
    for (const auto& c : sliders)
    {
        SCOPED_TRACE(std::string(c.label) + " \"" + c.typed + "\"");
        type_into_slider(c.label, c.typed);
        // The foot of the window says what is refused now, one line per field.
        const auto said = juce::StringArray::fromLines(find_child<juce::Label>(*window, [](juce::Label& l)
                                                       { return l.getText().contains("is not a whole number"); })
                                                           ->getText());
        const auto about_this = [&](const juce::String& line) { return line.startsWith("The " + juce::String(c.label)); };
        const auto line = std::find_if(said.begin(), said.end(), about_this);
        if (c.refusal == nullptr)
            EXPECT_EQ(line, said.end()) << said.joinIntoString("|") << ": a number typed after a refused text clears it";
        else
        {
            ASSERT_NE(line, said.end()) << said.joinIntoString("|");
            EXPECT_TRUE(line->startsWith(c.refusal)) << *line;
        }
        // "5x" must leave 7 in place and not become 5, the number it starts with. Both the
        // window's value and the slider are checked, as they could drift apart.
        EXPECT_EQ(window->get_value(c.key).toString(), c.value_after);
        EXPECT_EQ(find_child<juce::Slider>(property(c.label))->getValue(), juce::String(c.value_after).getDoubleValue());
    }
}

// The check boxes and sliders show a stored text that is no number of its kind as the setting's
// built-in value, never as the number it starts with; untouched, the text stays as stored.
TEST_F(SettingsWindow, StoredTextsThatAreNoNumbersShowTheBuiltInValue)
{
    // Each text is chosen so that reading only its leading number would give a different result:
    // "0x" would be off instead of on, "12abc" on instead of off, and "45x" would show 45, which
    // lies within the slider's range, instead of 7.
    settings->set_string(KV::key::InvoiceOnSave, "0x");          // built-in: on
    settings->set_string(KV::key::ShowGreetingJoke, "12abc");    // built-in: off
    settings->set_string(KV::key::ListAgeOfRecentOrders, "45x"); // built-in: 7
    settings->set_string(KV::key::MetricLimit, "12O");
    open_window();
    EXPECT_TRUE(find_child<juce::ToggleButton>(property("Generate invoice on save"))->getToggleState());
    EXPECT_FALSE(find_child<juce::ToggleButton>(property("Include a bit of humour"))->getToggleState());
    EXPECT_EQ(find_child<juce::Slider>(property("Recent orders (age in days)"))->getValue(), 7.0);
    const auto refusals = window->get_refusals();
    // Only the text field reports a refusal. The check boxes and the slider fall back to their
    // built-in values without one.
    ASSERT_EQ(refusals.size(), 1) << refusals.joinIntoString("|");
    EXPECT_TRUE(refusals[0].startsWith("The Imperial/metric limit \"12O\" is not")) << "a stored text is shown red too";

    KV::ScopedBoxResponder boxes;
    window->closeButtonPressed();
    EXPECT_FALSE(window->isVisible()) << "a text nobody typed does not keep the window open";
    // The built-in values on show are not taken for edits, so there is nothing to store and the
    // odd texts survive unchanged.
    EXPECT_FALSE(window->store_changes());
    EXPECT_EQ(settings->get_string(KV::key::MetricLimit, {}), "12O");
    EXPECT_EQ(settings->get_string(KV::key::InvoiceOnSave, {}), "0x");
}
