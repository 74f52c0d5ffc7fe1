#include "KVExit.h"

#include <cstdlib>

#include "KVConfig.h"
#include "KVLogging.h"

std::function<void(int code)> KV::exit_handler;

void KV::exit_program(int code)
{
    if (exit_handler)
        exit_handler(code);

    KV_LOG_INFO << "exiting with rc=" << code;
    try
    {
        if (config != nullptr)
            config->write_now();
    }
    catch (const std::exception& e)
    {
        KV_LOG_ERROR << "could not save the settings before exiting: " << e.what();
    }
    flush_log();
    // The framework's singletons are not torn down here: the user asked to quit before the program
    // was fully up, and their destructors expect a running message loop.
    std::_Exit(code);
}
