#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "KVConfig.h"
#include "KVConfigWindow.h"
#include "KVLogging.h"

namespace
{
    // The log file of this test program, set up once in a folder of its own; each test reads what was
    // added to it while the test ran.
    class LogTail
    {
    public:
        LogTail()
        {
            static std::string dir = "/tmp/kvwindowtest.XXXXXX";
            static const std::string path = []
            {
                mkdtemp(dir.data());
                setenv("TMPDIR", dir.c_str(), 1);
                KV::initialize_logging("KV");
                std::atexit([] { juce::File(dir).deleteRecursively(); });
                return KV::get_log_filename();
            }();
            file = path;
            start = read().size();
        }
        std::string added() const { return read().substr(start); }

    private:
        std::string read() const
        {
            // Records reach the file in batches; what was logged so far is written out first.
            KV::flush_log();
            std::ifstream in(file, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        }
        std::string file;
        std::size_t start = 0;
    };

    int count_of(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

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

    class SettingsWindow : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            root = juce::File::createTempFile("kvconfigwnd");
            root.createDirectory();
            settings = std::make_unique<KV::Config>(root.getChildFile("Kelvane/Ostravik.xml"));
        }
        void TearDown() override
        {
            window.reset();
            settings.reset();
            root.deleteRecursively();
        }

        void open_window()
        {
            window = std::make_unique<KV::ConfigWindow>(*settings);
            auto& panel = window->get_panel();
            for (int i = 0; i < panel.getSectionNames().size(); ++i)
                panel.setSectionOpen(i, true);
        }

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
            editor->selectAll();
            editor->insertTextAtCaret(text);
            const auto typed = editor->getText();
            field->hideEditor(false);
            return typed;
        }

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
    for (const auto& s : samples)
        EXPECT_EQ(property(s.label).getTooltip(), s.tooltip) << s.label;
    EXPECT_EQ(find_child<juce::PropertyComponent>(window->get_panel()) != nullptr, true);
    int properties = 0;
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
    EXPECT_NE(added.find("    info  - configuration changed: DatabaseTcpPort: 5432 -> 5433\n"), std::string::npos) << added;
    EXPECT_FALSE(window->store_changes()) << "nothing left to store";
}

TEST_F(SettingsWindow, TheDatabaseServersCaFileIsTypedBesideTheOtherDatabaseSettings)
{
    open_window();
    EXPECT_EQ(settings->get_string(KV::key::DatabaseCaFile, "(none)"), "(none)") << "no default is written";
    EXPECT_EQ(property("CA certificate file").getTooltip().upToFirstOccurrenceOf(".", true, false),
              "Certificate file (PEM) of the authority that signed the database server's certificate.");
    type_into("CA certificate file", "/etc/kelvane/db-ca.crt");
    EXPECT_TRUE(window->store_changes());
    EXPECT_EQ(settings->get_string(KV::key::DatabaseCaFile, {}), "/etc/kelvane/db-ca.crt");
    EXPECT_NE(log.added().find("configuration changed: DatabaseCaFile:  -> /etc/kelvane/db-ca.crt"), std::string::npos)
        << log.added();
}

TEST_F(SettingsWindow, FieldsHoldTheirLengthAtMost)
{
    open_window();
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
        EXPECT_EQ(type_into(c.label, long_text).length(), c.limit) << c.label;
        EXPECT_EQ(window->get_value(c.key).toString().length(), c.limit) << c.label;
    }
}

TEST_F(SettingsWindow, SecretsAreMaskedAndNeverLogged)
{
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
        auto* editor = find_child<juce::TextEditor>(property(c.label));
        ASSERT_NE(editor, nullptr) << c.label;
        EXPECT_NE(editor->getPasswordCharacter(), 0) << c.label << " is shown in clear";
        EXPECT_EQ(editor->getText(), c.old_value) << c.label;
        editor->selectAll();
        editor->insertTextAtCaret(c.new_value);
    }
    EXPECT_TRUE(window->store_changes());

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
    EXPECT_EQ(rounding->getSelectedItemIndex(), -1);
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
        settings->set_bool(KV::key::ShowConfig, true);
        const auto port_before = settings->get_string(KV::key::DatabaseTcpPort, {});
        bool saw_window = false;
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
        LogTail tail;
        EXPECT_EQ(settings->show_config_window(), c.changed) << c.what;
        EXPECT_TRUE(saw_window) << c.what;
        EXPECT_EQ(settings->get_string(KV::key::ShowConfig, {}), "0") << c.what;
        EXPECT_EQ(settings->get_string(KV::key::DatabaseTcpPort, {}), c.new_port ? c.new_port : port_before) << c.what;
        EXPECT_EQ(count_of(tail.added(), "configuration changed: "), c.changed ? 1 : 0) << c.what << tail.added();
    }
}
