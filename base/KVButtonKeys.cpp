#include "KVButtonKeys.h"

namespace KV
{
    namespace
    {
        /// Hears the keys of each window the focus has been in; a key reaches a window's listeners
        /// after every component between the focused one and the window has left it.
        class SpaceInWindows final : public juce::KeyListener, private juce::FocusChangeListener
        {
        public:
            SpaceInWindows() { juce::Desktop::getInstance().addFocusChangeListener(this); }

            bool keyPressed(const juce::KeyPress& key, juce::Component*) override
            {
                return space_presses_focused_button(key);
            }

        private:
            void globalFocusChanged(juce::Component* focused) override
            {
                if (focused != nullptr)
                    focused->getTopLevelComponent()->addKeyListener(this);
            }
        };
    }

    bool space_presses_focused_button(const juce::KeyPress& key)
    {
        const auto mods = key.getModifiers();
        if (key.getKeyCode() != juce::KeyPress::spaceKey || mods.isCtrlDown() || mods.isAltDown()
            || mods.isCommandDown())
            return false;
        auto* button = dynamic_cast<juce::Button*>(juce::Component::getCurrentlyFocusedComponent());
        if (button == nullptr || !button->isEnabled())
            return false;
        button->triggerClick();
        return true;
    }

    void space_presses_buttons_in_every_window()
    {
        // Windows keep a pointer to it until the program ends; going at the end, it does nothing.
        static SpaceInWindows listener;
    }
}
