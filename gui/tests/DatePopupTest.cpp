#include <gtest/gtest.h>

#include <algorithm>

#include "GuiTestSupport.h"
#include "KVDates.h"
#include "KVLookupCaches.h"
#include "LabelDatePopup.h"
#include "PickerTestSupport.h"

using KV::test::Answering;
using KV::test::ChangeCount;
using KV::test::describe;
using Lines = std::vector<std::string>;

namespace
{
    using KV::test::run_messages;

    /// Noon of a "%Y-%m-%d" day, local time.
    std::int64_t noon(const std::string& day)
    {
        return KV::parse_timestamp(day + " 12:00:00");
    }

    /// A date picker whose "now" the test sets.
    class ClockedDatePopup : public Answering<KV::LabelDatePopup>
    {
    public:
        std::int64_t now = 0;

    protected:
        std::int64_t current_time() const override { return now; }
    };

    class DatePicker : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            KV::test::ensure_look_and_feel();
            KV::days_off.clear();
        }
        void TearDown() override { KV::days_off.clear(); }
    };
}

TEST_F(DatePicker, ListsSixWeeksOfWorkingDaysFromTheStartOfTheWeek)
{
    struct Case
    {
        const char* today;
        const char* monday;
    } cases[] = {
        {"2026-09-02", "2026-08-31"},  // Wednesday: the past days of the week included
        {"2026-09-04", "2026-08-31"},  // Friday
        {"2026-09-05", "2026-09-07"},  // Saturday: the coming week
        {"2026-09-06", "2026-09-07"},  // Sunday
        {"2026-09-07", "2026-09-07"},  // Monday
        {"2026-10-28", "2026-10-26"},  // the weeks pass the end of daylight saving
        {"2026-03-04", "2026-03-02"},  // and its start
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.today);
        ClockedDatePopup picker;
        picker.now = noon(c.today);
        picker.build_popup_menu();
        const auto& dates = picker.get_dates();
        ASSERT_EQ(dates.size(), 31u) << "<none> and 30 days";
        EXPECT_EQ(dates.at(KV::LabelDatePopup::none_id), "");
        EXPECT_EQ(dates.at(KV::LabelDatePopup::first_day_id), c.monday);
        // Monday to Friday each week, six weeks on end.
        for (std::uint64_t id = KV::LabelDatePopup::first_day_id; id <= KV::LabelDatePopup::last_day_id; ++id)
        {
            const auto index = id - KV::LabelDatePopup::first_day_id;
            const auto expected = KV::format_date(noon(c.monday) + static_cast<std::int64_t>((index / 5) * 7 + index % 5) * 86400);
            EXPECT_EQ(dates.at(id), expected) << "id " << id;
        }
    }
}

TEST_F(DatePicker, MenuGroupsTheWeeksAndShowsClosedDaysDisabled)
{
    KV::days_off["2026-09-07"] = KV::ScheduleDayRec(1, "2026-09-07", "Labour Day");
    ClockedDatePopup picker;
    picker.now = noon("2026-09-02");
    const auto lines = describe(picker.build_popup_menu());
    const Lines start = {"# release date",
                         "---",
                         "<none> =2 [x]",
                         "---",
                         "# this week",
                         "Monday, August 31, 2026 =3",
                         "Tuesday, September 01, 2026 =4",
                         "Wednesday, September 02, 2026 =5",
                         "Thursday, September 03, 2026 =6",
                         "Friday, September 04, 2026 =7",
                         "---",
                         "# 2nd week",
                         "Monday, September 07, 2026 - Labour Day =8 (off)",
                         "Tuesday, September 08, 2026 =9"};
    ASSERT_EQ(lines.size(), 4u + 6u + 5u * 7u);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(start.size())), start);
    Lines headers;
    for (const auto& line : lines)
        if (line.rfind("# ", 0) == 0)
            headers.push_back(line);
    EXPECT_EQ(headers, (Lines{"# release date", "# this week", "# 2nd week", "# 3rd week", "# 4th week", "# 5th week",
                              "# 6th week"}));
    EXPECT_EQ(lines.back(), "Friday, October 09, 2026 =32");
}

TEST_F(DatePicker, AChoiceShowsTheLongDateAndSetDateMakesTheOnlyEntry)
{
    ClockedDatePopup picker;
    picker.now = noon("2026-09-02");
    ChangeCount heard;
    picker.addListener(&heard);
    EXPECT_EQ(picker.getText(), "");
    EXPECT_EQ(picker.get_selected_date(), "");
    EXPECT_EQ(picker.get_current_id(), KV::LabelDatePopup::none_id);
    EXPECT_EQ(picker.findColour(juce::Label::outlineColourId), juce::Colours::black);
    EXPECT_FALSE(picker.isEditableOnSingleClick());
    EXPECT_FALSE(picker.isEditableOnDoubleClick());
    EXPECT_TRUE(picker.getWantsKeyboardFocus());

    picker.show_popup_menu();
    EXPECT_EQ(picker.last_options.getItemThatMustBeVisible(), 2);
    picker.answer(5);
    EXPECT_EQ(picker.getText(), "Wednesday, September 02, 2026");
    EXPECT_EQ(picker.get_selected_date(), "2026-09-02");
    EXPECT_EQ(heard.changes, 1);
    EXPECT_EQ(picker.getComponentEffect(), &KV::glow_changed);

    picker.show_popup_menu();
    EXPECT_EQ(picker.last_options.getItemThatMustBeVisible(), 5);
    const auto reopened = describe(picker.last_menu);
    EXPECT_NE(std::find(reopened.begin(), reopened.end(), "Wednesday, September 02, 2026 =5 [x]"), reopened.end());
    picker.answer(0);
    EXPECT_EQ(picker.get_selected_date(), "2026-09-02");
    EXPECT_EQ(heard.changes, 1);

    // A stored date far outside the six weeks stays through an opened and dismissed menu.
    picker.set_date("2026-12-15");
    EXPECT_EQ(picker.getText(), "Tuesday, December 15, 2026");
    EXPECT_EQ(picker.get_selected_date(), "2026-12-15");
    EXPECT_EQ(heard.changes, 2);
    picker.show_popup_menu();
    picker.answer(0);
    EXPECT_EQ(picker.getText(), "Tuesday, December 15, 2026");
    EXPECT_EQ(picker.get_selected_date(), "2026-12-15");

    picker.show_popup_menu();
    picker.answer(static_cast<int>(KV::LabelDatePopup::none_id));
    EXPECT_EQ(picker.getText(), "");
    EXPECT_EQ(picker.get_selected_date(), "");

    picker.set_default_text("Tuesday, December 15, 2026");
    picker.set_date("2026-12-15");
    EXPECT_EQ(picker.getComponentEffect(), nullptr) << "the saved date is shown";
    picker.set_date("");
    EXPECT_EQ(picker.getText(), "");
    EXPECT_EQ(picker.get_selected_date(), "");
    picker.removeListener(&heard);

    // Keys open the menu of the enabled picker only.
    juce::Label elsewhere;
    const int before = picker.opened;
    EXPECT_TRUE(picker.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey), &picker));
    EXPECT_FALSE(picker.keyPressed(juce::KeyPress('x'), &picker));
    EXPECT_FALSE(picker.keyPressed(juce::KeyPress(juce::KeyPress::returnKey), &elsewhere));
    picker.setEnabled(false);
    EXPECT_FALSE(picker.keyPressed(juce::KeyPress(juce::KeyPress::downKey), &picker));
    picker.show_popup_menu();
    EXPECT_EQ(picker.opened, before + 1);
}

// The day the user saw and picked is the day saved, whatever the menu's entries hold when the choice
// arrives or when the menu is built again on a later day.
TEST_F(DatePicker, TheChosenDayStaysWhenTheDaysAreRecomputed)
{
    ClockedDatePopup picker;
    picker.now = noon("2026-09-04");
    picker.show_popup_menu();  // this week: Aug 31 .. Sep 4
    picker.now = noon("2026-09-07");
    picker.show_popup_menu();  // rebuilt while the first is still open: Sep 7 .. Sep 11

    picker.answer(7, 0);  // Friday of the first menu
    EXPECT_EQ(picker.get_selected_date(), "2026-09-04");
    EXPECT_EQ(picker.getText(), "Friday, September 04, 2026");

    picker.answer(9, 1);  // Tuesday of the 2nd week of the second menu
    EXPECT_EQ(picker.get_selected_date(), "2026-09-15");

    // A week later the same day is the Tuesday of this week, and stays ticked.
    picker.now = noon("2026-09-14");
    picker.show_popup_menu();
    const auto lines = describe(picker.last_menu);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Tuesday, September 15, 2026 =4 [x]"), lines.end());
    picker.answer(0);
    EXPECT_EQ(picker.get_selected_date(), "2026-09-15");

    // Once the day is no longer listed, it is still the selection.
    picker.now = noon("2026-09-21");
    picker.show_popup_menu();
    picker.answer(0);
    EXPECT_EQ(picker.get_selected_date(), "2026-09-15");
    EXPECT_EQ(picker.getText(), "Tuesday, September 15, 2026");
    for (const auto& line : describe(picker.last_menu))
        EXPECT_EQ(line.find("[x]"), std::string::npos) << line;
}

TEST_F(DatePicker, ARealMenuOpensOnTheDesktopAndClosesWithoutAChoice)
{
    if (juce::Desktop::getInstance().getDisplays().displays.size() == 0)
        GTEST_SKIP() << "a menu needs a display; run under Xvfb";
    juce::Component window;
    window.setSize(300, 100);
    window.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    window.setVisible(true);
    KV::LabelDatePopup picker;
    picker.setBounds(10, 10, 200, 25);
    window.addAndMakeVisible(picker);
    picker.set_date("2026-12-15");
    window.toFront(true);
    run_messages(100);

    // The menu is on the desktop as soon as it is asked for. Asked at once, before the message loop
    // runs: a menu closes itself while no window of the program has the keyboard focus, and on a
    // display without a window manager that focus is not ours to keep.
    picker.show_popup_menu();
    EXPECT_GT(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    run_messages(100);
    EXPECT_EQ(picker.get_selected_date(), "2026-12-15");
    EXPECT_EQ(picker.getText(), "Tuesday, December 15, 2026");
    window.removeFromDesktop();
}
