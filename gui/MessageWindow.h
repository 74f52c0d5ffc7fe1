#pragma once
#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace KV
{
    /// A resizable always-on-top window that shows one text (the list of orders with potential problems
    /// at start-up): 600 × 200 in the middle of the screen, titled with the product title and version.
    /// Made on the heap; its close button deletes it. On destruction it stores its window state under
    /// the settings key "MsgWnd". Message thread only.
    class MessageWindow : public juce::DocumentWindow
    {
    public:
        /// Called by the close button just before the window deletes itself, so that whoever keeps a
        /// pointer to it lets go (without deleting it).
        using CloseHandler = std::function<void(MessageWindow&)>;

        /// Shows the text (also logged at info) on the desktop, without taking the keyboard focus from
        /// any window (KeyboardStays): the user turns to it with a click.
        explicit MessageWindow(const juce::String& text, CloseHandler on_close = {});
        ~MessageWindow() override;

        /// Runs the close handler, then deletes the window.
        void closeButtonPressed() override;
        /// Escape closes the window as its close button does.
        bool keyPressed(const juce::KeyPress& key) override;

        juce::Label& get_label() { return label; }

    private:
        juce::Label label;
        CloseHandler on_close;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MessageWindow)
    };
}
