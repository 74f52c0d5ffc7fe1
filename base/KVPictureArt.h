#pragma once
#include <juce_graphics/juce_graphics.h>

#include "KVPictures.h"

// The drawings behind KVPictures.h; each call draws a new image. Use the cached functions of
// KVPictures.h instead.
namespace KV::art
{
    /// The twelve swirl colours in the order of the logo choice.
    juce::Colour swirl_colour(Picture swirl);
    /// The colour of a swirl picture's frame and so of its top-left pixel, in the same order.
    juce::Colour swirl_corner_colour(Picture swirl);

    /// A 300 × 300 picture.
    juce::Image draw_picture(Picture picture);

    enum class Icon
    {
        new_order,
        find,
        list,
        schedule,
        chat,
        settings,
        save,
        print,
        close,
        locked,
        unlocked,
        add,
        clear,
        copy,
        paste,
        upload,
        mdf,
        plain_square,
        horizontal_grain,
        vertical_grain,
        count
    };

    /// An icon at its own size (22, 16, 48, 52 × 30 or 40 pixels).
    juce::Image draw_icon(Icon icon);
}
