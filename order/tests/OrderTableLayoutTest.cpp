// The tables of an order editor shown on the virtual display at the size of the screen: their columns
// fill the table's width as shown, and the layout a user leaves is the one the next editor restores.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CacheDatabaseFixture.h"
#include "GuiTestSupport.h"
#include "KVChildProcess.h"
#include "KVConfig.h"
#include "MainComponent.h"
#include "MessageLoop.h"
#include "OrderComponent.h"

namespace
{
    bool wait_for(const std::function<bool()>& done, double seconds = 30.0)
    {
        const auto until = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
        while (!done())
        {
            if (juce::Time::getMillisecondCounterHiRes() > until)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        }
        return true;
    }

    /// Delivers what the step before posted, and what that posts in turn, however slow the machine.
    void settle()
    {
        ASSERT_TRUE(KVTest::pump_posted(3));
    }

    /// The widths of the visible columns, for a failure's message.
    std::string widths(juce::TableListBox& table)
    {
        auto& header = table.getHeader();
        std::string text;
        for (int i = 0; i < header.getNumColumns(true); ++i)
            text += std::to_string(header.getColumnWidth(header.getColumnIdOfIndex(i, true))) + " ";
        return text + "(total " + std::to_string(header.getTotalWidth()) + " of "
               + std::to_string(table.getVisibleContentWidth()) + ")";
    }

    class OrderTableLayout : public KVTest::CachesDatabaseTest
    {
    protected:
        void SetUp() override
        {
            CachesDatabaseTest::SetUp();
            db->load_all_lookup_tables();
            KV::test::ensure_look_and_feel();
            ASSERT_GT(juce::Desktop::getInstance().getDisplays().displays.size(), 0) << "needs the virtual display";
            // A window filling the screen, as kv's main window does.
            top.setBounds(juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea);
            top.addAndMakeVisible(area);
            area.setBounds(top.getLocalBounds());
            top.addToDesktop(0);
            top.setVisible(true);
        }

        void TearDown() override
        {
            area.closeAllDocumentsAsync(false, nullptr);
            wait_for([this] { return area.getNumDocuments() == 0; });
            top.removeFromDesktop();
            CachesDatabaseTest::TearDown();
        }

        KV::OrderComponent& open(std::uint64_t order_id)
        {
            auto editor = std::make_unique<KV::OrderComponent>(order_id);
            auto& shown = *editor;
            EXPECT_TRUE(area.add_order_document(std::move(editor), juce::Colours::white));
            settle();
            return shown;
        }

        void close_all()
        {
            area.closeAllDocumentsAsync(false, nullptr);
            ASSERT_TRUE(wait_for([this] { return area.getNumDocuments() == 0; }));
        }

        /// Brings the tab to the front as a click on its caption does, and lets it lay itself out.
        static void show_tab(KV::OrderComponent& editor, const juce::String& name)
        {
            editor.notebook.setCurrentTabIndex(editor.notebook.getTabNames().indexOf(name));
            settle();
        }

        juce::Component top;
        KV::MainComponent area;
    };

    struct ShownTable
    {
        const char* tab;
        const char* setting;
        std::function<juce::TableListBox&(KV::OrderComponent&)> table;
    };

    const ShownTable shown_tables[] = {
        {"history", "HistoryTabHeaders", [](KV::OrderComponent& e) -> juce::TableListBox& { return e.history_tab.table; }},
        {"invoice", "InvoiceTabHeaders", [](KV::OrderComponent& e) -> juce::TableListBox& { return e.invoice_tab.table; }},
        {"status", "", [](KV::OrderComponent& e) -> juce::TableListBox& { return e.status_tab.table; }},
    };
}

TEST_F(OrderTableLayout, ColumnsFillTheTableAsShownAndTheLayoutLeftIsRestored)
{
    const auto id = std::stoull(value("INSERT INTO kelvane.orders DEFAULT VALUES RETURNING id"));
    // A first editor closed before any of its tables was shown stores nothing it did not lay out.
    open(id);
    close_all();
    for (const auto& t : shown_tables)
    {
        if (*t.setting != 0)
        {
            EXPECT_TRUE(KV::config->get_string(t.setting, "").isEmpty()) << t.tab;
        }
    }

    auto& editor = open(id);
    for (const auto& t : shown_tables)
    {
        SCOPED_TRACE(t.tab);
        show_tab(editor, t.tab);
        auto& table = t.table(editor);
        ASSERT_TRUE(table.isShowing());
        auto& header = table.getHeader();
        const int available = table.getVisibleContentWidth();
        ASSERT_GT(available, 800);
        EXPECT_NEAR(header.getTotalWidth(), available, header.getNumColumns(true)) << widths(table);
        for (int i = 0; i < header.getNumColumns(true); ++i)
            EXPECT_GE(header.getColumnWidth(header.getColumnIdOfIndex(i, true)), 50) << widths(table);
    }

    // The user drags the right edge of the first history column 40 pixels to the right; the next
    // editor shows what was left.
    show_tab(editor, "history");
    auto& history = editor.history_tab.table.getHeader();
    const int first = history.getColumnWidth(1);
    // With the display's own pointer, as the user drags: a report of the pointer read late (its entering
    // the window as it was shown) then comes before the drag, not in the middle of it.
    const auto edge = history.localPointToGlobal(
        juce::Point<int>(history.getColumnPosition(0).getRight() - 1, history.getHeight() / 2));
    const auto pointer = [](std::vector<std::string> arguments) {
        KV::ChildProcess xdotool;
        ASSERT_EQ(xdotool.start_searching_path("xdotool", arguments), 0);
        ASSERT_EQ(xdotool.wait(), 0);
        settle();
    };
    const auto move_to = [&](int dx) {
        pointer({"mousemove", "--sync", std::to_string(edge.x + dx), std::to_string(edge.y)});
    };
    move_to(0);
    pointer({"mousedown", "1"});
    move_to(20);
    move_to(40);
    pointer({"mouseup", "1"});
    KVTest::pump_until([&] { return history.getColumnWidth(1) == first + 40; }, std::chrono::seconds(10));
    EXPECT_EQ(history.getColumnWidth(1), first + 40) << widths(editor.history_tab.table);
    const auto left = history.toString();
    close_all();
    EXPECT_EQ(KV::config->get_string("HistoryTabHeaders", ""), left);
    auto& next = open(id);
    show_tab(next, "history");
    EXPECT_EQ(next.history_tab.table.getHeader().toString(), left);
}
