#pragma once
#include <juce_gui_extra/juce_gui_extra.h>

namespace KV
{
    /// The one top-level window of kv. Closing it ends the program; it remembers its size and
    /// position under "MainWnd".
    class MainWnd : public juce::DocumentWindow
    {
    public:
        MainWnd();
        ~MainWnd() override;

        void closeButtonPressed() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainWnd)
    };

    /// The main window while it exists, else null.
    extern MainWnd* main_wnd;
}
