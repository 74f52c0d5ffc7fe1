#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// Where a window goes on the screen: kept in the settings from one opening to the next, and always
// wholly on the usable area of the screen it opens on. Message thread only.
namespace KV
{
    /// Where a window whose frame (title bar and borders included) asks for `frame` goes on a screen
    /// whose usable area is `area`: where it asks when it lies wholly on the area; else no larger than
    /// the area, though never smaller than `least` (its frame included), and moved onto the area no
    /// further than it must. A least size larger than the area keeps the window at the area's left or
    /// top edge.
    juce::Rectangle<int> fit_on_area(juce::Rectangle<int> frame, juce::Rectangle<int> area, int least_width,
                                     int least_height);

    /// Puts the top-level `window` (title bar and borders counted) wholly on the usable area of the
    /// screen that holds most of it, shrunk toward its least size (its constrainer's) where it must
    /// be. The frame is the one the window manager has given the window; before that, the one
    /// `stored_place` names (as store_window_place writes it) or the one of another framed window of
    /// the program; once the window manager has framed the window, it is put on the screen again with
    /// its real frame. Nothing for a window full-screen or minimised, or without any display.
    void keep_on_screen(juce::Component& window, const juce::String& stored_place = {});

    /// Centres `window` at `width` by `height` on the main screen and keeps it on the screen (only
    /// sizes it without any display).
    void centre_on_screen(juce::Component& window, int width, int height);

    /// Puts `window` where the setting `key` says it was left (as store_window_place wrote it), else
    /// centres it at `width` by `height`; then keeps it on the screen (keep_on_screen). Call it after
    /// every style that gives the window a new native window (the native title bar, resizing,
    /// title-bar buttons, always on top): a window manager places a new native window as if the
    /// position asked for were that of its frame, so a window placed before one of those opens lower
    /// by its title bar each time.
    void restore_window_place(juce::ResizableWindow& window, const juce::String& key, int width, int height);

    /// Stores where `window` is under the setting `key`. A window still where keep_on_screen put it
    /// when it opened, off the place it was asked for (one stored on a larger screen), leaves the
    /// setting as it is: back on that screen it opens there again.
    void store_window_place(juce::ResizableWindow& window, const juce::String& key);

    /// Keeps a resizable window at least as large as its resize limits (set them first, with
    /// ResizableWindow::setResizeLimits). The limits go to the window manager with the window, so no
    /// frame drag and no request of a program can make it smaller there; without a window manager,
    /// or when something asks the window itself for less, the guard puts back the last size and place
    /// that met them, kept on the screen (keep_on_screen), and logs what was asked. Minimising is left
    /// alone. Message thread only.
    class WindowSizeFloor : private juce::ComponentListener, private juce::AsyncUpdater
    {
    public:
        explicit WindowSizeFloor(juce::ResizableWindow& window);
        ~WindowSizeFloor() override;
        WindowSizeFloor(const WindowSizeFloor&) = delete;
        WindowSizeFloor& operator=(const WindowSizeFloor&) = delete;

    private:
        bool meets_limits() const;
        void componentMovedOrResized(juce::Component& component, bool moved, bool resized) override;
        void handleAsyncUpdate() override;

        juce::ResizableWindow& window;
        juce::Rectangle<int> last_good;
    };
}
