#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "DPieces.h"
#include "KVOrderRecords.h"

namespace KV
{
    /// One row of a shape as the printed page and the square-footage summary see it.
    struct DPageRow
    {
        std::int32_t quantity = 0;
        double width_mm = 0.0;
        /// The row's summary lines, as the row shows them.
        std::vector<std::string> summary;
        bool complete = false;
        /// Custom details whose glass panels are not "none" ("unknown" counts as glass).
        bool glass = false;
        /// From the custom details (0 without them).
        std::int32_t mullions_count = 0;
        double mullions_width_mm = 0.0;
    };

    /// One group of a shape: its height and its rows in display order.
    struct DPageGroup
    {
        double height_mm = 0.0;
        std::vector<DPageRow> rows;
    };

    /// The lines of one shape sub-tab, in display order, with the shape's default rails and stiles.
    struct DPageShape
    {
        bool is_door = true;
        std::string shape_name;
        RailsStilesRec rails_and_stiles;
        /// The rail-and-stile label's current text.
        std::string rails_and_stiles_text;
        std::vector<DPageGroup> groups;
    };

    /// Writes the shape's block of the printed pages (nothing when it has no group): its title, its
    /// rails and stiles, and one table per group with one line per row ("<quantity> - <width>" and its
    /// summary lines). `format_without_units` writes a length in the order's display mode without
    /// units. Summary lines and the shape name are escaped for HTML.
    void write_shape_html(std::ostream& html, const DPageShape& shape,
                          const std::function<std::string(double)>& format_without_units);

    /// The summary keys of a shape: false when its name matches none of the known shape words (then
    /// nothing is summarised). `frameless`: the shape's default rails and stiles are all zero, which
    /// files a non-solid panel key under "solid".
    bool square_footage_keys(const std::string& shape_name, bool flat_panel, bool solid_panel, bool frameless,
                             std::string& panel_key, std::string& glass_key);

    /// Adds the square feet (each side rounded up to 1/2 inch, at least `minimum_sf` per piece,
    /// rounded to hundredths, times the quantity), the piece count and the pieces with mullions of
    /// the shape's complete rows to `summary`. `flat_panel`/`solid_panel`: the order's panel profile.
    void summarize_shape(std::map<std::string, double>& summary, const DPageShape& shape, double minimum_sf,
                         bool flat_panel, bool solid_panel);
}
