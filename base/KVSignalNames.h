#pragma once
#include <string>

// The names the programs' logs and history rows give to the signals they handle.
namespace KV
{
    /// The readable name of a signal number ("segfault" for 11, "other signal" for unknown ones).
    std::string get_signal_name(int signal_number);

    /// The text the history row and log use for a signal: "\"segfault\" [signal #11]".
    std::string signal_text(int signal_number);
}
