#include "BoxTab.h"

#include "BoxGroup.h"
#include "BoxRow.h"
#include "KVLookAndFeel.h"
#include "KVLookupCaches.h"
#include "PlaceChildren.h"

KV::BoxTab::BoxTab(OrderEditor& owner) : ProductTab(owner, "dtdb", box_values())
{
    add_combobox_items(notch, notch_types);
    notch.setEditableText(false);
    notch.set_saved_text("none");

    const std::string a = "10, 10, left + 75, top + " + std::to_string(row_height);
    place_children(canvas, {
        {scoop, "A", a.c_str(), ""},
        {notches_caption, "B", "A.right + 15, A.top, left +  70, A.bottom", ""},
        {notch, "C", "B.right +  1, A.top, left + 120, A.bottom", ""},
        {back_caption, "D", "C.right +  5, A.top, left +  45, A.bottom", ""},
        {back_length, "E", "D.right +  1, A.top, left +  50, A.bottom", ""},
        {front_caption, "F", "E.right +  5, A.top, left +  45, A.bottom", ""},
        {front_length, "G", "F.right +  1, A.top, left +  50, A.bottom", ""},
    });

    scoop.addListener(this);
    notch.addListener(this);
    back_length.addListener(this);
    front_length.addListener(this);
    comboBoxChanged(&notch);
    layout_groups();
}

KV::BoxTab::~BoxTab()
{
    scoop.removeListener(this);
    notch.removeListener(this);
    back_length.removeListener(this);
    front_length.removeListener(this);
    groups.clear();
}

void KV::BoxTab::load_order(std::uint64_t)
{
    if (groups.empty())
        set_needs_attention(true);
}

void KV::BoxTab::save_order(DBT&) {}

void KV::BoxTab::write_html(std::ostream&) {}

void KV::BoxTab::summarize_square_footage(std::map<std::string, double>&) {}

KV::BoxDefaults KV::BoxTab::get_defaults()
{
    return {get_default_scoop(), get_default_notch(), get_default_back_notch_mm(), get_default_front_notch_mm()};
}

std::unique_ptr<KV::ProductGroup> KV::BoxTab::make_group(double dimension_mm)
{
    return std::make_unique<BoxGroup>(order_component, *this, dimension_mm);
}

void KV::BoxTab::commit_defaults()
{
    notch.commit_text();
}

void KV::BoxTab::comboBoxChanged(juce::ComboBox* box)
{
    if (box != &notch)
        return;
    if (notch.getText() != notch.get_saved_text())
        set_modified(true);
    const NotchWidgets shown = default_notch_widgets_shown(get_default_notch());
    back_caption.setVisible(shown.back);
    back_length.setVisible(shown.back);
    front_caption.setVisible(shown.front);
    front_length.setVisible(shown.front);
    update_detailed_summaries();
}

void KV::BoxTab::labelTextChanged(juce::Label* label)
{
    auto* length = dynamic_cast<MeasurementLabel*>(label);
    if (length != &back_length && length != &front_length)
        return;
    if (length->getText() != length->get_default_text())
        set_modified(true);
    update_detailed_summaries();
}

void KV::BoxTab::defaults_clicked(juce::Button* button)
{
    if (button == &scoop)
        update_detailed_summaries();
}
