#pragma once
#include <string>

namespace Vtl
{
    /// The utility library's own version text.
    std::string getVersion();
}
