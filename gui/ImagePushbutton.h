#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace KV
{
    class GroupBase;

    /// The image button of the toolbar, the order editor's header and the product groups' add-row
    /// buttons: the window background brightened once, slate blue under the mouse or with the keyboard
    /// focus, darker while pressed, with a black frame. An add-row button that the TAB key reaches asks
    /// its group for an empty row to type into.
    class ImagePushbutton : public juce::ImageButton
    {
    public:
        /// A button showing `image`; it wants the keyboard focus and shows the pointing-hand cursor.
        explicit ImagePushbutton(const juce::Image& image = {});

        void paint(juce::Graphics& g) override;
        /// When the focus came to the button (or a child) by the TAB key and a group is set, asks the
        /// group to ensure an empty row.
        void focusOfChildComponentChanged(FocusChangeType cause) override;

        /// The same image for the normal, mouse-over and pressed states, at full opacity, proportions
        /// kept, neither the button nor the image resized, every pixel hit-testable.
        virtual void set_image(const juce::Image& image);
        /// The group (not owned) whose ensure_empty_row runs when the TAB key reaches the button.
        virtual void set_tab_focus_group(GroupBase* group);

    protected:
        GroupBase* tab_focus_group = nullptr;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ImagePushbutton)
    };
}
