#pragma once
#include "EditLabel.h"

namespace KV
{
    /// The editable field of comments and special instructions: a multi-line editor with word wrap in
    /// which Return starts a new line, and a font that grows or shrinks so that the text fits.
    class EditLabelMultiLine : public EditLabel
    {
    public:
        EditLabelMultiLine();

        void resized() override;
        void textWasChanged() override;
        /// Makes the editor multi-line; the label does not listen to its keys.
        void editorShown(juce::TextEditor* editor) override;

        /// Picks the largest font height, from 1.5 down to 0.7 times KV::font_height, at which the lines
        /// fit the label's height (a line wider than the label counts twice). Does nothing while the
        /// label has no size or no text.
        virtual void fit_font_height();

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EditLabelMultiLine)
    };
}
