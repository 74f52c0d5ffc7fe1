/*
 * Finds open alert boxes by scanning the desktop's top-level components for visible ones with an
 * exactly matching title. The desktop list does not pass on ownership, so use the pointers before
 * the boxes close.
 */
#pragma once
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace KVTest
{
    /// The boxes showing on the desktop titled `title`, modal or not.
    inline std::vector<juce::AlertWindow*> boxes_titled(const juce::String& title)
    {
        std::vector<juce::AlertWindow*> found;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i));
                box != nullptr && box->getName() == title && box->isVisible())
                found.push_back(box);
        return found;
    }
}
