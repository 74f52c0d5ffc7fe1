#include "DRow.h"

#include "DGroup.h"
#include "DoorAndDrawerBaseTab.h"
#include "KVIdentity.h"
#include "KVLookAndFeel.h"
#include "KVLookupCaches.h"
#include "KVNamedValues.h"

template <typename Rec, typename Detail>
KV::DRow<Rec, Detail>::DRow(OrderEditor& order_editor, Group& owner, const Rec& record,
                            const RailsStilesRec& rails_and_stiles)
    : model(record), order(order_editor), group(owner), setting(rails_and_stiles)
{
    group.addAndMakeVisible(this);
    quantity.set_limits(Model::min_quantity, Model::max_quantity);
    quantity.set_default_value(0);
    width.set_limits(Model::min_width_mm, Model::max_width_mm);
    width.set_default_value(0.0);
    width.shortcuts_enabled = true;
    model.quantity_text = quantity.getText().toStdString();
    model.width_text = width.getText().toStdString();

    addAndMakeVisible(quantity);
    addAndMakeVisible(width);
    quantity.setComponentID("quantity");
    width.setComponentID("width");
    quantity.setTooltip("Quantity.");
    width.setTooltip("Width.");
    setSize(DGroupModel::width, row_height);
    quantity.setBounds(5, 0, getWidth() / 3 - 5, row_height);
    width.setBounds(quantity.getRight() + 5, 0, getWidth() - 15 - (quantity.getRight() + 5), row_height);

    addKeyListener(this);
    quantity.addKeyListener(this);
    width.addKeyListener(this);
    quantity.addListener(this);
    width.addListener(this);
    update_summary();
}

template <typename Rec, typename Detail>
KV::DRow<Rec, Detail>::~DRow()
{
    quantity.removeListener(this);
    width.removeListener(this);
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::focus_first_label()
{
    quantity.showEditor();
    if (auto* editor = quantity.getCurrentTextEditor())
        editor->grabKeyboardFocus();
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::recalculate()
{
    model.messages.clear();
    update_summary();
}

template <typename Rec, typename Detail>
bool KV::DRow<Rec, Detail>::is_complete()
{
    return quantity.is_valid() && width.is_valid(true) && Vtl::mmGreaterThan(group.get_height(), 0.0);
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::refresh()
{
    quantity.commit_text();
    width.commit_text();
}

template <typename Rec, typename Detail>
KV::DSummaryInputs KV::DRow<Rec, Detail>::summary_inputs()
{
    DSummaryInputs in;
    in.group_height_mm = group.get_height();
    in.setting = setting;
    in.format_length = [this](double mm) { return order.format_length(mm); };
    in.named_value = [](const std::string& name) { return get_named_value(name); };
    const auto panel = profiles.find(order.get_panel_profile_id());
    if (panel != profiles.end() && panel->second.related_mini_id != 0)
    {
        const auto mini = profiles.find(panel->second.related_mini_id);
        if (mini != profiles.end())
            in.mini_profile_name = mini->second.name;
    }
    return in;
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::update_summary()
{
    model.update_summary(summary_inputs());
    setSize(DGroupModel::width, (font_height + 2) * static_cast<int>(model.summary.size()) + row_height);
    repaint();
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::set_saved_values(int quantity_value, double width_mm)
{
    width.set_default_value(width_mm);
    quantity.set_default_value(quantity_value);
    model.record.width_mm = width_mm;
    model.record.quantity = quantity_value;
    model.width_text = width.getText().toStdString();
    model.quantity_text = quantity.getText().toStdString();
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::paint(juce::Graphics& g)
{
    g.setColour(juce::Colours::black);
    g.setFont(static_cast<float>(font_height));
    int y = quantity.getHeight() + 1;
    for (const auto& line : model.summary)
    {
        g.drawFittedText(juce::String(get_dash_text() + " " + line), 2, y, getWidth() - 15, font_height,
                         juce::Justification::topLeft, 1, 0.3f);
        y += font_height;
    }
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::focusOfChildComponentChanged(FocusChangeType)
{
    if (hasKeyboardFocus(true))
        return;
    recalculate();
    group.layout_rows();
    repaint();
}

template <typename Rec, typename Detail>
bool KV::DRow<Rec, Detail>::keyPressed(const juce::KeyPress&, juce::Component*)
{
    return false;
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::labelTextChanged(juce::Label* label)
{
    if (label == &quantity)
    {
        model.record.quantity = quantity.get_value();
        model.quantity_text = quantity.getText().toStdString();
        group.get_sub_tab().set_modified(true);
        return;
    }
    if (label != &width)
        return;
    model.record.width_mm = width.get_value();
    model.width_text = width.getText().toStdString();
    model.typed_codes = width.shortcuts;
    if (!model.typed_codes.empty())
        model.apply_codes(model.typed_codes);
    group.get_sub_tab().set_modified(true);
}

template class KV::DRow<KV::DoorRec, KV::DoorDetailRec>;
template class KV::DRow<KV::DrawerRec, KV::DrawerDetailRec>;
