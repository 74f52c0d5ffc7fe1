#pragma once
#include <map>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

namespace KV
{
    class Config;

    /// The settings window: the user-editable settings as a property panel in six collapsible
    /// sections. Built and run by Config::show_config_window; the edits reach the settings only through
    /// store_changes. Closing it hides it, which ends its modal run.
    class ConfigWindow : public juce::DocumentWindow
    {
    public:
        /// Builds the window on the desktop with one value per known key, taken from `config`.
        explicit ConfigWindow(Config& config);
        ~ConfigWindow() override;

        void closeButtonPressed() override;

        /// Stores every value that differs from the stored text, in key order, logging each change at
        /// info ("configuration changed: <key>: <old> -> <new>"; for a secret key the values are left
        /// out). True when anything changed.
        bool store_changes();

        /// Whether the user closed the window (its close button), not the program.
        bool was_closed_by_user() const { return closed_by_user; }

        /// The window's value of a key (as the editors left it); for tests.
        juce::Value get_value(const std::string& key) const;
        juce::PropertyPanel& get_panel() { return panel; }

    private:
        void add_sections();

        Config& config;
        juce::PropertyPanel panel{"Settings"};
        std::map<std::string, juce::Value> values;
        bool closed_by_user = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ConfigWindow)
    };
}
