#pragma once
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace KV
{
    /// Gives the keyboard focus back when a box or a window of the program closes: to the field that
    /// held it in the window that had it before, or, when that field has gone meanwhile (an order
    /// reloaded after its save), to the nearest of the field's enclosing components that still shows
    /// and takes the focus (the shown page of the order). Without a window manager nobody else does:
    /// the X server leaves the keyboard on the root window, and the keys typed next reach no field.
    /// The focus is never taken from another program: the window takes it once it has the keyboard
    /// again. Registered with the desktop while it lives, and as the
    /// memory of the keyboard layer's FocusOwner: a window that gets the keyboard back with the focus on
    /// itself hands it to the field kept here. Message thread only.
    class FocusReturn : public juce::FocusChangeListener
    {
    public:
        FocusReturn();
        ~FocusReturn() override;

        void globalFocusChanged(juce::Component* focused) override;

    private:
        /// Where the focus last was in one window: the field, then each component that holds it, up
        /// to the window.
        struct Place
        {
            juce::Component::SafePointer<juce::Component> window;
            /// A box or window of its own; not a call-out or a menu, whose callers place the focus.
            bool top_level_window = false;
            std::vector<juce::WeakReference<juce::Component>> chain;
        };

        void give_back();
        /// Gives the focus back through the keyboard layer's FocusOwner, which waits for the window to
        /// have the keyboard.
        void hand_back();
        /// Whether the window of `place` has closed (hidden or deleted).
        static bool closed(const Place& place);
        const Place* place_of(const juce::Component* window) const;
        /// The first component of the place's chain that shows and takes the focus, not the window itself
        /// while the first field of a component of the chain that still shows can take it; null when none.
        static juce::Component* showing_field(const Place* place);

        /// One place per window, the one that had the focus last at the end.
        std::vector<Place> places;
        /// Goes with this object: what it left to the message loop then does nothing.
        std::shared_ptr<bool> alive = std::make_shared<bool>(true);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FocusReturn)
    };
}
