// The order editor's texts and its progress count.
#include <gtest/gtest.h>

#include "OrderTexts.h"

// The name count is always the full one, but only one or two names are spelled out; from three on,
// the first stands for the rest, so 12 names give "12 tabs (order, ...". The expected texts leave
// the bracket open, so a caller has to finish the sentence itself.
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
    // Each row has a different number of names, so the count alone tells which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(KV::unsaved_tabs_text(c.names), c.expected) << c.names.size() << " names";
}

TEST(OrderTexts, WarningsListEveryMessageInSetOrder)
{
    EXPECT_EQ(KV::warnings_text(12, {"Order is empty."}),
              "Order #12 has the following warning message:\r\n\r\n- Order is empty.");
    // The messages go in with "Zebra" first and are expected with "Missing" first: the list comes
    // out sorted, not in the order given. Two messages also turn "message" into the plural.
    EXPECT_EQ(KV::warnings_text(7, {"Zebra wood is late.", "Missing ship date."}),
              "Order #7 has the following warning messages:\r\n\r\n- Missing ship date.\r\n- Zebra wood is late.");
}

TEST(OrderTexts, QuestionTitlesNameTheOrder)
{
    // Order number 0 stands for an order that has no number yet, so the title says "new order"
    // instead of "#0".
    EXPECT_EQ(KV::close_question_title(0), "Close new order?");
    EXPECT_EQ(KV::close_question_title(1234), "Close order #1234?");
    EXPECT_EQ(KV::print_warnings_title(1234), "Print order #1234 with warnings?");
}

TEST(OrderTexts, ARefusedWriteSaysWhyAndWhetherTheEditsStayed)
{
    using KV::OrderWrite;
    using KV::WriteRefusal;
    EXPECT_EQ(KV::write_refused_title(42, OrderWrite::save), "Cannot save order #42!");
    EXPECT_EQ(KV::write_refused_title(42, OrderWrite::change), "Cannot change order #42!");
    // As with the close question, number 0 must not show up as "#0".
    EXPECT_EQ(KV::write_refused_title(0, OrderWrite::save), "Cannot save the new order!");
    // Apart from the read-only text, the ending depends on the write: a refused save says the
    // edits are still in the editor, a refused change says nothing was changed.
    struct
    {
        WriteRefusal why;
        OrderWrite write;
        std::string expected;
    } cases[] = {
        {WriteRefusal::read_only, OrderWrite::save,
         "This order is read-only and cannot be saved. Please use CTRL+L to manage lock/unlock access rights, and "
         "then try again."},
        {WriteRefusal::read_only, OrderWrite::change,
         "This order is read-only and cannot be changed. Please use CTRL+L to manage lock/unlock access rights, and "
         "then try again."},
        {WriteRefusal::held_by_other, OrderWrite::save,
         "This program lost the editing lock of this order, and it is now held by bob@saw. The order was not saved; "
         "your changes are still in the editor."},
        {WriteRefusal::changed_meanwhile, OrderWrite::save,
         "This program lost the editing lock of this order.\r\nThe order was changed by another program meanwhile. "
         "The order was not saved; your changes are still in the editor."},
        {WriteRefusal::changed_meanwhile, OrderWrite::change,
         "This program lost the editing lock of this order.\r\nThe order was changed by another program meanwhile. "
         "Nothing was changed."},
        {WriteRefusal::connection_lost, OrderWrite::save,
         "The connection to the database was lost and could not be opened again. The order was not saved; your "
         "changes are still in the editor."},
        {WriteRefusal::connection_lost, OrderWrite::change,
         "The connection to the database was lost and could not be opened again. Nothing was changed."},
    };
    // The holder's name is passed for every reason, but only the held_by_other text may show it.
    for (const auto& c : cases)
        EXPECT_EQ(KV::write_refused_text(c.why, c.write, "bob@saw"), c.expected) << c.expected;
}

TEST(OrderTexts, ProgressCountsStagesCapsAtOneAndEndsOnAnEmptyStage)
{
    KV::OrderProgress progress;
    // The argument is the step that each later advance adds; the first advance therefore lands on
    // 0.05, shown as 5%.
    progress.start(0.05);
    progress.advance("Load Order");
    EXPECT_DOUBLE_EQ(progress.progress, 0.05);
    EXPECT_EQ(progress.describe(42, "Load Order"), "42: status 5%: Load Order");
    // Without the cap, 31 steps of 0.05 would reach 1.55, or 155%.
    for (int i = 0; i < 30; ++i)
        progress.advance("Reload Doors");
    EXPECT_DOUBLE_EQ(progress.progress, 1.0) << "capped";
    EXPECT_EQ(progress.describe(42, "Reload Doors"), "42: status 100%: Reload Doors");

    // With a step of 0.02, the last row would come to 1.01 and is capped at 1.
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
        // The row's count is set after start, so nothing start does to the count can replace it,
        // while the 0.02 step stays in force.
        progress.progress = c.before;
        progress.advance(c.stage);
        EXPECT_DOUBLE_EQ(progress.progress, c.after) << c.before << " + \"" << c.stage << "\"";
    }
}
