/*
 * Turns the focused component into a readable place and logs it at each focus change. The
 * description climbs the parent chain twice, first from an open editor to its label, then from
 * that field to the line directly inside a group box. The listener holds no state of its own.
 */
#include "FocusTrace.h"

#include <typeinfo>

#include "KVLogging.h"

namespace KV
{
    std::string focus_description(const juce::Component* focused)
    {
        if (focused == nullptr)
            return "(none)";
        // A label's open editor has no ID of its own: the field is the label.
        const juce::Component* field = focused;
        // Climbs only while the parent is a label, so a component without an ID elsewhere keeps
        // its own name.
        while (field->getComponentID().isEmpty() && field->getParentComponent() != nullptr
               && dynamic_cast<const juce::Label*>(field->getParentComponent()) != nullptr)
            field = field->getParentComponent();
        std::string text = field->getComponentID().isNotEmpty() ? field->getComponentID().toStdString()
                                                                 : field->getName().toStdString();
        if (text.empty())
            text = "(unnamed)";

        // A line is a direct child of a group box; its place counts the lines above it.
        const juce::Component* line = field;
        while (line->getParentComponent() != nullptr
               && dynamic_cast<const juce::GroupComponent*>(line->getParentComponent()) == nullptr)
            line = line->getParentComponent();
        const auto* group = dynamic_cast<const juce::GroupComponent*>(line->getParentComponent());
        // Without an enclosing group, or when the field is itself the group's direct child, there
        // is no row to name.
        if (group == nullptr || line == field)
            return text;
        int place = 1;
        // Only siblings of the line's exact class count, which leaves out other children such as
        // buttons. With lines at heights 20, 50 and 80, the one at 80 is row 3 whatever the child
        // order.
        for (const auto* sibling : group->getChildren())
            if (sibling != line && typeid(*sibling) == typeid(*line) && sibling->getY() < line->getY())
                ++place;
        return text + ", row " + std::to_string(place) + " of \"" + group->getText().toStdString() + "\"";
    }

    FocusTrace::FocusTrace()
    {
        juce::Desktop::getInstance().addFocusChangeListener(this);
    }

    FocusTrace::~FocusTrace()
    {
        // Must match the constructor's registration, or the desktop would call a deleted listener.
        juce::Desktop::getInstance().removeFocusChangeListener(this);
    }

    void FocusTrace::globalFocusChanged(juce::Component* focused)
    {
        KV_LOG_TRACE << "focus: " << focus_description(focused);
    }
}
