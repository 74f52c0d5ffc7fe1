// The order editor's texts and its progress count.
#include <gtest/gtest.h>

#include "OrderTexts.h"

TEST(OrderTexts, UnsavedTabsNameOneTwoOrTheFirstOfMany)
{
    struct
    {
        std::vector<std::string> names;
        std::string expected;
    } cases[] = {
        {{"customer"}, "This order has 1 tab (customer"},
        {{"customer", "wood"}, "This order has 2 tabs (customer, wood"},
        {{"customer", "wood", "doors"}, "This order has 3 tabs (customer, ..."},
        {{"order", "customer", "status", "schedule", "wood", "profile", "doors", "drawers", "solid", "plywood",
          "dtdb", "b. blocks"},
         "This order has 12 tabs (order, ..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KV::unsaved_tabs_text(c.names), c.expected) << c.names.size() << " names";
}

TEST(OrderTexts, WarningsListEveryMessageInSetOrder)
{
    EXPECT_EQ(KV::warnings_text(12, {"Order is empty."}),
              "Order #12 has the following warning message:\r\n\r\n- Order is empty.");
    EXPECT_EQ(KV::warnings_text(7, {"Zebra wood is late.", "Missing ship date."}),
              "Order #7 has the following warning messages:\r\n\r\n- Missing ship date.\r\n- Zebra wood is late.");
}

TEST(OrderTexts, QuestionTitlesNameTheOrder)
{
    EXPECT_EQ(KV::close_question_title(0), "Close new order?");
    EXPECT_EQ(KV::close_question_title(1234), "Close order #1234?");
    EXPECT_EQ(KV::print_warnings_title(1234), "Print order #1234 with warnings?");
}

TEST(OrderTexts, ProgressCountsStagesCapsAtOneAndEndsOnAnEmptyStage)
{
    KV::OrderProgress progress;
    progress.start(0.05);
    progress.advance("Load Order");
    EXPECT_DOUBLE_EQ(progress.progress, 0.05);
    EXPECT_EQ(progress.describe(42, "Load Order"), "42: status 5%: Load Order");
    for (int i = 0; i < 30; ++i)
        progress.advance("Reload Doors");
    EXPECT_DOUBLE_EQ(progress.progress, 1.0) << "capped";
    EXPECT_EQ(progress.describe(42, "Reload Doors"), "42: status 100%: Reload Doors");

    struct
    {
        double before;
        std::string stage;
        double after;
    } cases[] = {
        {-3, "Save Order", 0.02},  // a negative count starts again from 0
        {0.5, "", 1.0},            // an empty stage ends the count whatever it was
        {-3, "", 1.0},
        {0.99, "Commit Order", 1.0},
    };
    for (const auto& c : cases)
    {
        progress.start(0.02);
        progress.progress = c.before;
        progress.advance(c.stage);
        EXPECT_DOUBLE_EQ(progress.progress, c.after) << c.before << " + \"" << c.stage << "\"";
    }
}
