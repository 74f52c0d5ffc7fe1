#pragma once
#include <initializer_list>

#include <juce_gui_basics/juce_gui_basics.h>

namespace KV
{
    /// A child of a form: its component ID, its place as a relative-rectangle expression (which may name
    /// the parent and any other child by its ID) and its tooltip (null leaves the child's own).
    struct PlacedChild
    {
        juce::Component& component;
        const char* id;
        const char* position;
        const char* tooltip;
    };

    /// Adds the children to `parent` and names them all first, so that any position can refer to any of
    /// them, then places each and sets its tooltip where it takes one.
    inline void place_children(juce::Component& parent, std::initializer_list<PlacedChild> children)
    {
        for (const auto& child : children)
        {
            parent.addAndMakeVisible(child.component);
            child.component.setComponentID(child.id);
        }
        for (const auto& child : children)
        {
            juce::RelativeRectangle(child.position).applyToComponent(child.component);
            if (auto* client = dynamic_cast<juce::SettableTooltipClient*>(&child.component);
                client != nullptr && child.tooltip != nullptr)
                client->setTooltip(child.tooltip);
        }
    }
}
