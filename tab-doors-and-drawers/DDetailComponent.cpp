/*
 * Edits one door or drawer detail record through sliders, toggles and text fields, with a picture
 * of the panel grid on top. The constructor places the controls, fills them from the record,
 * registers as their listener and then runs the slider and button handlers once. From then on
 * changes go straight into the record, with no separate apply step. The handlers read their
 * controls as a group, not just the one that changed, and paint draws from the controls rather
 * than the record.
 */
#include "DDetailComponent.h"

#include "DetailFields.h"

#include "KVLookAndFeel.h"
#include "KVPictures.h"
#include "OrderBubble.h"
#include "VtlNumbers.h"
#include "VtlText.h"

namespace
{
    // Ties a child to its id and its left, top, right and bottom expressions; the component is
    // only borrowed.
    struct Place
    {
        juce::Component& component;
        const char* id;
        juce::String position;
    };

    /// Adds and names every child first, so that any expression can name any sibling, then places them.
    void place(juce::Component& parent, std::initializer_list<Place> children)
    {
        for (const auto& child : children)
        {
            parent.addAndMakeVisible(child.component);
            child.component.setComponentID(child.id);
        }
        for (const auto& child : children)
            juce::RelativeRectangle(child.position).applyToComponent(child.component);
    }
}

// Lists each toggle once for adding and removing the listener, so the two stay matched. A new
// toggle goes in here and also needs its own line in buttonClicked to reach the record.
template <typename Detail>
std::vector<juce::ToggleButton*> KV::DDetailComponent<Detail>::toggles()
{
    return {&sample,    &reframe,   &remake,    &no_charge,    &mini_profile, &vertical_grain, &horizontal_grain,
            &glass_none, &glass_all, &glass_top, &glass_bottom, &glass_left,   &glass_right};
}

// The record is kept as a plain pointer and read at once, so it must not be null and must outlive
// this component. Controls are filled before the listeners are added: the handlers write many
// fields together, and a call halfway through would overwrite fields not yet shown.
template <typename Detail>
KV::DDetailComponent<Detail>::DDetailComponent(Detail* detail) : record(detail)
{
    setText("door details");
    setTextLabelPosition(juce::Justification::centred);
    setSize(500, 665);

    const juce::String h(row_height);
    // In the 500 wide panel, half ends at left + 240: Sample covers 10 to 250 and Reframe 255 to
    // 495. Inside a group, parent is the group itself, so the widths there come from its 480.
    const juce::String half = "left + parent.width / 2 - 10, top + " + h;
    const juce::String full = "parent.width - 10, top + ";
    place(*this, {
        {vertical_panels, "VPanel", "10, 225, " + full + h},
        {horizontal_panels, "HPanel", "10, VPanel.bottom + 5, " + full + h},
        {sample, "Sample", "10, HPanel.bottom + 5, " + half},
        {reframe, "Reframe", "Sample.right + 5, Sample.top, " + half},
        {remake, "Remake", "10, Sample.bottom + 5, " + half},
        {no_charge, "NoCharge", "Remake.right + 5, Remake.top, " + half},
        {mini_profile, "MiniProfile", "10, Remake.bottom + 5, " + half},
        {grain, "Grain", "10, MiniProfile.bottom + 5, " + full + "50"},
        {glass, "Glass", "10, Grain.bottom + 5, " + full + juce::String(4 * row_height + 20)},
        {mullions, "Mullions", "10, Glass.bottom + 5, " + full + juce::String(2 * row_height + 10)},
        {comment_box, "Comment", "10, Mullions.bottom + 5, " + full + "90"},
    });
    place(grain, {
        {vertical_grain, "VGrain", "10, 20, " + half},
        {horizontal_grain, "HGrain", "VGrain.right + 5, VGrain.top, " + half},
    });
    place(glass, {
        {glass_none, "GNone", "10, 20, " + half},
        {glass_all, "GAll", "GNone.right + 5, GNone.top, " + half},
        {glass_top, "GTop", "10, GNone.bottom + 5, " + half},
        {glass_bottom, "GBottom", "GTop.right + 5, GTop.top, " + half},
        {glass_left, "GLeft", "10, GTop.bottom + 5, " + half},
        {glass_right, "GRight", "GLeft.right + 5, GLeft.top, " + half},
    });
    const juce::String quarter = "left + parent.width / 4 - 10, top + " + h;
    place(mullions, {
        {mullion_count, "MullionCount", "10, 20, " + quarter},
        {mullion_width, "MullionWidth", "MullionCount.right + 5, MullionCount.top, " + quarter},
    });
    place(comment_box, {{comment, "Comment", "10, 20, " + full + "60"}});

    vertical_panels.setTooltip("Vertical panels (high).");
    horizontal_panels.setTooltip("Horizontal panels (wide).");
    mullion_count.setTooltip("Mullions can only be set when using glass panels. Number of mullions is normally 0 "
                             "(none), 2, 4, or 6.");
    mullion_width.setTooltip("Mullions can only be set when using glass panels. Width of mullions is normally "
                             "1.25\", 1\", or 0.75\".");

    for (auto [slider, field] : {std::pair{&vertical_panels, "vertical panels"}, std::pair{&horizontal_panels, "horizontal panels"}})
    {
        slider->setSliderStyle(juce::Slider::LinearBar);
        // The lower bound of 1 also keeps columns from being 0 in paint, where it is a divisor.
        slider->setRange(1.0, 10.0, 1.0);
        // A count typed into the bar is read whole: a text that is no count from 1 to 10 ("2x", "1,5",
        // "15") leaves the count as it was and says why, rather than being read in part or pulled
        // into the range.
        slider->valueFromTextFunction = [slider = slider, field = field](const juce::String& text) {
            const auto typed = Vtl::readWholeNumber(field, text.toStdString(), 1, 10);
            if (typed)
                return static_cast<double>(typed.value);
            show_order_bubble(*slider, juce::String::fromUTF8(typed.refusal.c_str()));
            return slider->getValue();
        };
    }
    // A count outside 1 to 10 is pulled into the range by the slider, and the handler call at the
    // end of the constructor writes it back: a stored 0 becomes 1.
    vertical_panels.setValue(record->vertical_panels, juce::sendNotificationAsync);
    horizontal_panels.setValue(record->horizontal_panels, juce::sendNotificationAsync);

    vertical_grain.setRadioGroupId(1);
    horizontal_grain.setRadioGroupId(1);
    for (auto* choice : {&glass_none, &glass_all, &glass_top, &glass_bottom, &glass_left, &glass_right})
        choice->setRadioGroupId(2);

    vertical_grain.setToggleState(true, juce::dontSendNotification);
    vertical_grain.setToggleState(record->grain_direction == GrainDirection::vertical, juce::dontSendNotification);
    horizontal_grain.setToggleState(record->grain_direction == GrainDirection::horizontal,
                                    juce::dontSendNotification);

    // Goes by the stored number, so that 0 is accepted as no glass beside 100. A number without a
    // case leaves all six toggles off, which buttonClicked then records as none.
    switch (static_cast<int>(record->glass_panels))
    {
    case 0:
    case 100: glass_none.setToggleState(true, juce::dontSendNotification); break;
    case 101: glass_all.setToggleState(true, juce::dontSendNotification); break;
    case 102: glass_left.setToggleState(true, juce::dontSendNotification); break;
    case 103: glass_right.setToggleState(true, juce::dontSendNotification); break;
    case 104: glass_top.setToggleState(true, juce::dontSendNotification); break;
    case 105: glass_bottom.setToggleState(true, juce::dontSendNotification); break;
    default: break;
    }

    sample.setToggleState(record->sample, juce::dontSendNotification);
    reframe.setToggleState(record->reframe, juce::dontSendNotification);
    remake.setToggleState(record->remake, juce::dontSendNotification);
    no_charge.setToggleState(record->no_charge, juce::dontSendNotification);
    mini_profile.setToggleState(record->use_mini_profile, juce::dontSendNotification);

    mullion_count.set_default_value(static_cast<int>(record->mullions_count));
    mullion_width.set_limits(frame_width_range.min_mm, frame_width_range.max_mm);
    mullion_width.set_default_value(record->mullions_width_mm);
    comment.set_default_text(juce::String(record->detail_comment));
    show_refused_text(mullion_count, mullion_count_name, record->refused);
    show_refused_text(mullion_width, mullion_width_name, record->refused);

    vertical_panels.addListener(this);
    horizontal_panels.addListener(this);
    for (auto* toggle : toggles())
        toggle->addListener(this);
    mullion_count.addListener(this);
    mullion_width.addListener(this);
    comment.addListener(this);

    // Neither call stands for a user action: sliderValueChanged ignores its argument, and a null
    // button matches no toggle in buttonClicked. They bring the enabled states and the record in
    // line with what the controls show.
    sliderValueChanged(nullptr);
    buttonClicked(nullptr);
}

template <typename Detail>
KV::DDetailComponent<Detail>::~DDetailComponent()
{
    vertical_panels.removeListener(this);
    horizontal_panels.removeListener(this);
    for (auto* toggle : toggles())
        toggle->removeListener(this);
    mullion_count.removeListener(this);
    mullion_width.removeListener(this);
    comment.removeListener(this);
}

template <typename Detail>
void KV::DDetailComponent<Detail>::sliderValueChanged(juce::Slider*)
{
    record->horizontal_panels = static_cast<std::int32_t>(horizontal_panels.getValue());
    record->vertical_panels = static_cast<std::int32_t>(vertical_panels.getValue());
    for (auto* partial : {&glass_top, &glass_bottom, &glass_left, &glass_right})
        partial->setEnabled(false);
    for (auto* partial : {&glass_top, &glass_bottom, &glass_left, &glass_right})
        if (partial->getToggleState() && !partial->isEnabled())
            glass_all.setToggleState(true, juce::sendNotificationSync);
    // Only the strip holding the picture is redrawn: five rows of 40 pixels from y 20 end at 220,
    // above the first control at 225.
    repaint(0, 0, getWidth(), 225);
}

template <typename Detail>
void KV::DDetailComponent<Detail>::buttonClicked(juce::Button* button)
{
    // With glass in every panel there is no wood to choose a grain for; the grain toggles keep
    // their state and are still recorded below.
    grain.setEnabled(!glass_all.getToggleState());
    for (auto* picture_choice : {&glass_none, &glass_all, &glass_top, &glass_bottom, &glass_left, &glass_right,
                                 &vertical_grain, &horizontal_grain})
        if (button == picture_choice)
            repaint(0, 0, getWidth(), 225);
    record->sample = sample.getToggleState();
    record->reframe = reframe.getToggleState();
    record->remake = remake.getToggleState();
    record->no_charge = no_charge.getToggleState();
    record->use_mini_profile = mini_profile.getToggleState();
    record->grain_direction = vertical_grain.getToggleState() ? GrainDirection::vertical : GrainDirection::horizontal;
    record->glass_panels = glass_none.getToggleState()     ? GlassPanels::none
                           : glass_all.getToggleState()    ? GlassPanels::all
                           : glass_top.getToggleState()    ? GlassPanels::top
                           : glass_bottom.getToggleState() ? GlassPanels::bottom
                           : glass_left.getToggleState()   ? GlassPanels::left
                           : glass_right.getToggleState()  ? GlassPanels::right
                                                           : GlassPanels::none;
    // Runs after glass_panels is set because it depends on the new value. Disabling the box leaves
    // the mullion count and width in the record as they were.
    mullions.setEnabled(record->glass_panels != GlassPanels::none);
}

template <typename Detail>
void KV::DDetailComponent<Detail>::labelTextChanged(juce::Label*)
{
    // An edit in any of the three text fields ends up here, and all three are read again. The
    // record gets the trimmed comment while the field keeps the text as typed.
    record->detail_comment = Vtl::trimmed(comment.getText().toStdString());
    // A text that is no number or length stays in the field and in the line's refused texts: the
    // save refuses the line, and the record keeps the last value taken.
    take_detail_number(mullion_count, mullion_count_name, record->mullions_count, record->refused);
    take_detail_length(mullion_width, mullion_width_name, record->mullions_width_mm, record->refused);
}

// Gives the top left corner of each 40 pixel square, row by row, an order paint needs to get from
// index to row and column. The grid is centred in an area of 400 by 200 that starts at 50, 20.
// With 2 rows and 3 columns, x0 is 50 + (400 - 120) / 2 = 190 and the rows lie at y 80 and 120. At
// most five rows are returned.
template <typename Detail>
std::vector<juce::Point<int>> KV::DDetailComponent<Detail>::panel_positions() const
{
    std::vector<juce::Point<int>> positions;
    const int rows = static_cast<int>(vertical_panels.getValue());
    const int columns = static_cast<int>(horizontal_panels.getValue());
    const int x0 = columns <= 9 ? 50 + (400 - 40 * columns) / 2 : 50;
    for (int i = 0; i < rows && i < 5; ++i)
    {
        // The fixed start for more than 4 rows keeps the top row in place: with 8 rows the
        // centring term would be (200 - 320) / 2 = -60.
        const int y = rows > 4 ? 20 + 40 * i : 20 + (200 - 40 * rows) / 2 + 40 * i;
        for (int j = 0; j < columns; ++j)
            positions.emplace_back(x0 + 40 * j, y);
    }
    return positions;
}

template <typename Detail>
void KV::DDetailComponent<Detail>::paint(juce::Graphics& g)
{
    juce::GroupComponent::paint(g);
    const int rows = static_cast<int>(vertical_panels.getValue());
    const int columns = static_cast<int>(horizontal_panels.getValue());
    const auto positions = panel_positions();
    const juce::Image plain = get_plain_square_image();
    const juce::Image wood = vertical_grain.getToggleState() ? get_vertical_grain_image() : get_horizontal_grain_image();
    for (std::size_t k = 0; k < positions.size(); ++k)
    {
        // Reverses the loops of panel_positions: with 3 columns, square 4 is row 1, column 1, both
        // counted from 0.
        const int i = static_cast<int>(k) / columns;
        const int j = static_cast<int>(k) % columns;
        const bool is_glass = glass_all.getToggleState() || (i == 0 && glass_top.getToggleState())
                              || (i == rows - 1 && glass_bottom.getToggleState())
                              || (j == 0 && glass_left.getToggleState())
                              || (j == columns - 1 && glass_right.getToggleState());
        g.drawImageAt(is_glass ? plain : wood, positions[k].x, positions[k].y);
    }
}

// The member bodies are in this source file, so a further record type needs its own line here or
// its uses will not link. It must also offer the record fields used above.
template class KV::DDetailComponent<KV::DoorDetailRec>;
template class KV::DDetailComponent<KV::DrawerDetailRec>;
