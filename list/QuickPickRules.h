#pragma once
#include <functional>
#include <string>

// The rules of the order list's quick picks: how many buttons fit, their texts, the modes and the
// statement that finds the recent customers. Plain functions; any thread.
namespace KV
{
    /// At most this many customer buttons.
    inline constexpr int quick_pick_button_limit = 10;
    /// The mode button's side and the customer buttons' width, height and pitch, in pixels.
    inline constexpr int quick_pick_mode_width = 20;
    inline constexpr int quick_pick_button_width = 60;
    inline constexpr int quick_pick_button_height = 20;
    inline constexpr int quick_pick_button_pitch = 65;
    /// Where the first customer button starts, right of the mode button.
    inline constexpr int quick_pick_first_button_x = 25;

    /// The modes: whose recent work names the customers.
    enum QuickPickMode
    {
        /// The user's own order-history events.
        quick_pick_mine = 1,
        /// Other users' events that are not barcode scans.
        quick_pick_others = 2,
        /// Barcode scans.
        quick_pick_barcodes = 3
    };

    /// The mode a request gives: 0 asks for the one after `current` (1 to 2, 2 to 3, anything else to 1);
    /// any other value is taken as it is.
    int quick_pick_mode_after(int current, int requested);
    /// The mode button's text: "O" for 2, "B" for 3, "M" for every other value.
    std::string quick_pick_mode_text(int mode);
    /// The number of customer buttons a row `width` pixels wide holds: (width − 25) / 65, at most 10, and
    /// none below 90 pixels.
    int quick_pick_button_count(int width);
    /// A customer button's text: the full name; one longer than 8 characters loses every character that
    /// is not an ASCII letter or digit, and is then cut to 7 characters and "+" when still longer than 8.
    std::string quick_pick_button_text(const std::string& full_name);
    /// The customer button `index`'s place, counted from 0: "x, 0, left + 60, top + 20".
    std::string quick_pick_button_position(int index);
    /// The mode button's place: "0, 0, left + 20, top + 20".
    std::string quick_pick_mode_position();

    /// The customers of the order-history events of the last `range_days` days that `mode` counts,
    /// most events first, at most `limit` rows of customers_id and count. The user name goes into the
    /// statement as `quote` makes it a text literal (the connection's quoting).
    std::string quick_pick_query(int mode, unsigned range_days, int limit, const std::string& user,
                                 const std::function<std::string(const std::string&)>& quote);
    /// The log line that says whose customers `mode` looks for.
    std::string quick_pick_query_log(int mode, const std::string& user);
}
