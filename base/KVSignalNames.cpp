/*
 * Gives signal numbers fixed words; numbers not in the switch share one fallback, so signal_text
 * adds the number to tell them apart: 9 gives "other signal" [signal #9].
 */
#include "KVSignalNames.h"

std::string KV::get_signal_name(int signal_number)
{
    switch (signal_number)
    {
        case 2: return "interrupt";
        case 4: return "illegal instruction";
        case 6: return "abort compat";
        case 8: return "floating point exception";
        case 11: return "segfault";
        case 15: return "software termination/kill";
        case 21: return "ctrl + break";
        case 22: return "abort termination";
        default: return "other signal";
    }
}

std::string KV::signal_text(int signal_number)
{
    return "\"" + get_signal_name(signal_number) + "\" [signal #" + std::to_string(signal_number) + "]";
}
