#include "DGroup.h"

#include <algorithm>

#include "DoorAndDrawerBaseTab.h"
#include "KVLogging.h"
#include "KVLookAndFeel.h"
#include "KVPictures.h"
#include "VtlMeasurement.h"

template <typename Rec, typename Detail>
KV::DGroup<Rec, Detail>::DGroup(OrderEditor& order_editor, SubTab& owner, double height_mm)
    : model(height_mm), add_button(get_add_icon()), copy_button(get_copy_icon()), paste_button(get_paste_icon()),
      erase_button(get_clear_icon()), order(order_editor), sub_tab(owner)
{
    setTextLabelPosition(juce::Justification::centred);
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
    rows.clear();
}

template <typename Rec, typename Detail>
void KV::DGroup<Rec, Detail>::update_title()
{
    setText(model.removed ? juce::String("removed") : juce::String(order.format_length(model.height_mm)));
}

template <typename Rec, typename Detail>
void KV::DGroup<Rec, Detail>::ensure_empty_row()
{
    for (const auto& row : rows)
        if (!row->is_complete())
            return;
    add_button.triggerClick();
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
void KV::DGroup<Rec, Detail>::erase_empty_rows()
{
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const auto& row) { return !row->is_complete(); }),
               rows.end());
    layout_rows();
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
    sub_tab.set_modified(true);
    Rec record;
    record.height_mm = model.height_mm;
    append_row(std::make_unique<Row>(order, *this, record, sub_tab.get_rails_and_stiles()));
    for (const auto& row : rows)
        if (!row->is_complete())
        {
            row->focus_first_label();
            break;
        }
    layout_rows();
}

template <typename Rec, typename Detail>
void KV::DGroup<Rec, Detail>::erase()
{
    sub_tab.set_modified(true);
    if (rows.empty())
    {
        model.removed = true;
        update_title();
        setEnabled(false);
        layout_rows();
        return;
    }
    erase_empty_rows();
}

template <typename Rec, typename Detail>
void KV::DGroup<Rec, Detail>::buttonClicked(juce::Button* button)
{
    if (button == &add_button)
        add_row();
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
