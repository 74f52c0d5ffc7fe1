/*
 * Builds one group box in its constructor: a title from caption and first dimension, and a child
 * label holding the lines of groupbox_text.
 */
#include "GroupboxLabel.h"

#include "CutlistTexts.h"
#include "VtlMeasurement.h"

KV::GroupboxLabel::GroupboxLabel(const std::string& caption, double first_mm,
                                 const std::map<double, std::uint64_t>& lines, int rounding_mode)
{
    // The lines are aligned with blanks, which only works in a fixed-width font.
    const juce::Font font(juce::Font::getDefaultMonospacedFontName(), juce::Font().getHeight(), juce::Font::plain);
    label.setFont(font);
    label.setJustificationType(juce::Justification::topLeft);
    label.setText(groupbox_text(lines, rounding_mode), juce::dontSendNotification);

    setText(caption + Vtl::mmToRoundedText(first_mm, rounding_mode));
    setTextLabelPosition(juce::Justification::centredTop);
    // With a font height of 15, five lines give 17 × 5 + 30 = 115 pixels.
    const auto height = static_cast<int>((font.getHeight() + 2.0f) * static_cast<float>(lines.size()) + 30.0f);
    setBounds(15, 15, 160, height);
    addAndMakeVisible(label);
    juce::RelativeRectangle("10, 20, parent.width - 10, parent.bottom - 20").applyToComponent(label);
}
