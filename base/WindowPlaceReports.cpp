// The framework's table of Xlib functions comes with its X headers: asked for before its header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <map>
#include <utility>

// Xlib's macros clash with the framework's names: it comes last.
#include "KVXKeyboardLayer.h"

namespace KV::keyboard_layer
{
    namespace
    {
        /// Whether the framework already holds the size and place that the report `c` gives its window.
        /// The framework takes its own requests for a window's geometry as granted until a report comes,
        /// and reads the geometry from the display when one does, not from the report.
        bool framework_holds(const XConfigureEvent& c)
        {
            auto* peer = KV::X::peer_of(c.window);
            if (peer == nullptr)
                return true;
            const auto held = juce::Desktop::getInstance().getDisplays().logicalToPhysical(peer->getBounds());
            // A window manager's report gives the place on the screen; the display's own gives it in the
            // window's parent, the frame once the window manager has framed it.
            return held.getWidth() == c.width && held.getHeight() == c.height
                   && (c.send_event == 0 || (held.getX() == c.x && held.getY() == c.y));
        }
    }

    /// The framework takes any report of a change to one of its windows with a title bar, or to a frame
    /// around one, as the window being dragged, and closes the menu (or other temporary window) open in
    /// front of it: a window manager that raises the window a click went into reports such a change,
    /// and the menu that the click has just opened closes before it is seen. A report that gives the
    /// window the place and size it had (a restacking) goes no further, unless the framework holds
    /// another: a window manager that does not grant a request answers with the geometry unchanged,
    /// and only that answer tells the framework where the window really is.
    void keep_menus_over_restacked_windows(Display* d, XEvent& event)
    {
        if (event.type != ConfigureNotify)
            return;
        const auto& c = event.xconfigure;
        const std::array<int, 5> geometry{c.x, c.y, c.width, c.height, c.border_width};
        const auto [known, added]
            = layer().places.reported_geometry.emplace(std::make_pair(c.window, c.send_event != 0), geometry);
        const bool unchanged = !added && known->second == geometry;
        known->second = geometry;
        if (!unchanged)
            return;
        if (framework_holds(c))
            make_nothing(d, event);
        else
            Trace() << "a report of window " << c.window << " at " << c.x << " " << c.y << " " << c.width << " x "
                    << c.height << " changes nothing, but the program holds another geometry: it goes on";
    }

    void move_resize_window(Display* d, Window window, int x, int y, unsigned int width, unsigned int height)
    {
        // The framework asks for a framed window's place less its frame's left and top, which a window
        // manager takes as the frame's place. It keeps the frame a window manager told for as long as
        // the window lives: once the window manager has ended, nobody frames the window, and every
        // move or resize would put it higher and further left by the frame, until its title and tab
        // bar lay above the screen.
        auto* peer = own_window(window);
        if (peer != nullptr && !KV::X::window_manager_running_on(d))
            if (const auto frame = peer->getFrameSizeIfPresent(); frame && !frame->isEmpty())
            {
                const auto physical = frame->multipliedBy(peer->getPlatformScaleFactor());
                x += physical.getLeft();
                y += physical.getTop();
            }
        // The framework takes in the window's new place right after asking for it (get_window_property).
        layer().places.being_placed = peer != nullptr ? window : 0;
        layer().framework.move_resize_window(d, window, x, y, width, height);
    }
}
