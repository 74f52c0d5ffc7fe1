#pragma once
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace KVTest
{
    /// A window manager on a connection of its own, for a display where none runs: every request of
    /// the program to change a window of the root (its place, size or stacking, its mapping) comes to
    /// it, and it grants none of itself; what it does and says is up to the test. Windows are X window
    /// ids. Message thread only.
    class WindowManagerStandIn
    {
    public:
        /// A program's request to change a window's place or size (root coordinates).
        struct Request
        {
            unsigned long window = 0;
            juce::Rectangle<int> geometry;
            unsigned long changes = 0;
        };

        WindowManagerStandIn();
        ~WindowManagerStandIn();
        WindowManagerStandIn(const WindowManagerStandIn&) = delete;
        WindowManagerStandIn& operator=(const WindowManagerStandIn&) = delete;

        /// Whether the requests come to it (no other window manager held them already).
        bool managing() const { return is_managing; }

        /// Puts `window` at `place` itself.
        void put(unsigned long window, juce::Rectangle<int> place);

        /// Tells `window` that it is at `place`, as a window manager does after a request, granted or
        /// not.
        void tell(unsigned long window, juce::Rectangle<int> place);

        /// The requests to change the place or size of `window` that have come so far, oldest first.
        std::vector<Request> requests(unsigned long window);

        /// Does what `request` asked.
        void grant(const Request& request);

        /// Announces itself on the display the way real window managers do; undone when it goes.
        void announce();

        /// Maps `window`, which a program asked to be shown.
        void map(unsigned long window);

        /// Minimises `window` as a window manager does at the user's request: it unmaps it and marks it
        /// iconic (WM_STATE).
        void minimise(unsigned long window);

        /// Shows `window` again after minimise, as a window manager does when the user brings it back:
        /// it marks it normal (WM_STATE) and maps it.
        void show_again(unsigned long window);

        /// Tells `window` the frame it has put round it (_NET_FRAME_EXTENTS).
        void frame(unsigned long window, juce::BorderSize<int> frame);

        /// Puts `window` into a frame window of its own, `frame` wide at each side, whose top left corner
        /// lies at `corner`: the window hears of it as a window manager taking it on does (its new
        /// parent), and of nothing else. The program's requests for the window still come here.
        void enframe(unsigned long window, juce::BorderSize<int> frame, juce::Point<int> corner);

        /// Moves the frame made by enframe so that its top left corner lies at `corner`, and tells the
        /// window inside nothing, as a window manager does that moves a frame into place before it has
        /// sent the window any report.
        void move_frame(juce::Point<int> corner);

        /// Makes `window` the active window (_NET_ACTIVE_WINDOW on the root) and hands it the keyboard, as
        /// a window manager does when the user turns to it.
        void activate(unsigned long window);

        /// Takes the keyboard from every window and leaves no window active, as a window manager does on
        /// its way from one window to the next.
        void activate_none();

        /// Does at once what each request to activate a window (_NET_ACTIVE_WINDOW) that has come so far
        /// asks, as a window manager obeys a pager's request; the windows activated, oldest first.
        std::vector<unsigned long> activate_as_asked();

    private:
        /// Reads what has come: the requests of place and size are kept, and so are those to activate
        /// a window.
        void read();

        void* display = nullptr;
        bool is_managing = false;
        unsigned long check = 0;
        unsigned long frame_window = 0;
        std::vector<Request> received;
        std::vector<unsigned long> activations;
        bool set_active = false;
    };
}
