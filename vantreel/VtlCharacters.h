#pragma once

// Character classes of the library's own parsers. They follow the C locale whatever locale the
// program runs in, so that a typed length or amount reads the same on every machine.
namespace Vtl::detail
{
    /// What isspace() accepts in the C locale: blank, tab, line feed, vertical tab, form feed, return.
    inline bool isBlankChar(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }

    inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
}
