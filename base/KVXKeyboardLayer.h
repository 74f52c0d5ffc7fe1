#pragma once
// The keyboard layer's own parts, shared by its files and by nothing else of the program. Include it
// after every other header (it brings Xlib, whose macros clash with the framework's names), in a file
// that defines JUCE_GUI_BASICS_INCLUDE_XHEADERS before the framework's header.
//
// Which file does what:
//  - KVXTable.cpp: the framework's table of Xlib functions (swapped for the layer's own in
//    DisplayKeyboard, given back at its end), the count of the framework's lock on its connection,
//    the work that waits until the lock is let go (once_unlocked) and the log line written then
//    (Trace), and the look-ups every part makes (own_window, name_of, make_nothing).
//  - KVXKeyboard.cpp: each event the framework reads (read_event): the events held back and
//    replayed (for a window's report of getting the keyboard, for a box answered by a key, for a
//    call-out's end: KeysWaitForModalEnd), the clicks that bring the keyboard back, the focus
//    decisions (note_focus_in, focus_after_focus_in, FocusOwner::move_to and window_took_focus, and
//    move_focus, the one place the program's focus is put anywhere), and where the framework learns
//    the keyboard focus is (XGetInputFocus: as the reports it was handed say while they give a window
//    of the program's the keyboard; at PointerRoot, the window under the pointer has it) and whether
//    a window is minimised (WM_STATE through XGetWindowProperty, as the reports it was handed say);
//    the reports of a window getting or losing the keyboard or being minimised wait behind the keys
//    before them (focus_change_waits).
//  - KVFocusOwner.cpp: the rest of the focus owner, which needs nothing of Xlib: its memory of the
//    field each window had (given back when a box or window closes) and its decisions for call-outs,
//    pages, boxes and fields being typed in; each moves the focus through FocusOwner::move_to.
//  - KVXKeyboardPolicy.cpp: whether a window of the program may take the keyboard now, and the
//    framework's requests that the layer lets through or refuses on that (XSetInputFocus,
//    _NET_ACTIVE_WINDOW, XMapWindow with _NET_WM_USER_TIME, XRestackWindows); the marks asking for the
//    user's attention; the modifier keys each key says; a key's text in UTF-8 (XLookupString);
//    bring_to_front, KeyboardStays, StartedByTheUser.
//  - WindowPlaceReports.cpp: the reports of a window's place that would close a menu open over it
//    (ConfigureNotify), and the framework's moves of a framed window without a window manager.
//
// The way of an event: the framework reads it through next_event (KVXKeyboard.cpp), holding its lock
// (counted in KVXTable.cpp). The reports of a window's place pass keep_menus_over_restacked_windows
// (WindowPlaceReports.cpp) first; then read_event lets the event through, holds it back or changes
// it. What the program's code does about it (the log, the modifier keys of a key in
// KVXKeyboardPolicy.cpp, the note of the focus, the attention mark taken back) waits until the
// framework lets go of its lock (once_unlocked) and runs before the framework handles the event. The
// framework then handles it, reading a key's text through lookup_string and asking for the keyboard,
// a mapping or a restacking through the entries of KVXKeyboardPolicy.cpp. Where the focus goes after
// a window got the keyboard is decided from the message loop afterwards (focus_after_focus_in), and
// the events held back go to the framework again, in the order they came (release_waiting_keys).
#include <functional>
#include <sstream>
#include <string>

#include "KVLogging.h"
#include "KVXConnection.h"

namespace KV::keyboard_layer
{
    using Symbols = juce::X11Symbols;

    /// The framework's own Xlib functions, which ours pass what they let through to.
    struct Framework
    {
        Symbols::XNextEvent next_event = nullptr;
        Symbols::XSetInputFocus set_input_focus = nullptr;
        Symbols::XGetInputFocus get_input_focus = nullptr;
        Symbols::XSendEvent send_event = nullptr;
        Symbols::XMapWindow map_window = nullptr;
        Symbols::XRestackWindows restack_windows = nullptr;
        Symbols::XMoveResizeWindow move_resize_window = nullptr;
        Symbols::XLockDisplay lock_display = nullptr;
        Symbols::XUnlockDisplay unlock_display = nullptr;
        Symbols::XGetWindowProperty get_window_property = nullptr;
    };

    extern Framework framework;

    /// The work that waits until the framework lets go of its lock (KVXTable.cpp).
    void run_after_the_lock();
    void once_unlocked(std::function<void()> work);

    /// A line of the layer's log, written once the framework has let go of its lock (once_unlocked).
    class Trace
    {
    public:
        Trace() = default;
        Trace(const Trace&) = delete;
        Trace& operator=(const Trace&) = delete;
        ~Trace() { once_unlocked([text = stream.str()] { KV::log_message(KV::Severity::trace, text); }); }

        template <typename T>
        Trace& operator<<(const T& value)
        {
            stream << value;
            return *this;
        }

    private:
        std::ostringstream stream;
    };

    /// What every part asks of the display and of the framework's windows (KVXTable.cpp).
    Atom atom(Display* d, const char* name);
    juce::ComponentPeer* own_window(Window window);
    std::string name_of(juce::ComponentPeer* peer);
    void make_nothing(Display* d, XEvent& event);

    /// Whether a window of the program may take the keyboard: what the layer keeps of it, and why a
    /// window is kept from it (KVXKeyboardPolicy.cpp).
    extern bool had_keyboard;
    extern bool handling_click;
    extern unsigned long refusals;
    const char* kept_from_keyboard(Window window);

    /// The marks asking for the user's attention, and the modifier keys (KVXKeyboardPolicy.cpp).
    void unmark_for_attention(Window window);
    void read_alt_mask(Display* d);
    void take_modifiers_of(const XKeyEvent& key);

    /// The layer's entries in the framework's table (KVXKeyboardPolicy.cpp, WindowPlaceReports.cpp,
    /// KVXKeyboard.cpp), and its XLookupString (KVXKeyboardPolicy.cpp).
    void set_input_focus(Display* d, Window window, int revert, Time time);
    Status send_event(Display* d, Window to, Bool propagate, long mask, XEvent* event);
    void map_window(Display* d, Window window);
    void restack_windows(Display* d, Window* windows, int count);
    void install_key_text_lookup(Symbols& symbols);
    void remove_key_text_lookup(Symbols& symbols);
    void move_resize_window(Display* d, Window window, int x, int y, unsigned int width, unsigned int height);
    int next_event(Display* d, XEvent* event);
    /// Who has the keyboard and whether a window is minimised, as the reports handed to the framework
    /// say (KVXKeyboard.cpp); `took_keyboard`: the program gave `window` the keyboard itself.
    void get_input_focus(Display* d, Window* focus, int* revert);
    int get_window_property(Display* d, Window window, Atom property, long offset, long length, Bool remove,
                            Atom type, Atom* actual_type, int* actual_format, unsigned long* count,
                            unsigned long* after, unsigned char** data);
    void took_keyboard(Window window);

    /// The reports of a window's place that close no menu (WindowPlaceReports.cpp).
    void keep_menus_over_restacked_windows(Display* d, XEvent& event);
}
