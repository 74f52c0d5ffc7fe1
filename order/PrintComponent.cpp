#include "PrintComponent.h"

#include <algorithm>

#include "CallOut.h"
#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVLogging.h"
#include "KVReport.h"
#include "OrderBubble.h"
#include "OrderComponent.h"
#include "OrderPrintRun.h"
#include "PageExport.h"
#include "PlaceChildren.h"
#include "PrintPages.h"
#include "VtlException.h"

namespace
{
    constexpr const char* custom_printing = "CustomPrinting";
    constexpr const char* click_handler = "KV::PrintComponent::buttonClicked";

    KV::PrintablePages printable_pages(KV::OrderComponent& order)
    {
        KV::PrintablePages pages;
        pages.frame_parts = order.frame_tab.has_parts();
        pages.panel_parts = order.panel_tab.has_parts();
        pages.assemblies = order.assembly_list.has_assemblies();
        pages.solid_groups = order.solid_tab.has_groups();
        pages.plywood_groups = order.plywood_tab.has_groups();
        pages.box_rows = order.box_cutlist_tab.has_rows();
        pages.butcher_block_groups = order.butcher_block_tab.has_groups();
        pages.misc_items = order.misc_tab.has_items();
        return pages;
    }
}

KV::PrintComponent::PrintComponent(OrderComponent& owner) : juce::GroupComponent("print", "print"), owner(&owner)
{
    setTextLabelPosition(juce::Justification::centred);
    setSize(320, 575);
    for (int page = first_page; page <= last_page; ++page)
        page_toggles[page - 1].setButtonText(get_page_name(page));
    auto& t = page_toggles;
    place_children(*this, {
        {print_all, "A", "10, 20, left+300, top+24", ""},
        {print_confirmation, "B", "A.left, A.bottom+5, A.right, top+24", ""},
        {print_all_but_confirmation, "C", "A.left, B.bottom+5, A.right, top+24", ""},
        {custom, "D", "A.left, C.bottom+5, A.right, 526", ""},
        {t[0], "E", "A.left+10, C.bottom+20, D.right-10, top+24", ""},
        {t[1], "F", "E.left, E.bottom+2, E.right, top+24", ""},
        {t[2], "G", "F.left, F.bottom+2, F.right, top+24", ""},
        {t[3], "H", "G.left, G.bottom+2, G.right, top+24", ""},
        {t[4], "I", "H.left, H.bottom+2, H.right, top+24", ""},
        {t[5], "J", "I.left, I.bottom+2, I.right, top+24", ""},
        {t[6], "K", "J.left, J.bottom+2, J.right, top+24", ""},
        {t[7], "L", "K.left, K.bottom+2, K.right, top+24", ""},
        {t[8], "M", "L.left, L.bottom+2, L.right, top+24", ""},
        {t[9], "N", "M.left, M.bottom+2, M.right, top+24", ""},
        {t[10], "O", "N.left, N.bottom+2, N.right, top+24", ""},
        {t[11], "P", "O.left, O.bottom+2, O.right, top+24", ""},
        {t[12], "Q", "P.left, P.bottom+2, P.right, top+24", ""},
        {t[13], "R", "Q.left, Q.bottom+2, Q.right, top+24", ""},
        {print_selected, "S", "E.left, R.bottom+5, E.right, top+24", ""},
        {export_only, "T", "A.left, D.bottom+8, A.right, top+24", ""},
    });
    for (auto* button : {&print_all, &print_confirmation, &print_all_but_confirmation, &print_selected, &export_only})
        button->addListener(this);
    for (auto& toggle : page_toggles)
        toggle.addListener(this);

    const std::string saved = config != nullptr ? config->get_string(custom_printing, "").toStdString() : std::string();
    const auto on = parse_custom_printing(saved);
    for (int page = first_page; page <= last_page; ++page)
        if (on[page - 1])
            page_toggles[page - 1].setToggleState(true, juce::sendNotificationSync);

    // A toggle the order has nothing for keeps its saved state, only greyed.
    const auto enabled = enabled_page_toggles(printable_pages(owner));
    for (int page = first_page; page <= last_page; ++page)
        page_toggles[page - 1].setEnabled(enabled[page - 1]);

    buttonClicked(nullptr);
}

KV::PrintComponent::~PrintComponent()
{
    if (config != nullptr)
        config->set_string(custom_printing, juce::String::fromUTF8(custom_printing_text(get_toggled_pages()).c_str()));
}

KV::PageFlags KV::PrintComponent::get_toggled_pages() const
{
    PageFlags on{};
    for (int page = first_page; page <= last_page; ++page)
        on[page - 1] = page_toggles[page - 1].getToggleState();
    return on;
}

KV::PageFlags KV::PrintComponent::get_enabled_pages() const
{
    PageFlags enabled{};
    for (int page = first_page; page <= last_page; ++page)
        enabled[page - 1] = page_toggles[page - 1].isEnabled();
    return enabled;
}

void KV::PrintComponent::buttonClicked(juce::Button* button)
{
    print_selected.setEnabled(can_print_selected(get_toggled_pages(), get_enabled_pages()));

    PrintButton kind;
    if (button == &print_all)
        kind = PrintButton::all;
    else if (button == &print_confirmation)
        kind = PrintButton::confirmation_and_invoice_report;
    else if (button == &print_all_but_confirmation)
        kind = PrintButton::all_but_confirmation_and_invoice_report;
    else if (button == &print_selected)
        kind = PrintButton::selected;
    else if (button == &export_only)
        kind = PrintButton::export_only;
    else
        return;
    const auto pages = pages_to_print(kind, get_toggled_pages());
    if (pages.empty())
        return;

    bool outcome = false;
    try
    {
        outcome = print_pages(pages, kind == PrintButton::export_only);
    }
    catch (...)
    {
        // The database layer has shown its own failures; the dialog stays open for another try.
        KV_LOG_ERROR << owner->get_order_id() << ": the print run failed: "
                     << current_failure(click_handler, __FILE__, __LINE__).describe();
    }
    if (outcome)
        close_call_out(*this, 0);
}

bool KV::PrintComponent::print_pages(const std::vector<int>& pages, bool only_export)
{
    DatabaseAccess& database = program_database();
    const std::uint64_t order_id = owner->get_order_id();
    const std::string folder = get_html_export_path();

    DBT transaction(database, "print order");
    OrderPrintRun::Hooks hooks;
    hooks.add_history = [this, &transaction](const std::string& description) {
        owner->history_tab.add_history_event(transaction, "printed", description);
    };
    hooks.notify = [this](const std::string& text) {
        show_order_bubble(owner->pbprint, juce::String::fromUTF8(text.c_str()));
    };
    OrderPrintRun run(order_id, folder, read_print_settings(), hooks);
    const bool chopsaw_chosen = std::find(pages.begin(), pages.end(), chopsaw_page) != pages.end();
    bool outcome = run.take_export(export_order_pages(transaction, *owner, folder), pages,
                                   chopsaw_chosen ? prepare_chopsaw_folder() : std::string());

    if (only_export)
    {
        outcome = open_html_export_folder(folder) && outcome;
        transaction.abort();
        return outcome;
    }
    for (const int page : pages)
        outcome = run.print_order_page(page) && outcome;
    transaction.commit();
    owner->history_tab.load_order(order_id);
    return outcome;
}
