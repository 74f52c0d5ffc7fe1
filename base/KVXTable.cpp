// The framework's table of Xlib functions comes with its X headers: asked for before its header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "KVXKeyboard.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "KVLogging.h"

// Xlib's macros clash with the framework's names: it comes last.
#include "KVXKeyboardLayer.h"

using namespace KV::keyboard_layer;

namespace KV::keyboard_layer
{
    LayerState& layer()
    {
        static LayerState state;
        return state;
    }

    namespace
    {
        /// The calling thread's hold on the framework's lock, and the work waiting for its end.
        thread_local ThreadLock this_thread;
    }

    /// Runs the work that waited for the framework's lock, unless the lock is still held.
    void run_after_the_lock()
    {
        if (this_thread.framework_lock_depth > 0 || this_thread.running_after_the_lock)
            return;
        this_thread.running_after_the_lock = true;
        // Work may ask for more; it runs after the work asked for before it.
        while (!this_thread.after_the_lock.empty())
            for (auto& work : std::exchange(this_thread.after_the_lock, {}))
                work();
        this_thread.running_after_the_lock = false;
    }

    /// Runs `work` (the program's code: the log, the note of a key, a question on another connection)
    /// once the framework has let go of its lock, before it handles the event it has just read: the
    /// entries of its table that the layer swapped run while it holds the lock, where nothing of the
    /// program's may run (it would wait on the program's locks, or run the program's listeners,
    /// while the framework's other threads wait for the display). Now when the lock is not held.
    void once_unlocked(std::function<void()> work)
    {
        this_thread.after_the_lock.push_back(std::move(work));
        run_after_the_lock();
    }

    namespace
    {
        void lock_display(Display* d)
        {
            layer().framework.lock_display(d);
            ++this_thread.framework_lock_depth;
        }

        void unlock_display(Display* d)
        {
            layer().framework.unlock_display(d);
            // A lock taken before the layer was put in its place is let go through it.
            this_thread.framework_lock_depth = std::max(0, this_thread.framework_lock_depth - 1);
            run_after_the_lock();
        }
    }

    Atom atom(Display* d, const char* name)
    {
        return XInternAtom(d, name, False);
    }

    /// The program's window `window` as a window of the display a user sees (not a menu, bubble or
    /// tooltip); null for any other.
    juce::ComponentPeer* own_window(Window window)
    {
        auto* peer = KV::X::peer_of(window);
        if (peer == nullptr || (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0)
            return nullptr;
        return peer;
    }

    std::string name_of(juce::ComponentPeer* peer)
    {
        return peer != nullptr ? "\"" + peer->getComponent().getName().toStdString() + "\"" : std::string("a window");
    }

    /// Turns `event` into one that means nothing to the framework.
    void make_nothing(Display* d, XEvent& event)
    {
        const Window window = event.xany.window;
        event = XEvent{};
        event.xclient.type = ClientMessage;
        event.xclient.display = d;
        event.xclient.window = window;
        event.xclient.message_type = atom(d, "_KV_READ_EVENTS");
        event.xclient.format = 32;
    }
}

KV::DisplayKeyboard::DisplayKeyboard()
{
    // The framework fills its table of Xlib functions when it opens the display.
    auto* system = juce::XWindowSystem::getInstance();
    auto* symbols = Symbols::getInstanceWithoutCreating();
    if (system == nullptr || system->getDisplay() == nullptr || symbols == nullptr || X::questions() == nullptr
        || layer().framework.next_event != nullptr)
        return;
    read_alt_mask(X::questions());
    layer().framework
        = {symbols->xNextEvent,     symbols->xSetInputFocus,    symbols->xGetInputFocus,    symbols->xSendEvent,
           symbols->xMapWindow,     symbols->xRestackWindows,   symbols->xMoveResizeWindow, symbols->xLockDisplay,
           symbols->xUnlockDisplay, symbols->xGetWindowProperty, symbols->xDestroyWindow, symbols->xUnmapWindow};
    symbols->xNextEvent = next_event;
    symbols->xSetInputFocus = set_input_focus;
    symbols->xGetInputFocus = get_input_focus;
    symbols->xSendEvent = send_event;
    symbols->xMapWindow = map_window;
    symbols->xRestackWindows = restack_windows;
    symbols->xMoveResizeWindow = move_resize_window;
    symbols->xLockDisplay = lock_display;
    symbols->xUnlockDisplay = unlock_display;
    symbols->xGetWindowProperty = get_window_property;
    symbols->xDestroyWindow = destroy_window;
    symbols->xUnmapWindow = unmap_window;
    install_key_text_lookup(*symbols);
    installed = true;
}

KV::DisplayKeyboard::~DisplayKeyboard()
{
    if (!installed)
        return;
    if (auto* symbols = Symbols::getInstanceWithoutCreating())
    {
        symbols->xNextEvent = layer().framework.next_event;
        symbols->xSetInputFocus = layer().framework.set_input_focus;
        symbols->xGetInputFocus = layer().framework.get_input_focus;
        symbols->xSendEvent = layer().framework.send_event;
        symbols->xMapWindow = layer().framework.map_window;
        symbols->xRestackWindows = layer().framework.restack_windows;
        symbols->xMoveResizeWindow = layer().framework.move_resize_window;
        symbols->xLockDisplay = layer().framework.lock_display;
        symbols->xUnlockDisplay = layer().framework.unlock_display;
        symbols->xGetWindowProperty = layer().framework.get_window_property;
        symbols->xDestroyWindow = layer().framework.destroy_window;
        symbols->xUnmapWindow = layer().framework.unmap_window;
        remove_key_text_lookup(*symbols);
    }
    layer().framework = {};
    // What the last events left to do is done: the lock is let go through the layer no more.
    run_after_the_lock();
}
