// The print dialog of a saved order, over a sample database of the test's own: its buttons and the
// saved page selection, the toggles an order enables, and printing and exporting reached as a user
// does (CTRL+P in the order editor, then a click on a button of the call-out). The print commands are
// stand-in programs that record their arguments; boxes are answered through the dialog layer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CacheDatabaseFixture.h"
#include "GuiTestSupport.h"
#include "KVConfig.h"
#include "KVChildProcess.h"
#include "KVDialogs.h"
#include "KVKeyPresses.h"
#include "KvProcessSupport.h"
#include "MainComponent.h"
#include "MainWnd.h"
#include "OrderComponent.h"
#include "OrderPrintRun.h"
#include "PagePrinting.h"
#include "PrintComponent.h"
#include "PrintPages.h"
#include "PrintStandIns.h"
#include "TestDb.h"

namespace
{
    std::string flags_text(const KV::PageFlags& flags)
    {
        std::string text;
        for (std::size_t i = 0; i < flags.size(); ++i)
            if (flags[i])
                text += std::to_string(i + 1) + " ";
        return text;
    }

    /// A left click on `component` through the window that shows it, as the mouse gives it.
    void click(juce::Component& component)
    {
        auto* peer = component.getPeer();
        ASSERT_NE(peer, nullptr);
        const auto at = peer->globalToLocal(component.getScreenBounds().getCentre().toFloat());
        const auto now = juce::Time::currentTimeMillis();
        for (const auto& [mods, time] : {std::pair{juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), now},
                                         std::pair{juce::ModifierKeys(), now + 20}})
            peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                   juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                   time);
    }

    /// Delivers messages until `condition` holds or a minute has passed; the condition's last answer.
    bool run_messages_until(const std::function<bool()>& condition)
    {
        const auto end = juce::Time::getMillisecondCounter() + 60000;
        while (!condition() && juce::Time::getMillisecondCounter() < end)
            KV::test::run_messages(20);
        return condition();
    }

    /// What happened to the print dialog's call-out while a test acted on it.
    struct CallOutVisit
    {
        bool shown = false;
        bool closed_by_dialog = false;
    };

    /// Once the print dialog's call-out is up (the order editor runs its modal loop meanwhile): `act`
    /// on the dialog, wait until the order's print run (if `act` started one and `wait_for_run`) is
    /// over, then note whether the dialog closed its call-out, and close it when it did not.
    void when_dialog_shown(std::function<void(KV::PrintComponent&)> act, CallOutVisit& visit, std::uint64_t order_id,
                           bool wait_for_run, int tries = 200)
    {
        juce::MessageManager::callAsync([act, &visit, order_id, wait_for_run, tries] {
            auto* box = dynamic_cast<juce::CallOutBox*>(juce::Component::getCurrentlyModalComponent());
            KV::PrintComponent* dialog = nullptr;
            if (box != nullptr)
                for (auto* child : box->getChildren())
                    if ((dialog = dynamic_cast<KV::PrintComponent*>(child)) != nullptr)
                        break;
            if (dialog == nullptr)
            {
                if (tries > 0)
                    when_dialog_shown(act, visit, order_id, wait_for_run, tries - 1);
                else if (auto* modal = juce::Component::getCurrentlyModalComponent())
                    modal->exitModalState(0);
                return;
            }
            visit.shown = true;
            act(*dialog);
            if (wait_for_run)
            {
                EXPECT_TRUE(run_messages_until([order_id] { return !KV::PrintComponent::is_printing(order_id); }))
                    << "the print run ends";
            }
            visit.closed_by_dialog = juce::Component::getCurrentlyModalComponent() != box;
            if (!visit.closed_by_dialog)
                box->exitModalState(0);
        });
    }

    class PrintDialog : public KVTest::CachesDatabaseTest
    {
    protected:
        void SetUp() override
        {
            CachesDatabaseTest::SetUp();
            db->load_all_lookup_tables();
            KV::test::ensure_look_and_feel();
            window.setSize(1000, 600);
            window.addAndMakeVisible(area);
            area.setBounds(0, 0, 1000, 600);
            // Warnings of a fresh order are answered as the user who prints anyway.
            answers = std::make_unique<KV::ScopedBoxResponder>([](const KV::BoxRequest& box) {
                const int print = box.button_index("Print Anyway");
                return print >= 0 ? print : box.buttons.size() - 1;
            });
            for (const auto& file : export_folder().findChildFiles(juce::File::findFiles, false, "*"))
                file.deleteFile();
            KV::config->set_string(KV::key::PrintMethod, "print");
            KV::config->set_string(KV::key::Printer, "Shop floor");
            KV::config->set_string(KV::key::PrintRenderCommand,
                                   KV::format_argument_vector({"kv-render", "{html}", "{pdf}"}));
            KV::config->set_string(KV::key::PrintSpoolCommand,
                                   KV::format_argument_vector({"kv-spool", "{printer}", "--", "{pdf}"}));
        }

        void TearDown() override
        {
            // No run of a test goes on into the next: its stand-ins and thread end here at the latest.
            for (const auto id : opened)
                EXPECT_TRUE(run_messages_until([id] { return !KV::PrintComponent::is_printing(id); }));
            answers.reset();
            area.closeAllDocumentsAsync(false, nullptr);
            CachesDatabaseTest::TearDown();
        }

        static juce::File export_folder() { return juce::File(KV::get_html_export_path()); }

        KV::OrderComponent& open_saved_order()
        {
            const auto id = std::stoull(value("INSERT INTO kelvane.orders DEFAULT VALUES RETURNING id"));
            auto editor = std::make_unique<KV::OrderComponent>(id);
            auto& shown = *editor;
            EXPECT_TRUE(area.add_order_document(std::move(editor), juce::Colours::white));
            opened.push_back(id);
            return shown;
        }

        /// Presses CTRL+P with the keyboard focus in the editor's shown page, as a user does; `act`
        /// runs on the dialog once its call-out is up.
        CallOutVisit press_ctrl_p(KV::OrderComponent& editor, std::function<void(KV::PrintComponent&)> act,
                                  bool wait_for_run = true)
        {
            auto* page = editor.get_shown_page();
            EXPECT_NE(page, nullptr);
            if (page != nullptr)
                page->grabKeyboardFocus();
            CallOutVisit visit;
            when_dialog_shown(std::move(act), visit, editor.get_order_id(), wait_for_run);
            window.press(KV::key_presses().ctrl_p);
            EXPECT_TRUE(visit.shown) << "CTRL+P shows the print dialog";
            return visit;
        }

        /// The order's history rows of the event 'printed', oldest first.
        std::vector<std::string> printed_rows(std::uint64_t id)
        {
            std::vector<std::string> rows;
            pqxx::nontransaction t(direct());
            for (const auto& row : t.exec("SELECT description FROM kelvane.order_history WHERE event='printed' AND orders_id="
                                          + std::to_string(id) + " ORDER BY id"))
                rows.push_back(row[0].c_str());
            return rows;
        }

        /// The 'printed' rows a print of `pages` adds: one for each page whose file the export kept.
        std::vector<std::string> expected_rows(std::uint64_t id, const std::vector<int>& pages)
        {
            std::vector<std::string> rows;
            for (const int page : pages)
                if (juce::File(KV::get_page_filename(id, page)).existsAsFile())
                    rows.push_back((page == KV::chopsaw_page ? "exported " : "printed ") + KV::get_page_name(page));
            return rows;
        }

        /// Prints through the default spooler (lp) to no Printer named: the system's default queue is
        /// asked for first.
        static void print_to_the_default_printer()
        {
            KV::config->set_string(KV::key::Printer, "");
            KV::config->set_string(KV::key::PrintSpoolCommand, "");
        }

        /// The programs run, in order.
        static std::vector<std::string> programs(const KVTest::PrintStandIns& stand_ins)
        {
            std::vector<std::string> names;
            for (const auto& call : stand_ins.calls())
                names.push_back(call.at(0));
            return names;
        }

        /// The page files each rendering was given, in order.
        static std::vector<std::string> rendered(const KVTest::PrintStandIns& stand_ins)
        {
            std::vector<std::string> files;
            for (const auto& call : stand_ins.calls())
                if (call.at(0) == "kv-render")
                    files.push_back(call.at(1));
            return files;
        }

        /// The boxes whose title begins with `start`: "title|text" each.
        std::vector<std::string> boxes_titled(const juce::String& start) const
        {
            std::vector<std::string> found;
            for (const auto& box : answers->requests())
                if (box.title.startsWith(start))
                    found.push_back(box.title.toStdString() + "|" + box.text.toStdString());
            return found;
        }

        /// The titles of the boxes that only tell (their one button OK), in order.
        std::vector<std::string> message_box_titles() const
        {
            std::vector<std::string> titles;
            for (const auto& box : answers->requests())
                if (box.buttons.size() == 1)
                    titles.push_back(box.title.toStdString());
            return titles;
        }

        std::unique_ptr<KV::ScopedBoxResponder> answers;
        std::vector<std::uint64_t> opened;
        KV::test::FocusWindow window;
        KV::MainComponent area;
    };
}

TEST_F(PrintDialog, ItShowsNineteenButtonsAndKeepsTheSelectionHoweverItCloses)
{
    auto& editor = open_saved_order();
    KV::config->set_string("CustomPrinting", "'work order' 'panel cut list' 'chopsaw fcl' ");
    {
        KV::PrintComponent dialog(editor);
        EXPECT_EQ(dialog.getName(), "print");
        EXPECT_EQ(dialog.getText(), "print");
        EXPECT_EQ(dialog.getBounds(), juce::Rectangle<int>(0, 0, 570, 350));
        EXPECT_EQ(dialog.print_all.getBounds(), juce::Rectangle<int>(10, 20, 290, 24));
        EXPECT_EQ(dialog.print_all_but_confirmation.getBounds(), juce::Rectangle<int>(10, 78, 290, 24));
        EXPECT_EQ(dialog.custom.getBounds(), juce::Rectangle<int>(310, 12, 250, 332));
        EXPECT_EQ(dialog.page_toggles[0].getBounds(), juce::Rectangle<int>(320, 30, 230, 20));
        EXPECT_EQ(dialog.page_toggles[13].getBounds(), juce::Rectangle<int>(320, 30 + 13 * 20, 230, 20));
        EXPECT_EQ(dialog.print_selected.getBounds(), juce::Rectangle<int>(320, 30 + 14 * 20 + 4, 230, 24));
        EXPECT_EQ(dialog.export_only.getBounds(), juce::Rectangle<int>(10, 115, 290, 24));
        EXPECT_EQ(dialog.page_toggles[7].getButtonText(), "dovetail drawer box cut list");
        EXPECT_EQ(dialog.export_only.getButtonText(), "Export (but don't print)");

        EXPECT_EQ(flags_text(dialog.get_toggled_pages()), "1 4 14 ");
        EXPECT_EQ(flags_text(dialog.get_enabled_pages()), "1 2 11 12 13 ") << "an order without lines enables no list";
        EXPECT_TRUE(dialog.print_selected.isEnabled());
        // Unticking page 1 by a click leaves only pages the order cannot fill, yet page 14 counts.
        dialog.page_toggles[0].setToggleState(false, juce::sendNotificationSync);
        EXPECT_TRUE(dialog.print_selected.isEnabled());
        dialog.page_toggles[13].setToggleState(false, juce::sendNotificationSync);
        EXPECT_FALSE(dialog.print_selected.isEnabled()) << "the disabled panel cut list does not count";
        dialog.page_toggles[10].setToggleState(true, juce::sendNotificationSync);
        EXPECT_TRUE(dialog.print_selected.isEnabled());
    }
    EXPECT_EQ(KV::config->get_string("CustomPrinting", "?"), "'panel cut list' 'packing slip' ")
        << "a disabled toggle is stored with its state";

    struct
    {
        const char* saved;
        bool can_print_selected;
    } cases[] = {{"", false}, {"'panel cut list' 'assembly list' ", false}, {"'chopsaw fcl' ", true},
                 {"'invoice report' ", true}};
    for (const auto& c : cases)
    {
        KV::config->set_string("CustomPrinting", c.saved);
        KV::PrintComponent dialog(editor);
        EXPECT_EQ(dialog.print_selected.isEnabled(), c.can_print_selected) << c.saved;
    }

    // Closed without any button: the toggles clicked meanwhile are kept.
    KV::config->set_string("CustomPrinting", "");
    const auto visit = press_ctrl_p(editor, [](KV::PrintComponent& dialog) { click(dialog.page_toggles[1]); });
    EXPECT_FALSE(visit.closed_by_dialog);
    EXPECT_EQ(KV::config->get_string("CustomPrinting", "?"), "'confirmation copy' ");
}

TEST_F(PrintDialog, AtTheMainWindowsLeastSizeEveryButtonOfTheDialogShows)
{
    window.setSize(KV::MainWnd::least_width, KV::MainWnd::least_height);
    area.setBounds(window.getLocalBounds());
    auto& editor = open_saved_order();
    std::vector<std::string> cut_off;
    const auto visit = press_ctrl_p(
        editor,
        [this, &cut_off](KV::PrintComponent& dialog) {
            std::vector<juce::Button*> buttons{&dialog.print_all, &dialog.print_confirmation,
                                               &dialog.print_all_but_confirmation, &dialog.print_selected,
                                               &dialog.export_only};
            for (auto& toggle : dialog.page_toggles)
                buttons.push_back(&toggle);
            for (auto* button : buttons)
            {
                const auto shown = window.getLocalArea(button, button->getLocalBounds());
                if (!button->isShowing() || !window.getLocalBounds().contains(shown))
                    cut_off.push_back(button->getButtonText().toStdString() + " at " + shown.toString().toStdString());
            }
        },
        false);
    EXPECT_TRUE(visit.shown);
    EXPECT_EQ(cut_off, std::vector<std::string>{}) << "in a window of " << window.getBounds().toString();
}

TEST_F(PrintDialog, PrintAllPrintsEveryKeptPageWithItsRowAndClosesTheCallOut)
{
    auto& editor = open_saved_order();
    const auto id = editor.get_order_id();
    KVTest::PrintStandIns stand_ins;
    stand_ins.add("kv-render", 0);
    stand_ins.add("kv-spool", 0);
    const auto visit = press_ctrl_p(editor, [](KV::PrintComponent& dialog) { click(dialog.print_all); });
    EXPECT_TRUE(visit.closed_by_dialog);

    std::vector<int> all;
    for (int page = KV::first_page; page <= KV::last_page; ++page)
        all.push_back(page);
    const auto expected = expected_rows(id, all);
    ASSERT_FALSE(expected.empty()) << "the work order at least has content";
    EXPECT_EQ(printed_rows(id), expected);
    std::vector<std::string> files;
    for (int page = KV::first_page; page < KV::chopsaw_page; ++page)
        if (juce::File(KV::get_page_filename(id, page)).existsAsFile())
            files.push_back(KV::get_page_filename(id, page));
    EXPECT_EQ(rendered(stand_ins), files);
    for (const auto& call : stand_ins.calls())
    {
        if (call.at(0) == "kv-spool")
        {
            EXPECT_EQ((std::vector<std::string>{call.at(1), call.at(2)}), (std::vector<std::string>{"-d", "Shop floor"}));
        }
    }
    EXPECT_EQ(editor.history_tab.getNumRows(), std::stoi(value("SELECT count(*) FROM kelvane.order_history WHERE orders_id="
                                                                + std::to_string(id))))
        << "the history tab shows the new rows";
}

TEST_F(PrintDialog, FailedPagesAreShownInOneBoxGetNoRowAndTheOtherPagesStillPrint)
{
    auto& editor = open_saved_order();
    const auto id = editor.get_order_id();
    KVTest::PrintStandIns stand_ins;
    // The renderer fails on the work order and the packing slip, each time saying why on its last line.
    stand_ins.add_script("kv-render", "case \"$1\" in *-01_*|*-11_*) echo 'reading the page' >&2; "
                                      "echo \"kv-render: no page in ${1##*/}\" >&2; exit 2;; esac");
    stand_ins.add("kv-spool", 0);
    stand_ins.add("xdg-open", 0);
    answers->clear();
    const auto visit = press_ctrl_p(editor, [](KV::PrintComponent& dialog) { click(dialog.print_all_but_confirmation); });
    EXPECT_FALSE(visit.closed_by_dialog) << "the dialog stays open after a failure";

    std::string text = "Error detected while attempting to print these pages for order #" + std::to_string(id) + ":\r\n";
    for (const int page : {1, 11})
        text += "\r\n- " + KV::get_page_name(page) + ": kv-render: no page in "
                + juce::File(KV::get_page_filename(id, page)).getFileName().toStdString();
    text += "\r\n\r\nThe page files are in " + KV::get_html_export_path()
            + "\r\nThe log file (F4) has each command's whole message.";
    EXPECT_EQ(boxes_titled("Failed"), std::vector<std::string>{"Failed to print order #" + std::to_string(id) + "|" + text});
    auto expected = expected_rows(id, {3, 4, 5, 6, 7, 8, 9, 10, 12, 14});
    EXPECT_EQ(printed_rows(id), expected) << "committed with the pages that printed, none for the failed ones";
    ASSERT_FALSE(rendered(stand_ins).empty());
    EXPECT_EQ(rendered(stand_ins).front(), KV::get_page_filename(id, 1));
    EXPECT_GT(rendered(stand_ins).size(), 2u) << "the pages after the failed one are printed"
        << juce::File(stand_ins.log_path()).loadFileAsString();
}

TEST_F(PrintDialog, WithNoPrinterThePagesAreExportedNothingIsRenderedAndOneBoxSaysSo)
{
    auto& editor = open_saved_order();
    const auto id = editor.get_order_id();
    print_to_the_default_printer();
    KVTest::PrintStandIns stand_ins;
    stand_ins.add_script("lpstat", "echo 'no system default destination'");
    stand_ins.add_script("lp", "echo 'lp: Error - No default destination.' >&2; exit 1");
    stand_ins.add("kv-render", 0);
    stand_ins.add("xdg-open", 0);
    answers->clear();
    const auto visit = press_ctrl_p(editor, [](KV::PrintComponent& dialog) { click(dialog.print_all); });
    EXPECT_FALSE(visit.closed_by_dialog);

    EXPECT_EQ(message_box_titles(), std::vector<std::string>{"No printer for order #" + std::to_string(id)})
        << "one box, nothing else";
    EXPECT_EQ(boxes_titled("No printer"),
              std::vector<std::string>{"No printer for order #" + std::to_string(id)
                                       + "|No printer is set up. Set \"Printer\" in the settings window (F2), or give "
                                         "the system a default printer."});
    EXPECT_EQ(programs(stand_ins), std::vector<std::string>{"lpstat"}) << "asked before anything is rendered";
    EXPECT_TRUE(juce::File(KV::get_page_filename(id, 1)).existsAsFile()) << "the pages are exported all the same";
    EXPECT_TRUE(printed_rows(id).empty());

    // A printer named in the settings is taken as it is: the spooler is asked to print there.
    KV::config->set_string(KV::key::Printer, "Shop floor");
    stand_ins.add("lp", 0);
    answers->clear();
    EXPECT_TRUE(press_ctrl_p(editor, [](KV::PrintComponent& dialog) { click(dialog.print_confirmation); })
                    .closed_by_dialog);
    EXPECT_TRUE(message_box_titles().empty());
    EXPECT_EQ(printed_rows(id), expected_rows(id, {2, 13}));
}

namespace
{
    /// Sets variables of the environment while it lives (a name without a text is removed), then puts
    /// back what was there.
    class ScopedEnvironment
    {
    public:
        explicit ScopedEnvironment(std::vector<std::pair<std::string, std::optional<std::string>>> values)
        {
            for (const auto& [name, value] : values)
            {
                const char* old = std::getenv(name.c_str());
                saved.emplace_back(name, old == nullptr ? std::nullopt : std::optional<std::string>(old));
                set(name, value);
            }
        }
        ~ScopedEnvironment()
        {
            for (const auto& [name, value] : saved)
                set(name, value);
        }
        ScopedEnvironment(const ScopedEnvironment&) = delete;
        ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    private:
        static void set(const std::string& name, const std::optional<std::string>& value)
        {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    };

}

TEST_F(PrintDialog, OnADesktopInAnotherLanguageTheDefaultPrinterIsFoundAndThePagesAreSpooled)
{
    auto& editor = open_saved_order();
    const auto id = editor.get_order_id();
    print_to_the_default_printer();
    KVTest::PrintStandIns stand_ins;
    // lpstat answers in the desktop's language unless it runs in the C locale with no LANGUAGE.
    stand_ins.add_script("lpstat", "if [ \"$LC_ALL\" = C ] && [ -z \"${LANGUAGE+set}\" ]; then "
                                   "echo 'system default destination: shop'; "
                                   "else echo 'systemvoreingestelltes Ziel: shop'; fi");
    stand_ins.add("lp", 0);
    stand_ins.add("kv-render", 0);
    const ScopedEnvironment german({{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", "de_DE:de"}});
    answers->clear();
    const auto visit = press_ctrl_p(editor, [](KV::PrintComponent& dialog) { click(dialog.print_confirmation); });
    EXPECT_TRUE(visit.closed_by_dialog);
    EXPECT_TRUE(message_box_titles().empty()) << "no \"No printer\" box";

    std::vector<std::string> expected = {"lpstat"};
    for (const int page : {2, 13})
        if (juce::File(KV::get_page_filename(id, page)).existsAsFile())
            expected.insert(expected.end(), {"kv-render", "lp"});
    EXPECT_EQ(programs(stand_ins), expected);
    for (const auto& call : stand_ins.calls())
        if (call.at(0) == "lp")
        {
            EXPECT_EQ(call.at(1), "--") << "spooled to the default printer";
        }
    EXPECT_EQ(printed_rows(id), expected_rows(id, {2, 13}));
}

TEST_F(PrintDialog, APrintSystemThatDoesNotAnswerGivesOneBoxAfterTheLimitAndNothingIsRendered)
{
    auto& editor = open_saved_order();
    const auto id = editor.get_order_id();
    print_to_the_default_printer();
    KVTest::PrintStandIns stand_ins;
    // lpstat waits for a print server that does not answer, in a program of its own.
    const auto pids = stand_ins.folder.getChildFile("pids").getFullPathName().toStdString();
    stand_ins.add_script("lpstat", "echo $$ >> '" + pids + "'; sleep 600 & echo $! >> '" + pids + "'; wait");
    stand_ins.add("lp", 0);
    stand_ins.add("kv-render", 0);
    answers->clear();
    const auto started = std::chrono::steady_clock::now();
    const auto visit = press_ctrl_p(editor, [](KV::PrintComponent& dialog) {
        click(dialog.print_all);
        EXPECT_FALSE(dialog.print_all.isEnabled()) << "while the print system is asked";
    });
    EXPECT_FALSE(visit.closed_by_dialog);
    EXPECT_GE(std::chrono::steady_clock::now() - started, KV::print_queue_time_limit) << "the box comes after the limit";

    EXPECT_EQ(message_box_titles(), std::vector<std::string>{"No answer from the print system for order #" + std::to_string(id)})
        << "one box, nothing else";
    EXPECT_EQ(boxes_titled("No answer")[0].substr(boxes_titled("No answer")[0].find('|') + 1),
              "The print system did not answer within 10 seconds, so nothing was printed. Check that the print "
              "service is running, then print again.");
    EXPECT_EQ(programs(stand_ins), std::vector<std::string>{"lpstat"}) << "nothing rendered";
    EXPECT_TRUE(printed_rows(id).empty());
    ASSERT_EQ(stand_ins.process_ids("pids").size(), 2u);
    for (const int pid : stand_ins.process_ids("pids"))
        EXPECT_TRUE(KVTest::has_ended(pid)) << "lpstat and what it started are stopped: " << pid;
}

namespace
{
    /// Printing the work order alone (the saved selection) through a renderer that takes its time: it
    /// notes that it started, notes how many sessions of `database` sit idle inside a transaction, and
    /// waits (at most 30 s) for the test to let it go.
    struct SlowRenderer
    {
        explicit SlowRenderer(const std::string& database)
            : started(stand_ins.folder.getChildFile("started")), release(stand_ins.folder.getChildFile("release")),
              idle(stand_ins.folder.getChildFile("idle")), finished(stand_ins.folder.getChildFile("finished"))
        {
            KV::config->set_string("CustomPrinting", "'work order' ");
            stand_ins.add("kv-spool", 0);
            const std::string admin = KVTest::env_or_fail("PGTMP_ADMIN_CONNINFO");
            stand_ins.add_script(
                "kv-render",
                "touch '" + path(started) + "'\n"
                "psql '" + admin + "' -Atc \"SELECT count(*) FROM pg_stat_activity WHERE datname='" + database
                    + "' AND state LIKE 'idle in transaction%'\" > '" + path(idle) + "'\n"
                "i=0; while [ ! -e '" + path(release) + "' ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done\n"
                "touch '" + path(finished) + "'");
        }
        /// Lets a renderer that still waits go, and waits for it to end, so that none outlives the test
        /// (even one that failed half-way).
        ~SlowRenderer()
        {
            release.create();
            const auto end = juce::Time::getMillisecondCounter() + 40000;
            while (started.exists() && !finished.exists() && juce::Time::getMillisecondCounter() < end)
                juce::Thread::sleep(20);
        }
        SlowRenderer(const SlowRenderer&) = delete;
        SlowRenderer& operator=(const SlowRenderer&) = delete;

        static std::string path(const juce::File& file) { return file.getFullPathName().toStdString(); }

        KVTest::PrintStandIns stand_ins;
        juce::File started, release, idle, finished;
    };
}

TEST_F(PrintDialog, TheWindowAnswersWhileASlowRendererRunsWithNoTransactionOpen)
{
    auto& editor = open_saved_order();
    const auto id = editor.get_order_id();
    const SlowRenderer renderer(direct().dbname());
    KV::test::LogCapture log;
    const auto visit = press_ctrl_p(editor, [&](KV::PrintComponent& dialog) {
        click(dialog.print_selected);
        // The click is over while the renderer still runs, and the dialog takes no second run.
        EXPECT_FALSE(renderer.finished.exists()) << "the click waited for the renderer";
        for (auto* button : {&dialog.print_all, &dialog.print_confirmation, &dialog.print_all_but_confirmation,
                             &dialog.print_selected, &dialog.export_only})
            EXPECT_FALSE(button->isEnabled()) << button->getButtonText();
        EXPECT_TRUE(run_messages_until([&] { return renderer.idle.getSize() > 0; }));
        EXPECT_EQ(renderer.idle.loadFileAsString().trim(), "0") << "no transaction is open while the renderer runs";
        EXPECT_EQ(value("SELECT count(*) FROM pg_stat_activity WHERE datname=current_database() AND state LIKE "
                        "'idle in transaction%'"),
                  "0");
        const auto progress = log.starting_with("trace|" + std::to_string(id) + ": status ");
        EXPECT_TRUE(progress.size() == 1 && progress[0].find("%: Print work order") != std::string::npos)
            << "the editor's progress names the page:\n" << log.text();
        EXPECT_FALSE(renderer.finished.exists());
        // The window still answers: a posted message is delivered meanwhile.
        bool delivered = false;
        juce::MessageManager::callAsync([&delivered] { delivered = true; });
        EXPECT_TRUE(run_messages_until([&] { return delivered; }));
        renderer.release.create();
    });
    EXPECT_TRUE(visit.closed_by_dialog);
    EXPECT_EQ(printed_rows(id), std::vector<std::string>{"printed work order"});
}

TEST_F(PrintDialog, ARunOutlivesItsDialogAndStillRecordsItsPages)
{
    auto& editor = open_saved_order();
    const auto id = editor.get_order_id();
    const SlowRenderer renderer(direct().dbname());
    const auto visit = press_ctrl_p(
        editor,
        [&](KV::PrintComponent& dialog) {
            click(dialog.print_selected);
            EXPECT_TRUE(run_messages_until([&] { return renderer.started.exists(); }));
        },
        false);
    EXPECT_FALSE(visit.closed_by_dialog);
    EXPECT_TRUE(KV::PrintComponent::is_printing(id));

    // A dialog opened again meanwhile takes no second run.
    {
        KV::PrintComponent again(editor);
        EXPECT_FALSE(again.print_all.isEnabled());
        EXPECT_FALSE(again.export_only.isEnabled());
    }
    renderer.release.create();
    EXPECT_TRUE(run_messages_until([id] { return !KV::PrintComponent::is_printing(id); }));
    EXPECT_EQ(printed_rows(id), std::vector<std::string>{"printed work order"});
}

TEST_F(PrintDialog, ClosingTheOrderStopsItsRunButNotTheViewerAndTheOrderPrintsAgainWhenReopened)
{
    auto* editor = &open_saved_order();
    const auto id = editor->get_order_id();
    KVTest::PrintStandIns stand_ins;
    const auto path = [&stand_ins](const char* name) {
        return stand_ins.folder.getChildFile(name).getFullPathName().toStdString();
    };
    // The work order fails to render, so the desktop opens it in its place: in a viewer the opener
    // runs and waits for, as on a desktop it does not know. The next page's renderer hangs, ignoring
    // SIGTERM, on a program of its own that ignores it too. Each notes its process ids.
    stand_ins.add_script("kv-render", "case \"$1\" in *-01_*) exit 2;; esac\n"
                                      "if [ -e '" + path("mended") + "' ]; then exit 0; fi\n"
                                      "trap '' TERM; echo $$ >> '" + path("renderer") + "'; sleep 600 & echo $! >> '"
                                          + path("renderer") + "'; wait");
    stand_ins.add_script("xdg-open", "sleep 600 & echo $! >> '" + path("viewer") + "'; wait");
    stand_ins.add("kv-spool", 0);
    const auto kill_all = [&stand_ins] {
        for (const char* file : {"renderer", "viewer"})
            for (const int pid : stand_ins.process_ids(file))
                if (!KVTest::has_ended(pid))
                    ::kill(pid, SIGKILL);
    };
    struct AtEnd
    {
        std::function<void()> run;
        ~AtEnd() { run(); }
    } const clean_up{kill_all};

    const auto visit = press_ctrl_p(
        *editor,
        [&](KV::PrintComponent& dialog) {
            click(dialog.print_all);
            EXPECT_TRUE(run_messages_until([&] {
                return stand_ins.process_ids("renderer").size() == 2 && stand_ins.process_ids("viewer").size() == 1;
            }));
        },
        false);
    EXPECT_FALSE(visit.closed_by_dialog);
    ASSERT_EQ(stand_ins.process_ids("renderer").size(), 2u);
    ASSERT_EQ(stand_ins.process_ids("viewer").size(), 1u);

    // CTRL+F4 closes the order: its run ends within the stop's grace, and with it what it started.
    editor->get_shown_page()->grabKeyboardFocus();
    window.press(KV::key_presses().ctrl_f4);
    EXPECT_TRUE(run_messages_until([this] { return area.getNumDocuments() == 0; })) << "the order closes";
    EXPECT_TRUE(run_messages_until([id] { return !KV::PrintComponent::is_printing(id); }));
    for (const int pid : stand_ins.process_ids("renderer"))
        EXPECT_TRUE(KVTest::wait_for([pid] { return KVTest::has_ended(pid); }, std::chrono::seconds(10)))
            << "the renderer and its program end with the order: " << pid;
    const int viewer = stand_ins.process_ids("viewer").at(0);
    EXPECT_FALSE(KVTest::has_ended(viewer)) << "the viewer the desktop opened is the user's and stays";
    EXPECT_TRUE(printed_rows(id).empty());

    // Opened again, the order prints at once: its buttons are on, and the pages reach the printer.
    ASSERT_TRUE(stand_ins.folder.getChildFile("mended").create());
    auto reopened = std::make_unique<KV::OrderComponent>(id);
    editor = reopened.get();
    ASSERT_TRUE(area.add_order_document(std::move(reopened), juce::Colours::white));
    press_ctrl_p(*editor, [](KV::PrintComponent& dialog) {
        for (auto* button : {&dialog.print_all, &dialog.print_confirmation, &dialog.print_all_but_confirmation,
                             &dialog.export_only})
            EXPECT_TRUE(button->isEnabled()) << button->getButtonText();
        click(dialog.print_confirmation);
    });
    EXPECT_EQ(printed_rows(id), expected_rows(id, {2, 13}));
    EXPECT_FALSE(KVTest::has_ended(viewer));
}

namespace
{
    /// The shell lines of a stand-in that leaves a helper behind in its process group and then ends:
    /// the helper lets go of the stand-in's output, and once asked to stop (SIGTERM, as what a command
    /// leaves is stopped when it ends) notes `asked` and takes until `release` exists to end.
    std::string leaves_a_helper(const juce::File& folder, const juce::File& asked, const juce::File& release)
    {
        const auto path = [](const juce::File& file) { return "'" + file.getFullPathName().toStdString() + "'"; };
        const auto ready = path(folder.getChildFile("helper-ready"));
        return "( exec >/dev/null\nwind_up() { touch " + path(asked) + "; while [ ! -e " + path(release)
               + " ]; do sleep 0.01; done; exit 0; }\ntrap wind_up TERM; touch " + ready
               + "; while :; do sleep 0.05; done ) &\nwhile [ ! -e " + ready + " ]; do sleep 0.01; done\n";
    }
}

// The order is closed (its run given up) after the print system said there is no printer, while the
// run still winds up: nobody is told about a printer of an order no longer open.
TEST_F(PrintDialog, NoBoxAboutThePrinterComesOnceTheRunWasGivenUp)
{
    auto& editor = open_saved_order();
    const auto id = editor.get_order_id();
    print_to_the_default_printer();
    KVTest::PrintStandIns stand_ins;
    const auto asked = stand_ins.folder.getChildFile("asked");
    const auto release = stand_ins.folder.getChildFile("release");
    stand_ins.add_script("lpstat", "echo 'no system default destination'\n" + leaves_a_helper(stand_ins.folder, asked, release));
    stand_ins.add("lp", 0);
    stand_ins.add("kv-render", 0);
    stand_ins.add("xdg-open", 0);
    answers->clear();
    const auto visit = press_ctrl_p(editor, [&](KV::PrintComponent& dialog) {
        click(dialog.print_all);
        // lpstat has answered and ended; what it left is being stopped.
        EXPECT_TRUE(KVTest::wait_for([&] { return asked.exists(); }, std::chrono::seconds(60)));
        KV::PrintComponent::stop_printing(id);
        release.create();
    });
    EXPECT_FALSE(visit.closed_by_dialog);
    EXPECT_TRUE(boxes_titled("No printer").empty()) << "no box for a run given up";
    EXPECT_TRUE(message_box_titles().empty());
    EXPECT_EQ(programs(stand_ins), std::vector<std::string>{"lpstat"});
    EXPECT_TRUE(printed_rows(id).empty());
}

// The run is given up once its last command has ended, while what that command left still winds up:
// every page was printed, so the run is complete, its rows are written and its call-out closes.
TEST_F(PrintDialog, AStopAfterTheLastCommandLeavesTheRunComplete)
{
    auto& editor = open_saved_order();
    const auto id = editor.get_order_id();
    KV::config->set_string("CustomPrinting", "'work order' ");
    KVTest::PrintStandIns stand_ins;
    const auto asked = stand_ins.folder.getChildFile("asked");
    const auto release = stand_ins.folder.getChildFile("release");
    stand_ins.add("kv-render", 0);
    stand_ins.add_script("kv-spool", leaves_a_helper(stand_ins.folder, asked, release));
    KV::test::LogCapture log;
    answers->clear();
    const auto visit = press_ctrl_p(editor, [&](KV::PrintComponent& dialog) {
        click(dialog.print_selected);
        EXPECT_TRUE(KVTest::wait_for([&] { return asked.exists(); }, std::chrono::seconds(60)));
        KV::PrintComponent::stop_printing(id);
        release.create();
    });
    EXPECT_TRUE(visit.closed_by_dialog) << "a complete run closes its call-out";
    EXPECT_EQ(programs(stand_ins), (std::vector<std::string>{"kv-render", "kv-spool"}));
    EXPECT_EQ(printed_rows(id), std::vector<std::string>{"printed work order"});
    EXPECT_EQ(log.text().find("the print run was stopped"), std::string::npos) << log.text();
    EXPECT_TRUE(message_box_titles().empty());
}

TEST_F(PrintDialog, ExportOpensTheFolderAndAddsNoRow)
{
    auto& editor = open_saved_order();
    const auto id = editor.get_order_id();
    for (const bool has_opener : {true, false})
    {
        KVTest::PrintStandIns stand_ins;
        stand_ins.add("xdg-open", 0);
        stand_ins.add("kv-render", 0);
        // Without an opener on the PATH the folder cannot be opened, and the dialog stays.
        const ScopedEnvironment path(has_opener ? std::vector<std::pair<std::string, std::optional<std::string>>>{}
                                                : std::vector<std::pair<std::string, std::optional<std::string>>>{
                                                      {"PATH", stand_ins.folder.getChildFile("none").getFullPathName()
                                                                   .toStdString()}});
        const auto visit = press_ctrl_p(editor, [](KV::PrintComponent& dialog) { click(dialog.export_only); });
        EXPECT_EQ(visit.closed_by_dialog, has_opener) << has_opener;
        // The opener is not waited for.
        if (has_opener)
        {
            EXPECT_TRUE(KVTest::wait_for([&] { return !stand_ins.calls().empty(); }, std::chrono::seconds(30)));
            EXPECT_EQ(stand_ins.calls(), (std::vector<std::vector<std::string>>{{"xdg-open", KV::get_html_export_path()}}));
        }
        EXPECT_TRUE(juce::File(KV::get_page_filename(id, 1)).existsAsFile());
        EXPECT_TRUE(printed_rows(id).empty()) << has_opener;
    }
}

TEST_F(PrintDialog, APageFileThatCannotBeWrittenFailsThatPage)
{
    auto& editor = open_saved_order();
    const auto id = editor.get_order_id();
    // A folder in the place of the confirmation copy's file: the page cannot be written there.
    ASSERT_TRUE(juce::File(KV::get_page_filename(id, 2)).createDirectory());
    KVTest::PrintStandIns stand_ins;
    stand_ins.add("kv-render", 0);
    stand_ins.add("kv-spool", 0);
    answers->clear();
    const auto visit = press_ctrl_p(editor, [](KV::PrintComponent& dialog) { click(dialog.print_confirmation); });
    EXPECT_FALSE(visit.closed_by_dialog);
    std::vector<std::string> titles;
    for (const auto& box : answers->requests())
        if (box.title.startsWith("Failed"))
            titles.push_back(box.title.toStdString());
    EXPECT_EQ(titles, std::vector<std::string>{"Failed to write the pages of order #" + std::to_string(id)});
    for (const auto& file : rendered(stand_ins))
        EXPECT_EQ(file.find("-02_"), std::string::npos) << file;
    EXPECT_EQ(printed_rows(id), expected_rows(id, {13}));
    juce::File(KV::get_page_filename(id, 2)).deleteRecursively();
}

TEST_F(PrintDialog, ASelectedPageReachesThePrinterAsAPdfOfTheOrder)
{
    auto& editor = open_saved_order();
    const auto id = editor.get_order_id();
    KV::config->set_string("CustomPrinting", "'work order' ");
    KV::config->set_string(KV::key::PrintRenderCommand, "");
    KV::config->set_string(KV::key::PrintSpoolCommand, KV::format_argument_vector({"kv-spool", "{pdf}"}));
    KVTest::PrintStandIns stand_ins;
    const auto kept = stand_ins.folder.getChildFile("printed.pdf");
    stand_ins.add_script("kv-spool", "cp \"$1\" '" + kept.getFullPathName().toStdString() + "'");
    const auto visit = press_ctrl_p(editor, [](KV::PrintComponent& dialog) { click(dialog.print_selected); });
    EXPECT_TRUE(visit.closed_by_dialog);
    EXPECT_EQ(printed_rows(id), std::vector<std::string>{"printed work order"});

    // The default renderer made the PDF the spooler got; its text names the order.
    ASSERT_TRUE(kept.existsAsFile());
    KV::ChildProcess text;
    KV::ChildProcess::Streams streams;
    streams.capture_output = true;
    ASSERT_EQ(text.start_searching_path("pdftotext", {kept.getFullPathName().toStdString(), "-"}, streams), 0);
    EXPECT_EQ(text.wait(), 0);
    EXPECT_NE(text.output().find(std::to_string(id)), std::string::npos) << text.output();
}

TEST_F(PrintDialog, AFailingHistoryRowEndsTheRunLoggedAndLeavesTheDialogOpen)
{
    auto& editor = open_saved_order();
    const auto id = editor.get_order_id();
    run("ALTER TABLE kelvane.order_history ADD CONSTRAINT no_printing CHECK (event <> 'printed')");
    KVTest::PrintStandIns stand_ins;
    stand_ins.add("kv-render", 0);
    stand_ins.add("kv-spool", 0);
    KV::test::LogCapture log;
    const auto visit = press_ctrl_p(editor, [](KV::PrintComponent& dialog) { click(dialog.print_all); });
    EXPECT_FALSE(visit.closed_by_dialog);
    // The pages are printed first; the rows come after, in one transaction that rolls back whole.
    std::size_t kept = 0;
    for (int page = KV::first_page; page < KV::chopsaw_page; ++page)
        kept += juce::File(KV::get_page_filename(id, page)).existsAsFile() ? 1 : 0;
    EXPECT_EQ(rendered(stand_ins).size(), kept);
    // The database layer has reported the failure; the dialog logs it as it ends the run.
    EXPECT_EQ(log.starting_with("error|" + std::to_string(id) + ": the print run failed: ").size(), 1u) << log.text();
    run("ALTER TABLE kelvane.order_history DROP CONSTRAINT no_printing");
    EXPECT_TRUE(printed_rows(id).empty());
}

// The program's connection is ended while the dialog is up: "Print all" fails once, with one box that
// says nothing was printed, and the next print opens a new connection and prints.
TEST_F(PrintDialog, ALostConnectionFailsOnePrintWithOneBoxAndTheNextOnePrints)
{
    auto& editor = open_saved_order();
    const auto id = editor.get_order_id();
    KVTest::PrintStandIns stand_ins;
    stand_ins.add("kv-render", 0);
    stand_ins.add("kv-spool", 0);
    const auto backend = std::to_string(db->backendpid());
    press_ctrl_p(editor, [this, &backend](KV::PrintComponent& dialog) {
        value("SELECT pg_terminate_backend(" + backend + ")");
        click(dialog.print_all);
    });
    KV::test::run_messages(200);
    const auto ids = std::to_string(id);
    EXPECT_EQ(boxes_titled("Order #" + ids + " not printed"),
              std::vector<std::string>{"Order #" + ids + " not printed|Nothing of order #" + ids
                                       + " was printed: the connection to the database was lost while its pages were "
                                         "being made. Print again once the database can be reached."});
    EXPECT_TRUE(rendered(stand_ins).empty());
    EXPECT_TRUE(boxes_titled("Kelvane problem detected!").empty()) << ::testing::PrintToString(message_box_titles());
    EXPECT_TRUE(printed_rows(id).empty());

    answers->clear();
    press_ctrl_p(editor, [](KV::PrintComponent& dialog) { click(dialog.print_all); });
    EXPECT_TRUE(boxes_titled("Kelvane problem detected!").empty()) << ::testing::PrintToString(message_box_titles());
    EXPECT_FALSE(printed_rows(id).empty());
}

// The connection lost as the printed pages' history rows are written (the session ends on the first
// row): one box says that the order was printed and its rows were not written.
TEST_F(PrintDialog, AConnectionLostAtTheHistoryRowsSaysThePagesPrintedAndTheRowsDidNot)
{
    auto& editor = open_saved_order();
    const auto ids = std::to_string(editor.get_order_id());
    run("CREATE FUNCTION kelvane.end_session() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM "
        "pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$; CREATE TRIGGER end_session BEFORE INSERT ON "
        "kelvane.order_history FOR EACH ROW WHEN (NEW.event = 'printed') EXECUTE FUNCTION kelvane.end_session()");
    KVTest::PrintStandIns stand_ins;
    stand_ins.add("kv-render", 0);
    stand_ins.add("kv-spool", 0);
    press_ctrl_p(editor, [](KV::PrintComponent& dialog) { click(dialog.print_all); });
    KV::test::run_messages(200);
    EXPECT_FALSE(rendered(stand_ins).empty());
    EXPECT_EQ(boxes_titled("Order #" + ids + " printed"),
              std::vector<std::string>{"Order #" + ids + " printed without its history rows|Order #" + ids
                                       + " was printed, but its history rows were not written: the connection to the "
                                         "database was lost. The printed pages are complete; only the order's history "
                                         "does not show this print."});
    EXPECT_TRUE(boxes_titled("Kelvane problem detected!").empty()) << ::testing::PrintToString(message_box_titles());
    run("DROP TRIGGER end_session ON kelvane.order_history");
    EXPECT_TRUE(printed_rows(std::stoull(ids)).empty());
}

TEST_F(PrintDialog, TheMainWindowsToolbarLeavesTheDialogsCaptionWhole)
{
    // The main window as kv first opens it (1000 × 600 in the middle of the screen), with the order;
    // without the greeting, whose bubble would outlive the test.
    KV::config->set_bool(KV::key::ShowGreetingMessage, false);
    KV::MainWnd main;
    const auto id = std::stoull(value("INSERT INTO kelvane.orders DEFAULT VALUES RETURNING id"));
    auto editor = std::make_unique<KV::OrderComponent>(id);
    auto& shown = *editor;
    ASSERT_TRUE(main.get_main_component().add_order_document(std::move(editor), juce::Colours::white));
    opened.push_back(id);

    CallOutVisit visit;
    int points = 0;
    when_dialog_shown(
        [&](KV::PrintComponent& dialog) {
            auto* box = dialog.getParentComponent();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(dialog.getTopLevelComponent(), &main) << "the dialog shows inside the main window";
            // Every point of the caption at the top of the dialog shows the dialog, not what the window
            // draws in front of it.
            const auto caption_width = juce::Font(15.0f).getStringWidth(dialog.getText()) + 8;
            const auto top = dialog.getScreenBounds();
            for (int x = top.getCentreX() - caption_width / 2; x <= top.getCentreX() + caption_width / 2; x += 2)
            {
                const juce::Point<int> at(x, top.getY() + 7);
                auto* hit = main.getComponentAt(main.getLocalPoint(nullptr, at));
                ++points;
                EXPECT_TRUE(hit == box || box->isParentOf(hit))
                    << "at " << x - top.getX() << " of the dialog: " << (hit == nullptr ? "nothing" : hit->getName());
            }
        },
        visit, id, false);
    shown.pbprint.triggerClick();
    EXPECT_TRUE(run_messages_until([&] { return visit.shown && juce::Component::getCurrentlyModalComponent() == nullptr; }));
    EXPECT_GT(points, 5);
    main.get_main_component().closeAllDocumentsAsync(false, nullptr);
    EXPECT_TRUE(run_messages_until([&main] { return main.get_main_component().getNumDocuments() == 0; }));
}

TEST(PrintFailureBox, WithEveryPageFailedItShowsItsWholeTextAndItsButtonOnTheScreen)
{
    KV::test::ensure_look_and_feel();
    std::string longest = "lp: Error - The printer or class \"Back office\" does not exist. Request ";
    while (longest.size() < 300)
        longest += "refused by the print server at printers.office.example (no such queue); ";
    // A short line of complaint and the longest one kept (300 bytes), from every page that runs a
    // command.
    for (const std::string& complaint : {std::string("lp: Error - no default destination"), longest.substr(0, 300)})
    {
        KV::ScopedBoxResponder boxes{0};
        KV::OrderPrintRun run(48213, "/home/office-clerk/.config/Kelvane/html/", KV::PrintSettings{}, {});
        std::vector<KV::PagePrinted> pages;
        for (int page = KV::first_page; page < KV::chopsaw_page; ++page)
        {
            KV::PagePrinted printed;
            printed.page = page;
            printed.result = KV::PagePrinted::Result::failed;
            printed.outcome = {1, complaint};
            pages.push_back(printed);
        }
        EXPECT_FALSE(run.record(pages, [](const std::string&) {}));
        ASSERT_EQ(boxes.requests().size(), 1u);
        const auto request = boxes.requests()[0];
        EXPECT_EQ(request.title, "Failed to print order #48213");
        for (int page = KV::first_page; page < KV::chopsaw_page; ++page)
            EXPECT_TRUE(request.text.contains("\r\n- " + juce::String(KV::get_page_name(page)) + ": lp: Error - "))
                << KV::get_page_name(page);
        EXPECT_LE(request.text.length(), 2048) << "the toolkit shows no more of a box's text";

        // The box as the toolkit lays it out on a screen 1280 pixels wide, with all the height it asks
        // for; on a screen 800 pixels high it gets at most 750.
        juce::Component screen;
        screen.setBounds(0, 0, 1280, 100000);
        juce::AlertWindow box(request.title, {}, juce::MessageBoxIconType::WarningIcon);
        screen.addChildComponent(box);
        box.setMessage(request.text);
        box.addButton("OK", 0);
        EXPECT_LE(box.getHeight(), 750) << complaint.size() << ": the text and its button fit the screen";
        EXPECT_LE(box.getWidth(), 1280);
    }
}
