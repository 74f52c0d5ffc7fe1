#pragma once
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "KVChildProcess.h"

namespace KVWrap
{
    /// The system's message for an error number of a failed start (0: the thread's last error).
    using KV::get_error_text;

    /// The launcher's status window. Constructing it chooses the program by the command-line
    /// parameters and starts the launcher thread, which runs the program, waits for it and, when it
    /// ends abnormally or cannot be started, shows this window with every step tried and offers the
    /// log file when its folder passes the private-folder check (else says there is no log). The
    /// window stays hidden otherwise. When the thread is done it asks the application to quit.
    /// Message thread only, apart from start_application, which is the thread's body.
    class Wnd : public juce::DocumentWindow
    {
    public:
        /// Looks for the program in search_folders() and quits the application at the end.
        explicit Wnd(const juce::StringArray& parameters);
        /// Looks for the program in `folders`, in order, and calls `finished` on the message thread at
        /// the end in place of quitting the application.
        Wnd(const juce::StringArray& parameters, std::vector<std::string> folders, std::function<void()> finished);
        /// Waits for the launcher thread, and so for a program still running.
        ~Wnd() override;

        /// The launcher thread: tries each candidate path until one starts, waits for it, and asks
        /// about the log file after a non-zero result.
        void start_application();

        /// The status text as shown.
        juce::String get_status_text() const { return label.getText(); }

    private:
        /// Posts a copy of the status text to the label.
        void show_status();
        /// Posts the question about the log file and waits for the answer: 0 for "Yes", 1 for "No", -1
        /// when it was never shown. With a reason there is no log to offer: the user is told so
        /// instead, and the answer is 1. Launcher thread.
        int wait_for_answer(const std::string& no_log_reason);
        /// Shows the window in front of everything and asks the question, or says why there is no
        /// log when `no_log_reason` is not empty. Message thread.
        int ask_to_view_log(const std::string& no_log_reason);

        juce::Label label;
        const SafePointer<Wnd> self{this};
        std::function<void()> finished;
        std::string program;
        std::vector<std::string> candidates;
        std::string log_file;
        std::string log_folder;
        /// Written by the launcher thread only, once it runs; shown as copies.
        std::ostringstream status;

        /// The answer the launcher thread waits for while the question is posted; answered "no" by the
        /// destructor when the question never got shown.
        std::mutex answer_mutex;
        std::weak_ptr<std::promise<int>> pending_answer;
        bool closing = false;

        std::thread launcher;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Wnd)
    };
}
