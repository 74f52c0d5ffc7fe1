#pragma once
#include <optional>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "MeasurementLabel.h"

namespace KV
{
    /// The length field of a call-out: Return takes the typed text and closes the call-out, Escape
    /// closes it and leaves the text as it was. The call-out's modal result says which: accepted or
    /// escaped (0 when it was closed otherwise, by a click outside it).
    class MeasurementCallOutField : public MeasurementLabel
    {
    public:
        static constexpr int accepted = 1;
        static constexpr int escaped = 2;

        explicit MeasurementCallOutField(double mm) : MeasurementLabel(mm) {}

    protected:
        void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
        void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MeasurementCallOutField)
    };

    /// Lets the user type a length in a modal call-out pointing at `area` (screen coordinates), the
    /// field starting at `mm` with its editor open. Return or a click outside takes the typed text; a
    /// text that is no length opens the call-out again. Escape leaves the length as it was: nothing is
    /// returned. Message thread only.
    std::optional<std::string> edit_length_in_call_out(double mm, juce::Rectangle<int> area);
}
