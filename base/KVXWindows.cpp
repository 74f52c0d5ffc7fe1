#include "KVXWindows.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "KVLogging.h"

// Xlib's macros (None, Bool, Status ...) clash with the framework's names: it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
    /// A connection of our own: the framework keeps its connection to itself, and this one also
    /// hears of every window the display maps or restacks.
    Display* display()
    {
        static Display* const connection = XOpenDisplay(nullptr);
        return connection;
    }

    /// Requests about windows that may have gone meanwhile must not reach Xlib's default handler,
    /// which ends the process.
    int ignore_error(Display*, XErrorEvent*)
    {
        return 0;
    }

    class IgnoredErrors
    {
    public:
        IgnoredErrors() : previous(XSetErrorHandler(ignore_error)) {}
        ~IgnoredErrors()
        {
            XSync(display(), False);
            XSetErrorHandler(previous);
        }
        IgnoredErrors(const IgnoredErrors&) = delete;
        IgnoredErrors& operator=(const IgnoredErrors&) = delete;

    private:
        XErrorHandler previous;
    };

    Window window_of(const juce::ComponentPeer& peer)
    {
        return static_cast<Window>(reinterpret_cast<std::uintptr_t>(peer.getNativeHandle()));
    }

    /// The window named by the WINDOW property `atom` of `window`, 0 when there is none.
    Window window_property(Display* d, Window window, Atom atom)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        Window named = 0;
        if (XGetWindowProperty(d, window, atom, 0, 1, False, XA_WINDOW, &type, &format, &count, &remaining, &data)
                == Success
            && type == XA_WINDOW && format == 32 && count == 1 && data != nullptr)
            named = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
        if (data != nullptr)
            XFree(data);
        return named;
    }

    bool window_manager_running_on(Display* d)
    {
        const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
        if (check == 0)
            return false;
        const IgnoredErrors errors;
        const Window child = window_property(d, DefaultRootWindow(d), check);
        return child != 0 && window_property(d, child, check) == child;
    }

    Window top_level_of(Display* d, Window window);

    bool keyboard_free_or_ours_on(Display* d)
    {
        const IgnoredErrors errors;
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        if (focus == None || focus == PointerRoot || focus == DefaultRootWindow(d))
            return true;
        // A window manager that has nobody to give the keyboard to gives it to its own check window.
        if (const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
            check != 0 && focus == window_property(d, DefaultRootWindow(d), check))
            return true;
        // A window that has gone leaves the keyboard to nobody.
        const Window top = top_level_of(d, focus);
        if (top == 0)
            return true;
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
            if (const auto* peer = juce::ComponentPeer::getPeer(i);
                peer != nullptr && top_level_of(d, window_of(*peer)) == top)
                return true;
        return false;
    }

    /// The child of the root window that holds `window`: the window itself, or the frame a window
    /// manager put around it. 0 when the window is gone.
    Window top_level_of(Display* d, Window window)
    {
        const Window root = DefaultRootWindow(d);
        for (int depth = 0; window != 0 && depth < 16; ++depth)
        {
            Window root_of = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(d, window, &root_of, &parent, &children, &count) == 0)
                return 0;
            if (children != nullptr)
                XFree(children);
            if (parent == root)
                return window;
            window = parent;
        }
        return 0;
    }

    /// The windows of this program that a user sees as windows (not its bubbles, menus or
    /// tooltips), each as the root's child that holds it, bottom first.
    std::vector<Window> stacked_windows(Display* d)
    {
        std::vector<Window> ours;
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        {
            auto* peer = juce::ComponentPeer::getPeer(i);
            if (peer == nullptr || (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0
                || !peer->getComponent().isVisible())
                continue;
            if (const Window top = top_level_of(d, window_of(*peer)))
                ours.push_back(top);
        }
        std::vector<Window> stacked;
        Window root_of = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(d, DefaultRootWindow(d), &root_of, &parent, &children, &count) == 0)
            return stacked;
        for (unsigned int i = 0; i < count; ++i)
            if (std::find(ours.begin(), ours.end(), children[i]) != ours.end())
            {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(d, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                    stacked.push_back(children[i]);
            }
        if (children != nullptr)
            XFree(children);
        return stacked;
    }

    /// The boxes kept in front, oldest first, and how often each was brought forward again.
    struct Kept
    {
        juce::Component::SafePointer<juce::Component> box;
        /// Whether it has been seen showing: one that is hidden after that has closed.
        bool seen = false;
        int raised = 0;
    };

    std::vector<Kept>& kept_boxes()
    {
        static std::vector<Kept> boxes;
        return boxes;
    }

    /// A window manager that refuses to restack would make every raise bring another event: after
    /// this many a box is left where it is.
    constexpr int most_raises = 50;

    /// Brings the window of `peer` to the top of the display, with the keyboard when `with_keyboard`
    /// (the keyboard is not with another program then).
    void raise(Display* d, const juce::ComponentPeer& peer, bool with_keyboard)
    {
        const Window window = window_of(peer);
        XRaiseWindow(d, window);
        if (!with_keyboard)
            return;
        if (window_manager_running_on(d))
        {
            // The window manager restacks its frames and hands out the keyboard: it is asked to
            // activate the box, as a pager would (a request it does not weigh against the user's
            // last input).
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = 2;
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
            return;
        }
        XSetInputFocus(d, window, RevertToParent, CurrentTime);
    }

    /// Puts the boxes kept in front on top of the program's other windows, in their order, when
    /// anything else is stacked over one of them.
    void arrange()
    {
        auto& boxes = kept_boxes();
        for (auto& kept : boxes)
            kept.seen = kept.seen || (kept.box != nullptr && kept.box->isVisible());
        boxes.erase(std::remove_if(boxes.begin(), boxes.end(),
                                   [](const Kept& kept) {
                                       return kept.box == nullptr || (kept.seen && !kept.box->isVisible());
                                   }),
                    boxes.end());
        Display* d = display();
        if (boxes.empty() || d == nullptr)
            return;
        const IgnoredErrors errors;
        std::vector<Window> wanted;
        for (const auto& kept : boxes)
            if (auto* peer = kept.box->isVisible() ? kept.box->getPeer() : nullptr)
                if (const Window top = top_level_of(d, window_of(*peer)))
                    wanted.push_back(top);
        const auto stacked = stacked_windows(d);
        // The boxes that are on the screen, at the top in their order: nothing to do.
        std::vector<Window> shown;
        for (const Window window : wanted)
            if (std::find(stacked.begin(), stacked.end(), window) != stacked.end())
                shown.push_back(window);
        const auto top = stacked.end() - static_cast<std::ptrdiff_t>(std::min(shown.size(), stacked.size()));
        if (shown.empty() || std::equal(shown.begin(), shown.end(), top, stacked.end()))
            return;
        std::vector<std::pair<Kept*, const juce::ComponentPeer*>> raised;
        for (auto& kept : boxes)
            if (auto* peer = kept.box->isVisible() ? kept.box->getPeer() : nullptr; peer != nullptr && kept.raised < most_raises)
                raised.emplace_back(&kept, peer);
        KV_LOG_TRACE << "a box is not in front of the other windows: " << raised.size() << " brought forward";
        const bool keyboard = keyboard_free_or_ours_on(d);
        for (std::size_t i = 0; i < raised.size(); ++i)
        {
            ++raised[i].first->raised;
            raise(d, *raised[i].second, keyboard && i + 1 == raised.size());
        }
        XFlush(d);
    }

    void read_events(int);

    /// The events that this connection's own requests, made outside read_events, read into Xlib's
    /// queue: the connection no longer signals them, they are read once the message loop is free.
    void read_queued_events(Display* d)
    {
        if (XQLength(d) > 0)
            juce::MessageManager::callAsync([] { read_events(0); });
    }

    /// Reads what the display reports about its windows, then arranges the boxes. The requests that
    /// arranging makes read the events that came meanwhile into Xlib's queue, where the connection no
    /// longer signals them: they are read and answered here too.
    void read_events(int)
    {
        Display* d = display();
        if (d == nullptr)
            return;
        for (int pass = 0; pass < 8; ++pass)
        {
            while (XPending(d) > 0)
            {
                XEvent event;
                XNextEvent(d, &event);
            }
            arrange();
            if (XQLength(d) == 0)
                break;
        }
    }

    /// From the first box on, the display tells this connection of every window mapped, moved or
    /// restacked on it, and of the window manager's changes to its lists.
    void listen_to_the_display()
    {
        static bool listening = false;
        Display* d = display();
        if (listening || d == nullptr)
            return;
        listening = true;
        XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask | PropertyChangeMask);
        XFlush(d);
        juce::LinuxEventLoop::registerFdCallback(ConnectionNumber(d), read_events);
    }
}

bool KV::window_manager_running()
{
    Display* d = display();
    return d != nullptr && window_manager_running_on(d);
}

bool KV::keyboard_free_or_ours()
{
    Display* d = display();
    return d != nullptr && keyboard_free_or_ours_on(d);
}

bool KV::keyboard_with(const juce::Component& window)
{
    Display* d = display();
    auto* peer = window.getPeer();
    if (d == nullptr || peer == nullptr)
        return false;
    bool with = false;
    {
        const IgnoredErrors errors;
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        if (focus != None && focus != PointerRoot)
        {
            const Window top = top_level_of(d, window_of(*peer));
            with = top != 0 && top_level_of(d, focus) == top;
        }
    }
    read_queued_events(d);
    return with;
}

void KV::wake_framework(const juce::Component& window)
{
    Display* d = display();
    auto* peer = window.getPeer();
    if (d == nullptr || peer == nullptr)
        return;
    {
        const IgnoredErrors errors;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window_of(*peer);
        event.xclient.message_type = XInternAtom(d, "_KV_READ_EVENTS", False);
        event.xclient.format = 32;
        XSendEvent(d, window_of(*peer), False, NoEventMask, &event);
    }
    read_queued_events(d);
}

void KV::keep_in_front(juce::Component& box)
{
    if (display() == nullptr)
        return;
    kept_boxes().push_back({&box, 0});
    listen_to_the_display();
    // A box that is on the screen already is arranged now; one still to be shown is when the
    // display reports it.
    read_events(0);
}
