#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// Where a window was left, kept in the settings from one opening to the next. Message thread only.
namespace KV
{
    /// Puts `window` where the setting `key` says it was left (as store_window_place wrote it), else
    /// centres it at `width` by `height`. Call it after every style that gives the window a new native
    /// window (the native title bar, resizing, title-bar buttons, always on top): a window manager
    /// places a new native window as if the position asked for were that of its frame, so a window
    /// placed before one of those opens lower by its title bar each time.
    void restore_window_place(juce::ResizableWindow& window, const juce::String& key, int width, int height);

    /// Stores where `window` is under the setting `key`.
    void store_window_place(juce::ResizableWindow& window, const juce::String& key);

    /// Keeps a resizable window at least as large as its resize limits (set them first, with
    /// ResizableWindow::setResizeLimits). The limits go to the window manager with the window, so no
    /// frame drag and no request of a program can make it smaller there; without a window manager,
    /// or when something asks the window itself for less, the guard puts back the last size and place
    /// that met them, and logs what was asked. Minimising is left alone. Message thread only.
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
