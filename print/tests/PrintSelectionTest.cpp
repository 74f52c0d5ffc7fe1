// The print dialog's rules: enabled toggles, when "Print selected pages" may be pressed, the pages of
// each button and the saved selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PrintSelection.h"

namespace
{
    // Takes page numbers counted from 1, while the flags are indexed from 0: flags({1, 14}) sets
    // f[0] and f[13]. The numbers index the array directly, so they must lie within it.
    KV::PageFlags flags(std::initializer_list<int> pages)
    {
        KV::PageFlags f{};
        for (const int page : pages)
            f[page - 1] = true;
        return f;
    }
}

TEST(PrintSelection, TogglesFollowWhatTheOrderHolds)
{
    // Five pages are enabled even for an order that holds nothing; the others depend on its
    // contents.
    EXPECT_EQ(KV::enabled_page_toggles({}), flags({1, 2, 11, 12, 13}));
    KV::PrintablePages doors;
    // Three kinds of parts enable four pages: 3, 4 and 5, and with them page 14.
    doors.frame_parts = doors.panel_parts = doors.assemblies = true;
    EXPECT_EQ(KV::enabled_page_toggles(doors), flags({1, 2, 3, 4, 5, 11, 12, 13, 14}));
    KV::PrintablePages products;
    products.solid_groups = products.plywood_groups = products.box_rows = products.butcher_block_groups =
        products.misc_items = true;
    EXPECT_EQ(KV::enabled_page_toggles(products), flags({1, 2, 6, 7, 8, 9, 10, 11, 12, 13}));
}

TEST(PrintSelection, PrintSelectedNeedsAPageThatCounts)
{
    // With nothing held, page 4 is disabled and does not count by itself, but {4, 12} may be
    // printed because 12 is enabled. Page 14 counts although its toggle is disabled here too.
    const auto nothing_held = KV::enabled_page_toggles({});
    struct Case
    {
        KV::PageFlags on;
        bool can_print;
    } cases[] = {
        {flags({}), false},    {flags({1}), true},  {flags({4}), false}, {flags({4, 3, 10}), false},
        {flags({14}), true},   {flags({4, 12}), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KV::can_print_selected(c.on, nothing_held), c.can_print) << KV::custom_printing_text(c.on);
    KV::PrintablePages panels;
    panels.panel_parts = true;
    // The same selection is refused above; holding panel parts is what makes page 4 count.
    EXPECT_TRUE(KV::can_print_selected(flags({4}), KV::enabled_page_toggles(panels)));
}

TEST(PrintSelection, EachButtonPrintsItsPages)
{
    const auto on = flags({4, 14, 1});
    EXPECT_EQ(KV::pages_to_print(KV::PrintButton::all, on), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(KV::pages_to_print(KV::PrintButton::export_only, {}).size(), 14u);
    EXPECT_EQ(KV::pages_to_print(KV::PrintButton::confirmation_and_invoice_report, on), (std::vector<int>{2, 13}));
    // Together with the button before it this covers all 14 pages without overlap: 2 and 13 there,
    // the other twelve here.
    EXPECT_EQ(KV::pages_to_print(KV::PrintButton::all_but_confirmation_and_invoice_report, on),
              (std::vector<int>{1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14}));
    // Flags keep no order, so the pages come out ascending although they were given as 4, 14, 1.
    EXPECT_EQ(KV::pages_to_print(KV::PrintButton::selected, on), (std::vector<int>{1, 4, 14}));
    EXPECT_TRUE(KV::pages_to_print(KV::PrintButton::selected, {}).empty());
}

TEST(PrintSelection, TheSelectionIsSavedAsQuotedPageNames)
{
    // Each name is followed by a space, the last one included; the parser accepts the text with or
    // without that final space.
    EXPECT_EQ(KV::custom_printing_text(flags({1, 14})), "'work order' 'chopsaw fcl' ");
    EXPECT_EQ(KV::custom_printing_text(flags({})), "");
    EXPECT_EQ(KV::parse_custom_printing("'work order' 'chopsaw fcl' "), flags({1, 14}));
    EXPECT_EQ(KV::parse_custom_printing("'panel cut list' 'invoice report' 'dovetail drawer box cut list'"),
              flags({4, 8, 13}));
    // The first name has no quotes and the second lacks its closing quote, so neither sets a flag.
    EXPECT_EQ(KV::parse_custom_printing("work order 'frame cut list"), flags({})) << "names only count quoted";
    EXPECT_EQ(KV::parse_custom_printing(KV::custom_printing_text(flags({2, 3, 9, 11}))), flags({2, 3, 9, 11}));
}
