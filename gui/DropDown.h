#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace KV
{
    class OrderEditor;

    /// A drop-down that remembers its saved text and glows green while the shown text differs from it,
    /// blue while it has the keyboard focus. Lengths are formatted in the display mode of the order
    /// whose tab holds it. Message thread only.
    class DropDown : public juce::ComboBox, public juce::ComboBox::Listener, public juce::KeyListener
    {
    public:
        /// A drop-down saved and showing `text`; the change it sends arrives asynchronously.
        explicit DropDown(const juce::String& text);
        /// An empty drop-down with a half-transparent white background.
        DropDown();
        ~DropDown() override;

        void focusGained(FocusChangeType cause) override;
        void focusLost(FocusChangeType cause) override;
        void lookAndFeelChanged() override;

        /// Shows a length formatted by format_value.
        virtual void set_value(double mm);
        /// Shows the text (selecting the item with that text when there is one); the listeners are
        /// told asynchronously.
        virtual void set_text(const juce::String& text);
        /// set_saved_text of a length formatted by format_value.
        virtual void set_default_value(double mm);
        /// Makes the text the saved one and shows it.
        virtual void set_saved_text(const juce::String& text);
        /// No glow while the shown text equals the saved one, else green; a half-transparent white
        /// background behind a non-empty text, none behind an empty one.
        virtual void update_appearance();
        /// Makes the shown text the saved one.
        virtual void commit_text();
        /// Records the time of a change.
        virtual void touch();
        /// A length in the owning order's display mode; Vtl::mmToText mode 4 outside an order tab.
        virtual std::string format_value(double mm);
        /// A text that is a length becomes format_value of it; any other text comes back unchanged.
        virtual std::string format_text(const std::string& text);
        virtual juce::String format_text(const juce::String& text);
        /// The same for a literal (which would be ambiguous between the two above).
        std::string format_text(const char* text) { return format_text(std::string(text)); }

        /// The drop-down's own change handler: touch and update_appearance.
        void comboBoxChanged(juce::ComboBox* box) override;
        /// Keys typed into the editor of an editable drop-down run the change handler and go on.
        bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
        using juce::ComboBox::keyPressed;

        const juce::String& get_saved_text() const { return saved_text; }
        std::int64_t get_last_changed() const { return last_changed; }

    protected:
        juce::String saved_text;
        std::int64_t last_changed = 0;
        OrderEditor* order_component = nullptr;

    private:
        /// Listens to the keys of the editor that the combo box's own label opens.
        void watch_label_editor();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DropDown)
    };

    /// Adds every text as an item, with the ids 1, 2, 3 … in list order.
    void add_combobox_items(juce::ComboBox& box, const std::vector<std::string>& items);
    void add_combobox_items(juce::ComboBox& box, const juce::StringArray& items);
}
