#pragma once
#include <functional>
#include <optional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

// The programs' logo, window colours, seasonal pictures and button icons. Every picture is drawn
// once per process on first use and the same image is returned afterwards (so images may be compared
// with ==). Safe on any thread.
namespace KV
{
    /// The program's logo (300 × 300): a swirl in one of twelve colours, chosen once per run from the
    /// clock (orange most of the time). The same image for the whole run.
    juce::Image get_logo_image();
    /// The colour of the logo's top-left pixel.
    juce::Colour get_logo_corner_colour();
    /// The corner colour made brighter twice: the background of every window, tab and button.
    juce::Colour get_background_colour();
    /// What get_background_colour makes of a logo's corner colour `corner`.
    juce::Colour background_colour_for(juce::Colour corner);
    /// The colours every program's windows and widgets take: the logo's corner colour behind the
    /// windows, light widgets, black text and outlines.
    juce::LookAndFeel_V4::ColourScheme get_colour_scheme();

    /// A picture (300 × 300) chosen by today's local date and hour: on a holiday its picture, else now
    /// and then a picture of the season or the time of day, otherwise the logo when `logo_fallback` is
    /// true and a null image when it is false. Uses the C library's rand().
    juce::Image get_seasonal_image(bool logo_fallback);

    // 22 × 22 toolbar and order-window icons.
    juce::Image get_new_icon();
    juce::Image get_find_icon();
    juce::Image get_list_icon();
    juce::Image get_schedule_icon();
    juce::Image get_chat_icon();
    juce::Image get_settings_icon();
    juce::Image get_save_icon();
    juce::Image get_print_icon();
    juce::Image get_close_icon();
    juce::Image get_locked_icon();
    juce::Image get_unlocked_icon();
    // 16 × 16 icons of the product tabs' buttons.
    juce::Image get_add_icon();
    juce::Image get_clear_icon();
    juce::Image get_copy_icon();
    juce::Image get_paste_icon();
    /// 48 × 48.
    juce::Image get_upload_icon();
    /// 52 × 30: "MDF" in white on a red oval.
    juce::Image get_mdf_image();
    // 40 × 40 panels of the door and drawer detail view.
    juce::Image get_plain_square_image();
    juce::Image get_horizontal_grain_image();
    juce::Image get_vertical_grain_image();

    /// Every 300 × 300 picture. The twelve swirls come first, in the order of the logo choice.
    enum class Picture
    {
        swirl_blue,
        swirl_grey,
        swirl_green,
        swirl_yellow_green,
        swirl_light_blue,
        swirl_teal,
        swirl_purple,
        swirl_orange,
        swirl_pink,
        swirl_magenta,
        swirl_lime_green,
        swirl_red,
        new_year_fireworks,
        new_year_letters,
        winter_hats,
        ice_fishing,
        snowflake,
        snowy_trees,
        snowshoes,
        hockey_player,
        beaver,
        woodworker,
        power_drill,
        mounted_police,
        emoticon_sunglasses,
        emoticon_round_glasses,
        emoticon_grinning,
        emoticon_laughing,
        emoticon_smiling,
        emoticon_surprised,
        emoticon_winking,
        groundhog,
        two_hearts,
        leaping_frogs,
        shamrock,
        cherry_blossom,
        goldfish_kiss,
        tulips,
        canada_goose,
        sail_sculpture,
        sun_with_sunglasses,
        sunflower,
        mothers_day_heart,
        neckties,
        maple_leaf,
        provincial_flag_map,
        lacrosse_player,
        school_bus,
        elk,
        autumn_tree,
        turkey,
        jack_o_lantern,
        poppy,
        christmas_tree,
        early_bird,
        lunch_on_beam,
        lunch_toy_figures,
        owl,
        count
    };

    /// The picture itself, drawn once per process.
    juce::Image get_picture(Picture picture);

    /// The seasonal candidates at a local date (month 1..12, day) and hour (0..23): every seasonal
    /// entry whose range holds the date, in table order, then the pictures of the hour.
    std::vector<Picture> seasonal_candidates(int month, int day, int hour);
    /// The choice get_seasonal_image makes at a local date and hour with `random` standing for rand():
    /// a one-day entry of that date; else, when random() % 100 < 10, the candidate at random() modulo
    /// their number; else nothing (the caller shows the logo or nothing).
    std::optional<Picture> choose_seasonal_picture(int month, int day, int hour, const std::function<int()>& random);
}
