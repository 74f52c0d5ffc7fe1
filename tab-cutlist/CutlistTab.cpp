/*
 * Keeps a cut-list tab in step with the saved order in three steps: recalculate, hand the parts to
 * the shared assembly list, then draw. A derived recalculate is expected to ask
 * needs_recalculation first and to report its result through recalculated_at, which makes the next
 * hand-over run. The drawing helpers pass x, y and row_bottom along by reference, so clear_canvas
 * has to come first and fit_canvas last.
 */
#include "CutlistTab.h"

#include "GroupboxLabel.h"
#include "KVLogging.h"
#include "KVLookAndFeel.h"

KV::CutlistTab::CutlistTab(OrderEditor& editor, CutlistOwner& owner_, const juce::String& name)
    : BaseTab(editor, name), owner(owner_)
{
}

KV::CutlistTab::~CutlistTab()
{
    // The canvas does not own the labels and boxes created with new, so they have to be deleted
    // here.
    canvas.deleteAllChildren();
}

void KV::CutlistTab::load_order(std::uint64_t)
{
    // Set before anything can throw: the flag stays on after a failure or when no group box is
    // drawn.
    set_needs_attention(true);
    recalculate(owner.get_order_ids());
    hand_over_parts();
    rebuild_tab();
}

void KV::CutlistTab::refresh_order()
{
    load_order(owner.get_order_id());
}

void KV::CutlistTab::tab_focus_gained()
{
    load_order(owner.get_order_id());
}

void KV::CutlistTab::tab_resized()
{
    rebuild_tab();
}

std::string KV::CutlistTab::last_updated_text(const OrderIds& order_ids)
{
    if (order_ids.orders_row.empty())
        return "";
    return order_ids.orders_row[0]["last_updated"].as<std::string>("");
}

KV::RailsStilesRec KV::CutlistTab::group_rails_and_stiles(const pqxx::row& group_row)
{
    return RailsStilesRec(group_row["rails_and_stiles_id"].as<std::uint64_t>(0));
}

bool KV::CutlistTab::needs_recalculation(const OrderIds& order_ids, const std::string& stamp) const
{
    if (order_ids.id == 0)
        return false;
    // An empty stamp cannot show that nothing changed, so it always leads to a new reading.
    if (recalculated && !stamp.empty() && stamp == last_update)
    {
        KV_LOG_TRACE << order_ids.id << ": " << tab_name << ": nothing has changed, last update timestamp is still "
                     << stamp;
        return false;
    }
    return true;
}

void KV::CutlistTab::recalculated_at(const std::string& stamp, std::vector<CutlistAddition> new_additions)
{
    last_update = stamp;
    recalculated = true;
    additions = std::move(new_additions);
    handed_over = false;
}

void KV::CutlistTab::hand_over_parts()
{
    auto& list = owner.get_assembly_list();
    // A changed clear count means that the list was emptied after the last hand-over and needs the
    // parts again.
    if (handed_over && handed_at_clear_count == list.get_clear_count())
        return;
    for (const auto& addition : additions)
        addition.apply(list);
    handed_over = true;
    handed_at_clear_count = list.get_clear_count();
}

void KV::CutlistTab::clear_canvas(int& x, int& y, int& row_bottom)
{
    canvas.deleteAllChildren();
    x = y = row_bottom = 10;
}

void KV::CutlistTab::show_message(const std::string& message, int x, int& y, int& row_bottom)
{
    auto* label = new juce::Label();
    label->setText(message, juce::dontSendNotification);
    canvas.addAndMakeVisible(label);
    const int bottom = y + 2 * row_height;
    // The last two values are the right and bottom edges, not a width and height, so the bottom is
    // worked out from y.
    juce::RelativeRectangle(std::to_string(x) + ", " + std::to_string(y) + ", parent.width, " + std::to_string(bottom))
        .applyToComponent(*label);
    y = row_bottom = bottom + 10;
}

void KV::CutlistTab::fit_canvas(int row_bottom)
{
    juce::RelativeRectangle("0, 0, parent.width, " + std::to_string(row_bottom)).applyToComponent(canvas);
}

void KV::CutlistTab::add_group_labels(const CutlistMap& group, const std::string& group_name, int rounding_mode, int& x,
                                      int& y, int& row_bottom, bool new_row_after)
{
    int available = 0;
    if (auto* parent = getParentComponent())
        available = parent->getWidth();
    else if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        available = display->totalArea.getWidth();

    // Goes backwards because the map is sorted in ascending order.
    for (auto entry = group.rbegin(); entry != group.rend(); ++entry)
    {
        set_needs_attention(false);
        auto* box = new GroupboxLabel(group_name + ":  ", entry->first, entry->second, rounding_mode);
        box->setTopLeftPosition(x, y);
        x += box->getWidth() + 5;
        if (row_bottom < y + box->getHeight())
            row_bottom = y + box->getHeight() + 5;
        canvas.addAndMakeVisible(box);
        // This box's width stands in for the next one's: at x = 700 after a box of 200, an
        // available width of 900 starts a new row.
        if (x + box->getWidth() + 5 > available)
        {
            x = 10;
            y = row_bottom;
        }
    }
    if (new_row_after && !group.empty())
    {
        x = 10;
        y = row_bottom;
    }
}
