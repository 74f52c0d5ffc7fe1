// The statements and texts of the later kv-admin tabs (defaults, misc items, shapes, shop floor,
// images, barcode sheets), without a window or a database.
#include <gtest/gtest.h>

#include "AdminTabDefaultValues.h"

namespace
{
    using namespace KVAdmin;

    std::string double_apostrophes(const std::string& text)
    {
        std::string out;
        for (const char c : text)
        {
            out += c;
            if (c == '\'')
                out += '\'';
        }
        return out;
    }
    const Escape esc = double_apostrophes;
}

TEST(AdminDefaultValues, WritesIdsPercentagesAndTextsOfEveryRow)
{
    const struct
    {
        DefaultValuesTexts typed;
        std::string expected;
    } cases[] = {
        {{"12", "", "abc", "12abc", "-3", " 7", "0", "9", "13", "", "5.5%", "R'1", "", "x"},
         "UPDATE kelvane.default_values SET customers_id=12, wood_types_id=NULL, finish_types_id=NULL, "
         "finish_details_id=12, frame_profiles_id=-3, panel_profiles_id=7, outside_profiles_id=NULL, "
         "misc_items_id=9, gst=13.000000, hst=0.000000, pst=5.500000, gst_number='R''1', hst_number='', "
         "pst_number='x'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(build_default_values_update(esc, c.typed), c.expected);
}
