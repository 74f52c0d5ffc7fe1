/*
 * Keeps a text in step with a record of rail and stile widths and opens the call-out editor that
 * changes this record in place. An edit reaches the record first, then on_change calls
 * labelTextChanged with null, which describes the record anew. Label and box can each go away
 * before the other, so the label holds the box and its editor through SafePointers, which turn
 * null once the component is deleted.
 */
#include "LabelRailAndStile.h"

#include <memory>

#include "KVLookAndFeel.h"
#include "KVLookupCaches.h"
#include "RailAndStileComponent.h"
#include "RailAndStileRules.h"
#include "VtlMeasurement.h"

KV::LabelRailAndStile::LabelRailAndStile(std::uint64_t rails_and_stiles_id, const std::vector<double>* allowed_mm,
                                         OrderEditor* order_editor)
    : allowed(allowed_mm), order(order_editor)
{
    setEditable(false, false, false);
    setWantsKeyboardFocus(true);
    // The keyPressed with an origin belongs to juce::KeyListener, so the label has to listen to
    // itself to get its own keys.
    addKeyListener(this);
    set_default_text(describe());
    setColour(juce::Label::backgroundColourId, juce::Colours::white.withAlpha(0.5f));
    load_rails_and_stiles(rails_and_stiles_id);
}

KV::LabelRailAndStile::~LabelRailAndStile()
{
    // The box belongs to the framework's modal manager, which deletes it once it is dismissed; until
    // then its editor must no longer reach this label.
    if (auto* editor = dynamic_cast<RailAndStileComponent*>(open_editor.getComponent()))
        editor->detach();
    if (auto* box = open_box.getComponent())
        box->dismiss();
}

void KV::LabelRailAndStile::load_rails_and_stiles(std::uint64_t rails_and_stiles_id)
{
    record = rails_and_stiles_id == 0 ? RailsStilesRec() : RailsStilesRec(rails_and_stiles_id);
    show_description();
    commit_text();
    // show_description chose the glow while the previous text was still the saved one, so it is
    // chosen again after the commit.
    update_appearance();
}

std::string KV::LabelRailAndStile::describe()
{
    return describe_rails_and_stiles(record, [this](double mm) {
        return order != nullptr ? order->format_length(mm) : Vtl::mmToText(mm, 4);
    });
}

void KV::LabelRailAndStile::show_description()
{
    setText(describe(), juce::sendNotificationSync);
    update_appearance();
}

void KV::LabelRailAndStile::update_appearance()
{
    const juce::String shown = getText();
    // Tested first, so a metric description keeps this glow even when it equals the saved text.
    if (shown.contains(" mm"))
        show_glow(Glow::metric);
    else if (shown == get_default_text())
        show_glow(Glow::none);
    else
        show_glow(Glow::changed);
    if (shown.isNotEmpty())
        setColour(juce::Label::backgroundColourId, juce::Colours::white.withAlpha(0.5f));
    else
        removeColour(juce::Label::backgroundColourId);
}

void KV::LabelRailAndStile::labelTextChanged(juce::Label* label)
{
    // The label's own change ends here and does not describe the record again from inside its own
    // notification.
    if (label == this)
    {
        touch();
        return;
    }
    show_description();
}

void KV::LabelRailAndStile::show_editor()
{
    if (!isEnabled())
        return;
    bool mitre = false;
    if (order != nullptr)
    {
        // A frame profile the cache lacks counts as not mitred.
        const auto frame = profiles.find(order->get_frame_profile_id());
        mitre = frame != profiles.end() && frame->second.is_mitre_frame;
    }
    auto editor = std::make_unique<RailAndStileComponent>(&record, mitre, allowed, order);
    // The description follows every edit, once the edited width is in the record.
    editor->on_change = [this] { labelTextChanged(nullptr); };
    // The restricted editor may have changed the record as it opened.
    show_description();
    // Taken before the move below, which hands the editor to the box and leaves the unique_ptr
    // empty.
    open_editor = editor.get();
    auto& box = juce::CallOutBox::launchAsynchronously(std::move(editor), getScreenBounds(), nullptr);
    box.setLookAndFeel(look_and_feel);
    open_box = &box;
}

void KV::LabelRailAndStile::mouseDown(const juce::MouseEvent&)
{
    show_editor();
}

bool KV::LabelRailAndStile::keyPressed(const juce::KeyPress& key, juce::Component* origin)
{
    if (key == juce::KeyPress::returnKey || key == juce::KeyPress::spaceKey || key == juce::KeyPress::downKey)
    {
        show_editor();
        return true;
    }
    return TextLabel::keyPressed(key, origin);
}
