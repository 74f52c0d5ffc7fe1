/*
 * Marks a tick box by its glow: a tick that differs from the saved state gets one effect, keyboard
 * focus another. The box listens to its own clicks, so a change of the tick stamps the time and
 * picks the glow afresh. Setting a default or committing makes the tick the saved state, which
 * clears the glow.
 */
#include "Checkbox.h"

#include "KVLookAndFeel.h"

namespace KV
{
    Checkbox::Checkbox(const juce::String& text, bool initial_state) : juce::ToggleButton(text)
    {
        addListener(this);
        setToggleState(initial_state, juce::sendNotification);
        // Set after the tick, whose notification still compares with the old saved state; the
        // update below settles the glow.
        saved_state = initial_state;
        update_appearance();
    }

    Checkbox::~Checkbox()
    {
        setComponentEffect(nullptr);
        removeListener(this);
    }

    void Checkbox::focusGained(FocusChangeType cause)
    {
        juce::ToggleButton::focusGained(cause);
        setComponentEffect(&glow_focus);
    }

    void Checkbox::focusLost(FocusChangeType cause)
    {
        juce::ToggleButton::focusLost(cause);
        update_appearance();
    }

    void Checkbox::set_state(bool state)
    {
        // An unchanged tick sends no notification, so the time is stamped here as well.
        setToggleState(state, juce::sendNotification);
        touch();
        update_appearance();
    }

    void Checkbox::set_default_state(bool state)
    {
        setToggleState(state, juce::sendNotification);
        saved_state = state;
        update_appearance();
    }

    bool Checkbox::get_state()
    {
        return getToggleState();
    }

    void Checkbox::update_appearance()
    {
        setComponentEffect(get_state() == saved_state ? nullptr : &glow_changed);
    }

    void Checkbox::commit_state()
    {
        set_default_state(get_state());
    }

    void Checkbox::touch()
    {
        last_changed = juce::Time::currentTimeMillis();
    }

    void Checkbox::buttonClicked(juce::Button*)
    {
        touch();
        update_appearance();
    }
}
