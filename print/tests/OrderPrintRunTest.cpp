// One print run over the files an export left: pages printed with their history rows, pages skipped,
// failed prints, pages that could not be written and the chop-saw copy with its failures. The print
// commands are recorded by a stand-in runner; boxes are answered through the dialog layer.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <juce_core/juce_core.h>

#include "KVDialogs.h"
#include "LogCapture.h"
#include "OrderPrintRun.h"
#include "OwnTempFolder.h"
#include "PrintPages.h"

namespace
{
    using Command = std::vector<std::string>;

    /// An export folder whose name holds blanks, quotes, a semicolon and a command substitution, with
    /// the files an export of order 7031 left, and a run over it that records what it does.
    class PrintRunTest : public ::testing::Test
    {
    protected:
        // A fatal check that fails in here ends the set-up and gtest skips the test body, so a
        // test never runs without its two folders.
        void SetUp() override
        {
            root = KVTest::make_own_temp_folder("kvrun");
            // A shell would split this name at its blanks and semicolon and run the command in it.
            // It comes through whole only when each path is handed on as one argument, and the
            // path comparisons in the tests rely on that.
            export_folder = root.getChildFile("it's a \"print\"; folder $(touch x)");
            ASSERT_TRUE(export_folder.createDirectory());
            chopsaw_folder = root.getChildFile("chop saw");
            ASSERT_TRUE(chopsaw_folder.createDirectory());
            // The trailing slash belongs to the value: the tests put page file names straight
            // behind it, and the failure box is expected to show the folder with it.
            folder = export_folder.getFullPathName().toStdString() + "/";
        }
        void TearDown() override { root.deleteRecursively(); }

        /// Writes the page files of `pages` as an export that kept them would.
        void leave_files(const std::vector<int>& pages)
        {
            // Each file names its own page, so a copy can be told apart by its content: the
            // chop-saw copy must read "page 14". The fatal check leaves only this helper when it
            // fails; the calling test goes on.
            for (const int page : pages)
                ASSERT_TRUE(juce::File(folder + KV::get_page_file_name(order_id, page))
                                .replaceWithText("page " + juce::String(page) + "\r\n", false, false, "\r\n"));
        }

        /// A run whose commands fail (exit code 3, complaining on one line) when an argument holds
        /// `fail_on`.
        KV::OrderPrintRun make_run(const std::string& fail_on = "")
        {
            // The runner and the opener are members that print() hands over page by page; they are
            // not part of the run. A later make_run() therefore also changes the commands of a run
            // made earlier.
            KV::OrderPrintRun::Hooks hooks;
            hooks.notify = [this](const std::string& text) { notices.push_back(text); };
            // fail_on is captured by value because the lambda is called after make_run() has
            // returned.
            runner = [this, fail_on](const Command& command) {
                calls.push_back(command);
                // Any argument can trigger the failure, so part of a page's file name fails just
                // the commands that carry that name. An empty fail_on has to be ruled out first,
                // since find("") matches every argument.
                for (const auto& argument : command)
                    if (!fail_on.empty() && argument.find(fail_on) != std::string::npos)
                        return KV::CommandOutcome(3, command.at(0) + ": cannot do it");
                return KV::CommandOutcome(0);
            };
            // Openings go into the same list as the commands, under the name "xdg-open", so one
            // list shows the order of both. The 0 stands for an opener that started.
            opener = [this](const std::string& path) {
                calls.push_back({"xdg-open", path});
                return 0;
            };
            // The runner sees these vectors with the placeholders filled in. "{printer}" becomes
            // two arguments, "-d" and the name, so the spool command arrives as kv-spool, -d, Back
            // office, --, and the PDF's path.
            KV::PrintSettings settings{"print", "Back office", {"kv-render", "{html}", "{pdf}"},
                                       {"kv-spool", "{printer}", "--", "{pdf}"}};
            return KV::OrderPrintRun(order_id, folder, settings, hooks);
        }

        /// Prints `pages` of `run` one after the other, then records them; record's result.
        bool print(KV::OrderPrintRun& run, const std::vector<int>& pages)
        {
            std::vector<KV::PagePrinted> printed;
            for (const int page : pages)
                printed.push_back(run.print_page(page, runner, opener));
            // The history rows arrive through the callback, one description a row, and only here:
            // print_page() alone adds nothing to rows.
            return run.record(printed, [this](const std::string& description) { rows.push_back(description); });
        }

        std::string chopsaw_path() const { return chopsaw_folder.getFullPathName().toStdString(); }

        const std::uint64_t order_id = 7031;
        juce::File root, export_folder, chopsaw_folder;
        std::string folder;
        std::vector<std::string> rows, notices;
        std::vector<Command> calls;
        KV::CommandRunner runner;
        KV::DesktopOpener opener;
        KV::ScopedBoxResponder boxes{0};
    };
}

TEST_F(PrintRunTest, EveryChosenPageIsPrintedOrSkippedAndRecorded)
{
    // The files and the choice differ on purpose: page 12 has a file but is not chosen, page 3 is
    // chosen but has no file.
    leave_files({1, 2, 11, 12, 14});
    auto run = make_run();
    const std::vector<int> chosen = {1, 2, 3, 11, 14};
    // The first list holds the pages the export wrote, the second those it could not write. The
    // chop-saw copy is already made in this call, before any page is printed.
    ASSERT_TRUE(run.take_export({{1, 2, 11, 12, 14}, {}}, chosen, chopsaw_path()));
    EXPECT_TRUE(print(run, chosen));

    EXPECT_EQ(rows, (std::vector<std::string>{"printed work order", "printed confirmation copy", "printed packing slip",
                                              "exported chopsaw fcl"}))
        << "page 3 has no file and is skipped";
    EXPECT_EQ(notices, std::vector<std::string>{"FCL exported to chop saw."});
    EXPECT_TRUE(boxes.requests().empty());
    // Each printed page: rendered with its file name as one argument, then spooled to the printer.
    ASSERT_EQ(calls.size(), 6u);
    // Pages 1, 2 and 11 take two commands each, which makes the six. Renders sit at 0, 2 and 4 and
    // spools at 1, 3 and 5, so calls[4] is the render of page 11. Page 14 is copied and adds no
    // command.
    EXPECT_EQ(calls[0].at(1), folder + "7031-01_work_order.html");
    EXPECT_EQ(calls[1].at(0), "kv-spool");
    EXPECT_EQ((Command{calls[1].at(1), calls[1].at(2)}), (Command{"-d", "Back office"}));
    EXPECT_EQ(calls[4].at(1), folder + "7031-11_packing_slip.html");

    const auto copy = chopsaw_folder.getChildFile("FCL7031.csv");
    EXPECT_EQ(copy.loadFileAsString(), "page 14\r\n") << "the copy is the chop-saw page as exported";
    // The folder may end in a slash or not; the path gets exactly one either way.
    EXPECT_EQ(KV::get_chopsaw_copy_path("/mnt/saw", 12345), "/mnt/saw/FCL12345.csv");
    EXPECT_EQ(KV::get_chopsaw_copy_path("/mnt/saw/", 12345), "/mnt/saw/FCL12345.csv");
}

TEST_F(PrintRunTest, FailedPrintsShowOneBoxWithALineEachAndGetNoRow)
{
    leave_files({1, 2, 11, 12});
    // The text occurs in the HTML names of the confirmation copy (page 2) and the invoice copy
    // (page 12), so their renders fail while pages 1 and 11 print.
    auto run = make_run("_copy.html");
    ASSERT_TRUE(run.take_export({{1, 2, 11, 12}, {}}, {1, 2, 11, 12}, chopsaw_path()));
    KVTest::LogCapture log;
    EXPECT_FALSE(print(run, {1, 2, 11, 12}));

    EXPECT_EQ(rows, (std::vector<std::string>{"printed work order", "printed packing slip"}));
    const std::string confirmation = folder + "7031-02_confirmation_copy.html";
    ASSERT_EQ(boxes.requests().size(), 1u) << "one box for all failed pages";
    const auto box = boxes.requests()[0];
    EXPECT_EQ(box.title, "Failed to print order #7031");
    // Each failed page gets one line with its name and the command's own message. The exit code is
    // left to the log, where the line below has it as rc=3.
    EXPECT_EQ(box.text.toStdString(), "Error detected while attempting to print these pages for order #7031:\r\n\r\n"
                                      "- confirmation copy: kv-render: cannot do it\r\n"
                                      "- invoice copy: kv-render: cannot do it\r\n\r\n"
                                      "The page files are in " + folder + "\r\nThe log file (F4) has each command's whole message.");
    EXPECT_FALSE(box.waits);
    EXPECT_EQ(log.starting_with("error|7031: failed to print order: confirmation copy: rc=3: " + confirmation).size(), 1u);
    // The failed render is followed by the desktop opening the page; nothing was spooled for it.
    std::vector<std::string> programs;
    for (const auto& call : calls)
        programs.push_back(call.at(0));
    // Pages 1 and 11 give a render and a spool, pages 2 and 12 a render and an opening: four
    // pages, eight entries. A failed page does not stop the ones after it.
    EXPECT_EQ(programs, (std::vector<std::string>{"kv-render", "kv-spool", "kv-render", "xdg-open", "kv-render",
                                                  "kv-spool", "kv-render", "xdg-open"}));
}

TEST_F(PrintRunTest, AChopsawCopyThatFailsIsShownAndFailsTheChopsawPage)
{
    const auto blocker = root.getChildFile("a file");
    ASSERT_TRUE(blocker.replaceWithText("not a folder"));
    struct
    {
        const char* label;
        // The text of a case is both the folder handed to the run and what the box must quote. For
        // the empty one the box reads "folder", two blanks, then "(setting ChopsawDirectory)".
        std::string folder;
    } cases[] = {
        {"missing folder", root.getChildFile("unmounted share").getFullPathName().toStdString()},
        {"a file in the folder's place", blocker.getFullPathName().toStdString()},
        {"no folder set", ""},
    };
    leave_files({1, 14});
    for (const auto& c : cases)
    {
        // The fixture lives through all three cases, so what the previous one recorded has to go
        // before the counts below mean anything.
        boxes.clear();
        rows.clear();
        notices.clear();
        auto run = make_run();
        KVTest::LogCapture log;
        // The copy is attempted here, so its box and log line exist before printing starts. The
        // run remembers the failure, and print() below returns false for it without a second box.
        EXPECT_FALSE(run.take_export({{1, 14}, {}}, {1, 14}, c.folder)) << c.label;
        ASSERT_EQ(boxes.requests().size(), 1u) << c.label;
        EXPECT_EQ(boxes.requests()[0].title, "Failed to copy the chopsaw fcl") << c.label;
        EXPECT_TRUE(boxes.requests()[0].text.contains("folder " + juce::String(c.folder) + " (setting ChopsawDirectory)"))
            << c.label << ": " << boxes.requests()[0].text;
        EXPECT_EQ(log.starting_with("error|7031: failed to copy the chop-saw file").size(), 1u) << c.label;

        EXPECT_FALSE(print(run, {1, 14})) << c.label;
        // Page 1 is still printed and recorded; the failed copy costs only page 14 its row and the
        // notice.
        EXPECT_EQ(rows, std::vector<std::string>{"printed work order"}) << c.label << ": no \"exported chopsaw fcl\" row";
        EXPECT_TRUE(notices.empty()) << c.label;
        EXPECT_EQ(boxes.requests().size(), 1u) << c.label << ": the failure is shown once";
    }
    EXPECT_FALSE(blocker.isDirectory());

    // Page 14 not chosen, or chosen without frame parts (no file kept): no copy is attempted.
    boxes.clear();
    // The folder does not exist, so an attempted copy would fail and show a box. A true result and
    // no box prove that none was attempted.
    auto run = make_run();
    EXPECT_TRUE(run.take_export({{1, 14}, {}}, {1, 2}, "/nonexistent/chop saw"));
    auto without_parts = make_run();
    juce::File(folder + KV::get_page_file_name(order_id, 14)).deleteFile();
    // Page 14 is chosen but is neither in the written list nor on disk. That counts as skipped,
    // not failed, so both calls return true.
    EXPECT_TRUE(without_parts.take_export({{1}, {}}, {14}, "/nonexistent/chop saw"));
    EXPECT_TRUE(print(without_parts, {14})) << "skipped: nothing to export";
    EXPECT_TRUE(boxes.requests().empty());
}

TEST_F(PrintRunTest, APageThatCouldNotBeWrittenFailsOnceWithoutARow)
{
    leave_files({1, 13});
    auto run = make_run();
    // The box names the pages that are both unwritten and chosen: of {2, 4, 5} and {1, 2, 4, 13}
    // that leaves 2 and 4.
    EXPECT_FALSE(run.take_export({{1, 13}, {2, 4, 5}}, {1, 2, 4, 13}, chopsaw_path()));
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].title, "Failed to write the pages of order #7031");
    EXPECT_EQ(boxes.requests()[0].text.toStdString(),
              "Error detected while attempting to write these pages for order #7031:\r\n\r\n- confirmation copy: " + folder
                  + "7031-02_confirmation_copy.html\r\n- panel cut list: " + folder + "7031-04_panel_cut_list.html")
        << "page 5 was not chosen";
    // Pages 2 and 4 make the result false again although their box was shown earlier; pages 1 and
    // 13 print and get their rows.
    EXPECT_FALSE(print(run, {1, 2, 4, 13}));
    EXPECT_EQ(rows, (std::vector<std::string>{"printed work order", "printed invoice report"}));
    EXPECT_EQ(boxes.requests().size(), 1u) << "shown once";
}

TEST(OpenHtmlExportFolder, TheDesktopOpensTheFolderWhenItsOpenerStarts)
{
    // 0 means that the opener started and ENOENT that its program was not found. The folder is
    // handed over once and unchanged in both cases, so a failed start is not tried again.
    for (const int error : {0, ENOENT})
    {
        std::vector<std::string> opened_paths;
        const bool opened = KV::open_html_export_folder("/home/pat/my \"kv\"; pages/", [&](const std::string& path) {
            opened_paths.push_back(path);
            return error;
        });
        EXPECT_EQ(opened, error == 0);
        EXPECT_EQ(opened_paths, std::vector<std::string>{"/home/pat/my \"kv\"; pages/"});
    }
}

TEST_F(PrintRunTest, TheChopsawCopyReplacesTheOldFileInOneStepOrLeavesIt)
{
    leave_files({1, 14});
    const auto copy = chopsaw_folder.getChildFile("FCL7031.csv");
    // Compares the complete list of file names, hidden ones included because no flag leaves them
    // out, so a temporary file left beside the copy makes it false.
    const auto only_the_copy = [this] {
        std::vector<std::string> names;
        for (const auto& file : chopsaw_folder.findChildFiles(juce::File::findFiles, false, "*"))
            names.push_back(file.getFileName().toStdString());
        return names == std::vector<std::string>{"FCL7031.csv"};
    };

    // A link planted in the shared folder in the copy's place: the link goes, its target stays.
    const auto target = root.getChildFile("someone else's file");
    ASSERT_TRUE(target.replaceWithText("keep me"));
    // A copy that wrote through the link would overwrite the target with "page 14".
    ASSERT_EQ(::symlink(target.getFullPathName().toRawUTF8(), copy.getFullPathName().toRawUTF8()), 0);
    // umask() gives the old mask only while setting a new one, so the mask is set and put back at
    // once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    {
        auto run = make_run();
        EXPECT_TRUE(run.take_export({{1, 14}, {}}, {14}, chopsaw_path()));
    }
    EXPECT_EQ(target.loadFileAsString(), "keep me");
    EXPECT_FALSE(copy.isSymbolicLink());
    EXPECT_EQ(copy.loadFileAsString(), "page 14\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(copy.getFullPathName().toRawUTF8(), &info), 0);
    // With a mask of 022 this is 0644. A temporary file from mkstemp has 0600, so one moved into
    // place with its rights unchanged would fail here.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "the rights any new file gets";
    EXPECT_TRUE(only_the_copy()) << "no temporary file is left";

    // A page file that cannot be read (a folder in its place): the saw keeps the earlier copy.
    const auto page = juce::File(folder + KV::get_page_file_name(order_id, 14));
    // The export's list below still names page 14 as written, so the run does try to read it and
    // fails at the reading, not by skipping the page.
    ASSERT_TRUE(page.deleteFile() && page.createDirectory());
    {
        auto run = make_run();
        KVTest::LogCapture log;
        EXPECT_FALSE(run.take_export({{1, 14}, {}}, {14}, chopsaw_path()));
        EXPECT_EQ(log.starting_with("error|7031: failed to copy the chop-saw file").size(), 1u);
    }
    // The count covers both runs: the copy that worked showed no box.
    EXPECT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(copy.loadFileAsString(), "page 14\r\n") << "the failed copy left the earlier one";
    EXPECT_TRUE(only_the_copy());
}
