/*
 * Makes a text label an outlined, focusable field that one click opens.
 */
#include "EditLabel.h"

namespace KV
{
    EditLabel::EditLabel(const juce::String& text) : TextLabel(text)
    {
        set_outline(true);
        setEditable(true, false, false);
        setWantsKeyboardFocus(true);
    }
}
