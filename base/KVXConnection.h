#pragma once
// For the program's own files that speak to the X server: included after every other header (Xlib's
// macros None, Bool, Status ... clash with the framework's names).
#include <cstdint>
#include <initializer_list>

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

namespace KV::X
{
    /// The program's one connection for questions and small requests about the display (who has the
    /// keyboard, whether a window manager runs, a window's hints and state). It hears of no event, so
    /// a request on it reads nothing into a queue that someone else waits on. Null without a display.
    /// Message thread only.
    Display* questions();

    /// While it lives, a protocol error of a request made on `connection` (a window that has gone while
    /// it was asked about) is ignored rather than reaching Xlib's default handler, which ends the
    /// process; the errors of the requests made on `connection` before it began, which its round trips
    /// read in, and errors on other connections go to the handler as before (the framework's, for the
    /// framework's connection). It ends with a round trip on
    /// `connection`, so that the errors of the requests made meanwhile have come back. Scopes end in
    /// the reverse order they began. Message thread only.
    class ErrorScope
    {
    public:
        explicit ErrorScope(Display* connection);
        ~ErrorScope();
        ErrorScope(const ErrorScope&) = delete;
        ErrorScope& operator=(const ErrorScope&) = delete;

    private:
        Display* connection;
    };

    /// A request to the window manager about `window` (`type`, such as "_NET_WM_STATE", with its data
    /// words), to be sent to the root window with SubstructureRedirectMask | SubstructureNotifyMask.
    inline XEvent window_manager_request(Display* d, Window window, const char* type, std::initializer_list<long> data)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(d, type, False);
        event.xclient.format = 32;
        int word = 0;
        for (const long value : data)
            if (word < 5)
                event.xclient.data.l[word++] = value;
        return event;
    }

    /// Sends `event` (window_manager_request) to the window manager.
    inline void send_to_window_manager(Display* d, XEvent& event)
    {
        XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }

    inline Window window_of(const juce::ComponentPeer& peer)
    {
        return static_cast<Window>(reinterpret_cast<std::uintptr_t>(peer.getNativeHandle()));
    }

    /// window_manager_running and keyboard_free_or_ours, asked on the connection `d` (the framework's,
    /// from the keyboard layer's hooks: no round trip on another connection while the framework holds
    /// its lock).
    bool window_manager_running_on(Display* d);
    bool keyboard_free_or_ours_on(Display* d);

    /// The program's peer whose X window is `window`, null when none is.
    juce::ComponentPeer* peer_of(Window window);
}
