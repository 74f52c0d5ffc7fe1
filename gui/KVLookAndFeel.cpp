/*
 * Gives the program its look: framework drawing with a ring added around the control that has the
 * keyboard, label columns fitted to their texts in property panels, and call-out boxes in the
 * program's colours. initialize_look_and_feel installs the look-and-feel as the default and sets
 * the shared glows and the font and row heights, which are globals; before it runs, these hold
 * only their starting values. The small functions at the end turn a font height into a row height
 * and shorten time stamps for display.
 */
#include "KVLookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "FieldEditor.h"
#include "KVButtonKeys.h"
#include "KVPictures.h"

namespace KV
{
    juce::GlowEffect glow_metric;
    juce::GlowEffect glow_focus;
    juce::GlowEffect glow_changed;
    juce::GlowEffect glow_invalid;
    int font_height = 12;
    int row_height = 20;
    KVLookAndFeel* look_and_feel = nullptr;
    const juce::Colour focus_ring_colour(0xFF0050E6u);

    void draw_focus_ring(juce::Graphics& g, juce::Rectangle<float> area, float corner)
    {
        g.setColour(focus_ring_colour);
        // A stroke is centred on its outline, so 2 pixels need the rectangle moved in by 1 to lie
        // wholly inside the area; at the bare edge the outer half would fall outside.
        g.drawRoundedRectangle(area.reduced(1.0f), corner, 2.0f);
    }

    KVLookAndFeel::KVLookAndFeel(juce::LookAndFeel_V4::ColourScheme scheme) : juce::LookAndFeel_V4(scheme) {}

    juce::Label* KVLookAndFeel::createComboBoxTextBox(juce::ComboBox&)
    {
        return new ComboBoxText();
    }

    juce::Rectangle<int> KVLookAndFeel::getPropertyComponentContentPosition(juce::PropertyComponent& component)
    {
        const auto framework = juce::LookAndFeel_V4::getPropertyComponentContentPosition(component);
        // Every label of the panel, as drawPropertyComponentLabel draws it: indented by a tenth of the
        // row's width (10 pixels at most), in a font of 0.65 of the row's height (24 at most), 5
        // pixels before the editor.
        const int indent = std::min(10, component.getWidth() / 10);
        juce::Component* panel = component.findParentComponentOfClass<juce::PropertyPanel>();
        int needed = 0;
        // The lambda calls itself through the std::function, walking from the panel down to each
        // property row. It stops at a row, whose children are not searched for further labels.
        std::function<void(juce::Component&)> measure = [&](juce::Component& c) {
            if (auto* property = dynamic_cast<juce::PropertyComponent*>(&c))
            {
                // The font follows the row's preferred height, not its present size: 25 gives
                // min(25, 24) * 0.65 = 15.6.
                const juce::Font font(static_cast<float>(std::min(property->getPreferredHeight(), 24)) * 0.65f);
                const int text = static_cast<int>(std::ceil(font.getStringWidthFloat(property->getName())));
                needed = std::max(needed, indent + text + 5 + 1);
                return;
            }
            for (auto* child : c.getChildren())
                measure(*child);
        };
        measure(panel != nullptr ? *panel : static_cast<juce::Component&>(component));
        // In a row 300 wide the cap is 300 - 100 = 200. A longest text of 120 needs 10 + 120 + 5 +
        // 1 = 136 and gets it, while one of 250 would need 266 and is held to 200. The framework's
        // own left edge stays the lower bound in both cases.
        const int most = component.getWidth() - component.getWidth() / 3;
        const int column = std::max(framework.getX(), std::min(needed, most));
        return framework.withLeft(column);
    }

    void KVLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                             bool highlighted, bool down)
    {
        // The framework draws first so that the ring ends up on top; its corner of 6 replaces the
        // default of 3 used for the other controls.
        juce::LookAndFeel_V4::drawButtonBackground(g, button, background, highlighted, down);
        if (button.hasKeyboardFocus(false))
            draw_focus_ring(g, button.getLocalBounds().toFloat(), 6.0f);
    }

    void KVLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
    {
        juce::LookAndFeel_V4::drawToggleButton(g, button, highlighted, down);
        if (button.hasKeyboardFocus(false))
            draw_focus_ring(g, button.getLocalBounds().toFloat());
    }

    void KVLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool down, int button_x, int button_y,
                                     int button_width, int button_height, juce::ComboBox& box)
    {
        juce::LookAndFeel_V4::drawComboBox(g, width, height, down, button_x, button_y, button_width, button_height,
                                           box);
        // Its text being typed holds the keyboard inside it.
        if (box.hasKeyboardFocus(true))
            draw_focus_ring(g, juce::Rectangle<int>(0, 0, width, height).toFloat());
    }

    void KVLookAndFeel::drawLabel(juce::Graphics& g, juce::Label& label)
    {
        juce::LookAndFeel_V4::drawLabel(g, label);
        // An open editor draws its own outline.
        if (label.hasKeyboardFocus(false))
            draw_focus_ring(g, label.getLocalBounds().toFloat());
    }

    void KVLookAndFeel::drawImageButton(juce::Graphics& g, juce::Image* image, int image_x, int image_y,
                                        int image_width, int image_height, const juce::Colour& overlay,
                                        float opacity, juce::ImageButton& button)
    {
        juce::LookAndFeel_V4::drawImageButton(g, image, image_x, image_y, image_width, image_height, overlay, opacity,
                                              button);
        if (button.hasKeyboardFocus(false))
            draw_focus_ring(g, button.getLocalBounds().toFloat());
    }

    void KVLookAndFeel::drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                                 juce::Image& cached_image)
    {
        if (cached_image.isNull())
        {
            cached_image = juce::Image(juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
            juce::Graphics shadow_graphics(cached_image);
            juce::DropShadow(juce::Colours::black.withAlpha(0.5f), 8, juce::Point<int>(8, 8))
                .drawForPath(shadow_graphics, path);
        }

        // drawImageAt takes its opacity from the current colour, so an opaque one is set first to
        // show the shadow at its stored strength. Fill and stroke follow, covering the shadow
        // inside the outline.
        g.setColour(juce::Colours::black);
        g.drawImageAt(cached_image, 0, 0);

        g.setColour(get_background_colour().brighter(1.0f));
        g.fillPath(path);

        g.setColour(get_logo_corner_colour());
        g.strokePath(path, juce::PathStrokeType(4.0f));
    }

    juce::GlowEffect* glow_effect(Glow glow)
    {
        switch (glow)
        {
        case Glow::metric:
            return &glow_metric;
        case Glow::focus:
            return &glow_focus;
        case Glow::changed:
            return &glow_changed;
        case Glow::invalid:
            return &glow_invalid;
        case Glow::none:
            break;
        }
        return nullptr;
    }

    bool initialize_look_and_feel()
    {
        // A repeated call keeps the existing object, which windows may still be using, and sets
        // everything else again.
        if (look_and_feel == nullptr)
            look_and_feel = new KVLookAndFeel(get_colour_scheme());
        juce::LookAndFeel::setDefaultLookAndFeel(look_and_feel);
        space_presses_buttons_in_every_window();

        glow_metric.setGlowProperties(5.0f, juce::Colour(0x4000FFFFu), {0, 0});
        glow_focus.setGlowProperties(5.0f, juce::Colour(0x400000FFu), {0, 0});
        glow_changed.setGlowProperties(5.0f, juce::Colour(0x4000FF00u), {0, 0});
        glow_invalid.setGlowProperties(5.0f, juce::Colour(0x40FF0000u), {0, 0});

        // The row height is derived from the font height, so this order matters: a default font of
        // 14 leaves the row at 20, one of 21.3 gives 22 and a row of 26.
        font_height = font_height_for(juce::Font().getHeight());
        row_height = row_height_for(font_height);
        return true;
    }

    int font_height_for(float default_font_height)
    {
        return static_cast<int>(std::ceil(default_font_height));
    }

    int row_height_for(int height)
    {
        return height > 20 ? height + 4 : 20;
    }

    std::string trim_timestamp(const std::string& text)
    {
        std::string result = text;
        // Everything from the last dot on is removed, so the time loses its fraction and whatever
        // follows it. A text with neither a dot nor a midnight time, an empty one included, comes
        // back unchanged.
        const auto dot = result.rfind('.');
        if (dot != std::string::npos)
            result.erase(dot);
        const auto midnight = result.find(" 00:00:00");
        if (midnight != std::string::npos)
            result.erase(midnight);
        return result;
    }
}
