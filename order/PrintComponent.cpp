#include "PrintComponent.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "BackgroundPrint.h"
#include "CallOut.h"
#include "KVConfig.h"
#include "KVConnectionLoss.h"
#include "KVDatabaseAccess.h"
#include "KVDialogs.h"
#include "KVLogging.h"
#include "KVReport.h"
#include "KVUnaskedBoxes.h"
#include "OrderBubble.h"
#include "OrderComponent.h"
#include "OrderPrintRun.h"
#include "OrderTexts.h"
#include "PageExport.h"
#include "PlaceChildren.h"
#include "PrintPages.h"
#include "VtlException.h"

namespace
{
    /// A print run whose commands are still going, and the dialog that shows it.
    struct ActiveRun
    {
        std::unique_ptr<KV::BackgroundPrint> worker;
        juce::Component::SafePointer<KV::PrintComponent> dialog;
    };

    /// The runs still going, by order id; one per order at most. Message thread only. Whatever is left
    /// when the program ends is stopped and waited for then.
    std::map<std::uint64_t, ActiveRun>& active_runs()
    {
        static std::map<std::uint64_t, ActiveRun> runs;
        return runs;
    }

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
    // Two columns, so that the dialog with its call-out fits the main window at its least size: the
    // three print buttons and the export on the left, the page toggles and "Print selected pages" in
    // the custom group on the right.
    setSize(570, 350);
    for (int page = first_page; page <= last_page; ++page)
        page_toggles[page - 1].setButtonText(get_page_name(page));
    auto& t = page_toggles;
    place_children(*this, {
        {print_all, "A", "10, 20, left+290, top+24", ""},
        {print_confirmation, "B", "A.left, A.bottom+5, A.right, top+24", ""},
        {print_all_but_confirmation, "C", "A.left, B.bottom+5, A.right, top+24", ""},
        {custom, "D", "A.right+10, 12, left+250, 344", ""},
        {t[0], "E", "D.left+10, D.top+18, D.right-10, top+20", ""},
        {t[1], "F", "E.left, E.bottom, E.right, top+20", ""},
        {t[2], "G", "F.left, F.bottom, F.right, top+20", ""},
        {t[3], "H", "G.left, G.bottom, G.right, top+20", ""},
        {t[4], "I", "H.left, H.bottom, H.right, top+20", ""},
        {t[5], "J", "I.left, I.bottom, I.right, top+20", ""},
        {t[6], "K", "J.left, J.bottom, J.right, top+20", ""},
        {t[7], "L", "K.left, K.bottom, K.right, top+20", ""},
        {t[8], "M", "L.left, L.bottom, L.right, top+20", ""},
        {t[9], "N", "M.left, M.bottom, M.right, top+20", ""},
        {t[10], "O", "N.left, N.bottom, N.right, top+20", ""},
        {t[11], "P", "O.left, O.bottom, O.right, top+20", ""},
        {t[12], "Q", "P.left, P.bottom, P.right, top+20", ""},
        {t[13], "R", "Q.left, Q.bottom, Q.right, top+20", ""},
        {print_selected, "S", "E.left, R.bottom+4, E.right, top+24", ""},
        {export_only, "T", "A.left, C.bottom+13, A.right, top+24", ""},
    });
    // Tab goes down the left column, then down the custom group.
    int focus_order = 1;
    for (auto* button : {&print_all, &print_confirmation, &print_all_but_confirmation, &export_only})
        button->setExplicitFocusOrder(focus_order++);
    for (auto& toggle : page_toggles)
        toggle.setExplicitFocusOrder(focus_order++);
    print_selected.setExplicitFocusOrder(focus_order);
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

    // A dialog opened again while its order's pages still print shows that run's end.
    if (auto found = active_runs().find(owner.get_order_id()); found != active_runs().end())
        found->second.dialog = this;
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

void KV::PrintComponent::update_buttons()
{
    const bool idle = active_runs().count(owner->get_order_id()) == 0;
    for (auto* button : {&print_all, &print_confirmation, &print_all_but_confirmation, &export_only})
        button->setEnabled(idle);
    print_selected.setEnabled(idle && can_print_selected(get_toggled_pages(), get_enabled_pages()));
}

bool KV::PrintComponent::is_printing(std::uint64_t order_id)
{
    return active_runs().count(order_id) != 0;
}

void KV::PrintComponent::stop_printing(std::uint64_t order_id)
{
    if (auto found = active_runs().find(order_id); found != active_runs().end())
    {
        KV_LOG_INFO << order_id << ": stopping the order's print run";
        found->second.worker->stop();
    }
}

void KV::PrintComponent::buttonClicked(juce::Button* button)
{
    update_buttons();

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
    if (pages.empty() || is_printing(owner->get_order_id()))
        return;

    try
    {
        start_run(pages, kind == PrintButton::export_only);
    }
    catch (...)
    {
        // The database layer has shown its own failures; the dialog stays open for another try.
        KV_LOG_ERROR << owner->get_order_id() << ": the print run failed: "
                     << current_failure(click_handler, __FILE__, __LINE__).describe();
    }
    update_buttons();
}

void KV::PrintComponent::start_run(const std::vector<int>& pages, bool only_export)
{
    const std::uint64_t order_id = owner->get_order_id();
    const std::string folder = get_html_export_path();
    juce::Component::SafePointer<OrderComponent> editor(owner);

    OrderPrintRun::Hooks hooks;
    hooks.notify = [editor](const std::string& text) {
        if (editor != nullptr)
            show_order_bubble(editor->pbprint, juce::String::fromUTF8(text.c_str()));
    };
    auto run = std::make_shared<OrderPrintRun>(order_id, folder, read_print_settings(), hooks);
    ExportedPages exported;
    // A lost connection is told as what it means here: nothing was printed.
    std::optional<ConnectionLossCatch> loss(std::in_place);
    try
    {
        // The page writers only read; the transaction ends before any file is copied or printed.
        DBT transaction(program_database(), "print order");
        exported = export_order_pages(transaction, *owner, folder);
        transaction.abort();
    }
    catch (...)
    {
        if (!loss->lost() && !is_connection_loss(current_failure("KV::PrintComponent::start_run", __FILE__, __LINE__)))
            throw;
        loss.reset();
        KV_LOG_ERROR << order_id << ": not printed: the connection to the database was lost while the pages were made";
        show_message_box(BoxIcon::warning, juce::String(not_printed_lost_title(order_id)),
                         juce::String(not_printed_lost_text(order_id)), this);
        return;
    }
    loss.reset();
    const bool chopsaw_chosen = std::find(pages.begin(), pages.end(), chopsaw_page) != pages.end();
    const bool export_ok = run->take_export(exported, pages, chopsaw_chosen ? prepare_chopsaw_folder() : std::string());

    ActiveRun active;
    active.dialog = this;
    BackgroundPrint::Callbacks callbacks;
    callbacks.page_started = [editor](const std::string& name) {
        if (editor != nullptr)
            editor->set_progress("Print " + name);
    };
    callbacks.finished = [order_id, run, editor, export_ok, only_export](const BackgroundPrint::Report& report) {
        // Taken out first: destroying it waits for the thread, which has posted this as its last act.
        auto node = active_runs().extract(order_id);
        const juce::Component::SafePointer<PrintComponent> dialog = node.empty() ? nullptr : node.mapped().dialog;
        node = {};
        bool outcome = export_ok && !report.stopped
                       && (only_export ? report.folder_opened : report.queue == PrintQueue::ready);
        // A run given up as its order closed says nothing of the print system: nobody waits for it.
        if (report.queue == PrintQueue::missing && !report.given_up)
            run->report_no_printer();
        else if (report.queue == PrintQueue::silent && !report.given_up)
            run->report_no_answer();
        if (report.stopped)
            KV_LOG_INFO << order_id << ": the print run was stopped";
        if (!only_export)
        {
            // A lost connection is told as what it means here: the pages went out, their rows did not.
            std::optional<ConnectionLossCatch> loss(std::in_place);
            try
            {
                // Open only as long as the rows take: the order's lock is not asked, as a read-only
                // order may be printed too.
                DBT transaction(program_database(), "print order");
                outcome = run->record(report.pages,
                                      [&transaction, order_id](const std::string& description) {
                                          HistoryTab::add_order_event(transaction, order_id, "printed", description);
                                      })
                          && outcome;
                transaction.commit();
                if (editor != nullptr)
                    editor->history_tab.load_order(order_id);
            }
            catch (...)
            {
                outcome = false;
                const auto failure = current_failure(click_handler, __FILE__, __LINE__);
                KV_LOG_ERROR << order_id << ": the print run failed: " << failure.describe();
                const bool lost = loss->lost() || is_connection_loss(failure);
                loss.reset();
                if (lost)
                    show_unasked_box(BoxIcon::warning, juce::String(printed_rows_lost_title(order_id)),
                                     juce::String(printed_rows_lost_text(order_id)));
            }
        }
        if (editor != nullptr)
            editor->set_progress("");
        if (dialog != nullptr)
        {
            dialog->update_buttons();
            if (outcome)
                close_call_out(*dialog, 0);
        }
    };
    active.worker = std::make_unique<BackgroundPrint>(run, pages, only_export, folder, std::move(callbacks));
    active_runs()[order_id] = std::move(active);
}
