#pragma once
#include <functional>

namespace KV
{
    /// Ends the program at once with `code`, after saving the settings and flushing the log; no
    /// destructors run. Used where the user chose to quit before the program was fully up (a database
    /// that cannot be reached, a revision mismatch).
    [[noreturn]] void exit_program(int code);

    /// Tests install a handler that throws instead of ending the process (throw a type that does not
    /// derive from std::exception, so that no catch block of the program takes it for a failure); when
    /// the handler returns, the process ends anyway.
    extern std::function<void(int code)> exit_handler;
}
