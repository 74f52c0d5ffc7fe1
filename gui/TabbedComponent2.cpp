/*
 * Passes a right click on a tab's name to the tab itself, once that tab is in front.
 */
#include "TabbedComponent2.h"

#include "BaseTab.h"
#include "KVLogging.h"

namespace KV
{
    TabbedComponent2::TabbedComponent2(juce::TabbedButtonBar::Orientation orientation)
        : juce::TabbedComponent(orientation)
    {
    }

    void TabbedComponent2::popupMenuClickOnTab(int tab_index, const juce::String& tab_name)
    {
        KV_LOG_DEBUG << "right-mouse-click detected on tab index=" << tab_index << ", name=" << tab_name;
        auto* content = getTabContentComponent(tab_index);
        if (content == nullptr)
            return;
        // Switching first means that the tab answers while it is the current one.
        setCurrentTabIndex(tab_index, true);
        if (auto* tab = dynamic_cast<BaseTab*>(content))
            tab->tab_name_right_clicked();
    }
}
