/*
 * Runs a tab that holds one page per door or drawer shape and passes the order's work on to the
 * pages. The constructor creates a page for each shape in list order, and from then on a page's
 * index in sub_tabs is also its index in the notebook, which the focus and page switching code
 * relies on. Loading, saving, invoicing and read-only changes go through all the pages in that
 * order. The tab itself adds what one page cannot know: which page to show, and whether the
 * quantities of all pages together are acceptable.
 */
#include "DTab.h"

#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "VtlException.h"
#include "KVXKeyboard.h"

namespace
{
    template <typename Rec>
    const std::vector<std::string>& shape_list()
    {
        // The choice is made at compile time, so each instantiation refers to the list of its own
        // kind. The order of this list becomes the order of the pages.
        if constexpr (KV::DKind<Rec>::is_door)
            return KV::door_shape_list;
        else
            return KV::drawer_shape_list;
    }

    template <typename Rec>
    const std::map<std::uint64_t, std::string>& shape_names()
    {
        if constexpr (KV::DKind<Rec>::is_door)
            return KV::door_shape_names;
        else
            return KV::drawer_shape_names;
    }

    /// The text whose first shape holding it is shown at first.
    template <typename Rec>
    const char* default_page_text()
    {
        return KV::DKind<Rec>::is_door ? "square" : "flat";
    }
}

template <typename Rec, typename Detail>
KV::DTab<Rec, Detail>::DTab(OrderEditor& order, const juce::String& name)
    : BaseTab(order, name), notebook(juce::TabbedButtonBar::TabsAtTop)
{
    juce::RelativeRectangle("0, 0, parent.right, parent.bottom").applyToComponent(canvas);
    canvas.addAndMakeVisible(notebook);
    notebook.setComponentID("tabs");

    for (const auto& shape : shape_list<Rec>())
    {
        std::uint64_t shape_id = 0;
        // The map is keyed by id, so finding a name means walking it; should a name occur twice,
        // the lowest id wins. An id of 0 stands for not found.
        for (const auto& [id, shape_name] : shape_names<Rec>())
            if (shape_name == shape)
            {
                shape_id = id;
                break;
            }
        if (shape_id == 0)
        {
            Vtl::Exception e(__PRETTY_FUNCTION__, __FILE__, __LINE__,
                             "Failed to find the database id (key) that matches the shape style name \"" + shape
                                 + "\".");
            // The error is logged and shown here. The flag is cleared before the throw because
            // throwing copies the exception, and a later change to this object would not reach the
            // copy.
            log_and_show_exception(&e, __FILE__, __LINE__);
            e.needs_reporting = false;
            throw e;
        }
        // The last argument of addTab tells the notebook not to delete the page, which stays owned
        // by sub_tabs. Both containers must grow together to keep their indexes equal.
        sub_tabs.push_back(std::make_unique<SubTab>(order, shape, shape_id));
        notebook.addTab(shape, juce::Colours::white, sub_tabs.back().get(), false);
    }
    juce::RelativeRectangle("5, 5, parent.right - 5, parent.bottom - 5").applyToComponent(notebook);
    notebook.setTabBarDepth(26);

    // Picks the first shape whose name contains the text, so "square" also finds a longer name
    // with that word in it. Without a match the notebook stays on the page it already shows.
    for (std::size_t i = 0; i < sub_tabs.size(); ++i)
        if (sub_tabs[i]->get_shape_name().find(default_page_text<Rec>()) != std::string::npos)
        {
            notebook.setCurrentTabIndex(static_cast<int>(i), true);
            break;
        }
}

template <typename Rec, typename Detail>
KV::DTab<Rec, Detail>::~DTab()
{
    // The notebook holds plain pointers to the pages, so it has to let go of them before they are
    // destroyed. The pages then go from last to first.
    notebook.clearTabs();
    while (!sub_tabs.empty())
        sub_tabs.pop_back();
}

template <typename Rec, typename Detail>
void KV::DTab<Rec, Detail>::load_order(std::uint64_t order_id)
{
    for (const auto& sub_tab : sub_tabs)
        sub_tab->try_load_order(order_id);
    // The page in view is kept when it has lines, so reloading does not pull the user away.
    // Otherwise the first page with lines comes forward: with page 2 in view but empty and lines
    // on pages 1 and 3, page 1 is shown. An order without lines leaves the view alone.
    const int current = notebook.getCurrentTabIndex();
    if (current >= 0 && current < static_cast<int>(sub_tabs.size()) && sub_tabs[current]->has_groups())
        return;
    for (std::size_t i = 0; i < sub_tabs.size(); ++i)
        if (sub_tabs[i]->has_groups())
        {
            notebook.setCurrentTabIndex(static_cast<int>(i), true);
            return;
        }
}

template <typename Rec, typename Detail>
void KV::DTab<Rec, Detail>::save_order(DBT& transaction)
{
    // All pages write into the caller's transaction, and nothing is committed here, so the caller
    // decides the fate of all of them together.
    for (const auto& sub_tab : sub_tabs)
        sub_tab->try_save_order(transaction);
}

template <typename Rec, typename Detail>
void KV::DTab<Rec, Detail>::save_order(ColumnMap& columns)
{
    for (const auto& sub_tab : sub_tabs)
        sub_tab->try_save_order(columns);
}

template <typename Rec, typename Detail>
void KV::DTab<Rec, Detail>::refresh_order()
{
    for (const auto& sub_tab : sub_tabs)
        sub_tab->try_refresh_order();
}

template <typename Rec, typename Detail>
bool KV::DTab<Rec, Detail>::has_modifications()
{
    for (const auto& sub_tab : sub_tabs)
        if (sub_tab->has_modifications())
        {
            KV_LOG_TRACE << "tab \"" << tab_name << "\" has modifications";
            return true;
        }
    return false;
}

template <typename Rec, typename Detail>
void KV::DTab<Rec, Detail>::set_read_write(bool read_write)
{
    for (const auto& sub_tab : sub_tabs)
        sub_tab->set_read_write(read_write);
    BaseTab::set_read_write(read_write);
}

template <typename Rec, typename Detail>
void KV::DTab<Rec, Detail>::set_read_only()
{
    for (const auto& sub_tab : sub_tabs)
        sub_tab->set_read_only();
    BaseTab::set_read_only();
}

template <typename Rec, typename Detail>
void KV::DTab<Rec, Detail>::tab_focus_gained()
{
    // Every page is told, not just the one in view.
    for (const auto& sub_tab : sub_tabs)
        sub_tab->tab_focus_gained();
}

template <typename Rec, typename Detail>
void KV::DTab<Rec, Detail>::focusGained(FocusChangeType cause)
{
    BaseTab::focusGained(cause);
    // The index is -1 when the notebook has no current page, hence the range check before the
    // focus is handed to the page.
    const int page = notebook.getCurrentTabIndex();
    if (page >= 0 && page < static_cast<int>(sub_tabs.size()))
        FocusOwner::to_page(sub_tabs[static_cast<std::size_t>(page)].get(), nullptr, "the tab takes the focus");
}

template <typename Rec, typename Detail>
void KV::DTab<Rec, Detail>::tab_focus_lost()
{
    for (const auto& sub_tab : sub_tabs)
        sub_tab->tab_focus_lost();
}

template <typename Rec, typename Detail>
void KV::DTab<Rec, Detail>::tab_resized()
{
    for (const auto& sub_tab : sub_tabs)
        sub_tab->tab_resized();
}

template <typename Rec, typename Detail>
void KV::DTab<Rec, Detail>::update_tab_colour()
{
    for (const auto& sub_tab : sub_tabs)
        sub_tab->update_tab_colour();
    BaseTab::update_tab_colour();
}

template <typename Rec, typename Detail>
std::optional<KV::LineProblem> KV::DTab<Rec, Detail>::check_lines()
{
    // Wraps the page's own focus action so that its page is brought forward first; the field to be
    // focused may be on a page that is hidden. The old action is moved into the new one, which
    // also holds this tab's pointer and must therefore not be called after the tab is gone.
    const auto on_page = [this](std::size_t i, LineProblem problem) {
        const int index = static_cast<int>(i);
        problem.focus = [this, index, focus = std::move(problem.focus)] {
            notebook.setCurrentTabIndex(index);
            focus();
        };
        return problem;
    };
    // The first problem in page order is returned, and the quantities are examined only once every
    // page has passed its own check.
    for (std::size_t i = 0; i < sub_tabs.size(); ++i)
        if (auto problem = sub_tabs[i]->check_lines())
            return on_page(i, std::move(*problem));
    return check_quantities();
}

template <typename Rec, typename Detail>
std::optional<KV::LineProblem> KV::DTab<Rec, Detail>::check_quantities()
{
    // The two vectors run in parallel: entry k of one belongs to entry k of the other. With
    // quantities 3 and 5 on page 0 and 7 on page 1, an overflow reported at index 2 leads back to
    // page 1. The pages are checked as one list because a single page cannot see what the others
    // add to the total.
    std::vector<std::int32_t> quantities;
    std::vector<std::pair<std::size_t, typename SubTab::QuantityLine>> lines;
    for (std::size_t i = 0; i < sub_tabs.size(); ++i)
        for (auto& line : sub_tabs[i]->quantity_lines())
        {
            quantities.push_back(line.quantity);
            lines.emplace_back(i, std::move(line));
        }
    const auto overflow = quantity_overflow(quantities);
    if (!overflow)
        return std::nullopt;
    const auto& [page, line] = lines[overflow->index];
    LineProblem problem = line.refusal(overflow->above);
    const int index = static_cast<int>(page);
    problem.focus = [this, index, focus = std::move(problem.focus)] {
        notebook.setCurrentTabIndex(index);
        focus();
    };
    return problem;
}

// The check comes before the loop, so a refusal is thrown before any page has written to the
// invoice.
template <typename Rec, typename Detail>
void KV::DTab<Rec, Detail>::rebuild_invoice(DBT& transaction, std::uint64_t invoice_id, bool retail_sale)
{
    // The order's piece count of the kind must hold the pieces, or the invoice cannot be recorded.
    if (const auto problem = check_quantities())
        throw LineRefused(VTL_HERE, problem->text);
    for (const auto& sub_tab : sub_tabs)
        sub_tab->rebuild_invoice(transaction, invoice_id, retail_sale);
}

template <typename Rec, typename Detail>
void KV::DTab<Rec, Detail>::remember_save_ids()
{
    BaseTab::remember_save_ids();
    for (const auto& sub_tab : sub_tabs)
        sub_tab->remember_save_ids();
}

template <typename Rec, typename Detail>
void KV::DTab<Rec, Detail>::restore_save_ids()
{
    BaseTab::restore_save_ids();
    for (const auto& sub_tab : sub_tabs)
        sub_tab->restore_save_ids();
}

template <typename Rec, typename Detail>
void KV::DTab<Rec, Detail>::tab_name_right_clicked()
{
    if (!has_groups())
        return;
    juce::PopupMenu menu;
    menu.addItem(1, "remove all " + tab_name);
    // The menu returns 0 when it is dismissed, so only an actual choice of item 1 removes
    // anything.
    if (menu.show() == 1)
        remove_all();
}

template <typename Rec, typename Detail>
void KV::DTab<Rec, Detail>::remove_all()
{
    if (!has_groups())
        return;
    KV_LOG_INFO << "removing all " << tab_name << " entries";
    // Pages that were already empty are marked as modified too. No stored row is touched here; the
    // removal reaches the database with a later save.
    for (const auto& sub_tab : sub_tabs)
    {
        sub_tab->clear_rows();
        sub_tab->layout_groups();
        sub_tab->set_modified(true);
    }
}

template <typename Rec, typename Detail>
void KV::DTab<Rec, Detail>::write_html(std::ostream& html)
{
    for (const auto& sub_tab : sub_tabs)
        sub_tab->write_html(html);
}

template <typename Rec, typename Detail>
void KV::DTab<Rec, Detail>::summarize_square_footage(std::map<std::string, double>& summary)
{
    // All pages add to the same map, so the caller's existing entries are passed along from page
    // to page.
    for (const auto& sub_tab : sub_tabs)
        sub_tab->summarize_square_footage(summary);
}

template <typename Rec, typename Detail>
bool KV::DTab<Rec, Detail>::has_groups() const
{
    for (const auto& sub_tab : sub_tabs)
        if (sub_tab->has_groups())
            return true;
    return false;
}

template <typename Rec, typename Detail>
bool KV::DTab<Rec, Detail>::has_mullions()
{
    for (const auto& sub_tab : sub_tabs)
        if (sub_tab->has_mullions())
            return true;
    return false;
}

template <typename Rec, typename Detail>
void KV::DTab<Rec, Detail>::restrict_rails_and_stiles(const std::vector<double>& widths_mm)
{
    for (const auto& sub_tab : sub_tabs)
        sub_tab->restrict_rails_and_stiles(widths_mm);
}

template <typename Rec, typename Detail>
void KV::DTab<Rec, Detail>::set_default_rails_and_stiles(const RailsStilesRec& record)
{
    // An all-zero record has no width to offer as a default, so the pages are left untouched.
    if (record.is_zero())
        return;
    for (const auto& sub_tab : sub_tabs)
    {
        // A page with lines keeps the sizes they were entered with; a shape without a frame keeps none.
        if (sub_tab->has_groups() || sub_tab->get_rails_and_stiles().is_zero())
            continue;
        sub_tab->set_default_rails_and_stiles(record);
    }
}

template <typename Rec, typename Detail>
std::vector<std::pair<std::string, bool>> KV::DTab<Rec, Detail>::page_states() const
{
    std::vector<std::pair<std::string, bool>> pages;
    // The entries are in page order, so a position in this list can be given to show_page.
    for (const auto& sub_tab : sub_tabs)
        pages.emplace_back(sub_tab->get_shape_name(), sub_tab->has_groups());
    return pages;
}

template <typename Rec, typename Detail>
void KV::DTab<Rec, Detail>::show_page(int index)
{
    // An index outside the notebook is ignored and the current page stays.
    if (index >= 0 && index < notebook.getNumTabs())
        notebook.setCurrentTabIndex(index, true);
}

// The member functions are defined in this source file, so the tab can be linked only for these
// two pairs of record types.
template class KV::DTab<KV::DoorRec, KV::DoorDetailRec>;
template class KV::DTab<KV::DrawerRec, KV::DrawerDetailRec>;
