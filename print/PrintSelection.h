#pragma once
#include <array>
#include <string>
#include <vector>

// The print dialog's rules without its window: which page toggles an order enables, which pages each
// button prints, and the saved selection of pages (setting CustomPrinting). Plain code, any thread.
namespace KV
{
    /// One flag per page type, index 0 for page 1.
    using PageFlags = std::array<bool, 14>;

    /// What the order holds that decides whether its cut-list and list pages can have content.
    struct PrintablePages
    {
        bool frame_parts = false;   // frame cut list
        bool panel_parts = false;   // panel cut list
        bool assemblies = false;    // assembly list and chop-saw file
        bool solid_groups = false;
        bool plywood_groups = false;
        bool box_rows = false;      // dovetail drawer box cut list
        bool butcher_block_groups = false;
        bool misc_items = false;
    };

    /// The enabled page toggles: pages 1, 2, 11, 12 and 13 always; the others by what the order holds.
    PageFlags enabled_page_toggles(const PrintablePages& order);

    /// Whether "Print selected pages" may be pressed: a toggle that is on counts when it is enabled, and
    /// the toggles of pages 1, 2, 11, 12, 13 and 14 count whenever they are on.
    bool can_print_selected(const PageFlags& on, const PageFlags& enabled);

    /// The dialog's buttons that print or export.
    enum class PrintButton
    {
        all,
        confirmation_and_invoice_report,
        all_but_confirmation_and_invoice_report,
        selected,
        export_only,
    };

    /// The pages a button prints, in ascending order; "selected" gives every page whose toggle is on,
    /// enabled or not.
    std::vector<int> pages_to_print(PrintButton button, const PageFlags& on);

    /// CustomPrinting of the toggles that are on: "'work order' 'chopsaw fcl' ".
    std::string custom_printing_text(const PageFlags& on);
    /// The toggles a CustomPrinting text turns on: each page whose name stands in it between apostrophes.
    PageFlags parse_custom_printing(const std::string& text);
}
