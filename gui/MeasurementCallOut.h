#pragma once
#include <functional>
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

        /// The text the editor held when it last closed, as typed: the field itself shows the length
        /// rewritten in the order's display mode by then. Empty until an editor has closed.
        const juce::String& get_typed_text() const { return typed_text; }
        /// Forgets the typed text, before the field is shown again.
        void forget_typed_text() { typed_text = {}; }

    protected:
        void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
        void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
        void editorAboutToBeHidden(juce::TextEditor* editor) override;

    private:
        juce::String typed_text;


        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MeasurementCallOutField)
    };

    /// What a length's call-out was left with.
    struct EnteredLength
    {
        /// The text, trimmed: a length.
        std::string text;
        /// The text is still the one the field started with: nobody changed the length, which stays
        /// exactly as it was (its text read back would be rounded to the display's fractions).
        bool unchanged = false;
    };

    /// Whether a call-out's length field, named `name`, refuses what it holds once its editor has
    /// closed: when the text is no length, or a length outside the field's limits, a bubble pointing
    /// at `target` says so, naming the field and the text ("The group height \"24x\" is not a length
    /// (type it as 1 1/2, 1.5\" or 38 mm).").
    bool refuse_call_out_length(MeasurementLabel& field, const std::string& name, juce::Component& target);

    /// Lets the user type a length in a modal call-out pointing at `area` of `target` (in the target's
    /// coordinates), inside the target's window (run_call_out), the field, named `name`, starting at
    /// `mm` with its editor open. Return or a click outside takes the typed text; a text that is no
    /// length, or a length outside `range`, is refused (refuse_call_out_length) and opens the
    /// call-out again. Where the target stores a typed length as `stored_text` makes it (a box
    /// height rounded to the quarter inch), the length so made is the one held against `range`:
    /// "The group height \"144\"\" becomes 144 1/4\", which is not a length from 1\" to 144\" (…)."
    /// Escape leaves the length as it was: nothing is returned. Message thread only.
    std::optional<EnteredLength> edit_length_in_call_out(
        double mm, const std::string& name, juce::Component& target, juce::Rectangle<int> area,
        const LengthRange& range, const std::function<std::string(const std::string&)>& stored_text = {});
}
