/*
 * Plays the window manager over its own X connection, so that a test decides what happens to a
 * program's windows. The constructor claims the root's redirected requests; read() later sorts
 * what arrived into received and activations, which requests() and activate_as_asked() hand to the
 * test. The acting methods end in XSync, so the server has carried out their work before they
 * return. They use the connection unchecked, so managing() must be true first; it is false without
 * a display.
 */
#include "WindowManagerStandIn.h"

#include <utility>

// Xlib comes after everything else: its macros clash with the framework's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
    // The header holds the connection as a plain pointer, which keeps Xlib and its macros out of
    // the files that include it.
    Display* as_display(void* display)
    {
        return static_cast<Display*>(display);
    }
}

KVTest::WindowManagerStandIn::WindowManagerStandIn() : display(XOpenDisplay(nullptr))
{
    auto* d = as_display(display);
    if (d == nullptr)
        return;
    // Another window manager holding the requests already makes the selection fail.
    const XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XSelectInput(d, DefaultRootWindow(d), SubstructureRedirectMask);
    // Errors arrive asynchronously: the round trip brings a refusal in while the ignoring handler
    // is still set, as Xlib's default one would end the process.
    XSync(d, False);
    XSetErrorHandler(before);
    XWindowAttributes root{};
    XGetWindowAttributes(d, DefaultRootWindow(d), &root);
    // your_event_mask holds what this connection itself selected, so the bit is missing when the
    // server refused the selection.
    is_managing = (root.your_event_mask & SubstructureRedirectMask) != 0;
}

KVTest::WindowManagerStandIn::~WindowManagerStandIn()
{
    auto* d = as_display(display);
    if (d == nullptr)
        return;
    // Destroying a frame also destroys a window still inside it.
    if (frame_window != 0)
        XDestroyWindow(d, frame_window);
    // Properties on the root outlive the connection that set them, so they are deleted by hand.
    if (set_active)
        XDeleteProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_ACTIVE_WINDOW", False));
    if (check != 0)
    {
        XDeleteProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False));
        XDestroyWindow(d, check);
    }
    XCloseDisplay(d);
}

void KVTest::WindowManagerStandIn::announce()
{
    auto* d = as_display(display);
    const Window root = DefaultRootWindow(d);
    check = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom atom = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    // Both the root and the check window carry the id of the check window; a client finding the
    // same id on both knows that the announcement is not a stale one.
    for (const Window target : {root, static_cast<Window>(check)})
        XChangeProperty(d, target, atom, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&check),
                        1);
    XSync(d, False);
}

void KVTest::WindowManagerStandIn::map(unsigned long window)
{
    auto* d = as_display(display);
    // The server does not redirect requests of the client that holds the redirection, so this one
    // maps the window at once.
    XMapWindow(d, window);
    XSync(d, False);
}

void KVTest::WindowManagerStandIn::minimise(unsigned long window)
{
    auto* d = as_display(display);
    const Atom wm_state = XInternAtom(d, "WM_STATE", False);
    // Xlib takes format 32 data as an array of long, even where long has 64 bits. The second
    // element is the icon window, here none.
    const long state[2] = {IconicState, None};
    XUnmapWindow(d, window);
    XChangeProperty(d, window, wm_state, wm_state, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(state), 2);
    XSync(d, False);
}

void KVTest::WindowManagerStandIn::show_again(unsigned long window)
{
    auto* d = as_display(display);
    const Atom wm_state = XInternAtom(d, "WM_STATE", False);
    const long state[2] = {NormalState, None};
    XChangeProperty(d, window, wm_state, wm_state, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(state), 2);
    XMapWindow(d, window);
    XSync(d, False);
}

void KVTest::WindowManagerStandIn::frame(unsigned long window, juce::BorderSize<int> frame)
{
    auto* d = as_display(display);
    // The property's order is left, right, top, bottom.
    const long extents[4] = {frame.getLeft(), frame.getRight(), frame.getTop(), frame.getBottom()};
    XChangeProperty(d, window, XInternAtom(d, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(extents), 4);
    XSync(d, False);
}

void KVTest::WindowManagerStandIn::put(unsigned long window, juce::Rectangle<int> place)
{
    auto* d = as_display(display);
    XMoveResizeWindow(d, window, place.getX(), place.getY(), static_cast<unsigned>(place.getWidth()),
                      static_cast<unsigned>(place.getHeight()));
    XSync(d, False);
}

void KVTest::WindowManagerStandIn::tell(unsigned long window, juce::Rectangle<int> place)
{
    auto* d = as_display(display);
    XEvent notice{};
    notice.xconfigure.type = ConfigureNotify;
    notice.xconfigure.display = d;
    notice.xconfigure.event = window;
    notice.xconfigure.window = window;
    notice.xconfigure.x = place.getX();
    notice.xconfigure.y = place.getY();
    notice.xconfigure.width = place.getWidth();
    notice.xconfigure.height = place.getHeight();
    // Sends only the notice and leaves the window where it is, so a test can report a place that
    // differs from the real one.
    XSendEvent(d, window, False, StructureNotifyMask, &notice);
    XSync(d, False);
}

void KVTest::WindowManagerStandIn::enframe(unsigned long window, juce::BorderSize<int> frame, juce::Point<int> corner)
{
    auto* d = as_display(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(d, window, &attributes);
    // The frame is the window plus its borders: 800x600 with 4 left, 4 right, 24 top and 4 bottom
    // gives 808x628, with the window at 4,24 inside. Only the latest frame is remembered, for
    // move_frame and the destructor.
    frame_window = XCreateSimpleWindow(d, DefaultRootWindow(d), corner.getX(), corner.getY(),
                                       static_cast<unsigned>(attributes.width + frame.getLeftAndRight()),
                                       static_cast<unsigned>(attributes.height + frame.getTopAndBottom()), 0, 0, 0);
    // Once reparented, the window is no child of the root any more, so the root's redirection
    // misses it; the frame needs its own, selected before the move so that no request slips
    // through.
    XSelectInput(d, frame_window, SubstructureRedirectMask);
    XReparentWindow(d, window, frame_window, frame.getLeft(), frame.getTop());
    XMapWindow(d, frame_window);
    XSync(d, False);
}

void KVTest::WindowManagerStandIn::move_frame(juce::Point<int> corner)
{
    auto* d = as_display(display);
    XMoveWindow(d, frame_window, corner.getX(), corner.getY());
    XSync(d, False);
}

void KVTest::WindowManagerStandIn::read()
{
    auto* d = as_display(display);
    const Atom activate = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    // XPending does not block, so the loop ends once nothing more has arrived.
    while (XPending(d) > 0)
    {
        XEvent event{};
        XNextEvent(d, &event);
        if (event.type == ClientMessage && event.xclient.message_type == activate)
        {
            activations.push_back(event.xclient.window);
            continue;
        }
        const auto& r = event.xconfigurerequest;
        // Other events, map requests among them, are dropped here, and so are requests that change
        // only the stacking or border.
        if (event.type != ConfigureRequest || (r.value_mask & (CWX | CWY | CWWidth | CWHeight)) == 0)
            continue;
        // Fields the program did not ask to change hold the window's current values; the mask kept
        // beside them tells which ones it did ask for.
        received.push_back({r.window, {r.x, r.y, r.width, r.height}, r.value_mask});
    }
}

void KVTest::WindowManagerStandIn::activate(unsigned long window)
{
    auto* d = as_display(display);
    const Window active = window;
    XChangeProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&active), 1);
    // Has the destructor delete the property; that does no harm if activate_none has already done
    // so.
    set_active = true;
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
    XSync(d, False);
}

void KVTest::WindowManagerStandIn::activate_none()
{
    auto* d = as_display(display);
    XDeleteProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_ACTIVE_WINDOW", False));
    // With the focus on None the server discards keystrokes until a new focus is set.
    XSetInputFocus(d, None, RevertToNone, CurrentTime);
    XSync(d, False);
}

std::vector<unsigned long> KVTest::WindowManagerStandIn::activate_as_asked()
{
    // The round trip brings in requests the server has already passed on, so that read() finds
    // them queued.
    XSync(as_display(display), False);
    read();
    // Taking the list empties it, so each request is obeyed once and a second call returns only
    // newer ones.
    const auto asked = std::exchange(activations, {});
    for (const auto window : asked)
        activate(window);
    return asked;
}

std::vector<KVTest::WindowManagerStandIn::Request> KVTest::WindowManagerStandIn::requests(unsigned long window)
{
    // The received list is never emptied: a later call returns the earlier requests again,
    // followed by the new ones.
    read();
    std::vector<Request> of_window;
    for (const auto& request : received)
        if (request.window == window)
            of_window.push_back(request);
    return of_window;
}

void KVTest::WindowManagerStandIn::grant(const Request& request)
{
    auto* d = as_display(display);
    XWindowChanges changes{};
    changes.x = request.geometry.getX();
    changes.y = request.geometry.getY();
    changes.width = request.geometry.getWidth();
    changes.height = request.geometry.getHeight();
    // Applies only what was asked: with just CWX and CWY set, the window moves and keeps its size.
    // Stacking bits are masked out, since changes holds no values for them.
    XConfigureWindow(d, request.window, static_cast<unsigned>(request.changes & (CWX | CWY | CWWidth | CWHeight)),
                     &changes);
    XSync(d, False);
}
