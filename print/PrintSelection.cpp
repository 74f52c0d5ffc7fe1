/*
 * Works out page sets as flags indexed by page number minus one. The order's contents give the
 * enabled flags, the toggles give the on flags, and the saved text carries the on flags through
 * page names between apostrophes.
 */
#include "PrintSelection.h"

#include "PrintPages.h"

namespace
{
    // Matters for page 14: its toggle is disabled without assemblies, yet it counts here once it
    // is on.
    bool always_counts(int page)
    {
        return page == 1 || page == 2 || page == 11 || page == 12 || page == 13 || page == 14;
    }
}

KV::PageFlags KV::enabled_page_toggles(const PrintablePages& order)
{
    PageFlags enabled{};
    for (const int page : {1, 2, 11, 12, 13})
        enabled[page - 1] = true;
    enabled[3 - 1] = order.frame_parts;
    enabled[4 - 1] = order.panel_parts;
    enabled[5 - 1] = order.assemblies;
    enabled[6 - 1] = order.solid_groups;
    enabled[7 - 1] = order.plywood_groups;
    enabled[8 - 1] = order.box_rows;
    enabled[9 - 1] = order.butcher_block_groups;
    enabled[10 - 1] = order.misc_items;
    enabled[14 - 1] = order.assemblies;
    return enabled;
}

bool KV::can_print_selected(const PageFlags& on, const PageFlags& enabled)
{
    // With toggles 3 and 14 on and neither enabled, page 3 is passed over and page 14 gives true.
    for (int page = first_page; page <= last_page; ++page)
        if (on[page - 1] && (enabled[page - 1] || always_counts(page)))
            return true;
    return false;
}

std::vector<int> KV::pages_to_print(PrintButton button, const PageFlags& on)
{
    std::vector<int> pages;
    for (int page = first_page; page <= last_page; ++page)
    {
        const bool wanted = button == PrintButton::all || button == PrintButton::export_only
                            || (button == PrintButton::all_but_confirmation_and_invoice_report && page != 2 && page != 13)
                            || (button == PrintButton::confirmation_and_invoice_report && (page == 2 || page == 13))
                            || (button == PrintButton::selected && on[page - 1]);
        if (wanted)
            pages.push_back(page);
    }
    return pages;
}

std::string KV::custom_printing_text(const PageFlags& on)
{
    std::string text;
    for (int page = first_page; page <= last_page; ++page)
        if (on[page - 1])
            text += "'" + get_page_name(page) + "' ";
    return text;
}

KV::PageFlags KV::parse_custom_printing(const std::string& text)
{
    PageFlags on{};
    // Searching with both apostrophes matches whole names; order, repeats and unknown names in the
    // text make no difference. Renaming a page makes selections saved under its old name read as
    // off.
    for (int page = first_page; page <= last_page; ++page)
        on[page - 1] = text.find("'" + get_page_name(page) + "'") != std::string::npos;
    return on;
}
