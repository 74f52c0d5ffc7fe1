// One print run over the files an export left: pages printed with their history rows, pages skipped,
// failed prints, pages that could not be written and the chop-saw copy with its failures. The print
// commands are recorded by a stand-in runner; boxes are answered through the dialog layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <juce_core/juce_core.h>

#include "KVDialogs.h"
#include "LogCapture.h"
#include "OrderPrintRun.h"
#include "PrintPages.h"

namespace
{
    using Command = std::vector<std::string>;

    /// An export folder whose name holds blanks, quotes, a semicolon and a command substitution, with
    /// the files an export of order 7031 left, and a run over it that records what it does.
    class PrintRunTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            root = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("kvrun", "");
            export_folder = root.getChildFile("it's a \"print\"; folder $(touch x)");
            ASSERT_TRUE(export_folder.createDirectory());
            chopsaw_folder = root.getChildFile("chop saw");
            ASSERT_TRUE(chopsaw_folder.createDirectory());
            folder = export_folder.getFullPathName().toStdString() + "/";
        }
        void TearDown() override { root.deleteRecursively(); }

        /// Writes the page files of `pages` as an export that kept them would.
        void leave_files(const std::vector<int>& pages)
        {
            for (const int page : pages)
                ASSERT_TRUE(juce::File(folder + KV::get_page_file_name(order_id, page))
                                .replaceWithText("page " + juce::String(page) + "\r\n", false, false, "\r\n"));
        }

        KV::OrderPrintRun make_run(const std::string& fail_on = "")
        {
            KV::OrderPrintRun::Hooks hooks;
            hooks.add_history = [this](const std::string& description) { rows.push_back(description); };
            hooks.notify = [this](const std::string& text) { notices.push_back(text); };
            hooks.run = [this, fail_on](const Command& command) {
                calls.push_back(command);
                for (const auto& argument : command)
                    if (!fail_on.empty() && argument.find(fail_on) != std::string::npos)
                        return 3;
                return 0;
            };
            KV::PrintSettings settings{"print", "Back office", {"kv-render", "{html}", "{pdf}"},
                                       {"kv-spool", "{printer}", "--", "{pdf}"}};
            return KV::OrderPrintRun(order_id, folder, settings, hooks);
        }

        std::string chopsaw_path() const { return chopsaw_folder.getFullPathName().toStdString(); }

        const std::uint64_t order_id = 7031;
        juce::File root, export_folder, chopsaw_folder;
        std::string folder;
        std::vector<std::string> rows, notices;
        std::vector<Command> calls;
        KV::ScopedBoxResponder boxes{0};
    };
}

TEST_F(PrintRunTest, EveryChosenPageIsPrintedOrSkippedAndRecorded)
{
    leave_files({1, 2, 11, 12, 14});
    auto run = make_run();
    const std::vector<int> chosen = {1, 2, 3, 11, 14};
    ASSERT_TRUE(run.take_export({{1, 2, 11, 12, 14}, {}}, chosen, chopsaw_path()));
    for (const int page : chosen)
        EXPECT_TRUE(run.print_order_page(page)) << page;

    EXPECT_EQ(rows, (std::vector<std::string>{"printed work order", "printed confirmation copy", "printed packing slip",
                                              "exported chopsaw fcl"}))
        << "page 3 has no file and is skipped";
    EXPECT_EQ(notices, std::vector<std::string>{"FCL exported to chop saw."});
    EXPECT_TRUE(boxes.requests().empty());
    // Each printed page: rendered with its file name as one argument, then spooled to the printer.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].at(1), folder + "7031-01_work_order.html");
    EXPECT_EQ(calls[1].at(0), "kv-spool");
    EXPECT_EQ((Command{calls[1].at(1), calls[1].at(2)}), (Command{"-d", "Back office"}));
    EXPECT_EQ(calls[4].at(1), folder + "7031-11_packing_slip.html");

    const auto copy = chopsaw_folder.getChildFile("FCL7031.csv");
    EXPECT_EQ(copy.loadFileAsString(), "page 14\r\n") << "the copy is the chop-saw page as exported";
    EXPECT_EQ(KV::get_chopsaw_copy_path("/mnt/saw", 12345), "/mnt/saw/FCL12345.csv");
    EXPECT_EQ(KV::get_chopsaw_copy_path("/mnt/saw/", 12345), "/mnt/saw/FCL12345.csv");
}

TEST_F(PrintRunTest, AFailedPrintShowsItsBoxAddsNoRowAndTheOtherPagesStillPrint)
{
    leave_files({1, 2, 12});
    auto run = make_run("02_confirmation");
    ASSERT_TRUE(run.take_export({{1, 2, 12}, {}}, {1, 2, 12}, chopsaw_path()));
    KVTest::LogCapture log;
    EXPECT_TRUE(run.print_order_page(1));
    EXPECT_FALSE(run.print_order_page(2));
    EXPECT_TRUE(run.print_order_page(12));

    EXPECT_EQ(rows, (std::vector<std::string>{"printed work order", "printed invoice copy"}));
    const std::string file = folder + "7031-02_confirmation_copy.html";
    ASSERT_EQ(boxes.requests().size(), 1u);
    const auto box = boxes.requests()[0];
    EXPECT_EQ(box.title, "Failed to print the confirmation copy");
    EXPECT_EQ(box.text.toStdString(),
              "Error detected while attempting to print the confirmation copy for order #7031.\r\n\r\n" + file);
    EXPECT_FALSE(box.waits);
    EXPECT_EQ(log.starting_with("error|7031: failed to print order: confirmation copy: rc=3: " + file).size(), 1u);
    // The failed render is followed by the desktop opening the page; nothing was spooled for it.
    std::vector<std::string> programs;
    for (const auto& call : calls)
        programs.push_back(call.at(0));
    EXPECT_EQ(programs, (std::vector<std::string>{"kv-render", "kv-spool", "kv-render", "xdg-open", "kv-render", "kv-spool"}));
}

TEST_F(PrintRunTest, AChopsawCopyThatFailsIsShownAndFailsTheChopsawPage)
{
    const auto blocker = root.getChildFile("a file");
    ASSERT_TRUE(blocker.replaceWithText("not a folder"));
    struct
    {
        const char* label;
        std::string folder;
    } cases[] = {
        {"missing folder", root.getChildFile("unmounted share").getFullPathName().toStdString()},
        {"a file in the folder's place", blocker.getFullPathName().toStdString()},
        {"no folder set", ""},
    };
    leave_files({1, 14});
    for (const auto& c : cases)
    {
        boxes.clear();
        rows.clear();
        notices.clear();
        auto run = make_run();
        KVTest::LogCapture log;
        EXPECT_FALSE(run.take_export({{1, 14}, {}}, {1, 14}, c.folder)) << c.label;
        ASSERT_EQ(boxes.requests().size(), 1u) << c.label;
        EXPECT_EQ(boxes.requests()[0].title, "Failed to copy the chopsaw fcl") << c.label;
        EXPECT_TRUE(boxes.requests()[0].text.contains("folder " + juce::String(c.folder) + " (setting ChopsawDirectory)"))
            << c.label << ": " << boxes.requests()[0].text;
        EXPECT_EQ(log.starting_with("error|7031: failed to copy the chop-saw file").size(), 1u) << c.label;

        EXPECT_TRUE(run.print_order_page(1)) << c.label;
        EXPECT_FALSE(run.print_order_page(14)) << c.label;
        EXPECT_EQ(rows, std::vector<std::string>{"printed work order"}) << c.label << ": no \"exported chopsaw fcl\" row";
        EXPECT_TRUE(notices.empty()) << c.label;
        EXPECT_EQ(boxes.requests().size(), 1u) << c.label << ": the failure is shown once";
    }
    EXPECT_FALSE(blocker.isDirectory());

    // Page 14 not chosen, or chosen without frame parts (no file kept): no copy is attempted.
    boxes.clear();
    auto run = make_run();
    EXPECT_TRUE(run.take_export({{1, 14}, {}}, {1, 2}, "/nonexistent/chop saw"));
    auto without_parts = make_run();
    juce::File(folder + KV::get_page_file_name(order_id, 14)).deleteFile();
    EXPECT_TRUE(without_parts.take_export({{1}, {}}, {14}, "/nonexistent/chop saw"));
    EXPECT_TRUE(without_parts.print_order_page(14)) << "skipped: nothing to export";
    EXPECT_TRUE(boxes.requests().empty());
}

TEST_F(PrintRunTest, APageThatCouldNotBeWrittenFailsOnceWithoutARow)
{
    leave_files({1, 13});
    auto run = make_run();
    EXPECT_FALSE(run.take_export({{1, 13}, {2, 4, 5}}, {1, 2, 4, 13}, chopsaw_path()));
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].title, "Failed to write the pages of order #7031");
    EXPECT_EQ(boxes.requests()[0].text.toStdString(),
              "Error detected while attempting to write these pages for order #7031:\r\n\r\n- confirmation copy: " + folder
                  + "7031-02_confirmation_copy.html\r\n- panel cut list: " + folder + "7031-04_panel_cut_list.html")
        << "page 5 was not chosen";
    EXPECT_TRUE(run.print_order_page(1));
    EXPECT_FALSE(run.print_order_page(2));
    EXPECT_FALSE(run.print_order_page(4));
    EXPECT_TRUE(run.print_order_page(13));
    EXPECT_EQ(rows, (std::vector<std::string>{"printed work order", "printed invoice report"}));
    EXPECT_EQ(boxes.requests().size(), 1u) << "shown once";
}

TEST(OpenHtmlExportFolder, TheDesktopOpensTheFolderAndItsExitStatusCounts)
{
    for (const int status : {0, 4})
    {
        std::vector<Command> calls;
        const bool opened = KV::open_html_export_folder("/home/pat/my \"kv\"; pages/", [&](const Command& command) {
            calls.push_back(command);
            return status;
        });
        EXPECT_EQ(opened, status == 0);
        EXPECT_EQ(calls, (std::vector<Command>{{"xdg-open", "/home/pat/my \"kv\"; pages/"}}));
    }
}
