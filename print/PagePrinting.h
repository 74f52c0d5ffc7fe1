#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KVChildProcess.h"

// How a page file reaches paper. The method "open" hands the file to the desktop's program for it
// (xdg-open, started apart and not waited for); any other method renders the page to PDF with the
// renderer's argument vector and sends the PDF to the printer with the spooler's argument vector, each
// within print_command_time_limit. Commands are argument vectors run without a shell: no character of
// a file name or setting has a meaning of its own.
namespace KV
{
    /// The printing settings as read from KV::config.
    struct PrintSettings
    {
        /// PrintMethod: "open", or anything else for rendering and spooling.
        std::string method;
        /// Printer: the queue's name; empty for the default printer.
        std::string printer;
        /// PrintRenderCommand: "{html}" stands for the page file, "{pdf}" for the PDF to write.
        std::vector<std::string> render;
        /// PrintSpoolCommand: "{pdf}" stands for the PDF; "{printer}" for "-d" and the queue's name, or
        /// for nothing when no printer is named.
        std::vector<std::string> spool;
    };

    /// The renderer's and the spooler's argument vectors used when the settings name none.
    std::vector<std::string> default_render_command();
    std::vector<std::string> default_spool_command();

    /// An argument vector as its setting's text, a JSON array of strings: ["lp", "{printer}", "--", "{pdf}"].
    std::string format_argument_vector(const std::vector<std::string>& arguments);
    /// The argument vector of a setting's text; empty for a text that is no JSON array of strings or an
    /// empty array.
    std::vector<std::string> parse_argument_vector(const std::string& text);

    /// The settings of KV::config (the defaults above for missing or unreadable commands); without a
    /// settings object, the method "open" and the defaults.
    PrintSettings read_print_settings();

    /// `command` with its placeholders replaced (see PrintSettings).
    std::vector<std::string> expand_print_command(const std::vector<std::string>& command, const std::string& html,
                                                  const std::string& pdf, const std::string& printer);

    /// How a command ended: its exit code (0 for success, 127 when it could not be started) and, when
    /// it failed, its own last line of complaint.
    struct CommandOutcome
    {
        CommandOutcome(int status = 0, std::string error_line = {}) : status(status), error_line(std::move(error_line)) {}

        int status;
        /// The last line the program wrote on its standard error, or what kept it from starting; the
        /// empty text when it said nothing.
        std::string error_line;
        /// The command was ended because its run was given up (the order closed, the program ends),
        /// not for a fault of its own.
        bool stopped = false;
    };

    /// Runs an argument vector (the program searched on the PATH) and waits for it.
    using CommandRunner = std::function<CommandOutcome(const std::vector<std::string>& arguments)>;
    /// The runner of the program. Any thread.
    CommandOutcome run_and_wait(const std::vector<std::string>& arguments);
    /// The same, asking `should_stop` every 50 ms while the command runs; once it says so the command
    /// and what it started are ended (ChildProcess::wait) and the outcome counts as stopped. With a
    /// `limit`, a command still running after it is ended the same way and fails with a line that says
    /// so.
    CommandOutcome run_and_wait_until(const std::vector<std::string>& arguments, const std::function<bool()>& should_stop,
                                      std::optional<std::chrono::milliseconds> limit = std::nullopt);

    /// How long a renderer or a spooler may take for one page before it is stopped and the page fails.
    constexpr std::chrono::milliseconds print_command_time_limit{60000};

    /// Hands a file to the desktop's program for it without waiting (see open_with_desktop): 0 when the
    /// opener was started, else the system error number.
    using DesktopOpener = std::function<int(const std::string& path)>;

    /// Prints one page file and returns the outcome of the failing step, or status 0. "open": the
    /// desktop opens the file through `open`, which is not waited for; when the opener cannot be
    /// started, the page is printed as by any other method. Other methods: render to a private
    /// temporary PDF, then spool it, each through `run`; when that fails the desktop opens the file as
    /// a last resort (its result not looked at) and the failure is returned, unless the command was
    /// stopped: then nothing is opened. Each step is logged with its exit code. What the desktop opens
    /// belongs to the user and is left running whatever becomes of the print. Any thread.
    CommandOutcome print_page_file(const std::string& file, const PrintSettings& settings,
                                   const CommandRunner& run = run_and_wait, const DesktopOpener& open = open_with_desktop);

    /// What the print system said about where printing with given settings goes.
    enum class PrintQueue
    {
        /// A queue is there, or the settings need none asked for.
        ready,
        /// No printer is set up: nothing can be printed.
        missing,
        /// The print system did not answer in time.
        silent,
    };

    /// How long the print system is given to name its default queue.
    constexpr std::chrono::milliseconds print_queue_time_limit{10000};

    /// Runs an argument vector (the program searched on the PATH) for its standard output; nothing when
    /// it gave no answer in time.
    using OutputRunner = std::function<std::optional<std::string>(const std::vector<std::string>& arguments)>;

    /// Whether printing with `settings` has somewhere to go, known before anything is rendered. Only
    /// asked when the method is not "open", the spooler is the default (lp) and no Printer is named:
    /// then the system's default destination (`lpstat -d`, run through `run_for_output`) decides.
    /// Another spooler is not second-guessed. Any thread.
    PrintQueue check_print_queue(const PrintSettings& settings, const OutputRunner& run_for_output);
    /// The same, running lpstat in the "C" locale, so that its answer reads the same whatever language
    /// the desktop speaks, for at most `limit`; lpstat and what it started are stopped after that, or
    /// once `should_stop` says so (the print system then counts as silent).
    PrintQueue check_print_queue(const PrintSettings& settings, const std::function<bool()>& should_stop,
                                 std::chrono::milliseconds limit = print_queue_time_limit);
}
