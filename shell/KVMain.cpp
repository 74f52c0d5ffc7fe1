// The entry point of kv: crash handlers and logging first, then the framework's application run, then
// the stop row and the deletion of the program-wide objects.
#include <cstdlib>
#include <ctime>

#include <juce_gui_extra/juce_gui_extra.h>

#include "KVConfig.h"
#include "KVCrashHandlers.h"
#include "KVDatabaseAccess.h"
#include "KVDialogs.h"
#include "KVLogging.h"
#include "HighriseThreads.h"
#include "KVReport.h"
#include "KVXWindows.h"
#include "Kelvane.h"

int main(int argc, char* argv[])
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    int rc = 0;
    try
    {
        try
        {
            KV::install_crash_handlers();
            KV::initialize_logging("KV");
            KV::answer_boxes_from_environment();
            juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
            // Without a display the program would run on without a window (and fail at its first).
            rc = KV::open_display() ? juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv)) : 2;
        }
        catch (...)
        {
            KV::rethrow_reported("main", __FILE__, __LINE__);
        }
    }
    catch (...)
    {
        KV_LOG_FATAL << "terminating the program due to a previous exception";
        rc = 2;
    }

    // CRM notes and prices still under way log as they end: they go before the log and the settings do.
    KV::Highrise::wait_for_publishing();

    // A lost connection must not keep the program from ending with its code and its settings.
    if (KV::database_access != nullptr)
    {
        try
        {
            KV::write_running_row(*KV::database_access, KV::stop_row_description(rc));
        }
        catch (const std::exception& e)
        {
            KV_LOG_ERROR << "could not record the stop in the order history: " << e.what();
        }
    }
    KV_LOG_INFO << "exiting main() with rc=" << rc;

    auto* db = KV::database_access;
    KV::database_access = nullptr;
    delete db;
    KV::config.reset();
    KV::flush_log();
    return rc;
}
