#include "ProductGroup.h"

#include <algorithm>

#include "MeasurementCallOut.h"
#include "KVLogging.h"
#include "KVLookAndFeel.h"
#include "KVPictures.h"
#include "ProductTab.h"
#include "VtlMeasurement.h"
#include "KVXKeyboard.h"

KV::ProductGroup::ProductGroup(OrderEditor& order_editor, ProductTab& owner, double dimension)
    : add_row_button(get_add_icon()), erase_button(get_clear_icon()), order(order_editor), tab(owner),
      dimension_mm(dimension), stored_dimension_mm(dimension)
{
    setTextLabelPosition(juce::Justification::centred);
    // The framework's group box lets clicks fall through to what lies below it; this one's title strip
    // opens the dimension's editor.
    setInterceptsMouseClicks(true, true);
    update_title();
    KV_LOG_DEBUG << order.get_order_id() << tab.get_values().group_log_text << Vtl::mmToText(dimension_mm, 4);

    for (auto* button : {&add_row_button, &erase_button})
    {
        addAndMakeVisible(button);
        button->addListener(this);
    }
    add_row_button.set_tab_focus_group(this);
    add_row_button.setTooltip(tab.get_values().add_row_tooltip);
    erase_button.setTooltip(erase_rows_tooltip);
    addKeyListener(this);
    layout_rows();
}

KV::ProductGroup::~ProductGroup()
{
    rows.clear();
    removeKeyListener(this);
}

void KV::ProductGroup::update_title()
{
    setText(removed ? juce::String("removed") : juce::String(title_text()));
}

std::string KV::ProductGroup::title_text()
{
    return order.format_length(dimension_mm);
}

void KV::ProductGroup::ensure_empty_row()
{
    // A stored line outside the typing limits is not complete, but waits for no typing either.
    for (const auto& row : rows)
        if (row->is_unfinished())
            return;
    // Now, not from a click posted to the message loop: keys typed ahead (CTRL+H for the next
    // group) would be handled first, and the new row's field would then open over its size editor.
    add_row();
}

void KV::ProductGroup::layout_rows()
{
    std::vector<ProductRow*> current;
    for (const auto& row : rows)
        current.push_back(row.get());
    std::vector<std::unique_ptr<ProductRow>> ordered;
    for (std::size_t i : stable_order(current, [this](ProductRow* a, ProductRow* b) { return row_before(*a, *b); }))
        ordered.push_back(std::move(rows[i]));
    rows = std::move(ordered);

    const int width = tab.get_values().width;
    int y = 20;
    for (const auto& row : rows)
    {
        row->setTopLeftPosition(5, y);
        y = row->getBottom() + 2;
    }
    juce::RelativeRectangle("10, " + juce::String(y + 3) + ", left + 20, top + 20").applyToComponent(add_row_button);
    juce::RelativeRectangle(juce::String(width - 30) + ", " + juce::String(y + 3) + ", left + 20, top + 20")
        .applyToComponent(erase_button);
    setSize(width, y + 10 + add_row_button.getHeight());
    // A click on the title opens the group's size (mouseDown).
    acts_on_click(*this, {0, 0, getWidth(), row_height});
    tab.layout_groups();
}

bool KV::ProductGroup::is_empty()
{
    for (const auto& row : rows)
        if (row->is_complete())
            return false;
    return true;
}

template <typename Doomed>
void KV::ProductGroup::erase_rows_where(Doomed doomed)
{
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&doomed](const auto& row) { return doomed(*row); }),
               rows.end());
    layout_rows();
}

void KV::ProductGroup::erase_empty_rows()
{
    // A stored line outside the typing limits is written back by a save: it is no empty row.
    erase_rows_where([](ProductRow& row) { return row.is_unfinished(); });
}

void KV::ProductGroup::erase_incomplete_rows()
{
    erase_rows_where([](ProductRow& row) { return !row.is_complete(); });
}

void KV::ProductGroup::erase_blank_rows()
{
    erase_rows_where([](ProductRow& row) { return row.line_state() == LineState::blank; });
}

void KV::ProductGroup::refresh_rows()
{
    for (const auto& row : rows)
        row->refresh();
}

std::string KV::ProductGroup::size_missing()
{
    const LengthRange range = size_range();
    if (range.holds(dimension_mm))
        return {};
    return "a " + size_name() + " from "
           + length_range_text(order.format_length(range.min_mm), order.format_length(range.max_mm));
}

void KV::ProductGroup::edit_dimension()
{
    const juce::Rectangle<int> title(0, 0, getWidth(), row_height);
    const auto entered = edit_length_in_call_out(dimension_mm, size_name(), *this, title, size_range(),
                                                 [this](const std::string& text) { return accept_dimension_text(text); });
    // A size left as it was shown stays the one the group has, exactly: read back from its text it
    // could differ in the last digit, or be made a size the product allows.
    if (entered && !entered->unchanged)
        set_dimension_text(entered->text);
    else
        focus_after_escape();
}

void KV::ProductGroup::focus_after_escape()
{
    // The dimension stays; the typing goes on where it would after a new one.
    focus_row_or_page(rows.empty() ? nullptr : rows.front().get(), tab.get_canvas());
}

std::string KV::ProductGroup::set_dimension_text(const std::string& text)
{
    tab.set_modified(true);
    const std::string taken = accept_dimension_text(text);
    double mm = 0.0;
    if (Vtl::measurementToMm(taken, mm))
        dimension_mm = mm;
    update_title();
    if (!rows.empty())
        rows.front()->focus_first_label();
    return taken;
}

KV::ProductRow& KV::ProductGroup::append_row(std::unique_ptr<ProductRow> row)
{
    rows.push_back(std::move(row));
    return *rows.back();
}

void KV::ProductGroup::close_row_editors()
{
    for (const auto& row : rows)
        row->close_editors();
}

void KV::ProductGroup::add_row()
{
    // The field being typed in, in whichever group it is, takes its text now: an editor left open
    // would hand its text over only from the message loop, where the boxes opened meanwhile hold it
    // back, and would keep the keys of the new line from moving between its fields.
    order.finish_edit();
    close_row_editors();
    tab.set_modified(true);
    ProductRow* added = &append_row(make_row());
    // A stored line outside the typing limits is not complete, but the keys typed next must not
    // overwrite it: they go to the first line still to be typed, at the latest the new one.
    const ProductRow* focused = focus_unfinished_row();
    // The row knows its place inside the group; the view scrolls to the group's place plus that.
    const ProductRow* shown = focused != nullptr ? focused : added;
    tab.setViewPosition(getX() + shown->getX(), getY() + shown->getY());
}

KV::ProductRow* KV::ProductGroup::focus_unfinished_row()
{
    ProductRow* focused = nullptr;
    for (const auto& row : rows)
        if (row->is_unfinished())
        {
            focused = row.get();
            focused->focus_first_label();
            break;
        }
    layout_rows();
    return focused;
}

void KV::ProductGroup::focus_next_line()
{
    if (const ProductRow* focused = focus_unfinished_row())
        tab.setViewPosition(getX() + focused->getX(), getY() + focused->getY());
    else
        add_row();
}

bool KV::ProductGroup::holds_lines_of(const ProductGroup& other) const
{
    return Vtl::mmApproximatelyEqual(dimension_mm, other.dimension_mm);
}

void KV::ProductGroup::erase()
{
    // CTRL+E comes from a field of the group, which the erase may delete with its row.
    const bool focus_here = hasKeyboardFocus(true);
    close_row_editors();
    tab.set_modified(true);
    if (!rows.empty())
        erase_empty_rows();
    else
    {
        removed = true;
        update_title();
        setEnabled(false);
        layout_rows();
    }
    if (focus_here || juce::Component::getCurrentlyFocusedComponent() == nullptr)
        focus_after_erase();
}

void KV::ProductGroup::focus_after_erase()
{
    // The keys go on in the group; on the tab when no row is left.
    KV::focus_after_erase(rows, isEnabled(), tab.get_canvas());
}

void KV::ProductGroup::buttonClicked(juce::Button* button)
{
    if (button == &add_row_button)
        add_row();
    else if (button == &erase_button)
        erase();
}

void KV::ProductGroup::mouseDown(const juce::MouseEvent& event)
{
    if (event.mods.isLeftButtonDown() && isEnabled() && event.eventComponent == this && event.x >= 0
        && event.x < getWidth() && event.y >= 0 && event.y < row_height)
        edit_dimension();
}

bool KV::ProductGroup::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    if (!isEnabled())
        return false;
    if (key == juce::KeyPress::createFromDescription("CTRL + E"))
    {
        erase();
        return true;
    }
    if (key == juce::KeyPress::createFromDescription("CTRL + W"))
    {
        add_row();
        return true;
    }
    return false;
}
