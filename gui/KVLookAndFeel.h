#pragma once
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "FieldRules.h"

namespace KV
{
    /// The program's look-and-feel: the framework's fourth look with the program's nine-colour scheme,
    /// and call-out boxes drawn in the colours of the logo.
    class KVLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        explicit KVLookAndFeel(juce::LookAndFeel_V4::ColourScheme scheme);

        /// A drop shadow of the outline (drawn once per box into its cached image), the outline filled
        /// with the window background made brighter once more and stroked 4 pixels wide in the logo's
        /// corner colour.
        void drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                      juce::Image& cached_image) override;
        /// A ComboBoxText: a drop-down list whose text is typed leaves the program's shortcuts to it.
        juce::Label* createComboBoxTextBox(juce::ComboBox& box) override;
        /// The place of a setting's editor right of its label: the labels' column is as wide as the
        /// longest label of the panel needs, so that every label shows whole in one line, but leaves
        /// the editors a third of the row at least.
        juce::Rectangle<int> getPropertyComponentContentPosition(juce::PropertyComponent& component) override;

        // Every control that can hold the keyboard is drawn as the framework draws it and, while it
        // holds the keyboard, with a ring of focus_ring_colour around it (draw_focus_ring): a
        // button, a check box, a drop-down list, a label (a picker, a field whose editor is closed)
        // and a picture button.
        void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                  bool highlighted, bool down) override;
        void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;
        void drawComboBox(juce::Graphics& g, int width, int height, bool down, int button_x, int button_y,
                          int button_width, int button_height, juce::ComboBox& box) override;
        void drawLabel(juce::Graphics& g, juce::Label& label) override;
        void drawImageButton(juce::Graphics& g, juce::Image* image, int image_x, int image_y, int image_width,
                             int image_height, const juce::Colour& overlay, float opacity,
                             juce::ImageButton& button) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KVLookAndFeel)
    };

    /// The glows by which editable widgets show their state. Widgets point at these shared objects and
    /// never own them. They are plain framework glows until initialize_look_and_feel sets them.
    extern juce::GlowEffect glow_metric;   ///< cyan: a valid length written in millimetres
    extern juce::GlowEffect glow_focus;    ///< blue: the widget has the keyboard focus
    extern juce::GlowEffect glow_changed;  ///< green: the value differs from the saved one and is valid
    extern juce::GlowEffect glow_invalid;  ///< red: the value is invalid or out of its limits

    /// The colour of the ring around a control that holds the keyboard: a plain blue, seen on the
    /// window background, on the widgets' grey and on white.
    extern const juce::Colour focus_ring_colour;
    /// Draws the ring of a control that holds the keyboard: 2 pixels of focus_ring_colour just inside
    /// `area`, with rounded corners.
    void draw_focus_ring(juce::Graphics& g, juce::Rectangle<float> area, float corner = 3.0f);

    /// The shared glow that shows a state; null for Glow::none.
    juce::GlowEffect* glow_effect(Glow glow);

    /// The default font height rounded up; 12 until initialize_look_and_feel runs.
    extern int font_height;
    /// The height of a row of fields: 20, or font_height + 4 when the font is higher than 20.
    extern int row_height;
    /// The program's look-and-feel once initialize_look_and_feel has run, else null. Never deleted.
    extern KVLookAndFeel* look_and_feel;

    /// The program's colour scheme: window background from the logo's corner, widgets grey 240, menus
    /// white, black outlines, text and fills, white highlighted text on grey 64.
    juce::LookAndFeel_V4::ColourScheme make_colour_scheme();

    /// Sets up the look of every window; run once at start-up on the message thread, before the first
    /// window opens. Creates the look-and-feel (once) and makes it the framework's default, lets Space
    /// press the button or check box that holds the keyboard in every window, gives the
    /// glows their radius 5 and colours, and computes font_height and row_height. Answers true.
    bool initialize_look_and_feel();

    /// A font height rounded up to a whole number: 21.3 gives 22, 14 gives 14.
    int font_height_for(float default_font_height);
    /// The row height for a font height: 20, or the font height + 4 above 20.
    int row_height_for(int font_height);

    /// A database time stamp as it is shown: cut at its last "." and then at " 00:00:00", so
    /// "2017-09-28 14:03:12.123456" reads "2017-09-28 14:03:12" and "2017-09-28 00:00:00" reads
    /// "2017-09-28".
    std::string trim_timestamp(const std::string& text);
}
