#pragma once
#include "TextLabel.h"

namespace KV
{
    /// A text label the user edits: opens its editor on a single click (or when TAB reaches it), keeps
    /// the typed text when the focus leaves, wants the keyboard focus and has a black outline.
    class EditLabel : public TextLabel
    {
    public:
        explicit EditLabel(const juce::String& text = {});

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EditLabel)
    };
}
