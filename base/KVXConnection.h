#pragma once
// For the program's own files that speak to the X server: included after every other header (Xlib's
// macros None, Bool, Status ... clash with the framework's names).
#include <cstdint>

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

namespace KV::X
{
    /// The program's one connection for questions and small requests about the display (who has the
    /// keyboard, whether a window manager runs, a window's hints and state). It hears of no event, so
    /// a request on it reads nothing into a queue that someone else waits on. Null without a display.
    /// Message thread only.
    Display* questions();

    /// While it lives, a protocol error (a window that has gone while it was asked about) is ignored
    /// rather than reaching Xlib's default handler, which ends the process. It ends with a round trip
    /// on `connection`, so that the errors of the requests made meanwhile have come back.
    class ErrorScope
    {
    public:
        explicit ErrorScope(Display* connection);
        ~ErrorScope();
        ErrorScope(const ErrorScope&) = delete;
        ErrorScope& operator=(const ErrorScope&) = delete;

    private:
        Display* connection;
        XErrorHandler previous;
    };

    inline Window window_of(const juce::ComponentPeer& peer)
    {
        return static_cast<Window>(reinterpret_cast<std::uintptr_t>(peer.getNativeHandle()));
    }

    /// The program's peer whose X window is `window`, null when none is.
    juce::ComponentPeer* peer_of(Window window);
}
