/*
 * Lays widgets of the toolkit out in one component, draws it into an image, saves that as a PNG
 * and judges the file read back. Gallery's constructor fixes the widgets' states and places and
 * records in `shown` which ones the blankness check visits. The test then lets queued messages
 * run, takes the snapshot and samples pixels at the widgets' own coordinates, which works because
 * the picture starts at the gallery's corner and has scale 1. The look-and-feel has to be set up
 * before a Gallery is built.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Checkbox.h"
#include "DropDown.h"
#include "EditLabel.h"
#include "EditLabelMultiLine.h"
#include "GuiTestSupport.h"
#include "ImagePushbutton.h"
#include "KVPictures.h"
#include "MeasurementLabel.h"
#include "MessageWindow.h"
#include "NumericLabel.h"
#include "PriceLabel.h"
#include "QuantityLabel.h"
#include "TextLabel.h"

using KV::test::FakeOrderEditor;
using KV::test::FakeTab;

namespace
{
    /// Every widget of the toolkit in the program's look, in the states its glows show.
    class Gallery : public juce::Component
    {
    public:
        FakeOrderEditor editor;
        // Owns the notebook's pages. Declared after `editor`, so the pages are destroyed before
        // the notebook that shows them.
        std::vector<std::unique_ptr<FakeTab>> tabs;
        std::vector<std::unique_ptr<juce::Label>> captions;
        // Plain pointers without ownership, to direct children of the gallery only: the test takes
        // their bounds in the parent as picture coordinates, which would be wrong for a widget
        // nested deeper, such as order_field.
        std::vector<std::pair<juce::String, juce::Component*>> shown;  // caption and widget

        KV::TextLabel text_label{"Read-only text"};
        KV::EditLabel edit_saved{"Walnut"};
        KV::EditLabel edit_changed{"Cherry"};
        KV::EditLabel edit_focused{"Hard maple"};
        KV::MeasurementLabel metric{300.0};
        KV::MeasurementLabel inches{304.8};
        KV::MeasurementLabel invalid{304.8};
        KV::NumericLabel count;
        KV::QuantityLabel quantity{"3"};
        KV::PriceLabel price;
        KV::EditLabelMultiLine notes;
        KV::Checkbox tick_saved{"Retail sale", true};
        KV::Checkbox tick_changed{"Rush order", false};
        KV::DropDown wood{"Red oak"};
        KV::ImagePushbutton add_button{KV::get_add_icon()};
        KV::ImagePushbutton save_button{KV::get_save_icon()};
        KV::ImagePushbutton print_button{KV::get_print_icon()};
        // Declared before `callout`, which only refers to it, so that the box is destroyed first.
        juce::Label callout_content{"callout", "Width, height and details"};
        std::unique_ptr<juce::CallOutBox> callout;
        KV::MessageWindow* message = nullptr;

        Gallery()
        {
            setSize(900, 560);

            edit_changed.set_text("Cherry, rift sawn");
            // Called by hand: the gallery is never put on the desktop, so its fields can't get
            // real keyboard focus.
            edit_focused.focusGained(juce::Component::focusChangedDirectly);
            // The saved 304.8 mm are 12 inches; the new text means 12.5 * 25.4 = 317.5 mm, so the
            // field counts as changed.
            inches.set_text("12 1/2\"");
            invalid.set_text("12 1/2 x");
            count.set_limits(1, 9999);
            count.set_default_value(12);
            quantity.set_suffix(" %");
            quantity.set_default_value(10);
            price.set_default_value(1234.5);
            notes.set_default_text("Customer picks up.\nCall before delivery.\nNo stain on the backs.");
            tick_changed.set_state(true);
            KV::add_combobox_items(wood, std::vector<std::string>{"Red oak", "Maple", "Walnut"});

            int y = 12;
            // Adds a caption and its widget at `y`, then moves `y` down by the height and a gap of
            // 8. The notes, eleventh and 62 high, start at 12 + 10 * 30 = 312, the next row at
            // 382, and the last row ends at 464, inside the 560 of the gallery.
            const auto add_row = [&](const juce::String& caption, juce::Component& widget, int height = 22) {
                auto label = std::make_unique<juce::Label>(caption, caption);
                label->setBounds(12, y, 150, 22);
                addAndMakeVisible(*label);
                captions.push_back(std::move(label));
                widget.setBounds(170, y, 200, height);
                addAndMakeVisible(widget);
                shown.emplace_back(caption, &widget);
                y += height + 8;
            };
            add_row("TextLabel", text_label);
            add_row("EditLabel", edit_saved);
            add_row("EditLabel changed", edit_changed);
            add_row("EditLabel focused", edit_focused);
            add_row("Measurement (mm)", metric);
            add_row("Measurement changed", inches);
            add_row("Measurement invalid", invalid);
            add_row("NumericLabel", count);
            add_row("QuantityLabel", quantity);
            add_row("PriceLabel", price);
            add_row("EditLabelMultiLine", notes, 62);
            add_row("Checkbox", tick_saved);
            add_row("Checkbox changed", tick_changed);
            add_row("DropDown", wood);

            add_button.setBounds(400, 12, 24, 24);
            save_button.setBounds(432, 12, 30, 30);
            print_button.setBounds(470, 12, 30, 30);
            for (auto* button : {&add_button, &save_button, &print_button})
                addAndMakeVisible(*button);
            // One entry stands for the three buttons; the blankness check looks at the add button
            // only.
            shown.emplace_back("buttons", &add_button);

            // The order notebook with tabs in their three colours.
            editor.notebook.setBounds(400, 56, 480, 200);
            addAndMakeVisible(editor.notebook);
            for (const char* name : {"order", "customer", "status", "schedule", "wood"})
            {
                tabs.push_back(std::make_unique<FakeTab>(editor, name));
                // The false leaves the page with `tabs`; with true the notebook would delete it as
                // well.
                editor.notebook.addTab(name, juce::Colours::white, tabs.back().get(), false);
            }
            // Gives all tabs a known start, so that only the two flagged below differ from the
            // grey ones.
            for (auto& tab : tabs)
                tab->set_modified_and_attention(false, false);
            tabs[1]->set_modified(true);
            tabs[2]->set_needs_attention(true);
            // The first tab added becomes the current one, so a field on its canvas is the one
            // that gets into the picture.
            auto& canvas = tabs[0]->get_canvas();
            canvas.setSize(440, 120);
            order_field.setBounds(10, 10, 160, 22);
            canvas.addAndMakeVisible(order_field);
            shown.emplace_back("notebook", &editor.notebook);

            // A call-out box in the program's look, pointing at the add button.
            callout_content.setSize(220, 40);
            // The box sizes itself around its content, which therefore has its size already.
            // Passing `this` makes the box a child of the gallery instead of a desktop window, so
            // the snapshot includes it.
            callout = std::make_unique<juce::CallOutBox>(callout_content, juce::Rectangle<int>(400, 12, 24, 24), this);
            callout->setLookAndFeel(KV::look_and_feel);
            callout->setArrowSize(12.0f);
            // Places the box anew, now pointing at a spot below the notebook, which ends at y 256.
            callout->updatePosition(juce::Rectangle<int>(600, 270, 24, 24), getLocalBounds());
            shown.emplace_back("callout", callout.get());

            // The message window, drawn inside the gallery with the framework's own title bar.
            message = new KV::MessageWindow("Orders with potential problems:\n#1234 no wood type\n#1240 no profile");
            message->setUsingNativeTitleBar(false);
            // Becoming a child takes the window off the desktop; its bounds below are then
            // relative to the gallery.
            addAndMakeVisible(message);
            message->setBounds(400, 360, 480, 180);
            shown.emplace_back("message window", message);
        }

        ~Gallery() override
        {
            // The gallery owns the window through a plain pointer, so it is deleted here. A
            // component leaves its parent when destroyed, and at this point the gallery is still
            // whole.
            delete message;
            callout.reset();
        }

        void paint(juce::Graphics& g) override { g.fillAll(KV::get_background_colour()); }

        // Declared after `tabs`, so it is destroyed before the canvas it sits on.
        KV::MeasurementLabel order_field{25.4};
    };

    /// How many different colours a region of the picture holds.
    int colour_count(const juce::Image& image, juce::Rectangle<int> area)
    {
        std::set<juce::uint32> colours;
        // Clipped because a pixel outside the image reads as transparent black and would count as
        // one more colour. An area wholly outside gives 0.
        area = area.getIntersection(image.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                colours.insert(image.getPixelAt(x, y).getARGB());
        return static_cast<int>(colours.size());
    }

    /// The mean colour of a region.
    juce::Colour mean_colour(const juce::Image& image, juce::Rectangle<int> area)
    {
        double r = 0, g = 0, b = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt(x, y);
                r += c.getRed();
                g += c.getGreen();
                b += c.getBlue();
            }
        // The area must not be empty, or the division has no meaning, and must lie inside the
        // picture, as it isn't clipped here. The casts below cut the fraction off: a mean of 243.9
        // becomes 243.
        const double n = static_cast<double>(area.getWidth()) * area.getHeight();
        return juce::Colour(static_cast<juce::uint8>(r / n), static_cast<juce::uint8>(g / n), static_cast<juce::uint8>(b / n));
    }

    /// Whether two colours differ by at most `tolerance` in each of red, green and blue.
    bool near(juce::Colour a, juce::Colour b, int tolerance)
    {
        // The channels are bytes but are subtracted as int, so 10 - 250 gives -240 and doesn't
        // wrap. Alpha is not compared.
        return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
               && std::abs(a.getBlue() - b.getBlue()) <= tolerance;
    }
}

TEST(GuiGallery, EveryWidgetIsDrawnInTheProgramsLook)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "the message window centres itself on a display; run under Xvfb";
    KV::test::ensure_look_and_feel();
    Gallery gallery;
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);  // the drop-down's change arrives
    const auto picture = gallery.createComponentSnapshot(gallery.getLocalBounds(), true, 1.0f);

    const juce::File png = juce::File(GUI_TEST_OUTPUT_DIR).getChildFile("gui_gallery.png");
    // FileOutputStream appends to an existing file, so a picture left by an earlier run would stay
    // in front of the new one.
    png.deleteFile();
    {
        // The inner block ends the stream's life, which flushes and closes the file before it is
        // read back.
        juce::FileOutputStream out(png);
        ASSERT_TRUE(out.openedOk());
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(picture, out));
    }
    ASSERT_TRUE(png.existsAsFile());
    const auto reread = juce::ImageFileFormat::loadFrom(png);
    ASSERT_EQ(reread.getWidth(), 900);
    ASSERT_EQ(reread.getHeight(), 560);

    for (const auto& [caption, widget] : gallery.shown)
    {
        const auto area = widget->getBoundsInParent();
        // A flat area with an outline of one colour has 2 colours and fails; the smoothed edges of
        // text or an icon bring more.
        EXPECT_GE(colour_count(reread, area), 3) << caption << " looks blank";
    }

    // The glows tint the fields: the same spot of a changed, an invalid, a focused and a millimetre
    // field differs from an unchanged one.
    const auto spot = [&](juce::Component& c) { return reread.getPixelAt(c.getX() + 2, c.getY() + c.getHeight() / 2); };
    // The spot lies 2 pixels in from the left edge at half height: for edit_changed, at 170, 72
    // and 22 high, that is pixel 172, 83.
    const auto plain = spot(gallery.edit_saved);
    EXPECT_NE(spot(gallery.edit_changed), plain);
    EXPECT_NE(spot(gallery.edit_focused), plain);
    EXPECT_NE(spot(gallery.invalid), plain);
    EXPECT_NE(spot(gallery.metric), plain);
    // Beyond being different, the changed glow has to lean to green and the invalid one to red.
    EXPECT_GT(spot(gallery.edit_changed).getGreen(), spot(gallery.edit_changed).getRed());
    EXPECT_GT(spot(gallery.invalid).getRed(), spot(gallery.invalid).getGreen());

    // The tab colours, which the look shades by up to about 20: modified lilac, attention yellow,
    // else grey by index.
    auto& bar = gallery.editor.notebook.getTabbedButtonBar();
    const auto tab_colour = [&](int index) {
        auto* button = bar.getTabButton(index);
        // A strip left of the tab's name, inside its outline.
        const auto inner = button->getLocalBounds();
        // Two pixels wide and the middle half of the height: y 6 to 18 on a button 24 high.
        const auto strip = juce::Rectangle<int>(4, inner.getHeight() / 4, 2, inner.getHeight() / 2);
        // The button sits inside the notebook's bar, so its coordinates have to be converted to
        // the gallery's.
        const auto area = gallery.getLocalArea(button, strip);
        return mean_colour(reread, area);
    };
    const auto modified = tab_colour(1), attention = tab_colour(2), grey = tab_colour(3);
    EXPECT_TRUE(near(modified, juce::Colour(0xFFFFE8FFu), 20)) << modified.toDisplayString(false);
    // The tolerance alone would let the grey pass: 243, 243, 243 is only 12, 11 and 12 away from
    // 255, 232, 255. The gap between red and green, 23 before shading, tells them apart.
    EXPECT_GE(modified.getRed() - modified.getGreen(), 12) << modified.toDisplayString(false);
    EXPECT_TRUE(near(attention, juce::Colour(0xFFFFFF80u), 20)) << attention.toDisplayString(false);
    EXPECT_TRUE(near(grey, juce::Colour(243, 243, 243), 20)) << grey.toDisplayString(false);
    // Equal channels rule out the lilac, which also lies within 20 of this grey.
    EXPECT_TRUE(grey.getRed() == grey.getGreen() && grey.getGreen() == grey.getBlue()) << grey.toDisplayString(false);
}
