/*
 * Draws pictures and icons on demand, chooses the logo and the seasonal picture, and derives the
 * interface colours from the logo. Image requests end in cached(), which runs the matching art::
 * drawing function once per slot and then hands out the stored image. The logo is picked once per
 * run, and the window colours are read from its top-left pixel, so they follow that choice.
 * Seasonal pictures are picked anew on each request from a date table, the hour and a random
 * number source.
 */
#include "KVPictures.h"

#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>

#include "KVPictureArt.h"

namespace KV
{
    namespace
    {
        // Pictures are drawn on first use and kept for the rest of the run, so that every caller gets
        // the same image object.
        std::mutex cache_mutex;

        // Looks up the slot and calls draw only when it is absent. The lock is held while draw
        // runs, so draw must not come back into cached(): the mutex is not recursive. If draw
        // throws, nothing is stored and the next call tries again. juce::Image copies share their
        // pixels, so painting into a returned image would change it for every other user of that
        // slot.
        juce::Image cached(int slot, const std::function<juce::Image()>& draw)
        {
            static std::map<int, juce::Image> images;
            std::lock_guard<std::mutex> lock(cache_mutex);
            auto found = images.find(slot);
            if (found == images.end())
                found = images.emplace(slot, draw()).first;
            return found->second;
        }

        // Pictures use their enum value as the slot and icons start at 1000, so new_order is slot
        // 1000 and find is 1001. Picture values must stay below 1000, or the two kinds would
        // return each other's images.
        juce::Image icon(art::Icon which)
        {
            return cached(1000 + static_cast<int>(which), [which] { return art::draw_icon(which); });
        }

        // A date range with both ends included, without a year. A range can't run past December: a
        // span over the new year needs two rows, as hockey_player has with 10/1 to 12/31 and 1/1
        // to 3/31.
        struct SeasonalEntry
        {
            int from_month, from_day, to_month, to_day;
            Picture picture;
            bool one_day() const { return from_month == to_month && from_day == to_day; }
            bool holds(int month, int day) const
            {
                if (from_month > month || to_month < month)
                    return false;
                // The day limits count only in the first and last month. For 9/15 to 10/4,
                // September 20 passes this test and skips the next one, while October 5 fails the
                // next one.
                if (month == from_month && day < from_day)
                    return false;
                if (month == to_month && day > to_day)
                    return false;
                return true;
            }
        };

        // In table order: the order decides which candidate a random index picks.
        const SeasonalEntry seasonal_table[] = {
            {1, 1, 1, 7, Picture::new_year_fireworks},
            {1, 1, 1, 7, Picture::new_year_letters},
            {1, 1, 2, 28, Picture::winter_hats},
            {1, 1, 2, 28, Picture::ice_fishing},
            {1, 1, 2, 28, Picture::snowflake},
            {1, 1, 2, 28, Picture::snowy_trees},
            {1, 1, 2, 28, Picture::snowshoes},
            {1, 1, 3, 31, Picture::hockey_player},
            {1, 1, 12, 31, Picture::beaver},
            {1, 1, 12, 31, Picture::woodworker},
            {1, 1, 12, 31, Picture::power_drill},
            {1, 1, 12, 31, Picture::mounted_police},
            {1, 1, 12, 31, Picture::emoticon_sunglasses},
            {1, 1, 12, 31, Picture::emoticon_round_glasses},
            {1, 1, 12, 31, Picture::emoticon_grinning},
            {1, 1, 12, 31, Picture::emoticon_laughing},
            {1, 1, 12, 31, Picture::emoticon_smiling},
            {1, 1, 12, 31, Picture::emoticon_surprised},
            {1, 1, 12, 31, Picture::emoticon_winking},
            {1, 1, 12, 31, Picture::swirl_blue},
            {1, 1, 12, 31, Picture::swirl_green},
            {1, 1, 12, 31, Picture::swirl_grey},
            {1, 1, 12, 31, Picture::swirl_light_blue},
            {1, 1, 12, 31, Picture::swirl_teal},
            {1, 1, 12, 31, Picture::swirl_purple},
            {1, 1, 12, 31, Picture::swirl_orange},
            {1, 1, 12, 31, Picture::swirl_pink},
            {1, 1, 12, 31, Picture::swirl_magenta},
            {1, 1, 12, 31, Picture::swirl_red},
            {1, 1, 12, 31, Picture::swirl_lime_green},
            {1, 1, 12, 31, Picture::swirl_yellow_green},
            {2, 2, 2, 2, Picture::groundhog},
            {2, 4, 2, 14, Picture::two_hearts},
            {2, 14, 2, 14, Picture::two_hearts},
            {2, 29, 2, 29, Picture::leaping_frogs},
            {3, 11, 3, 17, Picture::shamrock},
            {3, 17, 3, 17, Picture::shamrock},
            {3, 18, 3, 24, Picture::cherry_blossom},
            {4, 1, 4, 1, Picture::goldfish_kiss},
            {5, 1, 5, 31, Picture::tulips},
            {5, 1, 8, 31, Picture::canada_goose},
            {5, 1, 8, 31, Picture::sail_sculpture},
            {5, 1, 8, 31, Picture::sun_with_sunglasses},
            {5, 1, 8, 31, Picture::sunflower},
            {5, 5, 5, 14, Picture::mothers_day_heart},
            {6, 11, 6, 20, Picture::neckties},
            {6, 24, 7, 3, Picture::maple_leaf},
            {7, 1, 7, 1, Picture::maple_leaf},
            {8, 1, 8, 10, Picture::provincial_flag_map},
            {8, 1, 10, 15, Picture::lacrosse_player},
            {9, 1, 9, 15, Picture::school_bus},
            {9, 1, 11, 30, Picture::elk},
            {9, 15, 10, 4, Picture::autumn_tree},
            {10, 1, 12, 31, Picture::hockey_player},
            {10, 5, 10, 15, Picture::turkey},
            {10, 16, 10, 31, Picture::jack_o_lantern},
            {10, 31, 10, 31, Picture::jack_o_lantern},
            {11, 1, 11, 14, Picture::poppy},
            {11, 15, 12, 31, Picture::snowy_trees},
            {11, 15, 12, 31, Picture::snowshoes},
            {11, 20, 12, 31, Picture::winter_hats},
            {12, 1, 12, 31, Picture::ice_fishing},
            {12, 1, 12, 31, Picture::snowflake},
            {12, 13, 12, 26, Picture::christmas_tree},
            {12, 21, 12, 21, Picture::snowflake},
            {12, 24, 12, 24, Picture::christmas_tree},
            {12, 25, 12, 25, Picture::christmas_tree},
            {12, 30, 12, 30, Picture::new_year_fireworks},
            {12, 31, 12, 31, Picture::new_year_letters},
        };

        juce::Image choose_logo()
        {
            // Remainders 0 to 11 select that Picture value and 12 to 49 give orange, so at least
            // 38 of 50 seconds lead to the orange swirl. The cast relies on the logo choices being
            // the first twelve Picture values.
            const auto index = static_cast<int>(std::time(nullptr) % 50);
            const auto picture = index < 12 ? static_cast<Picture>(index) : Picture::swirl_orange;
            auto logo = get_picture(picture);
            return logo.isValid() ? logo : get_picture(Picture::swirl_orange);
        }
    }

    juce::Image get_picture(Picture picture)
    {
        return cached(static_cast<int>(picture), [picture] { return art::draw_picture(picture); });
    }

    juce::Image get_logo_image()
    {
        // Initialised on the first call only, even with several threads, so the logo and the
        // colours taken from it stay the same until the program ends.
        static const juce::Image logo = choose_logo();
        return logo;
    }

    juce::Colour get_logo_corner_colour() { return get_logo_image().getPixelAt(0, 0); }

    juce::Colour get_background_colour() { return background_colour_for(get_logo_corner_colour()); }

    // Each brighter(1.0f) halves a channel's distance to 255, so two leave a quarter of it: 55
    // becomes 155, then 205.
    juce::Colour background_colour_for(juce::Colour corner) { return corner.brighter(1.0f).brighter(1.0f); }

    juce::LookAndFeel_V4::ColourScheme get_colour_scheme()
    {
        // The arguments are positional and must keep the order of ColourScheme's UIColour values.
        // The window takes the corner colour itself, not the lightened one.
        return juce::LookAndFeel_V4::ColourScheme(get_logo_corner_colour(),    // window background
                                                  juce::Colour(240, 240, 240), // widget background
                                                  juce::Colours::white,        // menu background
                                                  juce::Colours::black,        // outline
                                                  juce::Colours::black,        // default text
                                                  juce::Colours::black,        // default fill
                                                  juce::Colours::white,        // highlighted text
                                                  juce::Colour(64, 64, 64),    // highlighted fill
                                                  juce::Colours::black);       // menu text
    }

    // Table rows come first, then the hour's extras, and a picture listed by two matching rows
    // appears twice and so gets twice the chance. The year-round rows keep the list from being
    // empty for a valid date.
    std::vector<Picture> seasonal_candidates(int month, int day, int hour)
    {
        std::vector<Picture> candidates;
        for (const auto& entry : seasonal_table)
            if (entry.holds(month, day))
                candidates.push_back(entry.picture);
        if (hour >= 5 && hour <= 7)
            candidates.push_back(Picture::early_bird);
        if (hour == 12)
        {
            candidates.push_back(Picture::lunch_on_beam);
            candidates.push_back(Picture::lunch_toy_figures);
        }
        // Covers 19:00 to 04:59, so it never overlaps the early bird at 5 to 7.
        if (hour < 5 || hour > 18)
            candidates.push_back(Picture::owl);
        return candidates;
    }

    // A one-day row wins outright, without calling random: July 1 gives maple_leaf. Otherwise one
    // call decides whether to show anything, about one time in ten, and a second picks the
    // candidate. random must return non-negative numbers.
    std::optional<Picture> choose_seasonal_picture(int month, int day, int hour, const std::function<int()>& random)
    {
        for (const auto& entry : seasonal_table)
            if (entry.one_day() && entry.holds(month, day))
                return entry.picture;
        if (random() % 100 >= 10)
            return std::nullopt;
        const auto candidates = seasonal_candidates(month, day, hour);
        if (candidates.empty())
            return std::nullopt;
        // On July 10 at 10:00 there are 27 candidates, so a random value of 40 gives index 13,
        // swirl_grey.
        return candidates[static_cast<std::size_t>(random()) % candidates.size()];
    }

    juce::Image get_seasonal_image(bool logo_fallback)
    {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // tm_mon counts from 0, while the table counts months from 1.
        if (const auto picture = choose_seasonal_picture(local.tm_mon + 1, local.tm_mday, local.tm_hour, [] { return std::rand(); }))
            return get_picture(*picture);
        // Without the fallback the caller gets a null image and has to check isValid() before
        // relying on it.
        return logo_fallback ? get_logo_image() : juce::Image();
    }

    // Each getter draws its icon on the first call and returns the cached image afterwards.
    juce::Image get_new_icon() { return icon(art::Icon::new_order); }
    juce::Image get_find_icon() { return icon(art::Icon::find); }
    juce::Image get_list_icon() { return icon(art::Icon::list); }
    juce::Image get_schedule_icon() { return icon(art::Icon::schedule); }
    juce::Image get_chat_icon() { return icon(art::Icon::chat); }
    juce::Image get_settings_icon() { return icon(art::Icon::settings); }
    juce::Image get_save_icon() { return icon(art::Icon::save); }
    juce::Image get_print_icon() { return icon(art::Icon::print); }
    juce::Image get_close_icon() { return icon(art::Icon::close); }
    juce::Image get_locked_icon() { return icon(art::Icon::locked); }
    juce::Image get_unlocked_icon() { return icon(art::Icon::unlocked); }
    juce::Image get_add_icon() { return icon(art::Icon::add); }
    juce::Image get_clear_icon() { return icon(art::Icon::clear); }
    juce::Image get_copy_icon() { return icon(art::Icon::copy); }
    juce::Image get_paste_icon() { return icon(art::Icon::paste); }
    juce::Image get_upload_icon() { return icon(art::Icon::upload); }
    juce::Image get_mdf_image() { return icon(art::Icon::mdf); }
    juce::Image get_plain_square_image() { return icon(art::Icon::plain_square); }
    juce::Image get_horizontal_grain_image() { return icon(art::Icon::horizontal_grain); }
    juce::Image get_vertical_grain_image() { return icon(art::Icon::vertical_grain); }
}
