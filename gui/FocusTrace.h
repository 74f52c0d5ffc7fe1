#pragma once
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

namespace KV
{
    /// Where the keyboard focus is, as one line of text: the ID of the field that holds it (an open
    /// editor counts as its field), then, when the field sits in a line of a group, the line's place
    /// in the group as shown (1 = top) and the group's title:
    ///     "width, row 2 of \"8\"\""
    /// A field without an ID is named by its component name, "(none)" when nothing has the focus.
    std::string focus_description(const juce::Component* focused);

    /// Writes a trace line "focus: " + focus_description on every change of the keyboard focus, so
    /// that one can follow from the log where typed keys went. Registered with the desktop while it
    /// lives. Message thread only.
    class FocusTrace : public juce::FocusChangeListener
    {
    public:
        FocusTrace();
        ~FocusTrace() override;

        void globalFocusChanged(juce::Component* focused) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FocusTrace)
    };
}
