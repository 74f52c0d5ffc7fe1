#include "KVXWindows.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "KVLogging.h"
#include "KVUnaskedBoxes.h"
#include "KVXKeyboard.h"

// Xlib's macros (None, Bool, Status ...) clash with the framework's names: it comes last.
#include "KVXConnection.h"
#include "KVXStacking.h"
#include <X11/Xatom.h>
// The framework's own connection to the display, for the length of its event queue.
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

namespace
{
    /// A connection of our own: the framework keeps its connection to itself, and this one also
    /// hears of every window the display maps or restacks. Only the boxes' arranging asks questions
    /// on it: a request reads the reports that came meanwhile into Xlib's queue, where the
    /// connection no longer signals them, and only the arranging reads that queue. The boxes are
    /// brought forward on the framework's connection, by the keyboard layer's rules (bring_to_front).
    Display* display()
    {
        static Display* const connection = XOpenDisplay(nullptr);
        return connection;
    }

    using KV::X::top_level_of;
    using KV::X::window_of;
    using IgnoredErrors = KV::X::ErrorScope;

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
        const IgnoredErrors errors(d);
        const Window child = window_property(d, DefaultRootWindow(d), check);
        return child != 0 && window_property(d, child, check) == child;
    }

    /// Whether the pointer is on one of the program's windows (the root's child under it holds one).
    bool pointer_on_own_window(Display* d)
    {
        Window root = 0, child = 0;
        int root_x = 0, root_y = 0, x = 0, y = 0;
        unsigned int mask = 0;
        if (XQueryPointer(d, DefaultRootWindow(d), &root, &child, &root_x, &root_y, &x, &y, &mask) == False
            || child == None)
            return false;
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
            if (const auto* peer = juce::ComponentPeer::getPeer(i);
                peer != nullptr && top_level_of(d, window_of(*peer)) == child)
                return true;
        return false;
    }

    bool keyboard_free_or_ours_on(Display* d)
    {
        const IgnoredErrors errors(d);
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        // At PointerRoot the keys go to the window under the pointer: the user types into whatever
        // program that is, and the keyboard is the program's only while the pointer is on its window.
        if (focus == PointerRoot)
            return pointer_on_own_window(d);
        if (focus == None || focus == DefaultRootWindow(d))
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

    /// The windows of this program that a user sees as windows (not its bubbles, menus or
    /// tooltips), bottom first: as the window manager stacks them when one runs (the list it keeps
    /// of its windows), else as the X server keeps the root's children. Each is named by the
    /// program's own X window, not by a frame a window manager put around it.
    std::vector<Window> stacked_windows(Display* d, bool under_window_manager)
    {
        std::vector<std::pair<Window, Window>> ours; // (the program's window, the root's child that holds it)
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        {
            auto* peer = juce::ComponentPeer::getPeer(i);
            if (peer == nullptr || (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0
                || !peer->getComponent().isVisible())
                continue;
            if (const Window top = top_level_of(d, window_of(*peer)))
                ours.emplace_back(window_of(*peer), top);
        }
        std::vector<Window> listed;
        // A window manager that keeps no such list leaves the X server's order to go by.
        bool from_list = false;
        if (under_window_manager)
        {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, remaining = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_CLIENT_LIST_STACKING", False), 0,
                                   65536, False, XA_WINDOW, &type, &format, &count, &remaining, &data)
                    == Success
                && type == XA_WINDOW && format == 32 && data != nullptr)
            {
                from_list = true;
                for (unsigned long i = 0; i < count; ++i)
                    listed.push_back(static_cast<Window>(reinterpret_cast<unsigned long*>(data)[i]));
            }
            if (data != nullptr)
                XFree(data);
        }
        if (!from_list)
        {
            Window root_of = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(d, DefaultRootWindow(d), &root_of, &parent, &children, &count) != 0)
                listed.assign(children, children + count);
            if (children != nullptr)
                XFree(children);
        }
        std::vector<Window> stacked;
        for (const Window window : listed)
            for (const auto& [own, top] : ours)
                if (window == (from_list ? own : top))
                {
                    XWindowAttributes attributes;
                    if (XGetWindowAttributes(d, own, &attributes) != 0 && attributes.map_state == IsViewable)
                        stacked.push_back(own);
                    break;
                }
        return stacked;
    }

    /// Whether `a` and `b` are, or lie inside, the same window on the root (a frame of the window
    /// manager's counts as part of the window it holds).
    bool same_top_level(Display* d, Window a, Window b)
    {
        const Window top = top_level_of(d, a);
        return top != 0 && top_level_of(d, b) == top;
    }

    /// The boxes kept in front, oldest first.
    struct Kept
    {
        juce::Component::SafePointer<juce::Component> box;
        /// Whether it has been seen showing: one that is hidden after that has closed.
        bool seen = false;
        /// Its X window once the display tells this connection when it gains or loses the keyboard.
        Window heard = 0;
    };

    std::vector<Kept>& kept_boxes()
    {
        static std::vector<Kept> boxes;
        return boxes;
    }

    /// The last request to bring the boxes forward, and the display as it was when it was made: it is
    /// repeated only when the display has changed since (the window manager has done something, or
    /// something else has) or when the display has said nothing for a while (a request made while
    /// the window manager was still taking the window on may come to nothing).
    struct Request
    {
        bool pending = false;
        std::vector<Window> stacking;
        Window focus = 0;
        /// Requests since the boxes were last seen in front with the keyboard.
        int made = 0;
    };

    Request& last_request()
    {
        static Request request;
        return request;
    }

    /// A window manager that refuses to restack, or another program that keeps putting its window
    /// over the boxes, would have them brought forward for ever: after this many requests in a row
    /// (ten seconds' worth of repeats) they are left where they are until they have been seen in
    /// front with the keyboard again.
    constexpr int most_requests = 40;
    /// How long a request may go unanswered by the display before it is made again, in ms.
    constexpr int unanswered_ms = 250;

    void read_events(int);

    /// Repeats an unanswered request. Deleted when the framework shuts down, with the timer.
    class Repeat final : public juce::Timer, private juce::DeletedAtShutdown
    {
    public:
        static void after(int ms)
        {
            if (instance == nullptr)
                instance = new Repeat();
            instance->startTimer(ms);
        }

        ~Repeat() override
        {
            stopTimer();
            instance = nullptr;
        }

    private:
        void timerCallback() override
        {
            stopTimer();
            last_request().pending = false;
            read_events(0);
        }

        static inline Repeat* instance = nullptr;
    };

    /// Puts the boxes kept in front on top of the program's other windows, in their order (a box
    /// that another modal box blocks behind the others), the last with the keyboard, whenever the display shows them otherwise; and once the X keyboard
    /// is with the top box, hands the framework's keyboard focus to its default button, which the
    /// framework gave to nothing when the box was shown before it had the X keyboard (a window
    /// manager maps a window only later) or when it lost the keyboard and got it back meanwhile.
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
        auto& request = last_request();
        Display* d = display();
        if (boxes.empty() || d == nullptr)
        {
            request = {};
            return;
        }
        const IgnoredErrors errors(d);
        const bool under_window_manager = window_manager_running_on(d);
        const auto stacked = stacked_windows(d, under_window_manager);
        // The boxes that are on the screen, in their order.
        std::vector<std::pair<juce::Component*, const juce::ComponentPeer*>> shown;
        for (auto& kept : boxes)
            if (auto* peer = kept.box->isVisible() ? kept.box->getPeer() : nullptr)
            {
                const Window window = window_of(*peer);
                if (kept.heard != window)
                {
                    XSelectInput(d, window, FocusChangeMask | StructureNotifyMask);
                    kept.heard = window;
                }
                if (std::find(stacked.begin(), stacked.end(), window) != stacked.end())
                    shown.emplace_back(kept.box.getComponent(), peer);
            }
        // Nothing on the screen yet: the display tells when a box is.
        if (shown.empty())
            return;
        // The box in front is the one the framework lets the user answer: a box that another modal
        // box blocks (one shown while the user typed, which became modal only after a later box)
        // goes behind it. Kept in the order they were kept, they would hand the keyboard to each
        // other without end: this one raising the last box kept, the framework raising the modal one.
        std::stable_partition(shown.begin(), shown.end(),
                              [](const auto& box) { return box.first->isCurrentlyBlockedByAnotherModalComponent(); });
        const auto top = stacked.end() - static_cast<std::ptrdiff_t>(std::min(shown.size(), stacked.size()));
        const bool in_front = std::equal(shown.begin(), shown.end(), top, stacked.end(),
                                         [](const auto& box, Window window) { return window_of(*box.second) == window; });
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        auto* const front_box = shown.back().first;
        if (in_front && focus != None && focus != PointerRoot && same_top_level(d, window_of(*shown.back().second), focus))
        {
            request = {};
            KV::FocusOwner::box_has_keyboard(*front_box);
            return;
        }
        // While another program has the keyboard, it keeps it, and its windows stay over the program's:
        // the boxes come forward once the user is back.
        if (!keyboard_free_or_ours_on(d))
        {
            request = {};
            return;
        }
        // A box that waits for the user to turn to it comes in front without the keyboard and stays
        // there until the user does.
        const bool keyboard = KV::box_may_take_keyboard(*front_box);
        if (in_front && !keyboard)
        {
            request = {};
            return;
        }
        if (request.pending && request.stacking == stacked && request.focus == focus)
            return;
        if (request.made >= most_requests)
        {
            if (request.made++ == most_requests)
                KV_LOG_WARNING << "the boxes did not come in front with the keyboard: they are left where they are";
            return;
        }
        ++request.made;
        request.pending = true;
        request.stacking = stacked;
        request.focus = focus;
        KV_LOG_TRACE << (in_front ? "a box in front has not the keyboard: it is activated"
                                  : "a box is not in front of the other windows: " + std::to_string(shown.size())
                                        + " brought forward")
                     << " (request " << request.made << ")";
        // Through the framework's connection, by the keyboard layer's rules.
        if (in_front)
            KV::bring_to_front(*shown.back().first, true);
        else
            for (std::size_t i = 0; i < shown.size(); ++i)
                KV::bring_to_front(*shown[i].first, keyboard && i + 1 == shown.size());
        Repeat::after(unanswered_ms);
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
                return;
        }
        // Still more read in than answered: answered next, after what else waits.
        juce::MessageManager::callAsync([] { read_events(0); });
    }

    /// From the first box on, the display tells this connection of every window mapped, moved or
    /// restacked on it, and of the window manager's changes to its lists (the stacking, the active
    /// window).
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

namespace
{
    /// The ErrorScopes alive: each one's connection and the first request made on it while the scope
    /// lives; and the handler that was there before the first.
    struct ScopedRequests
    {
        Display* connection;
        unsigned long first;
    };
    std::vector<ScopedRequests> error_scopes;
    XErrorHandler handler_outside_scopes = nullptr;

    /// Errors of the requests made on a connection while an ErrorScope of it lives are ignored; any
    /// other goes to the handler that was there before (the framework's, for its own connection): the
    /// error of a request the framework made before the scope began, which the scope's round trip
    /// reads in, is the framework's own.
    int error_in_scope(Display* d, XErrorEvent* error)
    {
        for (const auto& scope : error_scopes)
            if (scope.connection == d && error->serial >= scope.first)
                return 0;
        return handler_outside_scopes != nullptr ? handler_outside_scopes(d, error) : 0;
    }
}

Display* KV::X::questions()
{
    static Display* const connection = XOpenDisplay(nullptr);
    return connection;
}

KV::X::ErrorScope::ErrorScope(Display* d) : connection(d)
{
    if (error_scopes.empty())
        handler_outside_scopes = XSetErrorHandler(error_in_scope);
    error_scopes.push_back({connection, connection != nullptr ? NextRequest(connection) : 0});
}

KV::X::ErrorScope::~ErrorScope()
{
    if (connection != nullptr)
        XSync(connection, False);
    const auto mine = std::find_if(error_scopes.rbegin(), error_scopes.rend(),
                                   [this](const ScopedRequests& scope) { return scope.connection == connection; });
    if (mine != error_scopes.rend())
        error_scopes.erase(std::next(mine).base());
    if (error_scopes.empty())
        XSetErrorHandler(handler_outside_scopes);
}

juce::ComponentPeer* KV::X::peer_of(Window window)
{
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (auto* peer = juce::ComponentPeer::getPeer(i); peer != nullptr && window_of(*peer) == window)
            return peer;
    return nullptr;
}

bool KV::open_display()
{
    Display* d = KV::X::questions();
    if (d == nullptr)
    {
        const char* name = std::getenv("DISPLAY");
        if (name == nullptr || *name == 0)
            KV_LOG_ERROR << "cannot open the display: DISPLAY is not set; the program needs a graphical display";
        else
            KV_LOG_ERROR << "cannot open the display \"" << name << "\" (DISPLAY); the program needs a graphical display";
        return false;
    }
    // The names the framework looks up without creating them, for the protocols and states it puts on
    // its windows. Names stay known to the display while any client is connected: this connection
    // lives as long as the program.
    for (const char* name : {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                             "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"})
        XInternAtom(d, name, False);
    XSync(d, False);
    return true;
}

bool KV::X::window_manager_running_on(Display* d)
{
    return d != nullptr && ::window_manager_running_on(d);
}

bool KV::X::keyboard_free_or_ours_on(Display* d)
{
    return d != nullptr && ::keyboard_free_or_ours_on(d);
}

bool KV::window_manager_running()
{
    Display* d = KV::X::questions();
    return d != nullptr && window_manager_running_on(d);
}

bool KV::keyboard_free_or_ours()
{
    Display* d = KV::X::questions();
    return d != nullptr && keyboard_free_or_ours_on(d);
}

std::optional<juce::Point<int>> KV::window_position_now(const juce::ComponentPeer& peer)
{
    Display* d = KV::X::questions();
    if (d == nullptr)
        return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    bool known = false;
    {
        KV::X::ErrorScope errors(d);
        known = XTranslateCoordinates(d, KV::X::window_of(peer), DefaultRootWindow(d), 0, 0, &x, &y, &child) != 0;
    }
    if (!known)
        return std::nullopt;
    return juce::Desktop::getInstance().getDisplays().physicalToLogical(juce::Point<int>(x, y));
}

void KV::read_window_place_again(const juce::ComponentPeer& peer)
{
    Display* d = KV::X::questions();
    if (d == nullptr)
        return;
    const IgnoredErrors errors(d);
    const Window window = window_of(peer);
    XWindowAttributes attributes{};
    Window child = 0;
    XEvent event{};
    if (XGetWindowAttributes(d, window, &attributes) == 0
        || XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &event.xconfigure.x, &event.xconfigure.y, &child)
               == 0)
        return;
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.event = window;
    event.xconfigure.window = window;
    event.xconfigure.width = attributes.width;
    event.xconfigure.height = attributes.height;
    XSendEvent(d, window, False, StructureNotifyMask, &event);
}

void KV::wake_framework(const juce::Component& window)
{
    Display* d = KV::X::questions();
    auto* peer = window.getPeer();
    if (d == nullptr || peer == nullptr)
        return;
    {
        const IgnoredErrors errors(d);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window_of(*peer);
        event.xclient.message_type = XInternAtom(d, "_KV_READ_EVENTS", False);
        event.xclient.format = 32;
        XSendEvent(d, window_of(*peer), False, NoEventMask, &event);
    }
}

void KV::keep_in_front(juce::Component& box)
{
    if (display() == nullptr)
        return;
    kept_boxes().push_back(Kept{&box});
    // A new box is brought forward however often the ones before it were.
    last_request() = {};
    listen_to_the_display();
    // A box that is on the screen already is arranged now; one still to be shown is when the
    // display reports it.
    read_events(0);
}

KV::EventQueueWatch::EventQueueWatch()
{
    startTimer(50);
}

KV::EventQueueWatch::~EventQueueWatch()
{
    stopTimer();
}

void KV::EventQueueWatch::timerCallback()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    Display* framework = system != nullptr ? system->getDisplay() : nullptr;
    if (framework == nullptr)
        return;
    int waiting = 0;
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        // What Xlib holds already: no request, no reading of the connection.
        waiting = XEventsQueued(framework, QueuedAlready);
    }
    if (waiting == 0)
        return;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent(i); window != nullptr && window->getPeer() != nullptr)
        {
            wake_framework(*window);
            return;
        }
}

namespace
{
    /// Puts `window` of the program on top of the others that stay on top (`on_top`), or back in the
    /// layer of the ordinary windows, below them (a window manager keeps its windows in layers).
    void set_on_top(juce::Component& window, bool on_top)
    {
        Display* d = KV::X::questions();
        auto* peer = window.getPeer();
        if (d == nullptr || peer == nullptr)
            return;
        const IgnoredErrors errors(d);
        const Window native = window_of(*peer);
        if (window_manager_running_on(d))
        {
            // Added or removed, asked by a normal application.
            XEvent event = KV::X::window_manager_request(
                d, native, "_NET_WM_STATE",
                {on_top ? 1 : 0, static_cast<long>(XInternAtom(d, "_NET_WM_STATE_ABOVE", False)), 0, 1});
            KV::X::send_to_window_manager(d, event);
        }
        if (on_top)
            XRaiseWindow(d, native);
        else
            XLowerWindow(d, native);
    }
}

KV::OnTopWindowsStepBack::OnTopWindowsStepBack(juce::Component& window)
{
    auto* top = window.getTopLevelComponent();
    if (top == nullptr || !top->isOnDesktop())
        return;
    const auto area = top->getScreenBounds();
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* other = desktop.getComponent(i);
            other != nullptr && other != top && other->isAlwaysOnTop() && other->isShowing()
            && dynamic_cast<juce::TopLevelWindow*>(other) != nullptr && other->getScreenBounds().intersects(area)
            && (other->getPeer()->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) == 0)
            stepped_back.emplace_back(other);
    for (auto& other : stepped_back)
    {
        KV_LOG_TRACE << "\"" << other->getName() << "\" steps back behind \"" << top->getName() << "\"";
        set_on_top(*other, false);
    }
}

KV::OnTopWindowsStepBack::~OnTopWindowsStepBack()
{
    for (auto& other : stepped_back)
        if (other != nullptr && other->isShowing())
        {
            KV_LOG_TRACE << "\"" << other->getName() << "\" is on top again";
            set_on_top(*other, true);
        }
}
