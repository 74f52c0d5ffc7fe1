// Where a window goes on a screen smaller than the place it asks for: the plain rule, no window.
#include <gtest/gtest.h>

#include "WindowPlace.h"

TEST(WindowPlace, AWindowLiesWhollyOnTheScreenShrunkNoFurtherThanItsLeastSize)
{
    const juce::Rectangle<int> screen(0, 0, 800, 600);
    struct
    {
        const char* name;
        juce::Rectangle<int> asked;
        int least_width, least_height;
        juce::Rectangle<int> expected;
    } cases[] = {
        {"on the screen: as asked", {100, 50, 600, 400}, 0, 0, {100, 50, 600, 400}},
        {"filling the screen exactly", {0, 0, 800, 600}, 640, 400, {0, 0, 800, 600}},
        {"off the right and bottom: moved", {251, 190, 622, 542}, 642, 422, {178, 58, 622, 542}},
        {"off the left and top: moved", {-99, -20, 300, 200}, 0, 0, {0, 0, 300, 200}},
        {"wider and taller than the screen: the screen", {-99, 20, 1002, 622}, 642, 422, {0, 0, 800, 600}},
        {"only wider: as wide as the screen, moved up no further", {741, 60, 1000, 380}, 0, 0, {0, 60, 800, 380}},
        {"the least size larger than the screen", {300, 300, 1000, 700}, 900, 650, {0, 0, 900, 650}},
        {"the least size between the screen and the size asked for", {10, 10, 1200, 500}, 850, 0, {0, 10, 850, 500}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KV::fit_on_area(c.asked, screen, c.least_width, c.least_height), c.expected)
            << c.name << ": " << c.asked.toString() << ", least " << c.least_width << " x " << c.least_height << " -> "
            << KV::fit_on_area(c.asked, screen, c.least_width, c.least_height).toString();

    // A screen whose usable area does not start at the corner (a panel on the left and at the top).
    EXPECT_EQ(KV::fit_on_area({0, 0, 500, 300}, {40, 24, 984, 576}, 0, 0), juce::Rectangle<int>(40, 24, 500, 300));
    EXPECT_EQ(KV::fit_on_area({600, 400, 500, 300}, {40, 24, 984, 576}, 0, 0), juce::Rectangle<int>(524, 300, 500, 300));
}
