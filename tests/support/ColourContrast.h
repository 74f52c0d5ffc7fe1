#pragma once
#include <algorithm>
#include <cmath>

#include <juce_graphics/juce_graphics.h>

// How readable one colour is on another, as the WCAG 2 guidelines measure it.
namespace KVTest
{
    /// The relative luminance of an opaque colour, 0 (black) to 1 (white).
    inline double relative_luminance(juce::Colour c)
    {
        auto linear = [](juce::uint8 channel) {
            const double v = channel / 255.0;
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.getRed()) + 0.7152 * linear(c.getGreen()) + 0.0722 * linear(c.getBlue());
    }

    /// The contrast ratio of two opaque colours, 1 to 21; text wants 4.5 against what is behind it.
    inline double contrast_ratio(juce::Colour a, juce::Colour b)
    {
        const double la = relative_luminance(a), lb = relative_luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }
}
