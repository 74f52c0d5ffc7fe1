#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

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
        /// Tab (shift+Tab) while the window itself has the keyboard, as it has once opened: the first
        /// (last) field or section title of the panel takes it. From there Tab goes on in the panel.
        /// Escape closes the window as its close button does.
        bool keyPressed(const juce::KeyPress& key) override;

        /// Stores every value that differs from the stored text, in key order, logging each change at
        /// info ("configuration changed: <key>: <old> -> <new>"; for a secret key the values are left
        /// out). True when anything changed.
        bool store_changes();

        /// Whether the user closed the window (its close button), not the program.
        bool was_closed_by_user() const { return closed_by_user; }

        /// What the window refuses now, one text per field, in the window's order: a number field
        /// whose text is no whole number of its kind (a red field), a slider's text that was typed
        /// and refused. The same texts show at the window's foot.
        juce::StringArray get_refusals() const;

        /// The window's value of a key (as the editors left it); for tests.
        juce::Value get_value(const std::string& key) const;
        juce::PropertyPanel& get_panel() { return panel; }

        /// A field or a slider's typed text has been refused or taken: the foot of the window shows
        /// what is refused now.
        void refusals_changed();

    private:
        class NumberField;
        class Content;
        class SectionTitle;

        void add_sections();
        /// The first number field whose text the user changed and the window refuses; null when none.
        NumberField* first_refused_change() const;

        Config& config;
        juce::PropertyPanel panel{"Settings"};
        std::map<std::string, juce::Value> values;
        bool closed_by_user = false;
        std::vector<NumberField*> number_fields;
        std::map<std::string, juce::String> slider_refusals;
        juce::Label refusal_text;
        std::unique_ptr<Content> content;
        // After the panel: they go before the sections they sit on.
        std::vector<std::unique_ptr<SectionTitle>> section_titles;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ConfigWindow)
    };
}
