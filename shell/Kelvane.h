#pragma once
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

#include "KVDatabaseAccess.h"
#include "KVRunningInstance.h"
#include "KVXKeyboard.h"

namespace KV
{
    /// The order-entry program's application object: start-up in the order the program relies on
    /// (settings, connection, caches, main window) and the shutdown of the main window.
    class Kelvane : public juce::JUCEApplication
    {
    public:
        Kelvane();
        ~Kelvane() override;

        const juce::String getApplicationName() override;
        const juce::String getApplicationVersion() override;
        bool moreThanOneInstanceAllowed() override { return true; }
        void initialise(const juce::String& command_line) override;
        void shutdown() override;
        void anotherInstanceStarted(const juce::String&) override {}
        void systemRequestedQuit() override;
        void suspended() override {}
        void resumed() override {}
        void unhandledException(const std::exception* e, const juce::String& source_file, int line) override;
        void memoryWarningReceived() override {}

    private:
        /// From the start-up to the shutdown, for every window of the program.
        std::unique_ptr<DisplayKeyboard> display_keyboard;
        /// Held while the program runs: one kv per user and display.
        std::unique_ptr<InstanceLock> instance_lock;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Kelvane)
    };

    /// What a second start of kv by the same user on the same display says before it ends, once it
    /// has tried to bring the kv that runs forward (`running`: that kv's process id, 0 when unknown;
    /// `outcome`: what came of it).
    std::string second_start_text(int running, Forward outcome);

    /// The utility library version the program needs at least, compared as plain text.
    inline constexpr const char* required_vantreel_version = "0.0.1-1644";
    /// Whether `version` is acceptable: not smaller than the required one as text.
    bool is_vantreel_version_acceptable(const std::string& version);

    /// Deletes what kv shows on the desktop besides its windows with owners: bubbles, the splash
    /// screen and the copies that fade-outs show. The framework cannot delete these after it has
    /// closed its display connection. Message thread.
    void delete_transient_windows();
}

/// The factory the entry point hands to the framework.
juce::JUCEApplicationBase* juce_CreateApplication();
