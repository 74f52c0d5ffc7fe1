#pragma once

// Include after the framework's headers: Xlib's macros clash with its names.
#include <optional>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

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
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, remaining = 0;
            unsigned char* data = nullptr;
            std::optional<long> time;
            if (XGetWindowProperty(d, of, XInternAtom(d, "_NET_WM_USER_TIME", False), 0, 1, False, XA_CARDINAL, &type,
                                   &format, &count, &remaining, &data)
                    == Success
                && type == XA_CARDINAL && count == 1 && data != nullptr)
                time = *reinterpret_cast<long*>(data);
            if (data != nullptr)
                XFree(data);
            return time;
        }

    private:
        void focus_to(Window to)
        {
            XSetInputFocus(d, to, RevertToParent, CurrentTime);
            XSync(d, False);
        }
    };
}
