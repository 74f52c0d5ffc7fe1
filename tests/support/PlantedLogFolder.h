#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace KVTest
{
    /// While it lives, TMPDIR names a fresh folder in which the user's log folder "kelvane-<uid>" is a
    /// symbolic link to a folder holding a "kv.log" that is not the user's own, as another user of a
    /// shared temporary folder could plant it: the log folder check must refuse it. TMPDIR is put back
    /// afterwards. Not for tests that run threads reading the environment meanwhile.
    class PlantedLogFolder
    {
    public:
        PlantedLogFolder()
        {
            if (const char* old = std::getenv("TMPDIR"))
            {
                had_tmpdir = true;
                previous_tmpdir = old;
            }
            std::string pattern = "/tmp/kvplanted.XXXXXX";
            if (mkdtemp(pattern.data()) == nullptr)
                throw std::runtime_error("mkdtemp failed");
            tmp = pattern;
            const std::string elsewhere = tmp + "/elsewhere";
            mkdir(elsewhere.c_str(), 0755);
            std::ofstream(elsewhere + "/kv.log") << "someone else's log\n";
            if (symlink(elsewhere.c_str(), log_folder().c_str()) != 0)
                throw std::runtime_error("symlink failed");
            setenv("TMPDIR", tmp.c_str(), 1);
        }
        ~PlantedLogFolder()
        {
            if (had_tmpdir)
                setenv("TMPDIR", previous_tmpdir.c_str(), 1);
            else
                unsetenv("TMPDIR");
            std::error_code ignored;
            std::filesystem::remove_all(tmp, ignored);
        }
        PlantedLogFolder(const PlantedLogFolder&) = delete;
        PlantedLogFolder& operator=(const PlantedLogFolder&) = delete;

        /// The planted link, "<TMPDIR>/kelvane-<uid>".
        std::string log_folder() const { return tmp + "/kelvane-" + std::to_string(geteuid()); }
        /// The log path a program would use without the check.
        std::string log_file() const { return log_folder() + "/kv.log"; }

    private:
        std::string tmp;
        std::string previous_tmpdir;
        bool had_tmpdir = false;
    };
}
