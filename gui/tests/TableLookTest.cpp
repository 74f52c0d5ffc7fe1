#include <gtest/gtest.h>

#include <functional>

#include "GuiTestSupport.h"
#include "KVPictures.h"
#include "TableLook.h"

namespace
{
    /// A table of `rows` rows and two columns whose model paints through a TableLook.
    struct PaintedTable : juce::TableListBoxModel
    {
        int rows = 3;
        juce::TableListBox table;
        std::unique_ptr<KV::TableLook> look;

        explicit PaintedTable(KV::TableStyle style = {})
        {
            table.getHeader().addColumn("A", 1, 100, 30, -1, juce::TableHeaderComponent::visible);
            table.getHeader().addColumn("B", 2, 100, 30, -1, juce::TableHeaderComponent::visible);
            table.setModel(this);
            look = std::make_unique<KV::TableLook>(table, "", style);
        }
        ~PaintedTable() override
        {
            look.reset();
            table.setModel(nullptr);
        }

        int getNumRows() override { return rows; }
        void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override
        {
            look->paint_row(g, row, width, height, selected);
        }
        void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool) override
        {
            look->paint_cell(g, row, column, width, height);
        }

        /// The row or cell painted on grey, as the table would paint it.
        juce::Image row_image(int row, bool selected)
        {
            juce::Image image(juce::Image::RGB, 60, 20, true);
            juce::Graphics g(image);
            g.fillAll(juce::Colours::grey);
            paintRowBackground(g, row, 60, 20, selected);
            return image;
        }
        juce::Image cell_image(int row, int column)
        {
            juce::Image image(juce::Image::RGB, 60, 20, true);
            juce::Graphics g(image);
            g.fillAll(juce::Colours::grey);
            paintCell(g, row, column, 60, 20, false);
            return image;
        }
    };

    bool any_pixel(const juce::Image& image, const std::function<bool(juce::Colour)>& wanted)
    {
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (wanted(image.getPixelAt(x, y)))
                    return true;
        return false;
    }

    bool is_red(juce::Colour c) { return c.getRed() > 180 && c.getGreen() < 120 && c.getBlue() < 120; }
    bool is_dark(juce::Colour c) { return c.getBrightness() < 0.3f; }
}

// Row fills follow the table's colour rule, the selection colour winning; rows the model does not
// have are left alone, so the rule is never asked about them.
TEST(TableLook, RowsFillByTheirRuleAndTheSelection)
{
    KV::test::ensure_look_and_feel();
    PaintedTable table;
    std::vector<int> asked;
    table.look->row_colour = [&asked](int row) {
        asked.push_back(row);
        return row == 1 ? juce::Colours::green : juce::Colours::white;
    };
    const struct
    {
        int row;
        bool selected;
        juce::Colour expected;
    } cases[] = {
        {0, false, juce::Colours::white},
        {1, false, juce::Colours::green},
        {1, true, KV::get_background_colour()},
        {3, false, juce::Colours::grey},
        {-1, true, juce::Colours::grey},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.row_image(c.row, c.selected).getPixelAt(30, 5), c.expected)
            << "row " << c.row << (c.selected ? " selected" : "");
    EXPECT_EQ(asked, (std::vector<int>{0, 1})) << "neither a selected row nor a missing one asks the rule";

    // The ruled line under a row; none without rules.
    EXPECT_LT(table.row_image(0, false).getPixelAt(30, 19).getBrightness(), 0.9f);
    KV::TableStyle plain;
    plain.ruled = false;
    PaintedTable unruled(plain);
    EXPECT_EQ(unruled.row_image(0, false).getPixelAt(30, 19), juce::Colours::white);
    EXPECT_EQ(table.row_image(0, false).getPixelAt(30, 5), juce::Colours::white) << "white without a rule";
}

// Cells show what their rule says: text in its colour, a red line through a crossed-out cell, and the
// rule at the right edge; a missing row or an unset rule draws nothing.
TEST(TableLook, CellsDrawTheLookTheirRuleGives)
{
    KV::test::ensure_look_and_feel();
    PaintedTable table;
    const auto blank = [&](int row, int column) {
        return !any_pixel(table.cell_image(row, column), [](juce::Colour c) { return c != juce::Colours::grey; });
    };
    EXPECT_TRUE(blank(0, 1)) << "no rule set";

    table.look->cell_look = [](int row, int column) {
        KV::CellLook look{"Wxy"};
        if (column == 2)
            look.colour = juce::Colours::red;
        look.crossed_out = row == 2;
        return look;
    };
    const auto black_text = table.cell_image(0, 1);
    EXPECT_TRUE(any_pixel(black_text.getClippedImage({0, 0, 55, 20}), is_dark));
    EXPECT_FALSE(any_pixel(black_text, is_red));
    EXPECT_LT(black_text.getPixelAt(59, 10).getBrightness(), black_text.getPixelAt(58, 10).getBrightness())
        << "the rule at the right edge";

    const auto red_text = table.cell_image(0, 2);
    EXPECT_TRUE(any_pixel(red_text, is_red));

    // The red line runs across the whole cell, well past the text.
    const auto reddish_at_50 = [](const juce::Image& image) {
        return any_pixel(image.getClippedImage({50, 0, 1, 20}),
                         [](juce::Colour c) { return c.getRed() > c.getBlue() + 20; });
    };
    EXPECT_TRUE(reddish_at_50(table.cell_image(2, 1))) << "crossed out";
    EXPECT_FALSE(reddish_at_50(table.cell_image(1, 1))) << "not crossed out";

    EXPECT_TRUE(blank(3, 1)) << "a row the model does not have";
    KV::TableStyle plain;
    plain.ruled = false;
    PaintedTable unruled(plain);
    unruled.look->cell_look = [](int, int) { return KV::CellLook{}; };
    EXPECT_FALSE(any_pixel(unruled.cell_image(0, 1), [](juce::Colour c) { return c != juce::Colours::grey; }))
        << "an empty look without rules";
}
