#include "KVLoadWnd.h"

#include <algorithm>

#include "KVDatabaseAccess.h"
#include "KVDialogs.h"
#include "KVExit.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVPictures.h"
#include "VtlException.h"

KV::LoadWnd* KV::load_wnd = nullptr;

KV::LoadWnd::LoadWnd() : juce::ThreadWithProgressWindow(get_title_and_version(), true, false, 10000)
{
    // The box is laid out (and centred) again whenever its text changes while it is hidden; with the
    // worker's first text already in place, the move below the splash picture stays.
    setStatusMessage("Loading...");
    if (auto* box = getAlertWindow())
    {
        box->setMessage("Loading...");
        box->setTopLeftPosition(box->getX(), box->getY() + get_logo_image().getHeight());
    }
    load_wnd = this;
}

KV::LoadWnd::~LoadWnd()
{
    // The worker must be gone before the pointer it reports through is cleared.
    stopThread(10000);
    load_wnd = nullptr;
}

void KV::LoadWnd::begin_section(const std::string& label)
{
    {
        const juce::ScopedLock lock(section_lock);
        current_section = label;
    }
    update_progress(label, -1);
}

std::string KV::LoadWnd::failed_section() const
{
    const juce::ScopedLock lock(section_lock);
    return failure.load() ? current_section : std::string();
}

void KV::LoadWnd::update_progress(const std::string& text, int index)
{
    if (!text.empty())
        setStatusMessage(text);
    if (index < 0)
        ++count;
    else
        count = index;
    if (total < 1)
        total = 1;
    if (count < 0)
        count = 0;
    setProgress(static_cast<double>(count) / static_cast<double>(std::max(count, total)));
    KV_LOG_TRACE << "Loading " << count << "/" << total << ": " << text;
}

void KV::LoadWnd::run()
{
    bool loaded = false;
    try
    {
        setStatusMessage("Loading...");
        setProgress(0.0);
        count = 0;
        total = 0;
        {
            const juce::ScopedLock lock(section_lock);
            current_section = "Loading...";
        }

        if (database_access == nullptr)
            throw Vtl::Exception(VTL_HERE, "There is no database connection to load the lookup tables from.");
        auto& db = *database_access;
        // Nobody can call the load off: a server that stops answering ends it as a lost connection.
        const DatabaseAccess::AnswerLimit start_up(db, start_up_answer_limit);
        total = db.exec1("SELECT number_of_items_to_load_from_database FROM kelvane.default_values", "")[0]
                    ["number_of_items_to_load_from_database"]
                        .as<int>();
        db.load_all_lookup_tables();
        loaded = true;

        setStatusMessage("Finished loading...");
        setProgress(1.0);
        if (total != count)
            db.exec("UPDATE kelvane.default_values SET number_of_items_to_load_from_database=" + std::to_string(count),
                    "");
    }
    // Nothing may leave a worker thread, so the failure is reported here and ends the worker; the
    // start-up then tells the user that the data is incomplete.
    catch (...)
    {
        constexpr const char* function = "KV::LoadWnd::run";
        Vtl::Exception e;
        try
        {
            throw;
        }
        catch (const pqxx::pqxx_exception& x)
        {
            e = Vtl::Exception(function, __FILE__, __LINE__, x);
        }
        catch (const Vtl::Exception& x)
        {
            e = x;
        }
        catch (const std::exception& x)
        {
            e = Vtl::Exception(function, __FILE__, __LINE__, x);
        }
        catch (...)
        {
            e = Vtl::Exception(function, __FILE__, __LINE__, "unknown exception");
        }
        log_and_show_exception(&e, __FILE__, __LINE__);
        e.needs_reporting = false;
        if (!loaded)
            failure = true;
    }
}

bool KV::run_load_window()
{
    std::string failed_at;
    {
        LoadWnd window;
        // As the framework's runThread, except that the window's timer, which shows the progress and
        // closes the window once the worker has ended, is told to look again at once when the worker
        // ends: otherwise every start waits up to a tenth of a second after the load. The timer is a
        // private base of the framework's window, hence the cast.
        auto& timer = (juce::Timer&)window;
        window.launchThread(juce::Thread::Priority::normal);
        bool worker_ended = false;
        while (timer.isTimerRunning())
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
            if (!worker_ended && !window.isThreadRunning() && timer.isTimerRunning())
            {
                worker_ended = true;
                timer.startTimer(1);
            }
        }
        if (window.failed())
            failed_at = window.failed_section();
    }
    if (failed_at.empty())
        return true;

    KV_LOG_ERROR << "loading the lookup tables stopped at \"" << failed_at << "\"; the program's data is incomplete";
    const int answer =
        ask(BoxIcon::warning, "Incomplete Data",
            "Loading the lookup tables stopped at \"" + failed_at
                + "\", so the data of this session is incomplete: prices, pick lists and schedules may be missing "
                  "or wrong.\r\n\r\nQuit now, or continue with the data loaded so far?",
            {"Quit", "Continue"});
    if (answer != 1)
    {
        KV_LOG_WARNING << "exiting because the lookup tables are incomplete";
        exit_program(1);
    }
    KV_LOG_WARNING << "continuing with incomplete lookup tables";
    return false;
}
