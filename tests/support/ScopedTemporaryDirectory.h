#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#include <unistd.h>

namespace KVTest
{
    /// The temporary directory of a test's own while it lives ($TMPDIR), so that what the program
    /// leaves in its private folder there can be seen; curl kept away from any proxy of the machine.
    class ScopedTemporaryDirectory
    {
    public:
        ScopedTemporaryDirectory()
        {
            const char* previous = std::getenv("TMPDIR");
            had_previous = previous != nullptr;
            previous_value = had_previous ? previous : "";
            char name[] = "/tmp/kvcrm-test.XXXXXX";
            folder = ::mkdtemp(name);
            ::setenv("TMPDIR", folder.c_str(), 1);
            for (const char* proxy : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
                ::unsetenv(proxy);
        }
        ~ScopedTemporaryDirectory()
        {
            if (had_previous)
                ::setenv("TMPDIR", previous_value.c_str(), 1);
            else
                ::unsetenv("TMPDIR");
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
        ScopedTemporaryDirectory(const ScopedTemporaryDirectory&) = delete;
        ScopedTemporaryDirectory& operator=(const ScopedTemporaryDirectory&) = delete;

        /// The files in the program's private folder (none when it was never made).
        std::vector<std::string> private_files() const
        {
            std::vector<std::string> names;
            std::error_code ignored;
            const auto private_folder = folder + "/kelvane-" + std::to_string(::geteuid());
            for (const auto& entry : std::filesystem::directory_iterator(private_folder, ignored))
                names.push_back(entry.path().filename().string());
            return names;
        }

    private:
        std::string folder;
        bool had_previous = false;
        std::string previous_value;
    };
}
