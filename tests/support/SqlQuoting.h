#pragma once
#include <string>

namespace KVTest
{
    /// Doubles quotes as the transaction's escaping does, for statement texts built without a connection.
    inline std::string esc(const std::string& text)
    {
        std::string out;
        for (char c : text)
        {
            out += c;
            if (c == '\'')
                out += '\'';
        }
        return out;
    }
}
