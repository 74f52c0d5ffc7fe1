#pragma once

// Include after the framework's headers: Xlib's macros clash with its names.
#include <optional>

#include "KVXStacking.h"
#include <X11/Xatom.h>

namespace KVTest
{
    /// Another program on the display: a connection and a window of its own, on a connection the
    /// program under test does not read. It takes the display's keyboard and gives it back.
    struct OtherProgram
    {
        Display* d = XOpenDisplay(nullptr);
        Window window = 0;

        OtherProgram()
        {
            if (d == nullptr)
                return;
            window = XCreateSimpleWindow(d, DefaultRootWindow(d), 700, 400, 200, 100, 0, 0, 0);
            XMapWindow(d, window);
            XSync(d, False);
        }
        ~OtherProgram()
        {
            if (d == nullptr)
                return;
            XDestroyWindow(d, window);
            XCloseDisplay(d);
        }
        OtherProgram(const OtherProgram&) = delete;
        OtherProgram& operator=(const OtherProgram&) = delete;

        /// The other program takes the display's keyboard.
        void takes_keyboard() { focus_to(window); }

        /// The keyboard goes back to `to`.
        void give_back(Window to) { focus_to(to); }

        /// The keyboard goes here and back to `to` at once: both reports wait unread for the program.
        void take_and_give_back(Window to)
        {
            takes_keyboard();
            give_back(to);
        }

        /// The window that has the display's keyboard.
        Window focus() const
        {
            Window focused = 0;
            int revert = 0;
            XGetInputFocus(d, &focused, &revert);
            return focused;
        }

        /// The value of `of`'s _NET_WM_USER_TIME, empty when it has none.
        std::optional<long> user_time(Window of) const
        {
            const auto time = KV::X::property_values(d, of, "_NET_WM_USER_TIME", XA_CARDINAL);
            return time.size() == 1 ? std::optional<long>(static_cast<long>(time.front())) : std::nullopt;
        }

    private:
        void focus_to(Window to)
        {
            XSetInputFocus(d, to, RevertToParent, CurrentTime);
            XSync(d, False);
        }
    };
}
