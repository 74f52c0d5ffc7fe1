#include "KVCrashHandlers.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <exception>
#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <thread>
#include <unistd.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "KVDatabaseAccess.h"
#include "KVIdentity.h"
#include "KVLoadWnd.h"
#include "KVLogging.h"
#include "VtlException.h"

namespace
{
    constexpr int handled_signals[] = {SIGINT, SIGILL, SIGABRT, SIGFPE, SIGSEGV, SIGTERM};

    int wake_pipe[2] = {-1, -1};
    std::atomic<bool> fault_in_progress{false};
    std::atomic<bool> stop_requested{false};
    std::atomic<bool> second_stop_requested{false};
    std::atomic<int> stop_signal{0};
    // The process that sent the first stop request (0 when the kernel or the process itself did).
    std::atomic<int> stop_sender{0};
    // The signal whose default action ends the process once its report is written, or once the alarm
    // says the report hangs.
    std::atomic<int> ending_signal{0};
    // The handlers run on a stack of their own, so that a stack overflow can still be reported.
    alignas(16) unsigned char alternate_stack[256 * 1024];
    // Until kv's start-up has finished, quitting the application cannot end it: the start-up's own
    // windows and loops would go on. The start-up ends itself once it sees the request.
    bool start_up_finished = false;
    bool stop_recorded = false;
    pthread_t watcher_thread{};
    // The faulting thread's stack, captured in the handler: the watcher that writes the report has a
    // stack of its own, which says nothing about the fault.
    constexpr int fault_frame_capacity = 64;
    void* fault_frames[fault_frame_capacity];
    std::atomic<int> fault_frame_count{0};
    // The handler's own frame and the kernel's signal trampoline above the interrupted function.
    constexpr int handler_frames = 2;

    bool is_fault(int signal_number)
    {
        return signal_number != SIGINT && signal_number != SIGTERM;
    }

    /// Ends the process with the default action of `signal_number` (a core dump where enabled for a
    /// fault, termination for a stop request). Async-signal-safe.
    [[noreturn]] void end_with_default_action(int signal_number)
    {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal_number, &action, nullptr);
        // Inside the handler of that very signal it is blocked on this thread.
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, signal_number);
        ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        ::raise(signal_number);
        ::kill(::getpid(), signal_number);
        _exit(128 + signal_number);
    }

    /// The alarm that ends a report that hangs: the process ends as the signal being reported would
    /// have ended it.
    extern "C" void kv_alarm_handler(int)
    {
        const int signal_number = ending_signal.load();
        end_with_default_action(signal_number != 0 ? signal_number : SIGKILL);
    }

    /// Gives the report of `signal_number` `seconds` to finish.
    void arm_alarm(int signal_number, unsigned seconds)
    {
        ending_signal = signal_number;
        struct sigaction action {};
        action.sa_handler = kv_alarm_handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK;
        ::sigaction(SIGALRM, &action, nullptr);
        ::alarm(seconds);
    }

    /// Writes the history row of a crash or a stop request on a connection of its own: the program's
    /// connection may be inside a transaction (a save's, say), or in use by the thread that faulted. A
    /// failure is logged, and the report goes on.
    void try_running_row(const std::string& description)
    {
        if (KV::database_access == nullptr)
            return;
        try
        {
            KV::write_running_row_apart(*KV::database_access, description);
        }
        catch (const std::exception& e)
        {
            KV_LOG_ERROR << "cannot write the history row \"" << description << "\": " << e.what();
        }
        catch (...)
        {
            KV_LOG_ERROR << "cannot write the history row \"" << description << "\"";
        }
    }

    /// The log record and the "caught signal" history row of a stop request, once. Message thread.
    void record_stop_request(int signal_number)
    {
        if (stop_recorded)
            return;
        stop_recorded = true;
        const auto text = KV::signal_text(signal_number);
        KV_LOG_WARNING << "signal handler called for " << text << "; quitting";
        if (const int sender = stop_sender.load(); sender > 0)
            KV_LOG_INFO << "the stop request came from process " << sender;
        try_running_row("caught signal " + text + " in " + KV::short_name + " v" + KV::get_version());
    }

    void quit_application()
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
        else
            juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    void report_stop_request(int signal_number)
    {
        // While the load window's worker uses the connection, the message thread must not: the stop
        // waits until the caches are loaded.
        if (KV::load_wnd != nullptr)
        {
            juce::Timer::callAfterDelay(100, [signal_number] { report_stop_request(signal_number); });
            return;
        }
        record_stop_request(signal_number);
        if (start_up_finished)
        {
            quit_application();
            return;
        }
        // A settings window or a box of the start-up closes; the start-up then sees the request.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    }

    /// Reports a fault from the watcher thread while the faulting thread waits in the handler, then
    /// ends the process with the signal's default action (core dump where enabled).
    [[noreturn]] void report_fault(int signal_number)
    {
        const auto text = KV::signal_text(signal_number);
        // Should the connection hang in the state the fault left it in, the alarm ends the process.
        arm_alarm(signal_number, 10);
        Vtl::Exception e("kv_signal_handler", __FILE__, __LINE__, "signal handler called for " + text);
        const int captured = fault_frame_count.load();
        if (captured > handler_frames)
            e.backtrace = Vtl::symbolNames(fault_frames + handler_frames, captured - handler_frames);
        KV_LOG_FATAL << e.describe();
        try_running_row("caught signal " + text + " in " + KV::short_name + " v" + KV::get_version());
        KV::flush_log();
        end_with_default_action(signal_number);
    }

    /// A second stop request: the first one waits for the message thread, which may wait for a server
    /// that stopped answering. The log is written out, and the process ends at once.
    [[noreturn]] void end_at_once(int signal_number)
    {
        arm_alarm(signal_number, 5);
        KV_LOG_WARNING << "second stop request " << KV::signal_text(signal_number) << ": ending at once";
        KV::flush_log();
        end_with_default_action(signal_number);
    }

    void watch_signals()
    {
        for (;;)
        {
            unsigned char signal_number = 0;
            const auto n = ::read(wake_pipe[0], &signal_number, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n != 1)
                return;
            if (is_fault(signal_number))
                report_fault(signal_number);
            if (second_stop_requested.load())
                end_at_once(signal_number);
            // Quitting goes through the message thread, which owns the connection and the windows.
            juce::MessageManager::callAsync([signal_number] { report_stop_request(signal_number); });
        }
    }
}

// Only async-signal-safe calls in here: the watcher thread does the rest.
extern "C" void kv_signal_handler(int signal_number)
{
    const int saved_errno = errno;
    if (!is_fault(signal_number))
    {
        // The first request quits the normal way; the second ends the program at once.
        const bool first = !stop_requested.exchange(true);
        if (first)
            stop_signal = signal_number;
        if (first || !second_stop_requested.exchange(true))
        {
            const unsigned char byte = static_cast<unsigned char>(signal_number);
            [[maybe_unused]] const auto ignored = ::write(wake_pipe[1], &byte, 1);
        }
        errno = saved_errno;
        return;
    }

    // A second fault, or a fault of the watcher itself, cannot be reported: die at once.
    if (fault_in_progress.exchange(true) || pthread_equal(pthread_self(), watcher_thread))
        end_with_default_action(signal_number);
    // Not listed as async-signal-safe, but safe once its unwinder is loaded (install_crash_handlers
    // does that) and the only way to see the faulting thread's stack.
    fault_frame_count = ::backtrace(fault_frames, fault_frame_capacity);
    const unsigned char byte = static_cast<unsigned char>(signal_number);
    [[maybe_unused]] const auto ignored = ::write(wake_pipe[1], &byte, 1);
    for (;;)
        ::pause();
}

// The stop request's sender is noted for the log: a request nobody meant to send names its source.
extern "C" void kv_signal_action(int signal_number, siginfo_t* info, void*)
{
    if (info != nullptr && !is_fault(signal_number) && !stop_requested.load())
        stop_sender = static_cast<int>(info->si_pid);
    kv_signal_handler(signal_number);
}

void kv_terminate_handler()
{
    KV_LOG_FATAL << "terminate handler has been invoked";
    try
    {
        if (auto current = std::current_exception())
        {
            KV_LOG_FATAL << "terminate handler was invoked due to this exception:";
            std::rethrow_exception(current);
        }
        KV_LOG_FATAL << "terminate handler was invoked due to unknown exception";
        Vtl::Exception e("kv_terminate_handler", __FILE__, __LINE__, "terminate handler");
        KV_LOG_ERROR << e.to_string();
        throw e;
    }
    catch (const Vtl::Exception& e)
    {
        KV_LOG_ERROR << e.describe();
    }
    catch (const pqxx::pqxx_exception& e)
    {
        KV_LOG_ERROR << Vtl::Exception("kv_terminate_handler", __FILE__, __LINE__, e).to_string();
    }
    catch (const std::exception& e)
    {
        KV_LOG_ERROR << Vtl::Exception("kv_terminate_handler", __FILE__, __LINE__, e).to_string();
    }
    catch (...)
    {
        KV_LOG_ERROR << Vtl::Exception("kv_terminate_handler", __FILE__, __LINE__, "unknown exception").to_string();
    }
    try_running_row("terminate handler called for " + KV::short_name + " v" + KV::get_version());
    KV::flush_log();
    std::_Exit(1);
}

void KV::install_crash_handlers()
{
    std::set_terminate(kv_terminate_handler);
    if (::pipe(wake_pipe) != 0)
    {
        KV_LOG_ERROR << "cannot create the signal pipe; signals keep their default action";
        return;
    }
    stack_t stack{};
    stack.ss_sp = alternate_stack;
    stack.ss_size = sizeof alternate_stack;
    if (::sigaltstack(&stack, nullptr) != 0)
        KV_LOG_ERROR << "cannot set up the signal stack; a stack overflow cannot be reported";
    // The first backtrace() loads the unwinder, which allocates: never the first time in a handler.
    void* warm_up[1];
    ::backtrace(warm_up, 1);
    ::fcntl(wake_pipe[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(wake_pipe[1], F_SETFD, FD_CLOEXEC);
    std::thread watcher(watch_signals);
    watcher_thread = watcher.native_handle();
    watcher.detach();
    install_signal_handlers();
}

void KV::install_signal_handlers()
{
    if (wake_pipe[1] < 0)
        return;
    struct sigaction action {};
    action.sa_sigaction = kv_signal_action;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_ONSTACK | SA_SIGINFO;
    for (const int s : handled_signals)
        ::sigaction(s, &action, nullptr);
}

bool KV::stop_was_requested()
{
    return stop_requested.load();
}

void KV::finish_start_up()
{
    start_up_finished = true;
    if (!stop_requested.load())
        return;
    record_stop_request(stop_signal.load());
    quit_application();
}
