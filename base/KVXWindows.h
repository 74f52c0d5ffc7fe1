#pragma once
#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

// What the framework does not tell about the windows of the X display: who holds the keyboard, and
// which of the program's windows is in front. Message thread only. Without an X display every
// function does nothing (and reports false).
namespace KV
{
    /// Opens the program's connection to the X display (DISPLAY) before the framework opens its own,
    /// and makes sure the display knows the names of the window manager's protocols (WM_PROTOCOLS,
    /// WM_DELETE_WINDOW, _NET_WM_PING ...): the framework names on its windows only the protocols
    /// whose names the display knows already, and a display that no window manager has run on yet
    /// knows none of them. A window that names no protocol is one that a window manager started later
    /// cannot ask to close: it cuts the program's connection instead. Called once, at the start of
    /// main(). False, with the reason in the log, when the display cannot be opened: the program cannot
    /// show a window then.
    bool open_display();

    /// Whether a window manager runs on the display: the root window names a check window
    /// (_NET_SUPPORTING_WM_CHECK) that exists and names itself the same way.
    bool window_manager_running();

    /// Whether the X keyboard focus is with a window of this program or with no window at all (none,
    /// the root window, the window manager's check window): giving it to one of the program's windows
    /// then takes it from no other program. At PointerRoot the keys go to the window under the
    /// pointer: the keyboard is the program's only while the pointer is on one of its windows.
    bool keyboard_free_or_ours();

    /// Where the X server has the window of `peer` now: its top left corner on the screen, in the
    /// framework's coordinates. The framework's own idea of it is what it read at its last report of a
    /// move, which lags while reports wait unread. Nothing without a display, or for a window gone.
    std::optional<juce::Point<int>> window_position_now(const juce::ComponentPeer& peer);

    /// Makes the framework read the place of the window of `peer` from the display again: a report of
    /// its geometry, as a window manager sends one after moving a window's frame, is sent to it. A
    /// window manager that puts a new window's frame into place before it sends any report, but after
    /// the framework read the window at the screen's corner as it took the window on, sends none for
    /// that move: the framework would keep the corner for good.
    void read_window_place_again(const juce::ComponentPeer& peer);

    /// Makes the framework read its connection to the display: an event that means nothing to it is
    /// sent to the window of `window`. The framework reads its connection only when the connection
    /// signals something new; the events that one of its own requests read into Xlib's queue
    /// meanwhile (on a loaded machine, its window's getting the keyboard back among them) would
    /// otherwise wait there for the next input.
    void wake_framework(const juce::Component& window);

    /// Keeps the framework's events from waiting unread. The framework reads its connection to the
    /// display only when the connection signals new data; a request made on it from a timer or a
    /// message (where the mouse is, who has the keyboard, a repaint's sync) reads whatever came
    /// meanwhile, keys and focus changes among them, into Xlib's queue, where it waits for the next
    /// input, on a quiet display for good. Every 50 ms, when events wait there, the framework is
    /// woken to read them (wake_framework on one of the program's windows). Message thread only.
    class EventQueueWatch : private juce::Timer
    {
    public:
        EventQueueWatch();
        ~EventQueueWatch() override;
        EventQueueWatch(const EventQueueWatch&) = delete;
        EventQueueWatch& operator=(const EventQueueWatch&) = delete;

    private:
        void timerCallback() override;
    };

    /// While it lives, the program's windows that stay on top of the others (the chat) and lie over
    /// `window` are put behind it: what `window` shows in front of its content (a call-out) is seen.
    /// They are on top again afterwards. The keyboard stays where it is. Message thread only.
    class OnTopWindowsStepBack
    {
    public:
        explicit OnTopWindowsStepBack(juce::Component& window);
        ~OnTopWindowsStepBack();
        OnTopWindowsStepBack(const OnTopWindowsStepBack&) = delete;
        OnTopWindowsStepBack& operator=(const OnTopWindowsStepBack&) = delete;

    private:
        std::vector<juce::Component::SafePointer<juce::Component>> stepped_back;
    };

    /// Keeps `box` in front of every other window of the program, with the keyboard (without it while
    /// box_may_take_keyboard of KVUnaskedBoxes.h says no), while it shows:
    /// once it is on the screen, and again whenever anything else is stacked over it or takes the
    /// keyboard from it (the framework restacking the windows of a modal state, another window brought
    /// forward, a window manager that maps a new window below the active one); a request the display
    /// leaves unanswered is made again, a bounded number of times. Once the box has the X keyboard,
    /// its default button has the framework's keyboard focus. Boxes kept in front stay in the order
    /// they were given, the last on top. Called before the box is shown; it is let go when hidden or
    /// deleted.
    void keep_in_front(juce::Component& box);
}
