// The rail and stile widgets: the label's description and when it opens its editor; the editor's
// restricted frames (a list of allowed widths, a mitre frame) and its "copy" button; the widths a
// frame's rails, stiles and mullions take.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DDetailComponent.h"
#include "DetailFields.h"
#include "GuiTestSupport.h"
#include "KVLookAndFeel.h"
#include "LabelRailAndStile.h"
#include "OrderBubble.h"
#include "RailAndStileComponent.h"
#include "VtlMeasurement.h"

using namespace KV;

namespace
{
    class BubbleLog
    {
    public:
        BubbleLog()
        {
            previous = set_bubble_recorder([this](juce::Component&, const juce::String& text) {
                texts.push_back(text.toStdString());
            });
        }
        ~BubbleLog() { set_bubble_recorder(previous); }
        std::vector<std::string> texts;

    private:
        BubbleRecorder previous;
    };

    /// The six widths, each rounded to a thousandth of a millimetre.
    std::vector<double> widths(const RailsStilesRec& r)
    {
        std::vector<double> all{r.top_rail_mm, r.bottom_rail_mm, r.mid_rail_mm, r.left_stile_mm, r.right_stile_mm,
                                r.mid_stile_mm};
        for (auto& w : all)
            w = std::round(w * 1000.0) / 1000.0;
        return all;
    }

    class RailAndStile : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            test::ensure_look_and_feel();
            editor.length_mode = 2;
        }
        test::FakeOrderEditor editor;
    };
}

TEST_F(RailAndStile, TheLabelDescribesItsRecordAndOpensTheEditorWhenEnabled)
{
    const std::vector<double> any;
    LabelRailAndStile label(0, &any, &editor);
    EXPECT_EQ(label.getText(), "2 3/16\" rails and stiles");
    EXPECT_EQ(label.get_default_text(), label.getText()) << "starts without a change glow";
    EXPECT_FALSE(label.isEditable());

    label.record.top_rail_mm = label.record.bottom_rail_mm = 2.75 * 25.4;
    label.record.mid_rail_mm = label.record.left_stile_mm = label.record.right_stile_mm = label.record.mid_stile_mm
        = 2.25 * 25.4;
    label.labelTextChanged(nullptr);
    EXPECT_EQ(label.getText(), "2 3/4\" top+bottom rails, 2 1/4\" mid rails,\n2 1/4\" stiles");

    test::FocusWindow window;
    window.setSize(500, 100);
    window.addAndMakeVisible(label);
    label.setBounds(10, 10, 405, 30);
    label.setEnabled(false);
    label.show_editor();
    EXPECT_EQ(label.get_open_editor(), nullptr) << "a disabled label opens nothing";
    label.setEnabled(true);
    EXPECT_FALSE(label.keyPressed(juce::KeyPress('a'), &label));
    EXPECT_EQ(label.get_open_editor(), nullptr);
    EXPECT_TRUE(label.keyPressed(juce::KeyPress(juce::KeyPress::downKey), &label));
    auto* opened = dynamic_cast<RailAndStileComponent*>(label.get_open_editor());
    ASSERT_NE(opened, nullptr);
    opened->rails.eftop.set_text("3\"", juce::sendNotificationSync);
    EXPECT_NEAR(label.record.top_rail_mm, 76.2, 1e-9) << "edits land in the record at once";
    EXPECT_EQ(label.getText().upToFirstOccurrenceOf(" ", false, false), "3\"") << "and in the description";
}

TEST_F(RailAndStile, AnAllowedListKeepsSixEqualAllowedWidths)
{
    BubbleLog bubbles;
    const std::vector<double> allowed{57.15, 69.85};
    RailsStilesRec rec;
    RailAndStileComponent opened(&rec, false, &allowed, &editor);
    EXPECT_EQ(widths(rec), std::vector<double>(6, 57.15)) << "a top rail that is not allowed resets all six";
    EXPECT_EQ(opened.stiles.efmid.getText(), "2 1/4\"");
    ASSERT_EQ(bubbles.texts.size(), 1u);
    EXPECT_EQ(bubbles.texts[0], "Rails and stiles must be 2 1/4\" or 2 3/4\".");
    const auto after_opening = bubbles.texts.size();

    opened.stiles.efbot.set_text("2 3/4\"", juce::sendNotificationSync);
    EXPECT_EQ(widths(rec), std::vector<double>(6, 69.85));
    EXPECT_EQ(opened.rails.eftop.getText(), "2 3/4\"");
    EXPECT_EQ(bubbles.texts.size(), after_opening) << "an allowed width needs no notice";

    opened.rails.efmid.set_text("3\"", juce::sendNotificationSync);
    EXPECT_EQ(widths(rec), std::vector<double>(6, 57.15));
    opened.rails.efmid.set_text("4\"", juce::sendNotificationSync);
    EXPECT_EQ(widths(rec), std::vector<double>(6, 57.15));
    // Two seconds after the last notice at most one more is shown (a loaded machine may take that long).
    EXPECT_LE(bubbles.texts.size(), after_opening + 1);
}

TEST_F(RailAndStile, AMitreFrameMovesAllSixAndCopyFillsTheOthers)
{
    RailsStilesRec mitred;
    RailAndStileComponent mitre(&mitred, true, nullptr, &editor);
    mitre.stiles.eftop.set_text("2 1/2\"", juce::sendNotificationSync);
    EXPECT_EQ(widths(mitred), std::vector<double>(6, 63.5));

    RailsStilesRec free;
    const std::vector<double> any;
    RailAndStileComponent plain(&free, false, &any, &editor);
    plain.stiles.efmid.set_text("1\"", juce::sendNotificationSync);
    EXPECT_NEAR(free.mid_stile_mm, 25.4, 1e-9);
    EXPECT_EQ(free.top_rail_mm, RailsStilesRec::standard_width_mm) << "an unrestricted field moves alone";
    plain.rails.eftop.set_text("3\"", juce::sendNotificationSync);
    plain.rails.tbcopy.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(widths(free), std::vector<double>(6, 76.2));
    EXPECT_EQ(plain.stiles.efmid.getText(), "3\"");
    EXPECT_FALSE(plain.stiles.tbcopy.isVisible());
    EXPECT_TRUE(plain.rails.tbeven.getToggleState());
    EXPECT_FALSE(plain.rails.tbcustom.isEnabled());
}

// Every rail, stile and mullion width takes what a frame can have: 1/4" up to the largest door, 144".
// Outside it the field is red, the record keeps the last width taken and holds the refusal naming the
// field, the text and the range, and neither a mitre frame nor "copy" spreads it; a width within it is
// taken. A frame whose profile allows no width at all (a solid panel), or a drawer's without rails,
// still takes none.
TEST_F(RailAndStile, EveryFrameWidthTakesWhatADoorCanHave)
{
    const std::string range = "1/4\" to 144\" (a bare number up to 120 is inches, above it millimetres)";
    const struct
    {
        const char* typed;
        double stored; // below 0: refused
    } cases[] = {{"0", -1.0},         {"1/8\"", -1.0},      {"145\"", -1.0},      {"99999", -1.0},
                 {"1/4\"", 6.35},     {"2 1/4", 57.15},     {"144\"", 3657.6}};
    const char* const names[] = {"top rail", "bottom rail", "mid rail", "left stile", "right stile", "mid stile"};
    const std::vector<double> any;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        const bool taken = c.stored >= 0.0;
        const std::string refusal = "The bottom rail \"" + std::string(c.typed) + "\" is not a length from " + range + ".";

        RailsStilesRec rec;
        RailAndStileComponent frame(&rec, false, &any, &editor);
        const auto fields = frame.fields();
        for (std::size_t i = 0; i < fields.size(); ++i)
        {
            fields[i]->set_text(c.typed, juce::sendNotificationSync);
            EXPECT_EQ(fields[i]->getComponentEffect() == &glow_invalid, !taken) << names[i];
        }
        EXPECT_EQ(widths(rec), std::vector<double>(6, taken ? c.stored : 55.563));
        EXPECT_EQ(rec.refused.size(), taken ? 0u : 6u);
        EXPECT_EQ(first_refusal(rec.refused), taken ? "" : refusal) << "the first by name";

        // Neither a mitre frame nor "copy" spreads a width its field refused.
        RailsStilesRec mitred;
        RailAndStileComponent mitre(&mitred, true, nullptr, &editor);
        mitre.stiles.eftop.set_text(c.typed, juce::sendNotificationSync);
        EXPECT_EQ(widths(mitred), std::vector<double>(6, taken ? c.stored : 55.563)) << "mitre frame";
        RailsStilesRec copied;
        RailAndStileComponent plain(&copied, false, &any, &editor);
        plain.rails.eftop.set_text(c.typed, juce::sendNotificationSync);
        plain.rails.tbcopy.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        EXPECT_EQ(widths(copied), std::vector<double>(6, taken ? c.stored : 55.563)) << "copy";

        DoorDetailRec detail;
        detail.glass_panels = GlassPanels::all;
        DDetailComponent<DoorDetailRec> details(&detail);
        details.mullion_width.set_text(c.typed, juce::sendNotificationSync);
        EXPECT_EQ(details.mullion_width.getComponentEffect() == &glow_invalid, !taken);
        EXPECT_DOUBLE_EQ(detail.mullions_width_mm, taken ? c.stored : 31.75);
        EXPECT_EQ(first_refusal(detail.refused),
                  taken ? "" : "The mullion width \"" + std::string(c.typed) + "\" is not a length from " + range + ".");
    }

    BubbleLog bubbles;
    RailsStilesRec solid;
    const std::vector<double> none{0.0};
    RailAndStileComponent restricted(&solid, false, &none, &editor);
    restricted.stiles.efmid.set_text("2", juce::sendNotificationSync);
    EXPECT_EQ(widths(solid), std::vector<double>(6, 0.0));
    EXPECT_TRUE(solid.refused.empty());

    // Nor is a drawer without rails refused its none in a mitre frame, which opens with six equal widths.
    RailsStilesRec no_rails;
    no_rails.top_rail_mm = no_rails.bottom_rail_mm = no_rails.mid_rail_mm = 0.0;
    RailAndStileComponent mitre(&no_rails, true, nullptr, &editor);
    EXPECT_EQ(widths(no_rails), std::vector<double>(6, 0.0));
    EXPECT_TRUE(no_rails.refused.empty());
}
