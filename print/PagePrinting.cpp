/*
 * Prints a page file, either by opening it on the desktop or by running two commands, one that
 * renders it to a temporary PDF and one that spools that PDF. The commands are argument lists with
 * placeholders, taken from the settings or from the defaults and filled in by expand_print_command
 * just before they run. print_page_file calls them through a runner its caller passes in;
 * run_and_wait_until starts a real process and turns its end, a stop or a timeout into a
 * CommandOutcome. check_print_queue is a separate question: whether the default spool command has
 * a printer to go to.
 */
#include "PagePrinting.h"

#include <algorithm>
#include <csignal>
#include <memory>

#include "KVChildProcess.h"
#include "KVConfig.h"
#include "KVDownload.h"
#include "KVLogging.h"

namespace
{
    // Text for the log, not for a shell: quotes inside an argument are not escaped. The text holds
    // at least two quotes after the first argument, so even an empty one is followed by a
    // separating blank: "lp" "" "a.pdf".
    std::string joined(const std::vector<std::string>& arguments)
    {
        std::string text;
        for (const auto& argument : arguments)
            text += (text.empty() ? "\"" : " \"") + argument + "\"";
        return text;
    }

    KV::CommandOutcome logged_run(const KV::CommandRunner& run, const std::vector<std::string>& arguments,
                                  const std::string& file)
    {
        auto outcome = run(arguments);
        // Gives a failure without a message one that can be shown: lp ending with 1 and no error
        // text becomes "lp ended with exit code 1." A message the runner supplied is kept.
        if (outcome.status != 0 && outcome.error_line.empty())
        {
            const std::string program = arguments.empty() ? std::string("the command") : arguments.front();
            outcome.error_line = program + " ended with exit code " + std::to_string(outcome.status) + ".";
        }
        KV_LOG_TRACE << "printing " << file << ": " << joined(arguments) << " resulted in rc=" << outcome.status
                     << (outcome.error_line.empty() ? "" : ": ") << outcome.error_line;
        return outcome;
    }

    /// Opens `file` in the desktop through `open` and logs it; 0 when the opener was started.
    int logged_open(const KV::DesktopOpener& open, const std::string& file)
    {
        const int error = open(file);
        if (error == 0)
            KV_LOG_TRACE << "printing " << file << ": \"xdg-open\" started";
        else
            KV_LOG_TRACE << "printing " << file << ": cannot run xdg-open: " << KV::get_error_text(error);
        return error;
    }

    /// The last line of `text` that holds more than blanks, without its line end; at most 300 bytes of
    /// it, so that a program that writes no line breaks cannot fill a box.
    std::string last_line(const std::string& text)
    {
        // For "a\nbad \n\n" the end moves back to just after "bad", the search from there finds
        // the line feed after "a", and the result is "bad".
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        std::size_t end = text.size();
        while (end > 0 && blank(text[end - 1]))
            --end;
        const auto newline = text.find_last_of('\n', end == 0 ? 0 : end - 1);
        // With nothing but blanks, end is 0 and begin must be 0 too; taking the position after a
        // leading line feed would put begin past the end and make the length wrap around.
        std::size_t begin = newline == std::string::npos || end == 0 ? 0 : newline + 1;
        while (begin < end && blank(text[begin]))
            ++begin;
        return text.substr(begin, std::min<std::size_t>(end - begin, 300));
    }
}

std::vector<std::string> KV::default_render_command()
{
    return {"weasyprint", "--quiet", "{html}", "{pdf}"};
}

std::vector<std::string> KV::default_spool_command()
{
    // "{printer}" stands for the whole option, including its -d, and vanishes when no printer is
    // named. The "--" ends the options, so a path beginning with a dash is still taken as a file.
    return {"lp", "{printer}", "--", "{pdf}"};
}

std::string KV::format_argument_vector(const std::vector<std::string>& arguments)
{
    juce::Array<juce::var> array;
    for (const auto& argument : arguments)
        array.add(juce::String::fromUTF8(argument.c_str()));
    // The second argument of toString asks for the array on a single line.
    return juce::JSON::toString(juce::var(array), true).toStdString();
}

// An empty result means the text gives no usable command, and read_print_settings then takes the
// default. That covers broken JSON, a value that is not an array and an empty array. One item that
// is not a string rejects the whole list, as dropping just that item would shift the arguments
// after it.
std::vector<std::string> KV::parse_argument_vector(const std::string& text)
{
    juce::var parsed;
    if (juce::JSON::parse(juce::String::fromUTF8(text.c_str()), parsed).failed() || !parsed.isArray())
        return {};
    std::vector<std::string> arguments;
    for (const auto& item : *parsed.getArray())
    {
        if (!item.isString())
            return {};
        arguments.push_back(item.toString().toStdString());
    }
    return arguments;
}

KV::PrintSettings KV::read_print_settings()
{
    PrintSettings settings;
    // Applies when there are no settings. Otherwise the configured value replaces it, and whatever
    // differs from "open" makes print_page_file render and spool.
    settings.method = "open";
    if (config != nullptr)
    {
        settings.method = config->get_string(key::PrintMethod, "").toStdString();
        settings.printer = config->get_string(key::Printer, "").toStdString();
        settings.render = parse_argument_vector(config->get_string(key::PrintRenderCommand, "").toStdString());
        settings.spool = parse_argument_vector(config->get_string(key::PrintSpoolCommand, "").toStdString());
    }
    if (settings.render.empty())
        settings.render = default_render_command();
    if (settings.spool.empty())
        settings.spool = default_spool_command();
    return settings;
}

std::vector<std::string> KV::expand_print_command(const std::vector<std::string>& command, const std::string& html,
                                                  const std::string& pdf, const std::string& printer)
{
    std::vector<std::string> arguments;
    for (const auto& argument : command)
    {
        // A placeholder counts only as a whole argument: "{pdf}" is replaced, "--out={pdf}" is
        // passed on unchanged. Paths with blanks need no quoting, as each stays one argument.
        if (argument == "{html}")
            arguments.push_back(html);
        else if (argument == "{pdf}")
            arguments.push_back(pdf);
        else if (argument == "{printer}")
        {
            // The one placeholder that changes the number of arguments. With printer "front" the
            // default spool command becomes lp -d front -- and the PDF path; with none it is lp --
            // and the path.
            if (!printer.empty())
            {
                arguments.push_back("-d");
                arguments.push_back(printer);
            }
        }
        else
            arguments.push_back(argument);
    }
    return arguments;
}

KV::CommandOutcome KV::run_and_wait(const std::vector<std::string>& arguments)
{
    // With an empty stop function and no limit, the wait lasts until the command ends by itself.
    return run_and_wait_until(arguments, {});
}

KV::CommandOutcome KV::run_and_wait_until(const std::vector<std::string>& arguments,
                                          const std::function<bool()>& should_stop,
                                          std::optional<std::chrono::milliseconds> limit)
{
    // 127 is the status shells give for a command that was not found. The check also makes front()
    // and begin() + 1 below valid.
    if (arguments.empty())
        return 127;
    // What the program says on its standard error names the fault better than its exit code.
    std::unique_ptr<PrivateTempFile> errors;
    ChildProcess::Streams streams;
    // Stopping the command stops what it started too (a renderer's helpers, a browser).
    streams.own_process_group = true;
    try
    {
        errors = std::make_unique<PrivateTempFile>(".err");
        streams.error_file = errors->path();
    }
    catch (const std::exception& e)
    {
        KV_LOG_WARNING << "running " << arguments.front() << " without keeping its errors: " << e.what();
    }
    ChildProcess child;
    const int error = child.start_searching_path(arguments.front(),
                                                 std::vector<std::string>(arguments.begin() + 1, arguments.end()), streams);
    if (error != 0)
    {
        const std::string why = "cannot run " + arguments.front() + ": " + get_error_text(error);
        KV_LOG_WARNING << why;
        return {127, why};
    }
    bool stopped = false, too_long = false;
    int status = 0;
    if (should_stop || limit)
    {
        // The steady clock is not moved by changes to the system time. Without a limit this value
        // is meaningless, and the callback tests `limit` before it looks at `end`.
        const auto end = std::chrono::steady_clock::now() + limit.value_or(std::chrono::milliseconds::zero());
        // The callback returns true to give up on the command, and the two flags keep the reason
        // for the code after the wait. A stop request is asked first, so it wins when the time
        // runs out at the same moment.
        status = child.wait([&] {
            stopped = should_stop && should_stop();
            too_long = !stopped && limit && std::chrono::steady_clock::now() >= end;
            return stopped || too_long;
        });
    }
    else
        status = child.wait();
    // A stopped command counts as failed, even one that ended well as it was stopped.
    if (stopped || too_long)
        status = status != 0 ? status : 128 + SIGTERM;
    // Only this case sets `stopped` in the outcome. A timeout returns without it and so counts as
    // an ordinary failure, which print_page_file follows by opening the page.
    if (stopped)
    {
        CommandOutcome outcome(status, arguments.front() + " was stopped.");
        outcome.stopped = true;
        return outcome;
    }
    if (too_long)
    {
        // The cast drops fractions, so a limit of 1500 ms is reported as "1 second". Dereferencing
        // is valid because too_long is set only when there is a limit.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(*limit).count();
        return {status, arguments.front() + " did not end within " + std::to_string(seconds)
                            + (seconds == 1 ? " second" : " seconds") + " and was stopped."};
    }
    // A failure without an error file goes back with its status alone, and logged_run then
    // supplies the exit-code text.
    if (status == 0 || errors == nullptr)
        return status;
    juce::String text;
    const juce::File file(juce::String::fromUTF8(errors->path().c_str()));
    // Only the tail matters, and a chatty program may write much.
    if (const auto size = file.getSize(); size > 65536)
    {
        juce::FileInputStream in(file);
        // The cut may fall in the middle of a line; last_line works backwards from the end, so the
        // beginning of the tail seldom matters.
        in.setPosition(size - 65536);
        text = in.readEntireStreamAsString();
    }
    else
        text = file.loadFileAsString();
    return {status, last_line(text.toStdString())};
}

KV::CommandOutcome KV::print_page_file(const std::string& file, const PrintSettings& settings, const CommandRunner& run,
                                       const DesktopOpener& open)
{
    // When the opener starts, that counts as printed and no command runs. When it cannot be
    // started, the page goes on to the render and spool commands instead.
    if (settings.method == "open" && logged_open(open, file) == 0)
        return 0;

    CommandOutcome outcome;
    try
    {
        // Declared inside the try block so that one temporary file serves both commands: the
        // renderer writes to this path and the spooler reads from it.
        const PrivateTempFile pdf(".pdf");
        outcome = logged_run(run, expand_print_command(settings.render, file, pdf.path(), settings.printer), file);
        // Spooling after a failed or stopped render would send the printer an empty or partial
        // PDF.
        if (outcome.status == 0 && !outcome.stopped)
            outcome = logged_run(run, expand_print_command(settings.spool, file, pdf.path(), settings.printer), file);
    }
    catch (const std::exception& e)
    {
        KV_LOG_ERROR << "printing " << file << ": no temporary PDF file: " << e.what();
        outcome = {127, std::string("no temporary PDF file: ") + e.what()};
    }
    // After a failed command the page is opened on the desktop as a fallback. The opener's result
    // is ignored, so the outcome still reports the failure. A stopped run opens nothing.
    if (outcome.status != 0 && !outcome.stopped)
        logged_open(open, file);
    return outcome;
}

KV::PrintQueue KV::check_print_queue(const PrintSettings& settings, const OutputRunner& run_for_output)
{
    // The default queue matters only to the default spool command without a named printer. In the
    // other cases lpstat's answer would say nothing about where the page goes, so it is not asked.
    if (settings.method == "open" || settings.spool != default_spool_command() || !settings.printer.empty())
        return PrintQueue::ready;
    // "system default destination: <queue>" when there is one; "no system default destination", or
    // nothing at all when the print service cannot be asked, otherwise.
    const auto answer = run_for_output({"lpstat", "-d"});
    // No value means no answer in time, which is different from an empty answer: the first gives
    // `silent`, the second falls through to `missing`.
    if (!answer)
    {
        KV_LOG_ERROR << "lpstat -d: no answer from the print system";
        return PrintQueue::silent;
    }
    const std::string found = "system default destination:";
    const auto at = answer->find(found);
    // The phrase counts only at the start of a line and with a name after it. "system default
    // destination: front" is found at 0 and leaves "front", so the queue is ready; the same phrase
    // after "no " is preceded by a blank and counts as missing.
    const bool missing = at == std::string::npos || (at > 0 && (*answer)[at - 1] != '\n')
                         || last_line(answer->substr(at + found.size())).empty();
    KV_LOG_TRACE << "lpstat -d: " << last_line(*answer) << (missing ? ": no printer to print on" : "");
    return missing ? PrintQueue::missing : PrintQueue::ready;
}

KV::PrintQueue KV::check_print_queue(const PrintSettings& settings, const std::function<bool()>& should_stop,
                                     std::chrono::milliseconds limit)
{
    return check_print_queue(settings, [&](const std::vector<std::string>& arguments) -> std::optional<std::string> {
        ChildProcess lpstat;
        ChildProcess::Streams streams;
        streams.capture_output = true;
        // Its answer is read as English text: not in the language the desktop speaks.
        streams.environment = {{"LC_ALL", "C"}, {"LANGUAGE", std::nullopt}};
        // A print server that does not answer may leave lpstat waiting, and lpstat whatever it started.
        streams.own_process_group = true;
        // An lpstat that cannot be started yields an empty text, which the caller reads as no
        // printer, not as a print system that is silent.
        if (lpstat.start_searching_path(arguments.front(),
                                        std::vector<std::string>(arguments.begin() + 1, arguments.end()), streams)
            != 0)
            return std::string();
        const auto end = std::chrono::steady_clock::now() + limit;
        bool answered = true;
        // Gives up at the limit or when should_stop asks for it; both end as no answer, and the
        // queue is then reported as silent. An empty should_stop is allowed and leaves just the
        // limit.
        lpstat.wait([&] {
            answered = std::chrono::steady_clock::now() < end && !(should_stop && should_stop());
            return !answered;
        });
        if (!answered)
            return std::nullopt;
        return lpstat.output();
    });
}
