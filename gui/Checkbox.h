#pragma once
#include <cstdint>

#include <juce_gui_basics/juce_gui_basics.h>

namespace KV
{
    /// A check box that remembers its saved state and glows green while the tick differs from it, blue
    /// while it has the keyboard focus. Message thread only.
    class Checkbox : public juce::ToggleButton, public juce::Button::Listener
    {
    public:
        /// A check box with the text, ticked as `initial_state`, which is also the saved state.
        explicit Checkbox(const juce::String& text = {}, bool initial_state = false);
        ~Checkbox() override;

        void focusGained(FocusChangeType cause) override;
        void focusLost(FocusChangeType cause) override;

        /// Sets the tick (telling the listeners) without changing the saved state.
        virtual void set_state(bool state);
        /// Sets the tick (telling the listeners) and makes it the saved state.
        virtual void set_default_state(bool state);
        virtual bool get_state();
        /// No glow while the tick equals the saved state, else green.
        virtual void update_appearance();
        /// Makes the current tick the saved state.
        virtual void commit_state();
        /// Records the time of a change.
        virtual void touch();

        /// A click: touch and update_appearance.
        void buttonClicked(juce::Button* button) override;

        bool get_saved_state() const { return saved_state; }
        std::int64_t get_last_changed() const { return last_changed; }

    protected:
        bool saved_state = false;
        std::int64_t last_changed = 0;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Checkbox)
    };
}
