#pragma once
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <juce_core/juce_core.h>

#include "OwnTempFolder.h"

namespace KVTest
{
    /// A folder of stand-in programs, first on the PATH while the object lives. Each program appends
    /// one line per argument to the log, then a line "<end>", and ends with the exit code it was given
    /// (or, with `fail_on`, with 1 when one of its arguments contains that text and 0 otherwise).
    class PrintStandIns
    {
    public:
        PrintStandIns()
        {
            folder = make_own_temp_folder("kvprint");
            old_path = std::getenv("PATH") == nullptr ? "" : std::getenv("PATH");
            ::setenv("PATH", (folder.getFullPathName().toStdString() + ":" + old_path).c_str(), 1);
        }
        ~PrintStandIns()
        {
            ::setenv("PATH", old_path.c_str(), 1);
            folder.deleteRecursively();
        }
        PrintStandIns(const PrintStandIns&) = delete;
        PrintStandIns& operator=(const PrintStandIns&) = delete;

        void add(const std::string& name, int exit_code, const std::string& fail_on = "")
        {
            if (fail_on.empty())
                write(name, "exit " + std::to_string(exit_code));
            else
                write(name, "for a in \"$@\"; do case \"$a\" in *'" + fail_on + "'*) exit 1;; esac; done\nexit 0");
        }

        /// A stand-in that records its call as add() does, then runs the shell `script` with the same
        /// arguments.
        void add_script(const std::string& name, const std::string& script) { write(name, script); }

        /// The recorded calls: each the program's name, then its arguments.
        std::vector<std::vector<std::string>> calls() const
        {
            std::vector<std::vector<std::string>> result(1);
            std::ifstream in(log_path());
            for (std::string line; std::getline(in, line);)
            {
                if (line == "<end>")
                    result.emplace_back();
                else if (result.back().empty())
                    result.back().push_back(juce::File(line).getFileName().toStdString());
                else
                    result.back().push_back(line);
            }
            result.pop_back();
            return result;
        }

        /// The process ids a stand-in wrote into `file` of the folder, one a line ("echo $$ >> file").
        std::vector<int> process_ids(const std::string& file) const
        {
            std::vector<int> pids;
            juce::StringArray lines;
            lines.addLines(folder.getChildFile(file).loadFileAsString());
            for (const auto& line : lines)
                if (line.trim().isNotEmpty())
                    pids.push_back(line.trim().getIntValue());
            return pids;
        }

        std::string log_path() const { return folder.getChildFile("calls.log").getFullPathName().toStdString(); }

        juce::File folder;

    private:
        void write(const std::string& name, const std::string& tail)
        {
            const auto file = folder.getChildFile(name);
            // The whole call goes into the log in one write: stand-ins that run side by side (a viewer
            // started apart while the next page renders) must not mix their lines.
            file.replaceWithText("#!/bin/sh\ncall=''\nfor a in \"$0\" \"$@\"; do call=\"$call$a\n\"; done\n"
                                 "printf '%s<end>\\n' \"$call\" >> '" + log_path() + "'\n" + tail + "\n",
                                 false, false, "\n");
            file.setExecutePermission(true);
        }

        std::string old_path;
    };
}
