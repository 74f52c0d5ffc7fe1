/*
 * Drives KV::log_and_show_exception and checks its two visible results: the history row handed to
 * KV::failure_history_writer, and the message box caught by a KV::ScopedBoxResponder. The fixture
 * points the global writer at its own list of rows, so a report runs from the sink through the
 * writer into that list, then to the responder's list of requests. Both lists grow over a test, so
 * later counts include earlier reports unless a loop clears them. One test uses nested responders
 * without the fixture, to check the recording that the others rely on.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pqxx/except>

#include "KVDialogs.h"
#include "KVLogging.h"
#include "KVUnaskedBoxes.h"
#include "PlantedLogFolder.h"
#include "VtlException.h"

namespace
{
    // Records the history rows the sink writes and answers its boxes.
    class FailureSink : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The expected rows in row_prefix start with this name.
            KV::short_name = "KV";
            KV::failure_history_writer = [this](const std::string& description) { rows.push_back(description); };
        }
        // The writer holds a pointer to this fixture and is global, so it has to go before the
        // fixture is destroyed; a later report would otherwise write into a dead object.
        void TearDown() override { KV::failure_history_writer = nullptr; }

        std::vector<std::string> rows;
        KV::ScopedBoxResponder boxes;
    };

    // Rows are compared whole, so the version here has to equal the one the sink writes, and a
    // change of either breaks all four cases of the first test.
    const std::string row_prefix = "KV v7.0.1-2382: Exception: file=";
}

// Each case must give exactly one row and one box, including the null pointer, which is reported
// as "null exception" rather than dropped.
TEST_F(FailureSink, ReportsEachKindOnceWithRowAndBox)
{
    Vtl::Exception own("KV::DoorTab::load", "/src/doors/DoorTab.cpp", 88, "bad width");
    std::runtime_error standard("out of paper");
    // The second argument is the failed statement. Its column name serves as a marker: the row may
    // hold the error text but not the SQL.
    pqxx::sql_error database("relation \"doors\" does not exist", "SELECT secret_column FROM doors");

    struct
    {
        const char* what;
        const std::exception* e;
        // The path as the caller passes it. The row keeps just what follows the last separator of
        // either kind, so "a/b\\c.cpp" becomes "c.cpp".
        std::string file;
        std::string row;
    } cases[] = {
        {"Vtl::Exception", &own, "/src/doors/DoorTab.cpp", row_prefix + "DoorTab.cpp line=42 text=bad width"},
        {"null", nullptr, "C:\\src\\kv\\Main.cpp", row_prefix + "Main.cpp line=42 text=null exception"},
        {"standard", &standard, "Plain.cpp", row_prefix + "Plain.cpp line=42 text=out of paper"},
        {"database", &database, "a/b\\c.cpp", row_prefix + "c.cpp line=42 text=relation \"doors\" does not exist"},
    };
    for (const auto& c : cases)
    {
        rows.clear();
        boxes.clear();
        KV::log_and_show_exception(c.e, c.file, 42);
        // An assertion that ends the test, because rows[0] is read next and would be out of range
        // on an empty list.
        ASSERT_EQ(rows.size(), 1u) << c.what;
        EXPECT_EQ(rows[0], c.row) << c.what;
        EXPECT_EQ(rows[0].find("secret_column"), std::string::npos) << c.what;

        const auto shown = boxes.requests();
        ASSERT_EQ(shown.size(), 1u) << c.what;
        EXPECT_EQ(shown[0].title, "Kelvane problem detected!") << c.what;
        EXPECT_EQ(shown[0].icon, KV::BoxIcon::warning) << c.what;
        // The box must not hold up the code that reports the failure.
        EXPECT_FALSE(shown[0].waits) << c.what;
        EXPECT_EQ(shown[0].buttons, juce::StringArray("OK")) << c.what;
        EXPECT_TRUE(shown[0].text.startsWith("An error or exception was detected.\r\n\r\nThe file "
                                             + KV::get_log_filename() + " may have some additional details"))
            << shown[0].text;
    }
}

TEST_F(FailureSink, ALostConnectionIsToldAfterTheFirstLineAndNothingElseIs)
{
    // The way the database layer passes a lost connection on: wrapped, with the library's type name.
    const Vtl::Exception lost("KV::DBT::exec", "/src/base/KVDatabaseAccess.cpp", 3,
                              pqxx::broken_connection("server closed the connection unexpectedly"));
    const pqxx::broken_connection unwrapped("Connection to database failed");
    const pqxx::sql_error refused("permission denied for table orders", "SELECT 1");
    // Shares the words "closed the connection" with the wrapped loss above but is a plain
    // runtime_error, so a sink that went by those words would fail this case.
    const std::runtime_error other("closed the connection");
    // Fixes the order of the parts: the general first line, the lost connection text, then the log
    // file.
    const std::string told = "An error or exception was detected.\r\n\r\n" + std::string(KV::lost_connection_text)
                             + "\r\n\r\nThe file " + KV::get_log_filename() + " may have some additional details";
    struct
    {
        const char* what;
        const std::exception* e;
        bool lost;
    } cases[] = {
        {"wrapped lost connection", &lost, true},
        {"lost connection", &unwrapped, true},
        {"refused statement", &refused, false},
        {"other failure", &other, false},
    };
    for (const auto& c : cases)
    {
        boxes.clear();
        KV::log_and_show_exception(c.e, "KVDatabaseAccess.cpp", 9);
        const auto shown = boxes.requests();
        ASSERT_EQ(shown.size(), 1u) << c.what;
        EXPECT_EQ(shown[0].title, "Kelvane problem detected!") << c.what;
        EXPECT_FALSE(shown[0].waits) << c.what;
        EXPECT_EQ(shown[0].text.startsWith(told), c.lost) << c.what << ": " << shown[0].text;
        // Needed besides the check of the start: for the failures that are no lost connection,
        // this also rules out the text further down in the box.
        EXPECT_EQ(shown[0].text.contains(KV::lost_connection_text), c.lost) << c.what << ": " << shown[0].text;
    }
}

// A commit the connection was lost during, which nothing tells better, is told as one that may or may
// not be stored: never as changes still in the editor.
TEST_F(FailureSink, ACommitInDoubtIsToldAsMayOrMayNotBeStored)
{
    const Vtl::Exception in_doubt("KV::DBT::commit", "/src/base/KVDatabaseAccess.cpp", 4,
                                  pqxx::in_doubt_error("Connection lost while committing transaction"));
    KV::log_and_show_exception(&in_doubt, "KVDatabaseAccess.cpp", 9);
    const auto shown = boxes.requests();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith("An error or exception was detected.\r\n\r\n"
                                         + juce::String(KV::commit_in_doubt_text)))
        << shown[0].text;
    // The two explanations exclude each other: a commit in doubt is a lost connection too, but
    // must not be told as an ordinary one.
    EXPECT_FALSE(shown[0].text.contains(KV::lost_connection_text)) << shown[0].text;
}

TEST_F(FailureSink, ABoxNamesNoLogThatFailsTheFolderCheck)
{
    // Sending the user to a file in a folder someone else controls would show that user's file.
    KVTest::PlantedLogFolder planted;
    std::runtime_error failure("out of glue");
    KV::log_and_show_exception(&failure, "Glue.cpp", 7);
    const auto shown = boxes.requests();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith("An error or exception was detected.\r\n\r\nThere is no log file with "
                                         "details on the cause of the error: "))
        << shown[0].text;
    // The box names the folder that was turned down, but neither the log file in it nor advice to
    // read it.
    EXPECT_TRUE(shown[0].text.contains(planted.log_folder())) << shown[0].text;
    EXPECT_FALSE(shown[0].text.contains("kv.log")) << shown[0].text;
    EXPECT_FALSE(shown[0].text.contains("consult the log file")) << shown[0].text;
}

TEST_F(FailureSink, ClearedFlagReportsNothing)
{
    // The calling protocol: report, clear, throw on; an outer catch passes the same exception again.
    Vtl::Exception failure("KV::OrderComponent::save", "/src/order/OrderComponent.cpp", 10, "lock lost");
    KV::log_and_show_exception(&failure, "/src/order/OrderComponent.cpp", 20);
    EXPECT_TRUE(failure.needs_reporting) << "the sink must leave the caller's exception alone";
    failure.needs_reporting = false;
    // The copy takes the cleared flag along, so the second report is silent although it comes with
    // another object, file and line.
    const Vtl::Exception copy = failure;
    KV::log_and_show_exception(&copy, "/src/shell/MainWnd.cpp", 30);

    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(boxes.requests().size(), 1u);
}

TEST_F(FailureSink, FailureWhileWritingTheRowIsNotReportedAgain)
{
    // The history row's own statement fails, and the database layer reports that failure through
    // the sink as it reports every failure.
    int writer_calls = 0;
    // Stands in for a database layer that reports its own failure and then throws. The nested call
    // must neither enter this writer again nor open a box, and the outer call must absorb the
    // throw, since nothing here catches it.
    KV::failure_history_writer = [&](const std::string&)
    {
        ++writer_calls;
        Vtl::Exception statement_failure("KV::DatabaseAccess::exec", "/src/base/KVDatabaseAccess.cpp", 5,
                                         "no connection");
        KV::log_and_show_exception(&statement_failure, "/src/base/KVDatabaseAccess.cpp", 6);
        throw statement_failure;
    };
    Vtl::Exception failure("KV::Tab::load", "/src/Tab.cpp", 1, "first");
    KV::log_and_show_exception(&failure, "/src/Tab.cpp", 2);

    EXPECT_EQ(writer_calls, 1);
    const auto shown = boxes.requests();
    // The one box belongs to the outer failure; the nested report adds none.
    ASSERT_EQ(shown.size(), 1u) << "one failure, one box";

    // The guard ends with the row: a later failure is reported in full again.
    KV::failure_history_writer = [this](const std::string& description) { rows.push_back(description); };
    KV::log_and_show_exception(&failure, "/src/Tab.cpp", 3);
    EXPECT_EQ(rows.size(), 1u);
    // Counted over the whole test: one box from the first report and one from this.
    EXPECT_EQ(boxes.requests().size(), 2u);
}

TEST_F(FailureSink, WithoutDatabaseOnlyTheBox)
{
    // Calling an empty std::function throws, so the sink has to get to its box without a writer.
    KV::failure_history_writer = nullptr;
    std::logic_error failure("broken");
    KV::log_and_show_exception(&failure, "x.cpp", 1);
    EXPECT_EQ(boxes.requests().size(), 1u);
}

TEST(Dialogs, ResponderAnswersRecordsAndRestores)
{
    // Answers each box with button 1 while it is the innermost responder.
    KV::ScopedBoxResponder outer(1);
    {
        // Takes over from the outer one until the block ends. The answer is looked up by label, so
        // "Cancel" gives 1 in the first box and 2 in the second, which has three buttons.
        KV::ScopedBoxResponder inner([](const KV::BoxRequest& box) { return box.button_index("Cancel"); });
        EXPECT_EQ(KV::ask(KV::BoxIcon::warning, "Cannot Connect To The Database", "text", {"Try Again", "Cancel"}), 1);
        EXPECT_EQ(KV::ask(KV::BoxIcon::question, "Q", "text", {"Yes", "No", "Cancel"}), 2);
        // Returns no answer but is still recorded, as the third request, with waits false.
        KV::show_message_box_async(KV::BoxIcon::info, "Info", "shown later");

        const auto shown = inner.requests();
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown[0].title, "Cannot Connect To The Database");
        EXPECT_EQ(shown[0].buttons, juce::StringArray({"Try Again", "Cancel"}));
        EXPECT_TRUE(shown[0].waits);
        EXPECT_EQ(shown[2].text, "shown later");
        EXPECT_FALSE(shown[2].waits);
    }
    EXPECT_EQ(KV::ask(KV::BoxIcon::warning, "Version Number Mismatch", "text", {"Continue", "Quit"}), 1);
    // Just the box asked after the inner responder ended: the inner one's three requests were not
    // passed on to the outer.
    ASSERT_EQ(outer.requests().size(), 1u);
    EXPECT_EQ(outer.requests()[0].title, "Version Number Mismatch");
}

TEST_F(FailureSink, ALogOnlyScopeSilencesOnlyWhileItsConditionHolds)
{
    bool closing = false;
    std::runtime_error cancelled("canceling statement due to user request");
    {
        // The condition is asked at each report, not once at the start: the flag is captured by
        // reference and changes while the scope lives, so it has to outlive the scope.
        const KV::ScopedLogOnlyFailures scope([&closing] { return closing; });
        KV::log_and_show_exception(&cancelled, "ListComponentLoad.cpp", 7);
        EXPECT_EQ(rows.size(), 1u) << "not closing: reported as ever";
        EXPECT_EQ(boxes.requests().size(), 1u);

        closing = true;
        KV::log_and_show_exception(&cancelled, "ListComponentLoad.cpp", 7);
        EXPECT_EQ(rows.size(), 1u) << "closing: no history row";
        EXPECT_EQ(boxes.requests().size(), 1u) << "closing: no box";
    }
    // The scope has ended: the thread reports again.
    KV::log_and_show_exception(&cancelled, "ListComponentLoad.cpp", 7);
    // The flag is still true here, so it is the end of the scope, not the condition, that brings
    // back rows and boxes.
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(boxes.requests().size(), 2u);
}
