#pragma once
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BaseTestSupport.h"
#include "KVConfig.h"
#include "LogCapture.h"
#include "KVDatabaseAccess.h"
#include "KVLookupRecords.h"
#include "TestDb.h"

namespace KVShellTest
{
    using KVTest::LogCapture;

    /// KV::config over a file of the test's own, pointed at the throwaway cluster.
    using ScopedSettings = KVTest::TestSettings;

    /// A stand-in for the desktop's opener first on the PATH: every path it is given is appended to a
    /// file, one per line, and it succeeds.
    class FakeOpener
    {
    public:
        FakeOpener()
        {
            folder = juce::File::createTempFile("opener");
            folder.createDirectory();
            auto script = folder.getChildFile("xdg-open");
            script.replaceWithText("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record().getFullPathName() + "'\n", false,
                                   false, "\n");
            script.setExecutePermission(true);
            const char* path = std::getenv("PATH");
            previous_path = path != nullptr ? path : "";
            setenv("PATH", (folder.getFullPathName().toStdString() + ":" + previous_path).c_str(), 1);
        }
        ~FakeOpener()
        {
            setenv("PATH", previous_path.c_str(), 1);
            folder.deleteRecursively();
        }

        /// Everything opened so far, oldest first.
        juce::StringArray opened() const
        {
            juce::StringArray lines;
            lines.addLines(record().loadFileAsString());
            lines.removeEmptyStrings();
            return lines;
        }

    private:
        juce::File record() const { return folder.getChildFile("opened.txt"); }

        juce::File folder;
        std::string previous_path;
    };

    /// A connection of its own to `database` on the throwaway cluster (the settings must point there).
    inline std::unique_ptr<KV::DatabaseAccess> connect(const std::string& database)
    {
        return std::make_unique<KV::DatabaseAccess>(database, std::string("shell test"));
    }

    /// Hands the Escape key to `focused` and then to its parents, the way a window hands on a key press
    /// while `focused` has the keyboard focus, until one uses it; true when one did. Stops when the key
    /// has deleted the component it was given to.
    inline bool press_escape(juce::Component& focused)
    {
        const juce::KeyPress key(juce::KeyPress::escapeKey);
        for (juce::Component* target = &focused; target != nullptr; target = target->getParentComponent())
        {
            const juce::WeakReference<juce::Component> alive(target);
            if (target->keyPressed(key))
                return true;
            if (alive == nullptr)
                return false;
        }
        return false;
    }

    /// Employees with ids 1, 2, … from (first name, last name) pairs.
    inline std::map<std::uint64_t, KV::EmployeeRec> staff(const std::vector<std::pair<std::string, std::string>>& names)
    {
        std::map<std::uint64_t, KV::EmployeeRec> out;
        std::uint64_t id = 0;
        for (const auto& [first, last] : names)
        {
            KV::EmployeeRec e;
            e.id = ++id;
            e.first_name = first;
            e.last_name = last;
            out[id] = e;
        }
        return out;
    }
}
