#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "DropDown.h"
#include "MeasurementCallOut.h"

namespace KV
{
    /// The editor of a group keyed by a width and a type (plywood, solids): the width ("A"), an "@"
    /// ("B") and a drop-down of the product's types ("C") side by side, sized to hold them. Tab goes
    /// from the width to the drop-down. Return in either accepts both and Escape cancels: the call-out
    /// holding the editor closes with MeasurementCallOutField::accepted or ::escaped. Message thread
    /// only.
    class WidthTypeEditor : public juce::Component, public juce::KeyListener
    {
    public:
        /// An editor showing `width_mm` and `type`, offering `types` with the item ids 1, 2, 3 … in
        /// list order.
        WidthTypeEditor(double width_mm, const std::vector<std::string>& types, const std::string& type);
        ~WidthTypeEditor() override;

        using juce::Component::keyPressed;
        /// Return and Escape on the drop-down close the call-out as they do in the width.
        bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;

        MeasurementCallOutField width;
        juce::Label at{"at", "@"};
        DropDown type;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WidthTypeEditor)
    };

    /// What the width-and-type editor gives back.
    struct WidthAndType
    {
        double width_mm = 0.0;
        std::string type;
    };

    /// Runs the editor in a modal call-out pointing at `area` of `target` (in the target's coordinates:
    /// the group's title strip), inside the target's window, in the program's look, the width's editor
    /// open and holding the keyboard, until the width is a length within `range`: a text that is no
    /// length, or a length outside `range`, is refused (refuse_call_out_length, naming the "group
    /// width") and opens the call-out again as it is; a length is taken with the one Return (or click
    /// outside) that closed the call-out, the field showing it in its normal form, and `length_taken`
    /// runs (the tab is then modified). The type is what the drop-down shows at the end. Escape, at any
    /// round, gives nothing: the group keeps its width and type.
    std::optional<WidthAndType> edit_width_and_type(double width_mm, const std::vector<std::string>& types,
                                                    const std::string& type, juce::Component& target,
                                                    juce::Rectangle<int> area, const LengthRange& range,
                                                    const std::function<void()>& length_taken);
}
