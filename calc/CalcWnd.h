#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "CalcComponent.h"

namespace KVCalc
{
    /// The calculator's window: "Ostravik Calculator v" and the program version in its title, centred,
    /// half as wide as the screen's usable area and three font heights plus 10 pixels high, visible
    /// once constructed. Closing it quits the program.
    class Wnd : public juce::DocumentWindow
    {
    public:
        Wnd();
        ~Wnd() override;

        void closeButtonPressed() override;

    private:
        juce::TooltipWindow tooltips{nullptr, 700};
        CalcComponent calculator;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Wnd)
    };
}
