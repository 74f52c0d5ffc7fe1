/*
 * Checks the drawn pictures and icons and the choice of a picture by date. The drawing tests call
 * the getters directly and look at size, sampled colours, contrast and whether a second call hands
 * back the same image. The choice tests pass month, day and hour in and put a fixed list of
 * numbers in place of chance, so their results repeat exactly. The last test alone runs on today's
 * date, and so accepts more than one outcome.
 */
#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "ColourContrast.h"
#include "KVPictures.h"

namespace
{
    // A drawn picture, not an empty canvas: several colours and hardly any transparent pixels for the
    // full-size pictures.
    int distinct_colours(const juce::Image& image)
    {
        // Only every third pixel each way is looked at: 10,000 samples of a 300 x 300 picture, but
        // just 36 of a 16 x 16 icon, so fine detail can be missed. The alpha value is part of the
        // colour, so a transparent and an opaque pixel count as two.
        std::set<juce::uint32> colours;
        for (int y = 0; y < image.getHeight(); y += 3)
            for (int x = 0; x < image.getWidth(); x += 3)
                colours.insert(image.getPixelAt(x, y).getARGB());
        return static_cast<int>(colours.size());
    }

    using KVTest::contrast_ratio;
    using KVTest::relative_luminance;

    // Stands in for the random source: hands out the values in turn and starts over after the
    // last, so {3, 40} gives 3, 40, 3 and so on. The position lives inside the returned function,
    // which is why the lambda is mutable. The list must not be empty, as the position is taken
    // modulo its size.
    std::function<int()> sequence(std::vector<int> values)
    {
        return [values, next = std::size_t{0}]() mutable { return values[next++ % values.size()]; };
    }
}

TEST(Pictures, EveryPictureIsDrawnOnceAtFullSize)
{
    // The enumerators have to run from 0 without gaps and `count` has to stay last, or pictures
    // are left out here.
    for (int i = 0; i < static_cast<int>(KV::Picture::count); ++i)
    {
        const auto picture = static_cast<KV::Picture>(i);
        const auto image = KV::get_picture(picture);
        ASSERT_TRUE(image.isValid()) << "picture " << i;
        EXPECT_EQ(image.getBounds(), juce::Rectangle<int>(300, 300)) << "picture " << i;
        EXPECT_GT(distinct_colours(image), 4) << "picture " << i;
        EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 255) << "picture " << i << " has a see-through corner";
        // Comparing two juce::Image objects asks whether they share the same pixel data, not
        // whether they look alike. It holds only if the second call returns the image kept from
        // the first; a fresh drawing with equal pixels would fail.
        EXPECT_TRUE(KV::get_picture(picture) == image) << "picture " << i << " drawn twice";
    }
}

TEST(Pictures, IconSizes)
{
    struct
    {
        const char* name;
        // A plain function pointer, so that the loop can call each getter twice and compare the
        // two results.
        juce::Image (*get)();
        int width, height;
    } cases[] = {
        {"new", KV::get_new_icon, 22, 22},           {"find", KV::get_find_icon, 22, 22},
        {"list", KV::get_list_icon, 22, 22},         {"schedule", KV::get_schedule_icon, 22, 22},
        {"chat", KV::get_chat_icon, 22, 22},         {"settings", KV::get_settings_icon, 22, 22},
        {"save", KV::get_save_icon, 22, 22},         {"print", KV::get_print_icon, 22, 22},
        {"close", KV::get_close_icon, 22, 22},       {"locked", KV::get_locked_icon, 22, 22},
        {"unlocked", KV::get_unlocked_icon, 22, 22}, {"add", KV::get_add_icon, 16, 16},
        {"clear", KV::get_clear_icon, 16, 16},       {"copy", KV::get_copy_icon, 16, 16},
        {"paste", KV::get_paste_icon, 16, 16},       {"upload", KV::get_upload_icon, 48, 48},
        {"mdf", KV::get_mdf_image, 52, 30},          {"plain square", KV::get_plain_square_image, 40, 40},
        {"horizontal grain", KV::get_horizontal_grain_image, 40, 40},
        {"vertical grain", KV::get_vertical_grain_image, 40, 40},
    };
    // The PNG bytes of the icons so far. Image comparison would not notice two icons drawn
    // separately with the same pixels, but their encoded bytes are equal, and then insert reports
    // that nothing was added.
    std::set<std::string> seen;
    for (const auto& c : cases)
    {
        const auto image = c.get();
        EXPECT_EQ(image.getWidth(), c.width) << c.name;
        EXPECT_EQ(image.getHeight(), c.height) << c.name;
        EXPECT_GE(distinct_colours(image), 2) << c.name << " is empty";
        EXPECT_TRUE(c.get() == image) << c.name << " drawn twice";
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream(image, png);
        EXPECT_TRUE(seen.insert(std::string(static_cast<const char*>(png.getData()), png.getDataSize())).second)
            << c.name << " looks like another icon";
    }
    // Says only that the two do not share one image; that they look different is settled by the
    // PNG bytes above.
    EXPECT_FALSE(KV::get_locked_icon() == KV::get_unlocked_icon());
}

TEST(Pictures, LogoAndItsColours)
{
    const auto logo = KV::get_logo_image();
    EXPECT_TRUE(logo == KV::get_logo_image());
    // The logo must be the very image kept for one of the first twelve pictures, not a copy of it.
    // The loop relies on the swirls being numbered 0 to 11.
    bool is_a_swirl = false;
    for (int i = 0; i < 12; ++i)
        is_a_swirl = is_a_swirl || logo == KV::get_picture(static_cast<KV::Picture>(i));
    EXPECT_TRUE(is_a_swirl);

    const auto corner = KV::get_logo_corner_colour();
    EXPECT_EQ(corner, logo.getPixelAt(0, 0));
    const auto background = KV::get_background_colour();
    // brighter(1) twice: each channel moves three quarters of the way to white.
    const juce::uint8 channels[][2] = {{corner.getRed(), background.getRed()},
                                       {corner.getGreen(), background.getGreen()},
                                       {corner.getBlue(), background.getBlue()}};
    // A channel of 100 should become 255 - 155 / 4 = 216.25; the tolerance of 1 leaves room for
    // rounding at each of the two steps. The cast to int makes the message show a number instead
    // of a character.
    for (const auto& c : channels)
        EXPECT_NEAR(c[1], 255 - (255 - c[0]) / 4.0, 1.0) << int(c[0]);
    // Pins the framework's own rule that the formula above rests on: black goes from 0 to 127 and
    // then to 191.
    EXPECT_EQ(juce::Colours::black.brighter(1.0f).brighter(1.0f), juce::Colour(191, 191, 191));
}

// Both limits together leave very little room. Contrast with white times contrast with black is
// 21, so the corner's relative luminance has to lie between 0.175 and about 0.183. A slightly
// lighter or darker swirl corner fails one of the two checks.
TEST(Pictures, WhiteAndBlackTextAreReadableOnEverySwirlsCorner)
{
    const char* names[] = {"blue", "grey", "green", "yellow-green", "light blue", "teal", "purple", "orange",
                           "pink", "magenta", "lime green", "red"};
    for (int i = 0; i < 12; ++i)
    {
        const auto corner = KV::get_picture(static_cast<KV::Picture>(i)).getPixelAt(0, 0);
        EXPECT_GE(contrast_ratio(corner, juce::Colours::white), 4.5)
            << names[i] << " " << corner.toDisplayString(false) << ": white text of open order rows";
        EXPECT_GE(contrast_ratio(corner, juce::Colours::black), 4.5)
            << names[i] << " " << corner.toDisplayString(false) << ": black text of windows and boxes";
        // What get_background_colour makes of this corner: it must stay a light colour.
        const auto background = KV::background_colour_for(corner);
        EXPECT_GE(relative_luminance(background), 0.6) << names[i] << " " << background.toDisplayString(false);
    }
    EXPECT_GE(relative_luminance(KV::get_background_colour()), 0.6);
    // Known values that check the measuring helper itself: 21 is the largest ratio there is, and
    // this grey on white falls just short of 4.5. The lighter colour may come first or second.
    EXPECT_NEAR(contrast_ratio(juce::Colours::white, juce::Colours::black), 21.0, 1e-9);
    EXPECT_NEAR(contrast_ratio(juce::Colour(0xff777777), juce::Colours::white), 4.48, 0.01);
}

// Noon is an hour that adds pictures of its own, and the numbers lie on both sides of the
// one-in-ten limit, so neither the hour nor the draw may displace a holiday's picture.
TEST(SeasonalPictures, HolidaysAlwaysWin)
{
    struct
    {
        int month, day;
        KV::Picture expected;
    } cases[] = {
        {2, 2, KV::Picture::groundhog},         {2, 14, KV::Picture::two_hearts},
        {2, 29, KV::Picture::leaping_frogs},    {3, 17, KV::Picture::shamrock},
        {4, 1, KV::Picture::goldfish_kiss},     {7, 1, KV::Picture::maple_leaf},
        {10, 31, KV::Picture::jack_o_lantern},  {12, 21, KV::Picture::snowflake},
        {12, 24, KV::Picture::christmas_tree},  {12, 25, KV::Picture::christmas_tree},
        {12, 30, KV::Picture::new_year_fireworks}, {12, 31, KV::Picture::new_year_letters},
    };
    for (const auto& c : cases)
        for (int random : {0, 5, 99})
            EXPECT_EQ(KV::choose_seasonal_picture(c.month, c.day, 12, sequence({random})), c.expected)
                << c.month << "/" << c.day << " random " << random;
}

TEST(SeasonalPictures, OrdinaryDaysPickOneTimeInTen)
{
    // The days on either side of 29 February are among these: its picture must not be forced on
    // its neighbours.
    for (const auto& [month, day] : {std::pair{2, 28}, {3, 1}, {6, 5}})
    {
        for (int random = 10; random < 100; ++random)
            EXPECT_FALSE(KV::choose_seasonal_picture(month, day, 9, sequence({random})).has_value())
                << month << "/" << day << " random " << random;
        const auto candidates = KV::seasonal_candidates(month, day, 9);
        // Stops the test here on an empty list, which would otherwise mean a division by zero in
        // the modulo below.
        ASSERT_FALSE(candidates.empty());
        // The first number, below 10, decides that there is a picture; the second picks it by its
        // place in the list. With 31 candidates, 40 % 31 = 9 would pick the tenth.
        for (int random = 0; random < 10; ++random)
            EXPECT_EQ(KV::choose_seasonal_picture(month, day, 9, sequence({random, 40})),
                      candidates[40 % candidates.size()])
                << month << "/" << day;
    }
}

TEST(SeasonalPictures, CandidatesByDateAndHour)
{
    const auto lunch = KV::seasonal_candidates(1, 3, 12);
    // Ends the test on a wrong size, since the fixed places up to 32 are read next. The 33 are the
    // 31 that the date gives and two more for lunch.
    ASSERT_EQ(lunch.size(), 33u);
    EXPECT_EQ(lunch[0], KV::Picture::new_year_fireworks);
    EXPECT_EQ(lunch[19], KV::Picture::swirl_blue);
    EXPECT_EQ(lunch[30], KV::Picture::swirl_yellow_green);
    EXPECT_EQ(lunch[31], KV::Picture::lunch_on_beam);
    EXPECT_EQ(lunch[32], KV::Picture::lunch_toy_figures);

    // The hour's picture goes after those of the date, so the last entry shows which one was
    // added. The hours sit at the edges: early_bird from 5 to 7, nothing extra at 8 and 18, owl at
    // 19 and again at 4, across midnight. Where nothing is added, the last entry is the date's
    // own.
    struct
    {
        int hour;
        std::size_t added;
        KV::Picture last;
    } hours[] = {{4, 1, KV::Picture::owl},          {5, 1, KV::Picture::early_bird}, {7, 1, KV::Picture::early_bird},
                 {8, 0, KV::Picture::swirl_yellow_green}, {18, 0, KV::Picture::swirl_yellow_green},
                 {19, 1, KV::Picture::owl},         {23, 1, KV::Picture::owl}};
    for (const auto& h : hours)
    {
        const auto c = KV::seasonal_candidates(1, 3, h.hour);
        EXPECT_EQ(c.size(), 31u + h.added) << "hour " << h.hour;
        EXPECT_EQ(c.back(), h.last) << "hour " << h.hour;
    }

    // Range ends are inclusive, and ranges are read month by month.
    struct
    {
        // 10/4 must count as later than 9/14 although its day is smaller, so comparing days
        // without their months would fail here.
        int month, day;
        KV::Picture picture;
        bool present;
    } ranges[] = {{3, 31, KV::Picture::hockey_player, true},  {4, 1, KV::Picture::hockey_player, false},
                  {6, 24, KV::Picture::maple_leaf, true},     {7, 3, KV::Picture::maple_leaf, true},
                  {7, 4, KV::Picture::maple_leaf, false},     {9, 14, KV::Picture::autumn_tree, false},
                  {10, 4, KV::Picture::autumn_tree, true},    {11, 19, KV::Picture::winter_hats, false},
                  {11, 20, KV::Picture::winter_hats, true}};
    for (const auto& r : ranges)
    {
        const auto c = KV::seasonal_candidates(r.month, r.day, 9);
        EXPECT_EQ(std::find(c.begin(), c.end(), r.picture) != c.end(), r.present) << r.month << "/" << r.day;
    }
}

// Nothing here fixes the date or the draw, so the checks allow either outcome and are repeated to
// meet more than one. A picture has to be 300 wide; a null image stands for nothing.
TEST(SeasonalPictures, FallbackIsTheLogoOrNothing)
{
    // Whatever today is, a picture comes back with the fallback on, and with it off only a picture
    // of the table or nothing.
    for (int i = 0; i < 30; ++i)
    {
        EXPECT_TRUE(KV::get_seasonal_image(true).isValid());
        const auto maybe = KV::get_seasonal_image(false);
        EXPECT_TRUE(maybe.isNull() || maybe.getWidth() == 300);
    }
}
