// Printing a page file: the commands of each method and their fallbacks run through stand-in programs
// that record their arguments, the settings' argument vectors, and one real page rendered to PDF by the
// default renderer.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <juce_core/juce_core.h>

#include "KVChildProcess.h"
#include "KvProcessSupport.h"
#include "PageFrame.h"
#include "PagePrinting.h"
#include "PrintStandIns.h"

namespace
{
    using StandIns = KVTest::PrintStandIns;

    // With an empty printer the "{printer}" argument disappears from the spool command. "--quiet"
    // stands before the page, which puts the page at index 2 and the PDF at index 3 of a recorded
    // render call.
    KV::PrintSettings settings(const std::string& method, const std::string& printer = "")
    {
        return {method, printer, {"kv-render", "--quiet", "{html}", "{pdf}"}, {"kv-spool", "{printer}", "--", "{pdf}"}};
    }
}

TEST(PagePrinting, EachMethodRunsItsCommandsAndFallsBack)
{
    const std::string page = "/tmp/12 'quoted'; rm -rf ~ $(x).html";
    struct Case
    {
        std::string label, method, printer;
        // Lists the programs that exist for the case and the exit code of each. One that is left
        // out cannot be started and gives 127, and as it never ran it is missing from the programs
        // too.
        std::map<std::string, int> exit_codes;
        // The status is that of the command that failed, whatever the opener does afterwards: a
        // renderer ending with 2 gives 2 even when the opener then fails with ENOENT. In "nothing
        // works" the page is opened, rendered (5) and opened again, and 5 is the result.
        int status;
        std::vector<std::string> programs; // the programs run, in order
        int opener_error = 0;              // what starting the desktop's opener gives
    } cases[] = {
        {"open", "open", "", {}, 0, {"xdg-open"}},
        {"no opener, printed instead", "open", "", {{"kv-render", 0}, {"kv-spool", 0}}, 0,
         {"xdg-open", "kv-render", "kv-spool"}, ENOENT},
        {"print", "print", "Office Laser", {{"kv-render", 0}, {"kv-spool", 0}}, 0, {"kv-render", "kv-spool"}},
        {"empty method", "", "", {{"kv-render", 0}, {"kv-spool", 0}}, 0, {"kv-render", "kv-spool"}},
        {"other case", "Print", "", {{"kv-render", 0}, {"kv-spool", 0}}, 0, {"kv-render", "kv-spool"}},
        {"spooler fails", "mshtml", "", {{"kv-render", 0}, {"kv-spool", 1}}, 1, {"kv-render", "kv-spool", "xdg-open"}},
        {"renderer fails", "print", "", {{"kv-render", 2}, {"kv-spool", 0}}, 2, {"kv-render", "xdg-open"}, ENOENT},
        {"nothing works", "open", "", {{"kv-render", 5}}, 5, {"xdg-open", "kv-render", "xdg-open"}, ENOENT},
        {"no renderer installed", "print", "", {{"kv-spool", 0}}, 127, {"xdg-open"}},
    };
    for (const auto& c : cases)
    {
        StandIns stand_ins;
        for (const auto& [name, code] : c.exit_codes)
            stand_ins.add(name, code);
        // The desktop's opener is not waited for: its start is recorded in the same log, in turn.
        const KV::DesktopOpener opener = [&](const std::string& path) {
            // The stream is a temporary and closes at the end of the statement, so the entry is in
            // the file before another program appends its own.
            std::ofstream(stand_ins.log_path(), std::ios::app) << "xdg-open\n" << path << "\n<end>\n";
            return c.opener_error;
        };
        EXPECT_EQ(KV::print_page_file(page, settings(c.method, c.printer), KV::run_and_wait, opener).status, c.status)
            << c.label;
        std::vector<std::string> programs;
        const auto calls = stand_ins.calls();
        for (const auto& call : calls)
            programs.push_back(call.front());
        // A spooler that was wrongly run after a failed render shows up here as an extra name,
        // even if the status happens to be right.
        EXPECT_EQ(programs, c.programs) << c.label;
        for (const auto& call : calls)
        {
            if (call.front() == "xdg-open")
            {
                EXPECT_EQ(call, (std::vector<std::string>{"xdg-open", page})) << c.label;
            }
            if (call.front() == "kv-render")
            {
                // Fatal, because the lines below read arguments 2 and 3 and would run past the end
                // of a shorter call.
                ASSERT_EQ(call.size(), 4u) << c.label;
                EXPECT_EQ(call[2], page) << c.label << ": the page is one argument, as it is";
                // The PDF's name is chosen by the code under test, so only its ending can be known
                // here.
                EXPECT_EQ(call[3].substr(call[3].size() - 4), ".pdf") << c.label;
            }
            if (call.front() == "kv-spool")
            {
                // The expected PDF is read from the render call: the spooler has to get the very
                // file the renderer was told to write.
                std::string pdf;
                for (const auto& other : calls)
                    if (other.front() == "kv-render")
                        pdf = other.at(3);
                const std::vector<std::string> expected =
                    c.printer.empty() ? std::vector<std::string>{"kv-spool", "--", pdf}
                                      : std::vector<std::string>{"kv-spool", "-d", c.printer, "--", pdf};
                EXPECT_EQ(call, expected) << c.label;
            }
        }
    }
}

TEST(PagePrinting, AFailedCommandGivesItsOwnLastErrorLine)
{
    StandIns stand_ins;
    // The line on standard output must be ignored. Of standard error the last line with any text
    // counts: the empty line and the blanks after "lp: ..." are passed over, and so is "warming
    // up" before it.
    stand_ins.add_script("kv-spool", "echo 'request id is none' ; printf 'warming up\\nlp: The printer or class does not "
                                     "exist.\\n\\n  ' >&2; exit 1");
    // Ends with 0, so what it writes to standard error is no error and the line stays empty.
    stand_ins.add_script("kv-render", "echo 'all fine' >&2");
    stand_ins.add_script("kv-quiet", "exit 6");
    struct
    {
        std::vector<std::string> command;
        int status;
        std::string error_line;
    } cases[] = {
        {{"kv-spool", "--", "a.pdf"}, 1, "lp: The printer or class does not exist."},
        {{"kv-render", "a.html"}, 0, ""},
        {{"kv-quiet"}, 6, ""},
        {{"kv-not-installed"}, 127, "cannot run kv-not-installed: No such file or directory"},
    };
    // A program that cannot be found gives 127, as a shell would, with the system's message for
    // ENOENT. One that fails silently leaves the line empty at this level; print_page_file fills
    // it in, as checked below.
    for (const auto& c : cases)
    {
        const auto outcome = KV::run_and_wait(c.command);
        EXPECT_EQ(outcome.status, c.status) << c.command.front();
        EXPECT_EQ(outcome.error_line, c.error_line) << c.command.front();
    }
    // A page whose command says nothing is still named with its program and exit code.
    KV::PrintSettings quiet = settings("print");
    quiet.render = {"kv-quiet", "{html}"};
    // The opener succeeds, and the outcome must still carry the renderer's failure and not the
    // success of the fallback.
    const KV::DesktopOpener no_desktop = [](const std::string&) { return 0; };
    EXPECT_EQ(KV::print_page_file("/tmp/a.html", quiet, KV::run_and_wait, no_desktop).error_line,
              "kv-quiet ended with exit code 6.");
}

TEST(PagePrinting, ACommandThatWillNotEndIsStoppedWithWhatItStartedAndNothingIsOpened)
{
    // A renderer that ignores SIGTERM and waits on a program of its own that ignores it too; both note
    // their process ids.
    StandIns stand_ins;
    const auto pids = stand_ins.folder.getChildFile("pids").getFullPathName().toStdString();
    // An ignored signal stays ignored in the programs a shell starts, so the sleep does not end on
    // SIGTERM either. The wait keeps the shell alive beside it, so only SIGKILL sent to both
    // processes clears them away.
    stand_ins.add_script("kv-render", "trap '' TERM; echo $$ >> '" + pids + "'; sleep 600 & echo $! >> '" + pids + "'; wait");
    const auto all_ended = [&] {
        // Both ids are required first; with no ids noted the loop would have nothing to check and
        // would report that all had ended.
        bool ended = stand_ins.process_ids("pids").size() == 2;
        for (const int pid : stand_ins.process_ids("pids"))
            ended = ended && KVTest::has_ended(pid);
        return ended;
    };
    // Kills what a failed check may have left, as the sleep would otherwise run for ten minutes.
    // The id file is removed so that the second half counts just its own two processes.
    const auto clean_up = [&] {
        for (const int pid : stand_ins.process_ids("pids"))
            if (!KVTest::has_ended(pid))
                ::kill(pid, SIGKILL);
        stand_ins.folder.getChildFile("pids").deleteFile();
    };
    const std::vector<std::string> render = {"kv-render", "a.html", "a.pdf"};

    // Past its time limit: it fails with a line that says so. The wait is held at its first look until
    // the renderer has noted both process ids, however slowly it starts on a busy machine, so that the
    // limit runs out on both.
    const auto both_noted = [&] {
        // The returned false means "do not give up", so the time limit is the only thing that can
        // end this run.
        KVTest::wait_for([&] { return stand_ins.process_ids("pids").size() == 2; }, std::chrono::seconds(60));
        return false;
    };
    auto outcome = KV::run_and_wait_until(render, both_noted, std::chrono::seconds(1));
    EXPECT_NE(outcome.status, 0);
    // A run past its limit is a failure, not a run given up. The two differ in what follows: only
    // a stopped print leaves out the fallback to the desktop.
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(outcome.error_line, "kv-render did not end within 1 second and was stopped.");
    // SIGKILL has been sent when the wait returns; its delivery may take a moment on a busy machine.
    EXPECT_TRUE(KVTest::wait_for(all_ended, std::chrono::seconds(10))) << "the renderer and what it started are gone";
    clean_up();

    // Its run given up (the order closed) while it renders a page: the page is not opened in the
    // desktop in its place, and nothing is left running.
    int opened = 0;
    KV::PrintSettings print = settings("print");
    print.render = {"kv-render", "{html}", "{pdf}"};
    // Gives the run up as soon as both processes are there, long before the limit of one minute,
    // so it is the request that ends it.
    const KV::CommandRunner stopping = [&](const std::vector<std::string>& arguments) {
        return KV::run_and_wait_until(arguments, [&] { return stand_ins.process_ids("pids").size() == 2; },
                                      std::chrono::minutes(1));
    };
    // An ordinary failure of the renderer would call this opener, as the table of methods above
    // shows. The count must stay at 0 because this one was stopped.
    outcome = KV::print_page_file("/tmp/a.html", print, stopping, [&opened](const std::string&) {
        ++opened;
        return 0;
    });
    EXPECT_TRUE(outcome.stopped);
    EXPECT_NE(outcome.status, 0);
    EXPECT_EQ(opened, 0) << "a stopped print opens no viewer";
    EXPECT_TRUE(KVTest::wait_for(all_ended, std::chrono::seconds(10)));
    clean_up();
}

TEST(PagePrinting, NoQueueIsKnownBeforeAnythingIsRendered)
{
    using Queue = KV::PrintQueue;
    // The check depends on the spool command: it asks lpstat only for the default one, which runs
    // lp, and only when no printer is named.
    const auto lp = KV::default_spool_command();
    const std::string none = "no system default destination\n";
    const std::string office = "system default destination: Office\n";
    struct
    {
        const char* label;
        std::string method, printer;
        std::vector<std::string> spool;
        // No value means that lpstat did not answer in time, which gives silent. An empty text is
        // an answer without a default queue and gives missing, the same as the line that says
        // there is none.
        std::optional<std::string> lpstat;
        // Where this is false the queue counts as ready without a question. "Shop floor" is one
        // such case: the name is not looked up, although the answer held ready says there is no
        // default.
        bool asked;
        Queue queue;
    } cases[] = {
        {"lp, no Printer, no default", "print", "", lp, none, true, Queue::missing},
        {"lp, no Printer, print service not running", "", "", lp, "", true, Queue::missing},
        {"lp, no Printer, a default queue", "print", "", lp, office, true, Queue::ready},
        {"lp, no Printer, no answer in time", "print", "", lp, std::nullopt, true, Queue::silent},
        {"lp, Printer named", "print", "Shop floor", lp, none, false, Queue::ready},
        {"opened, not printed", "open", "", lp, none, false, Queue::ready},
        {"another spooler", "print", "", {"kv-spool", "{pdf}"}, none, false, Queue::ready},
    };
    for (const auto& c : cases)
    {
        std::vector<std::vector<std::string>> asked;
        const KV::PrintSettings print{c.method, c.printer, KV::default_render_command(), c.spool};
        // The query is handed in, so no real lpstat runs and the result does not depend on the
        // machine's printers.
        EXPECT_EQ(KV::check_print_queue(print,
                                        [&](const std::vector<std::string>& command) {
                                            asked.push_back(command);
                                            return c.lpstat;
                                        }),
                  c.queue)
            << c.label;
        const std::vector<std::vector<std::string>> lpstat = {{"lpstat", "-d"}};
        // Compares the whole list, so a second question fails the case just as a missing or
        // needless one does.
        EXPECT_EQ(asked, c.asked ? lpstat : std::vector<std::vector<std::string>>())
            << c.label;
    }
}

TEST(PagePrinting, CommandsAreJsonArgumentVectors)
{
    const std::vector<std::string> command = {"lp", "{printer}", "--", "{pdf}", "a \"quoted\" word"};
    // Going there and back must keep blanks, quotes and placeholders as they are, since one
    // element is one argument of the command.
    EXPECT_EQ(KV::parse_argument_vector(KV::format_argument_vector(command)), command);
    EXPECT_EQ(KV::parse_argument_vector("[\"weasyprint\", \"{html}\", \"{pdf}\"]"),
              (std::vector<std::string>{"weasyprint", "{html}", "{pdf}"}));
    // Whatever is not a non-empty array of strings gives an empty vector: no text, a plain command
    // line, an array with a number in it, an object and an array without elements.
    for (const char* unreadable : {"", "lp {pdf}", "[\"lp\", 3]", "{\"a\": 1}", "[]"})
        EXPECT_TRUE(KV::parse_argument_vector(unreadable).empty()) << unreadable;

    // With no printer the whole element goes. An empty argument left in its place would reach lp
    // as a file name.
    EXPECT_EQ(KV::expand_print_command(KV::default_spool_command(), "a.html", "b.pdf", ""),
              (std::vector<std::string>{"lp", "--", "b.pdf"}));
    EXPECT_EQ(KV::expand_print_command(KV::default_spool_command(), "a.html", "b.pdf", "Back office"),
              (std::vector<std::string>{"lp", "-d", "Back office", "--", "b.pdf"}));
    // This command has no "{printer}", so the printer's name "x" appears nowhere in the result.
    EXPECT_EQ(KV::expand_print_command(KV::default_render_command(), "a.html", "b.pdf", "x"),
              (std::vector<std::string>{"weasyprint", "--quiet", "a.html", "b.pdf"}));
}

namespace
{
    struct OneOrder : KV::PrintableOrder
    {
        // Five digits that occur in no other text of the page, so finding them in the PDF shows
        // that the order's number was rendered.
        std::uint64_t get_order_id() const override { return 48213; }
        std::string get_header_text(const std::string&) const override { return "Birch & Sons"; }
        std::string get_stored_text(const std::string&) const override { return ""; }
    };
}

TEST(PagePrinting, TheDefaultRendererMakesAPdfOfAPage)
{
    const auto folder = KVTest::make_own_temp_folder("kvpdf");
    // The blank in the name takes the real renderer through a path that a shell would split.
    const auto html = folder.getChildFile("48213-01_work order.html").getFullPathName().toStdString();
    const auto pdf = folder.getChildFile("page.pdf").getFullPathName().toStdString();
    {
        // The block ends before the renderer starts, which closes the stream and so puts the whole
        // page on disk. Left open, the last part could still be in its buffer.
        const OneOrder order;
        KV::PageStamp stamp;
        stamp.title_and_version = "Ostravik Kelvane v7.0.1-2382";
        // No style sheet and no footer text are given; the frame must still produce a page that
        // the renderer accepts.
        const std::map<std::string, std::string> snippets = {
            {"start of html", "<!DOCTYPE html>\n<html>"}, {"start of head", "<head><meta charset=\"utf-8\">"},
            {"end of head", "</head>"}, {"start of body", "<body>"}, {"end of body", "</body>"},
            {"end of html", "</html>"}};
        const KV::PageFrame frame(order, stamp, snippets);
        std::ofstream out(html, std::ios::binary);
        frame.write_html_head(1, out);
        frame.write_two_line_summary(out);
        frame.write_html_footer(1, out);
    }
    const auto command = KV::expand_print_command(KV::default_render_command(), html, pdf, "");
    // Needs the real renderer on the machine. The check is fatal because without a PDF there is
    // nothing for the steps below to read.
    ASSERT_EQ(KV::run_and_wait(command).status, 0) << "the renderer of the set-up is installed and renders the page";

    KV::ChildProcess text;
    KV::ChildProcess::Streams streams;
    streams.capture_output = true;
    // The "-" makes pdftotext write to standard output, where it is captured. The 0 only says that
    // the program started; its exit code comes from wait(), which is called before the output is
    // read.
    ASSERT_EQ(text.start_searching_path("pdftotext", {pdf, "-"}, streams), 0);
    EXPECT_EQ(text.wait(), 0);
    EXPECT_NE(text.output().find("48213"), std::string::npos) << text.output();
    folder.deleteRecursively();
}
