/*
 * Shows one station's row of the schedule and takes the user's number of shifts for it. The plan
 * comes in through set_schedule, which fills the dates and shifts but leaves the count alone. A
 * changed count ticks the manual-edit box through labelTextChanged, and the count is read back
 * with get_count, after count_refusal has told whether it can be used.
 */
#include "ScheduleGroupComponent.h"

#include <cctype>

#include "PlaceChildren.h"

KV::ScheduleGroupComponent::ScheduleGroupComponent(const std::string& caption_)
    : juce::GroupComponent({}, juce::String::fromUTF8(caption_.c_str())), caption(caption_)
{
    // Each left edge builds on the right edge of an earlier child, called by the name in the
    // second column, so names and order matter. The box spans 5 to 27, which puts the start
    // caption at 28.
    KV::place_children(*this, {
        {ms, "ms", "5, 15, left + 22, top + 25", ""},
        {start_caption, "A", "ms.right + 1, 15, left + 45, top + 25", ""},
        {start_date_label, "B", "A.right + 1, 15, left + 200, top + 25", ""},
        {start_shift_label, "C", "B.right + 1, 15, left + 100, top + 25", ""},
        {count_caption, "D", "C.right + 5, 15, left + 50, top + 25", ""},
        {count, "E", "D.right + 1, 15, left + 30, top + 25", ""},
        {end_caption, "F", "E.right + 5, 15, left + 40, top + 25", ""},
        {end_date_label, "G", "F.right + 1, 15, left + 200, top + 25", ""},
        {end_shift_label, "H", "G.right + 1, 15, left + 100, top + 25", ""},
    });
    const auto quoted = "'" + juce::String::fromUTF8(caption.c_str()) + "'.";
    start_caption.setTooltip("The date when this order begins " + quoted);
    start_date_label.setTooltip("The date when this order begins " + quoted);
    start_shift_label.setTooltip("The shift when this order begins " + quoted);
    count.setTooltip("The number of shifts needed at " + quoted);
    end_caption.setTooltip("The date when this order finishes " + quoted);
    end_date_label.setTooltip("The date when this order finishes " + quoted);
    end_shift_label.setTooltip("The shift when this order finishes " + quoted);
    for (auto* label : {&start_date_label, &end_date_label})
        label->setJustificationType(juce::Justification::centredRight);

    count.set_limits(0, static_cast<int>(Vtl::int_column_max));
    // Set before the listener is added, so the starting count cannot tick the manual-edit box.
    count.set_default_text("1");
    count.addListener(this);
    ms.addListener(this);
}

KV::ScheduleGroupComponent::~ScheduleGroupComponent()
{
    ms.removeListener(this);
    count.removeListener(this);
}

void KV::ScheduleGroupComponent::set_schedule(const ScheduleStation& station)
{
    start_date = station.start_date;
    // This object does not listen to the four date and shift labels, so a new plan never passes
    // for a manual edit.
    start_date_label.setText(juce::String::fromUTF8(station.start_date_text.c_str()), juce::sendNotification);
    start_shift_label.setText(juce::String::fromUTF8(station.start_shift_text.c_str()), juce::sendNotification);
    end_date_label.setText(juce::String::fromUTF8(station.end_date_text.c_str()), juce::sendNotification);
    end_shift_label.setText(juce::String::fromUTF8(station.end_shift_text.c_str()), juce::sendNotification);
    for (auto* label : {&start_date_label, &start_shift_label})
        label->setColour(juce::Label::textColourId, juce::Colour(station.start_colour));
    for (auto* label : {&end_date_label, &end_shift_label})
        label->setColour(juce::Label::textColourId, juce::Colour(station.end_colour));
}

void KV::ScheduleGroupComponent::labelTextChanged(juce::Label* label)
{
    if (label == &count)
        ms.set_state(true);
}

void KV::ScheduleGroupComponent::buttonClicked(juce::Button* button)
{
    if (button != &ms)
        return;
    std::string name = caption;
    // An empty caption has no first character to change.
    if (!name.empty())
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    name = "\"" + name + "\"";
    name += ms.get_state() ? " has been manually edited."
                           : " may change automatically based on the content of the work order.";
    ms.setTooltip(juce::String::fromUTF8(name.c_str()));
}

long KV::ScheduleGroupComponent::get_count() const
{
    // A refused text gives 0, the same as a typed 0; only count_refusal tells them apart.
    return schedule_count_value(count.getText().toStdString());
}

std::string KV::ScheduleGroupComponent::count_refusal() const
{
    // A count that still has its default text is not checked, so only a changed one can be
    // refused.
    if (count.getText() == count.get_default_text())
        return {};
    return read_schedule_count(caption, count.getText().toStdString()).refusal;
}
