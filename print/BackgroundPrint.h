#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "OrderPrintRun.h"

namespace KV
{
    /// The print commands of one print run on a thread of their own, so that the message thread keeps
    /// answering while pages render and spool (and while a desktop program opens the export folder).
    /// The thread touches no window and no database: it reports to the message thread by posted
    /// messages only. Made, used and destroyed on the message thread.
    class BackgroundPrint
    {
    public:
        /// What the run did, as `finished` gets it.
        struct Report
        {
            /// Nothing was printed unless this is `ready`: no printer is set up, or the print system
            /// did not answer (check_print_queue).
            PrintQueue queue = PrintQueue::ready;
            /// The chosen pages in their order, when printing.
            std::vector<PagePrinted> pages;
            /// Whether the desktop opened the export folder, when only opening it.
            bool folder_opened = false;
            /// The run was given up (stop) before it was over: the page whose command was stopped and
            /// the pages after it were not printed. A stop that came once every page was done leaves
            /// this false.
            bool stopped = false;
            /// stop was called before `finished` was, whether or not it cut anything: nobody waits
            /// for what the run has to say about the print system any more.
            bool given_up = false;
        };

        /// Called on the message thread, never after the object is gone.
        struct Callbacks
        {
            /// A page's print commands start; the page's name.
            std::function<void(const std::string& page_name)> page_started;
            /// The run is over. The object may be destroyed from here.
            std::function<void(const Report& report)> finished;
        };

        /// Prints `pages` of `run` (whose take_export is done) in the background: first asks whether
        /// there is a printer at all when a page needs one, then each page in turn, each of its
        /// commands stopped after `command_limit`. With `open_folder`, opens `folder` in the desktop
        /// instead and prints nothing. What the desktop opens is started apart and never stopped.
        BackgroundPrint(std::shared_ptr<const OrderPrintRun> run, std::vector<int> pages, bool open_folder,
                        std::string folder, Callbacks callbacks,
                        std::chrono::milliseconds command_limit = print_command_time_limit);

        /// Gives the run up without waiting: the running command and what it started are stopped
        /// (ChildProcess::wait), no further page is printed, and `finished` is called once that is
        /// done, with the report's `given_up` set (and `stopped` when the stop cut the run short).
        void stop();

        /// Ends a run that is still going as stop does, but no callback is called any more, and the
        /// thread is waited for, which takes a few seconds at most.
        ~BackgroundPrint();

        BackgroundPrint(const BackgroundPrint&) = delete;
        BackgroundPrint& operator=(const BackgroundPrint&) = delete;

    private:
        struct Shared;
        /// Runs `call` on the message thread unless the run has been given up by then.
        static void post(const std::shared_ptr<Shared>& shared, std::function<void()> call);

        std::shared_ptr<Shared> shared;
        std::thread worker;
    };
}
