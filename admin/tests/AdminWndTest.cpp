// kv-admin's window on the virtual display: its title, size, the 28 tabs in order and the restart
// notice when it closes.
#include <gtest/gtest.h>

#include "AdminWnd.h"
#include "BaseTestSupport.h"
#include "KVConfig.h"
#include "KVDialogs.h"
#include "KVIdentity.h"
#include "LogCapture.h"

namespace
{
    // Builds the real admin window once per test, as a local of the test body, and reads its state
    // back through the tab component, the table headers and the desktop bounds. The fixture's
    // members exist before that window and outlive it, so settings and box recording cover its
    // whole life. One test walks the pages and geometry, one selects tab after tab at two window
    // widths, and the last two cover the title and closing. Tests that depend on a setting write
    // it before constructing the window.
    class AdminWndTest : public ::testing::Test
    {
    protected:
        // The flag is global and outlives a test. The closing test leaves it true, so without a
        // reset on both sides a later window would ask for a restart it has no reason for.
        void SetUp() override { KVAdmin::configuration_changed = false; }
        void TearDown() override { KVAdmin::configuration_changed = false; }

        KVTest::TestSettings settings;
        // Records the boxes the window asks for; the closing test reads them back through
        // requests().
        KV::ScopedBoxResponder boxes{0};
    };
}

TEST_F(AdminWndTest, HoldsTheTwentyEightTabsInOrderAndFillsMostOfTheScreen)
{
    KV::config->set_string(KV::key::DatabaseIpAddress, "");
    KVAdmin::AdminWnd window;
    EXPECT_EQ(window.getName().toStdString(), KV::get_title_and_version() + " - ");
    EXPECT_TRUE(window.isVisible());

    // Position matters here: entry i is compared with tab i, so a new or moved tab needs the same
    // change in this list.
    const std::vector<std::string> captions = {
        "ship via", "credit terms", "wood", "wood cost", "finish types", "finish type costs", "finish details",
        "finish detail costs", "other costs", "door shapes", "drawer shapes", "moulding", "customers",
        "misc categories", "misc items", "other values", "days closed", "shifts", "prod scheds", "default values",
        "html text", "images", "stations", "employees", "barcodes", "msf", "dtdb", "highrise"};
    auto& tabs = window.get_tabs();
    // Fatal on purpose: the loop below indexes both the tabs and the captions up to 27.
    ASSERT_EQ(tabs.getNumTabs(), 28);
    EXPECT_EQ(tabs.getCurrentTabIndex(), 0);
    // This 28 is the bar's thickness in pixels and only happens to equal the number of tabs.
    EXPECT_EQ(tabs.getTabBarDepth(), 28);
    // Looked up by caption, so the order is free. A caption left out of this set is expected to
    // show the placeholder page instead of an editor.
    const std::set<std::string> built = {"ship via", "credit terms", "other costs", "other values", "days closed", "shifts", "html text",
        "customers", "highrise",
        "wood", "wood cost", "finish types", "finish type costs", "finish details", "finish detail costs", "moulding",
        "msf", "dtdb",
        "default values", "misc categories", "misc items",
        "door shapes", "drawer shapes", "prod scheds", "stations", "employees", "barcodes", "images"};
    for (int i = 0; i < 28; ++i)
    {
        EXPECT_EQ(tabs.getTabNames()[i].toStdString(), captions[static_cast<std::size_t>(i)]);
        EXPECT_EQ(tabs.getTabBackgroundColour(i), juce::Colours::white);
        auto* page = tabs.getTabContentComponent(i);
        // Each cast gives null when the page is of another type, so the pair tells which kind of
        // page the tab holds.
        auto* editor = dynamic_cast<KVAdmin::AdminTabBase*>(page);
        auto* pending = dynamic_cast<KVAdmin::AdminTabNotBuilt*>(page);
        if (built.count(captions[static_cast<std::size_t>(i)]) != 0)
        {
            ASSERT_NE(editor, nullptr) << captions[static_cast<std::size_t>(i)];
            EXPECT_EQ(editor->getNumRows(), 0) << "no tab reads its table by itself";
        }
        else
        {
            ASSERT_NE(pending, nullptr) << captions[static_cast<std::size_t>(i)];
            EXPECT_EQ(pending->get_notice(), "The tab \"" + juce::String(captions[static_cast<std::size_t>(i)]) + "\" is not built yet.");
        }
    }
    // Index 16 is the tab captioned "days closed"; the page's own name differs from its caption.
    // The loop has already established that this page is an editor, so the cast is not null.
    EXPECT_EQ(dynamic_cast<KVAdmin::AdminTabBase*>(tabs.getTabContentComponent(16))->get_tab_name(), "schedule days");

    // The declared column widths act as proportions: 10 to 50 on the shipping types.
    auto& header = dynamic_cast<KVAdmin::AdminTabBase*>(tabs.getTabContentComponent(0))->get_table().getHeader();
    ASSERT_EQ(header.getNumColumns(true), 5);
    // Columns are addressed by id, starting at 1, not by index. With proportions 10 to 50, five
    // times the first width should match the second; one pixel of rounding in the first becomes
    // five here, hence the wide tolerance.
    EXPECT_NEAR(header.getColumnWidth(1) * 5, header.getColumnWidth(2), 12);
    EXPECT_NEAR(header.getColumnWidth(2), header.getColumnWidth(5), 2);
    EXPECT_NEAR(header.getTotalWidth(), window.getWidth(), 30);

    // 95 % by 70 % of the display's usable area, centred there.
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const auto bounds = window.getBounds();
    // The cast drops the fraction, so the expected size is rounded down, never up.
    EXPECT_EQ(bounds.getWidth(), static_cast<int>(area.getWidth() * 0.95));
    EXPECT_EQ(bounds.getHeight(), static_cast<int>(area.getHeight() * 0.70));
    // An odd leftover cannot be split evenly between both sides, so the centre may be one pixel
    // off.
    EXPECT_LE(std::abs(bounds.getCentreX() - area.getCentreX()), 1);
    EXPECT_LE(std::abs(bounds.getCentreY() - area.getCentreY()), 1);
}

TEST_F(AdminWndTest, EveryShownCaptionIsWholeAndTheChosenTabIsShownAndMarkedCurrent)
{
    KVAdmin::AdminWnd window;
    auto& tabs = window.get_tabs();
    auto& bar = tabs.getTabbedButtonBar();
    // The default size on the tests' 1280 × 800 screen.
    ASSERT_EQ(window.getWidth(), 1216);
    ASSERT_EQ(window.getHeight(), 560);

    // Every tab in turn, chosen as the extra-tabs menu chooses it; the first one again at the end, and
    // then all of them once more on a narrower window.
    std::vector<int> chosen;
    for (int i = 0; i < bar.getNumTabs(); ++i)
        chosen.push_back(i);
    // Jumps from the last tab straight back to the first, so the bar has to bring back tabs from
    // its other end.
    chosen.push_back(0);
    // Not a tab but a marker: the loop narrows the window when it meets it, and the backward pass
    // that follows runs at that width.
    chosen.push_back(-1);
    for (int i = bar.getNumTabs() - 1; i >= 0; --i)
        chosen.push_back(i);
    for (const int index : chosen)
    {
        if (index < 0)
        {
            window.setSize(700, 560);
            continue;
        }
        bar.setCurrentTabIndex(index);
        const auto current = bar.getTabNames()[index];
        // The choice was made on the bar; this checks that the component holding the pages
        // followed it.
        ASSERT_EQ(tabs.getCurrentTabIndex(), index);
        EXPECT_TRUE(bar.getTabButton(index)->isVisible()) << current << " is chosen but not shown in the bar";
        EXPECT_TRUE(bar.getTabButton(index)->isFrontTab()) << current << " is chosen but not marked current";

        // Found by elimination: the visible child that is a button but not a tab button. It stays
        // null when the bar shows none.
        juce::Component* extra_tabs = nullptr;
        for (auto* child : bar.getChildren())
            if (dynamic_cast<juce::TabBarButton*>(child) == nullptr && dynamic_cast<juce::Button*>(child) != nullptr
                && child->isVisible())
                extra_tabs = child;
        int shown = 0;
        for (int i = 0; i < bar.getNumTabs(); ++i)
        {
            auto* button = bar.getTabButton(i);
            if (!button->isVisible())
                continue;
            ++shown;
            EXPECT_EQ(button->isFrontTab(), i == index) << current << ": " << button->getButtonText();
            // Laid out as the look-and-feel draws it: one centred line across the button's text area,
            // none of it under the extra-tabs button.
            const auto area = button->getTextArea().toFloat();
            juce::TextLayout layout;
            juce::LookAndFeel_V3::createTabTextLayout(*button, area.getWidth(), area.getHeight(),
                                                      juce::Colours::black, layout);
            ASSERT_EQ(layout.getNumLines(), 1) << button->getButtonText();
            const auto line = layout.getLine(0).getLineBoundsX();
            const auto where = current + " chosen, " + button->getButtonText();
            // The line's bounds are fractional and relative to the text area, so half a pixel is
            // allowed at either end.
            EXPECT_GE(line.getStart(), -0.5f) << where << " is cut at its start";
            EXPECT_LE(line.getEnd(), area.getWidth() + 0.5f) << where << " is cut at its end";
            if (extra_tabs != nullptr)
            {
                // Adding the button's position and its text area's offset turns the line's end
                // into the bar's coordinates, the ones the extra-tabs button's position is given
                // in.
                EXPECT_LE(button->getX() + area.getX() + line.getEnd(), extra_tabs->getX() + 0.5f)
                    << where << " ends under the extra-tabs button at " << extra_tabs->getX();
            }
        }
        // The rest wait behind the extra-tabs button.
        if (shown < bar.getNumTabs())
        {
            EXPECT_NE(extra_tabs, nullptr) << shown << " of " << bar.getNumTabs() << " tabs shown";
        }
    }
}

TEST_F(AdminWndTest, TitleNamesTheDatabaseAddress)
{
    KV::config->set_string(KV::key::DatabaseIpAddress, "db.example");
    KVAdmin::AdminWnd window;
    EXPECT_EQ(window.getName().toStdString(), KV::get_title_and_version() + " - db.example");
}

TEST_F(AdminWndTest, ClosingAsksForARestartOnlyAfterAChange)
{
    KVAdmin::AdminWnd window;
    int quits = 0;
    // Replaces the real quit with a counter, so the same window can be closed twice within the
    // test.
    window.quit_application = [&] { ++quits; };

    window.closeButtonPressed();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(boxes.requests().empty());

    KVAdmin::configuration_changed = true;
    window.closeButtonPressed();
    EXPECT_EQ(quits, 2);
    // The first close added no request, so exactly one in total belongs to the second. Fatal,
    // because the entry is read next.
    ASSERT_EQ(boxes.requests().size(), 1u);
    const auto box = boxes.requests()[0];
    EXPECT_EQ(box.title, "Restart May Be Necessary");
    EXPECT_EQ(box.icon, KV::BoxIcon::info);
    EXPECT_TRUE(box.waits);
    EXPECT_EQ(box.buttons, juce::StringArray("OK"));
    EXPECT_EQ(box.text,
              "Not quite all, but most of the settings in KV-Admin are only loaded when KV is first started.\r\n\r\n"
              "Since you seem to have made some changes to configuration, it is highly recommended that everyone "
              "using Kelvane restart KV so these changes can be loaded.");
}
