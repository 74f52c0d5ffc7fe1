#pragma once
#include <string>

#include "KVSignalNames.h"

// What the process does when it crashes or is told to stop.
//
// Signal handlers may do almost nothing safely, so kv_signal_handler only records the signal and wakes
// a watcher thread through a pipe. The watcher writes the "caught signal" history row and the log
// record. An interrupt or termination request then quits the application on the message thread, so
// the program ends the normal way with its stop row and saved settings; a second request, while the
// first still waits for the message thread, writes out the log and ends the program at once. After a
// fault (illegal instruction, floating-point error, segmentation fault, abort) nothing can go on: the
// faulting thread waits in the handler while the watcher reports, and the process then ends with the
// signal's default action, also when the report hangs (an alarm ends it after 10 seconds). The
// handlers of the thread that installs them run on an alternate stack, so that a stack overflow of
// that thread can be reported too.
namespace KV
{
    /// Installs the terminate handler, the signal handlers and their watcher thread, and gives the
    /// calling thread (the main thread) its alternate signal stack.
    void install_crash_handlers();

    /// Installs the signal handlers (again): the framework puts its own interrupt handler in place
    /// when it starts its message loop, and ours must be the one that runs. Nothing before
    /// install_crash_handlers.
    void install_signal_handlers();

    /// An interrupt or termination signal has arrived. Safe on any thread.
    bool stop_was_requested();

    /// Called on the message thread when kv's start-up is over, also when it ends early: from now on a
    /// stop request quits the application at once. A request that came during the start-up (which
    /// closed the start-up's windows and boxes) is recorded now, if it was not yet, and quits.
    void finish_start_up();
}

extern "C" void kv_signal_handler(int signal_number);
void kv_terminate_handler();
