#include "RailAndStileComponent.h"

#include <algorithm>
#include <chrono>

#include "KVLogging.h"
#include "OrderBubble.h"
#include "RailAndStileRules.h"
#include "VtlMeasurement.h"

namespace
{
    /// When the last "Rails and stiles must be" notice was shown, in whole seconds of the clock.
    std::int64_t last_notice_seconds = 0;

    /// Whether the field takes what it shows: its saved width, or a typed one within its limits.
    bool takes(KV::MeasurementLabel& field)
    {
        return field.refusal({}).empty();
    }

    std::int64_t now_seconds()
    {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
}

KV::RailAndStileComponent::RailAndStileComponent(RailsStilesRec* rec, bool mitre_frame,
                                                 const std::vector<double>* allowed_mm, OrderEditor* order_editor)
    : rails(0, &rec->top_rail_mm, &rec->bottom_rail_mm, &rec->mid_rail_mm, &rec->refused),
      stiles(1, &rec->left_stile_mm, &rec->right_stile_mm, &rec->mid_stile_mm, &rec->refused), record(rec),
      mitre(mitre_frame),
      allowed(allowed_mm), order(order_editor),
      restricted(mitre_frame || (allowed_mm != nullptr && !allowed_mm->empty()))
{
    for (auto* box : {&rails, &stiles})
        box->on_width_changed = [this] {
            if (on_change)
                on_change();
        };
    // A width below a rail's least is one the frame profile allows (none, where the panel is solid),
    // or none where the frame has no rails or no stiles.
    LengthRange range = frame_width_range;
    if (allowed != nullptr)
        for (const double width : *allowed)
            range.min_mm = std::min(range.min_mm, std::max(width, 0.0));
    for (const double width : {rec->top_rail_mm, rec->bottom_rail_mm, rec->mid_rail_mm, rec->left_stile_mm,
                               rec->right_stile_mm, rec->mid_stile_mm})
        if (width == 0.0)
            range.min_mm = 0.0;
    for (auto* field : fields())
        field->set_limits(range.min_mm, range.max_mm);
    setSize(350, 140);
    addAndMakeVisible(rails);
    addAndMakeVisible(stiles);
    rails.setBounds(0, 0, 200, 140);
    stiles.setBounds(200, 0, 150, 140);
    if (restricted)
    {
        add_field_listener(this);
        const std::string top = format(record->top_rail_mm);
        for (auto* field : fields())
            if (field != &rails.eftop)
                field->set_text(top, juce::sendNotificationSync);
        // An unlisted top rail is caught as if it had been typed.
        labelTextChanged(&rails.eftop);
    }
    rails.tbcopy.addListener(this);
}

KV::RailAndStileComponent::~RailAndStileComponent()
{
    rails.tbcopy.removeListener(this);
    if (restricted)
        remove_field_listener(this);
}

std::vector<KV::MeasurementLabel*> KV::RailAndStileComponent::fields()
{
    return {&rails.eftop, &rails.efbot, &rails.efmid, &stiles.eftop, &stiles.efbot, &stiles.efmid};
}

void KV::RailAndStileComponent::add_field_listener(juce::Label::Listener* listener)
{
    for (auto* field : fields())
        field->addListener(listener);
}

void KV::RailAndStileComponent::remove_field_listener(juce::Label::Listener* listener)
{
    for (auto* field : fields())
        field->removeListener(listener);
}

std::string KV::RailAndStileComponent::format(double mm) const
{
    return order != nullptr ? order->format_length(mm) : Vtl::mmToText(mm, 4);
}

void KV::RailAndStileComponent::show_everywhere(double mm, juce::Label* except)
{
    const std::string text = format(mm);
    for (auto* field : fields())
        if (field != except)
            field->set_text(text, juce::sendNotificationSync);
}

void KV::RailAndStileComponent::labelTextChanged(juce::Label* label)
{
    auto* field = dynamic_cast<MeasurementLabel*>(label);
    // A text that is no length is kept as typed (its box noted the refusal): no width is made of it.
    if (field == nullptr || !field->is_valid(false))
        return;
    double value = field->get_value();
    if (allowed != nullptr && !allowed->empty())
    {
        KV_LOG_DEBUG << "we have restricted rails and stiles";
        bool matched = true;
        const double width = restricted_width(value, *allowed, matched);
        if (!matched)
        {
            KV_LOG_DEBUG << "invalid size; resetting rail/stile from " << Vtl::mmToText(value, 4) << " to "
                         << Vtl::mmToText(width, 4);
            value = width;
            const std::int64_t now = now_seconds();
            if (now - last_notice_seconds > 2)
            {
                last_notice_seconds = now;
                show_order_bubble(*field, restricted_widths_text(*allowed, [this](double mm) { return format(mm); }),
                                  5000);
            }
        }
    }
    // A mitre frame spreads only a width its fields take; the field refused any other.
    else if (!mitre || !takes(*field))
        return;
    set_all_widths(*record, value);
    show_everywhere(value, nullptr);
}

void KV::RailAndStileComponent::buttonClicked(juce::Button* button)
{
    // A top rail the field refused is copied nowhere: its refusal stands for it.
    if (button != &rails.tbcopy || !takes(rails.eftop))
        return;
    const double top = rails.eftop.get_value();
    record->bottom_rail_mm = record->mid_rail_mm = top;
    record->left_stile_mm = record->right_stile_mm = record->mid_stile_mm = top;
    record->top_rail_mm = top;
    show_everywhere(top, &rails.eftop);
}

void KV::RailAndStileComponent::detach()
{
    rails.detach();
    stiles.detach();
    record = &detached;
    on_change = nullptr;
}
