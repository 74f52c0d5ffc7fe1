#pragma once
#include <chrono>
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
    /// file, one per line, and it succeeds. The program does not wait for the opener, so what it was
    /// given arrives a moment after the call that opened it has returned.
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

        /// Everything opened so far, in the order the openers wrote it, once at least `at_least` paths
        /// have arrived; whatever has arrived after 30 seconds otherwise. Openers started together may
        /// arrive in any order.
        juce::StringArray opened(int at_least = 1) const
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            for (;;)
            {
                auto text = record().loadFileAsString();
                // A line still being written is not there yet.
                text = text.substring(0, text.lastIndexOfChar('\n') + 1);
                juce::StringArray lines;
                lines.addLines(text);
                lines.removeEmptyStrings();
                if (lines.size() >= at_least || std::chrono::steady_clock::now() >= end)
                    return lines;
                juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
            }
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
