// The entry point of kv-admin: the framework's application run over KVAdmin::App. A start-up that
// fails has been reported already; the program then ends with exit code 2.
#include <juce_gui_basics/juce_gui_basics.h>

#include "AdminApp.h"
#include "KVDialogs.h"
#include "KVLogging.h"

int main(int argc, char* argv[])
{
    KV::answer_boxes_from_environment();
    juce::JUCEApplicationBase::createInstance = &KVAdmin::create_app;
    int rc = 0;
    try
    {
        rc = juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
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
