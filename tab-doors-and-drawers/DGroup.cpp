#include "DGroup.h"

#include <algorithm>

#include "DGroupClipboard.h"
#include "DoorAndDrawerBaseTab.h"
#include "KVLookAndFeel.h"
#include "OrderBubble.h"
#include "KVLogging.h"
#include "KVLookAndFeel.h"
#include "KVPictures.h"
#include "MeasurementCallOut.h"
#include "VtlMeasurement.h"
#include "KVXKeyboard.h"

template <typename Rec, typename Detail>
KV::DGroup<Rec, Detail>::DGroup(OrderEditor& order_editor, SubTab& owner, double height_mm)
    : model(height_mm), add_button(get_add_icon()), copy_button(get_copy_icon()), paste_button(get_paste_icon()),
      erase_button(get_clear_icon()), order(order_editor), sub_tab(owner)
{
    setTextLabelPosition(juce::Justification::centred);
    // The framework's group box lets clicks fall through to what lies below it; this one's title strip
    // opens the height editor.
    setInterceptsMouseClicks(true, true);
    update_title();
    KV_LOG_DEBUG << order.get_order_id() << ": creating a new DGroup for height=" << Vtl::mmToText(height_mm, 4);

    const std::pair<ImagePushbutton*, const char*> buttons[] = {
        {&add_button, "A"}, {&copy_button, "B"}, {&paste_button, "C"}, {&erase_button, "D"}};
    for (const auto& [button, id] : buttons)
    {
        addAndMakeVisible(button);
        button->setComponentID(id);
        button->addListener(this);
    }
    add_button.setTooltip("Add new width. \tCTRL+W");
    copy_button.setTooltip("Copy rows.");
    paste_button.setTooltip("Paste rows.");
    erase_button.setTooltip("Erase empty rows. \tCTRL+E");
    addKeyListener(this);
    layout_rows();
    add_button.set_tab_focus_group(this);
}

template <typename Rec, typename Detail>
KV::DGroup<Rec, Detail>::~DGroup()
{
    delete_rows(std::move(rows));
}

template <typename Rec, typename Detail>
void KV::DGroup<Rec, Detail>::delete_rows(std::vector<std::unique_ptr<Row>> doomed)
{
    const juce::ScopedValueSetter<bool> quiet(closing, true);
    doomed.clear();
}

template <typename Rec, typename Detail>
void KV::DGroup<Rec, Detail>::update_title()
{
    setText(model.removed ? juce::String("removed") : juce::String(order.format_length(model.height_mm)));
}

template <typename Rec, typename Detail>
void KV::DGroup<Rec, Detail>::ensure_empty_row()
{
    // A stored line outside the typing limits is not complete, but waits for no typing either.
    for (const auto& row : rows)
        if (row->is_unfinished())
        {
            // A width left without any length (only text the row did not know, whose bubble is
            // showing) is still being typed: the typing goes back there, not into the buttons.
            if (!row->width.is_valid(false))
                row->focus_width_label();
            return;
        }
    // Now, not from a click posted to the message loop: keys typed ahead (CTRL+H for the next
    // group) would be handled first, and the new row's field would then open over its size editor.
    add_row();
}

template <typename Rec, typename Detail>
void KV::DGroup<Rec, Detail>::layout_rows()
{
    std::vector<double> widths;
    for (const auto& row : rows)
        widths.push_back(row->model.record.width_mm);
    std::vector<std::unique_ptr<Row>> ordered;
    for (std::size_t i : DGroupModel::width_order(widths))
        ordered.push_back(std::move(rows[i]));
    rows = std::move(ordered);

    int y = 20;
    for (const auto& row : rows)
    {
        row->setTopLeftPosition(5, y);
        y += row->getHeight() + 2;
    }
    add_button.setBounds(10, y + 3, 20, 20);
    copy_button.setBounds(add_button.getRight() + 10, add_button.getY(), 20, 20);
    paste_button.setBounds(copy_button.getRight() + 10, add_button.getY(), 20, 20);
    erase_button.setBounds(paste_button.getRight() + 10, add_button.getY(), 20, 20);
    setSize(DGroupModel::width, y + 3 + add_button.getHeight() + 8);
    // A click on the title opens the group's size (mouseDown).
    acts_on_click(*this, {0, 0, getWidth(), row_height});
    copy_button.setVisible(!is_empty());
    sub_tab.layout_groups();
}

template <typename Rec, typename Detail>
std::vector<const KV::DRowModel<Rec>*> KV::DGroup<Rec, Detail>::row_models() const
{
    std::vector<const DRowModel<Rec>*> models;
    for (const auto& row : rows)
        models.push_back(&row->model);
    return models;
}

template <typename Rec, typename Detail>
bool KV::DGroup<Rec, Detail>::is_empty()
{
    if (!model.is_height_set())
        return true;
    for (const auto& row : rows)
        if (row->is_complete())
            return false;
    return true;
}

template <typename Rec, typename Detail>
template <typename Doomed>
void KV::DGroup<Rec, Detail>::erase_rows_where(Doomed doomed)
{
    std::vector<std::unique_ptr<Row>> kept, gone;
    for (auto& row : rows)
        (doomed(*row) ? gone : kept).push_back(std::move(row));
    rows = std::move(kept);
    delete_rows(std::move(gone));
    layout_rows();
}

template <typename Rec, typename Detail>
void KV::DGroup<Rec, Detail>::erase_empty_rows()
{
    // A stored line outside the typing limits is written back by a save: it is no empty row.
    erase_rows_where([](Row& row) { return row.is_unfinished(); });
}

template <typename Rec, typename Detail>
void KV::DGroup<Rec, Detail>::erase_incomplete_rows()
{
    erase_rows_where([](Row& row) { return !row.is_complete(); });
}

template <typename Rec, typename Detail>
void KV::DGroup<Rec, Detail>::erase_blank_rows()
{
    erase_rows_where([](Row& row) { return row.line_state() == LineState::blank; });
}

template <typename Rec, typename Detail>
void KV::DGroup<Rec, Detail>::refresh_rows()
{
    for (const auto& row : rows)
        row->refresh();
}

template <typename Rec, typename Detail>
void KV::DGroup<Rec, Detail>::edit_dimension()
{
    const juce::Rectangle<int> title(0, 0, getWidth(), row_height);
    const auto entered = edit_length_in_call_out(model.height_mm, "group height", *this, title,
                                                 DGroupModel::height_range);
    // A height left as it was shown stays the one the group has, exactly: read back from its text it
    // could differ in the last digit.
    if (entered && !entered->unchanged)
        set_height_text(entered->text);
    // Escape or the height unchanged: the height stays; the typing goes on where it would after a new
    // height.
    else
        focus_row_or_page(rows.empty() ? nullptr : rows.front().get(), sub_tab.get_canvas());
}

template <typename Rec, typename Detail>
void KV::DGroup<Rec, Detail>::set_height_text(const std::string& text)
{
    double mm = 0.0;
    if (!Vtl::measurementToMm(text, mm))
        return;
    sub_tab.set_modified(true);
    model.height_mm = mm;
    update_title();
    if (!rows.empty())
        rows.front()->focus_first_label();
}

template <typename Rec, typename Detail>
void KV::DGroup<Rec, Detail>::copy_rows()
{
    std::vector<DClipboardRow> copied;
    for (const auto& row : rows)
        if (row->is_complete())
            copied.push_back({row->quantity.get_value(), row->width.get_value()});
    const std::string text = group_clipboard_text(model.height_mm, copied);
    KV_LOG_TRACE << "copy to clipboard: " << text;
    juce::SystemClipboard::copyTextToClipboard(juce::String(text));
    show_order_bubble(copy_button,
                      "Copied " + juce::String(static_cast<int>(copied.size())) + " row"
                          + (copied.size() == 1 ? "." : "s."),
                      2000);
}

template <typename Rec, typename Detail>
int KV::DGroup<Rec, Detail>::paste_text(const std::string& text)
{
    const DPastedGroup pasted = parse_group_clipboard(text);
    if (!pasted.accepted)
        return 0;
    if (model.height_mm == 0.0)
    {
        model.height_mm = pasted.height_mm;
        update_title();
    }
    for (const auto& element : pasted.rows)
    {
        Rec record;
        record.height_mm = model.height_mm;
        Row& row = append_row(std::make_unique<Row>(order, *this, record, sub_tab.get_rails_and_stiles()));
        row.width.set_value(element.width_mm);
        row.quantity.set_value(element.quantity);
        row.update_summary();
    }
    layout_rows();
    if (!pasted.rows.empty())
        sub_tab.set_modified(true);
    return static_cast<int>(pasted.rows.size());
}

template <typename Rec, typename Detail>
void KV::DGroup<Rec, Detail>::paste_rows()
{
    const int count = paste_text(juce::SystemClipboard::getTextFromClipboard().toStdString());
    show_order_bubble(paste_button,
                      count == 0 ? juce::String("No rows to paste.")
                                 : "Pasted " + juce::String(count) + " row" + (count == 1 ? "." : "s."),
                      2000);
}

template <typename Rec, typename Detail>
void KV::DGroup<Rec, Detail>::mouseDown(const juce::MouseEvent& event)
{
    if (event.mods.isLeftButtonDown() && isEnabled() && event.eventComponent == this && event.x >= 0
        && event.x < getWidth() && event.y >= 0 && event.y < row_height)
        edit_dimension();
}

template <typename Rec, typename Detail>
bool KV::DGroup<Rec, Detail>::has_mullions()
{
    for (const auto& row : rows)
        if (row->is_complete() && row->has_mullions())
            return true;
    return false;
}

template <typename Rec, typename Detail>
typename KV::DGroup<Rec, Detail>::Row& KV::DGroup<Rec, Detail>::append_row(std::unique_ptr<Row> row)
{
    rows.push_back(std::move(row));
    return *rows.back();
}

template <typename Rec, typename Detail>
void KV::DGroup<Rec, Detail>::add_row()
{
    // The line being typed takes its text and codes first, or it would still count as incomplete
    // and take the focus meant for the new row.
    order.finish_edit();
    sub_tab.set_modified(true);
    Rec record;
    record.height_mm = model.height_mm;
    append_row(std::make_unique<Row>(order, *this, record, sub_tab.get_rails_and_stiles()));
    // A stored line outside the typing limits is not complete, but the keys typed next must not
    // overwrite it: they go to the first line still to be typed, at the latest the new one.
    focus_unfinished_row();
}

template <typename Rec, typename Detail>
bool KV::DGroup<Rec, Detail>::focus_unfinished_row()
{
    Row* focused = nullptr;
    for (const auto& row : rows)
        if (row->is_unfinished())
        {
            focused = row.get();
            focused->focus_first_label();
            break;
        }
    layout_rows();
    // The row knows its place inside the group; the view scrolls to the group's place plus that.
    if (focused != nullptr)
        sub_tab.setViewPosition(getX() + focused->getX(), getY() + focused->getY());
    return focused != nullptr;
}

template <typename Rec, typename Detail>
void KV::DGroup<Rec, Detail>::focus_next_line()
{
    if (!focus_unfinished_row())
        add_row();
}

template <typename Rec, typename Detail>
void KV::DGroup<Rec, Detail>::erase()
{
    // CTRL+E comes from a field of the group, which the erase may delete with its row.
    const bool focus_here = hasKeyboardFocus(true);
    // A line being typed is complete once its text is taken, and must not be erased as empty.
    order.finish_edit();
    sub_tab.set_modified(true);
    if (rows.empty())
    {
        model.removed = true;
        update_title();
        setEnabled(false);
        layout_rows();
    }
    else
        erase_empty_rows();
    if (focus_here || juce::Component::getCurrentlyFocusedComponent() == nullptr)
        focus_after_erase();
}

template <typename Rec, typename Detail>
void KV::DGroup<Rec, Detail>::focus_after_erase()
{
    // The keys go on in the group; on the sub-tab when no row is left.
    KV::focus_after_erase(rows, isEnabled(), sub_tab.get_canvas());
}

template <typename Rec, typename Detail>
void KV::DGroup<Rec, Detail>::buttonClicked(juce::Button* button)
{
    if (button == &add_button)
        add_row();
    else if (button == &copy_button)
        copy_rows();
    else if (button == &paste_button)
        paste_rows();
    else if (button == &erase_button)
        erase();
}

template <typename Rec, typename Detail>
bool KV::DGroup<Rec, Detail>::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    if (!isEnabled())
        return false;
    if (key == juce::KeyPress::createFromDescription("CTRL + W"))
    {
        add_row();
        return true;
    }
    if (key == juce::KeyPress::createFromDescription("CTRL + E"))
    {
        erase();
        return true;
    }
    return false;
}

template class KV::DGroup<KV::DoorRec, KV::DoorDetailRec>;
template class KV::DGroup<KV::DrawerRec, KV::DrawerDetailRec>;
