#pragma once
#include <atomic>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

// The load window: a modal progress box whose worker thread fills every lookup cache over the
// program-wide connection while the main thread waits in the box.
//
// The start-up runs it once, after the settings window and the look-and-feel and before the main
// window:
//
//     KV::run_load_window();
namespace KV
{
    class LoadWnd : public juce::ThreadWithProgressWindow
    {
    public:
        /// Titled with the product title and version; a progress bar, no cancel button. The box stands
        /// below the splash picture. Sets KV::load_wnd.
        LoadWnd();
        /// Clears KV::load_wnd.
        ~LoadWnd() override;

        /// The worker: reads the expected number of steps, runs the loader through
        /// KV::database_access, and stores the real number for the next start when it differs. A
        /// failure is reported once through the failure sink and ends the worker; the sections after
        /// it stay empty and failed() turns true.
        void run() override;

        /// One progress step: a non-empty `text` becomes the status text; an index below 0 counts one
        /// more step, else it becomes the count. Callable from the worker thread.
        void update_progress(const std::string& text, int index);

        /// Whether the worker stopped on a failure.
        bool failed() const { return failure.load(); }
        /// The label of the section that was being read when the worker failed ("" when none).
        std::string failed_section() const;

        /// Called by the loader as each section starts: remembers its label for failed_section() and
        /// reports it as one step.
        void begin_section(const std::string& label);

        /// Progress steps reported so far.
        int count = 0;
        /// The number of steps expected.
        int total = 0;

    private:
        std::atomic<bool> failure{false};
        mutable juce::CriticalSection section_lock;
        std::string current_section;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LoadWnd)
    };

    /// The load window while it exists; null before and after.
    extern LoadWnd* load_wnd;

    /// The start-up's one call (message thread): makes the load window, runs it modally until its
    /// worker ends and deletes it. When the load stopped on a failure, the caches are incomplete: the
    /// user is asked whether to quit (KV::exit_program(1)) or to go on with what was loaded.
    /// Returns true when every cache was loaded.
    bool run_load_window();
}
