#pragma once
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "KVXKeyboard.h"

namespace KVAdmin
{
    /// kv-admin's application object: start-up (logging, look-and-feel, settings, connection with its
    /// start row and revision check, the main window) and shutdown (the window, then the stop row).
    class App : public juce::JUCEApplication
    {
    public:
        App() = default;
        /// Deletes the database access object, then the settings.
        ~App() override;

        const juce::String getApplicationName() override { return "KVAdmin"; }
        const juce::String getApplicationVersion() override { return "0.0.1"; }
        void initialise(const juce::String& command_line) override;
        void shutdown() override;

    private:
        /// From the start-up to the shutdown, for every window of the program.
        std::unique_ptr<KV::DisplayKeyboard> display_keyboard;
    };

    /// The factory the entry point hands to the framework.
    juce::JUCEApplicationBase* create_app();
}
