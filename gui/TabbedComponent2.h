#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace KV
{
    /// The notebook of the order editor and of the door and drawer tabs: a framework tabbed component
    /// that hands a right click on a tab's name to the order tab shown there.
    class TabbedComponent2 : public juce::TabbedComponent
    {
    public:
        explicit TabbedComponent2(juce::TabbedButtonBar::Orientation orientation);

        /// Logs the click, makes the clicked tab current and, when its content is an order tab, calls
        /// its tab_name_right_clicked. A tab without content is left alone.
        void popupMenuClickOnTab(int tab_index, const juce::String& tab_name) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TabbedComponent2)
    };
}
