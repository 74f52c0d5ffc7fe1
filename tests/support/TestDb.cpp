/*
 * Reads the test settings from the environment and makes up names for test rows.
 */
#include "TestDb.h"

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

#include <gtest/gtest.h>

namespace KVTest
{
    std::string env_or_fail(const char* name)
    {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0')
        {
            // ADD_FAILURE only records the failure and carries on, so the throw is what stops the
            // caller; an empty value counts as missing.
            ADD_FAILURE() << "environment variable " << name
                          << " is not set: run the tests through scripts/test.sh";
            throw std::runtime_error(std::string("missing test setting ") + name);
        }
        return value;
    }

    std::string unique_name(const std::string& prefix)
    {
        static std::atomic<int> counter{0};
        return prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    }
}
