/*
 * An image button paints its own background under the picture and a frame over it, choosing the
 * colour afresh on each paint from the mouse and focus state. When TAB brings the focus here, a
 * linked group is told to provide an empty row.
 */
#include "ImagePushbutton.h"

#include "GroupBase.h"
#include "KVLogging.h"
#include "KVPictures.h"

namespace KV
{
    ImagePushbutton::ImagePushbutton(const juce::Image& image) : juce::ImageButton(juce::String())
    {
        set_image(image);
        setWantsKeyboardFocus(true);
        setMouseCursor(juce::MouseCursor::PointingHandCursor);
    }

    void ImagePushbutton::paint(juce::Graphics& g)
    {
        auto colour = get_background_colour().brighter(1.0f);
        if (isMouseOver(true) || hasKeyboardFocus(true))
        {
            colour = juce::Colours::slateblue;
            if (isMouseButtonDown(true))
                colour = colour.darker(0.4f);
        }
        g.fillAll(colour);
        juce::ImageButton::paint(g);
        g.setColour(juce::Colours::black);
        g.drawRect(getLocalBounds(), 1);
    }

    void ImagePushbutton::focusOfChildComponentChanged(FocusChangeType cause)
    {
        // This callback also runs when the focus leaves, so the focus is checked first; a mouse
        // click or a focus change made by code adds no row, nor does a button without a group.
        if (hasKeyboardFocus(true) && cause == focusChangedByTabKey && tab_focus_group != nullptr)
        {
            KV_LOG_TRACE << "focus gained by use of TAB key";
            tab_focus_group->ensure_empty_row();
        }
    }

    void ImagePushbutton::set_image(const juce::Image& image)
    {
        setImages(false, false, true,
                  image, 1.0f, juce::Colours::transparentBlack,
                  image, 1.0f, juce::Colours::transparentBlack,
                  image, 1.0f, juce::Colours::transparentBlack,
                  0.0f);
    }

    void ImagePushbutton::set_tab_focus_group(GroupBase* group)
    {
        tab_focus_group = group;
    }
}
