// The entry point of kv-admin: the framework's application run over KVAdmin::App. A start-up that
// fails has been reported already; the program then ends with exit code 2.
#include <juce_gui_basics/juce_gui_basics.h>

#include "AdminApp.h"
#include "KVDialogs.h"
#include "KVLogging.h"
#include "KVXWindows.h"

int main(int argc, char* argv[])
{
    KV::answer_boxes_from_environment();
    juce::JUCEApplicationBase::createInstance = &KVAdmin::create_app;
    int rc = 0;
    try
    {
        // Without a display the program would run on without a window (and fail at its first).
        rc = KV::open_display() ? juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv)) : 2;
    }
    catch (...)
    {
        KV_LOG_FATAL << "terminating the program due to a previous exception";
        rc = 2;
    }
    KV_LOG_INFO << "exiting main() with rc=" << rc;
    KV::flush_log();
    return rc;
}
