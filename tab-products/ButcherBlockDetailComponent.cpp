/*
 * Edits the custom details of one butcher block line directly in the record it is given. The
 * constructor fills the fields from the record and starts listening last; from then on clicks and
 * text changes are written back at once, with no separate step to accept them. Some fields depend
 * on others: no corners means no corner hours, and a build-down height of 0, its hours and the
 * "none" toggle go together. Texts that can't be read are noted in the record's refused texts and
 * shown again when the editor is next opened.
 */
#include "ButcherBlockDetailComponent.h"

#include "DetailFields.h"

#include "ButcherBlockRules.h"
#include "VtlText.h"

// The record is neither copied nor owned. The pointer must not be null, as it is dereferenced
// below, and the record must outlive this component.
KV::ButcherBlockDetailComponent::ButcherBlockDetailComponent(ButcherBlockDetailRec* detail) : record(detail)
{
    setName("butcher block details");
    setText("butcher block details");
    setTextLabelPosition(juce::Justification::centred);
    // The size has to be set before the layout below, which calculates from getWidth(): 300 wide
    // gives an inner width of 280 and a half of 140.
    setBounds(10, 10, 300, 550);

    *record = opened_butcher_block_detail(*record);
    corner_count.integers_only();
    corner_hours.allow_decimals();
    angle_hours.allow_decimals();
    build_down_hours.allow_decimals();
    build_down_height.set_limits(build_down_height_range.min_mm, build_down_height_range.max_mm);
    comment.setName("comment_edit");
    profile_toggles.show_counts(record->profile_long, record->profile_wide);
    build_down_toggles.show_counts(record->build_down_long, record->build_down_wide);
    corner_count.set_default_value(record->round_corners);
    corner_hours.set_default_value(record->round_corners_hours);
    angle_hours.set_default_value(record->angle_cuts_hours);
    build_down_height.set_default_value(record->build_down_add_mm);
    build_down_hours.set_default_value(record->build_down_hours);
    comment.set_default_text(record->detail_comment);
    // Refused texts come after the stored values, so that a field with one shows what the user
    // typed rather than the last value taken.
    show_refused_text(corner_count, corner_count_name, record->refused);
    show_refused_text(corner_hours, corner_hours_name, record->refused);
    show_refused_text(angle_hours, angle_hours_name, record->refused);
    show_refused_text(build_down_height, build_down_height_name, record->refused);
    show_refused_text(build_down_hours, build_down_hours_name, record->refused);

    // The sections fill the box below its title, 5 pixels apart, down to its bottom edge.
    const int inner = getWidth() - 20;
    const int half = inner / 2;
    // Bounds are relative to the parent named in the same entry. The last section starts at 470
    // and is 80 high, so it ends at 550, the height set above; making a section taller means
    // moving those below it and raising that height. In the build-down section the height caption
    // spans 10 to 140 and its field 145 to 270.
    const struct
    {
        juce::Component& parent;
        juce::Component& child;
        juce::Rectangle<int> bounds;
    } children[] = {
        {*this, profile, {10, 15, inner, 125}},
        {*this, round_corner, {10, 145, inner, 80}},
        {*this, custom_angle, {10, 230, inner, 50}},
        {*this, builddown, {10, 285, inner, 180}},
        {*this, comment_box, {10, 470, inner, 80}},
        {round_corner, corner_count, {10, 20, inner - 20, 20}},
        {round_corner, corner_hours_caption, {10, 45, 50, 20}},
        {round_corner, corner_hours, {65, 45, inner - 75, 20}},
        {custom_angle, angle_hours_caption, {10, 20, 50, 20}},
        {custom_angle, angle_hours, {65, 20, inner - 75, 20}},
        {builddown, height_caption, {10, 120, half - 10, 20}},
        {builddown, build_down_height, {half + 5, 120, inner - half - 15, 20}},
        {builddown, build_down_hours_caption, {10, 145, 50, 20}},
        {builddown, build_down_hours, {65, 145, inner - 75, 20}},
        {comment_box, comment, {10, 20, inner - 20, 50}},
    };
    for (const auto& c : children)
    {
        c.parent.addAndMakeVisible(c.child);
        c.child.setBounds(c.bounds);
    }
    profile_toggles.place(20, inner);
    build_down_toggles.place(20, inner);

    // Comes last so that filling the fields is not handled as typing. The destructor repeats this
    // list, and a field added here belongs there too.
    for (juce::Label* label :
         std::initializer_list<juce::Label*>{&corner_count, &corner_hours, &angle_hours, &build_down_height,
                                             &build_down_hours, &comment})
        label->addListener(this);
}

KV::ButcherBlockDetailComponent::~ButcherBlockDetailComponent()
{
    for (juce::Label* label :
         std::initializer_list<juce::Label*>{&corner_count, &corner_hours, &angle_hours, &build_down_height,
                                             &build_down_hours, &comment})
        label->removeListener(this);
}

void KV::ButcherBlockDetailComponent::buttonClicked(juce::Button* button)
{
    // The button is offered to both sets of toggles without first asking which one it belongs to,
    // and then all four counts are copied, so the record matches the toggles whichever was
    // clicked.
    profile_toggles.clicked(button);
    const auto built_down = build_down_toggles.clicked(button);
    record->profile_long = profile_toggles.long_count();
    record->profile_wide = profile_toggles.wide_count();
    record->build_down_long = build_down_toggles.long_count();
    record->build_down_wide = build_down_toggles.wide_count();
    // Choosing "none" clears the build-down height. The toggle must be on, since a button being
    // switched off can report a click as well. The test for a height other than 0 ends the
    // exchange with labelTextChanged, which switches "none" on once the height has become 0.
    if (built_down == EdgeToggle::none && button->getToggleState() && record->build_down_add_mm != 0.0)
        build_down_height.set_value(0.0);
}

void KV::ButcherBlockDetailComponent::labelTextChanged(juce::Label* label)
{
    // A text that is no number or length stays in the field and in the line's refused texts: the
    // save refuses the line, and the record keeps the last value taken.
    auto& refused = record->refused;
    if (label == &corner_count)
    {
        // The first call stores the number and tells whether it was taken, so it has to stand
        // before the test for 0. Typing 0 clears the corner hours; typing "abc" leaves both the
        // count and the hours as they were.
        if (take_detail_number(corner_count, corner_count_name, record->round_corners, refused)
            && record->round_corners == 0)
            corner_hours.set_value(0.0);
    }
    else if (label == &corner_hours)
        take_detail_number(corner_hours, corner_hours_name, record->round_corners_hours, refused);
    else if (label == &angle_hours)
    {
        // The flag follows from the hours: 0.5 sets it and 0 clears it. A refused text changes
        // neither.
        if (take_detail_number(angle_hours, angle_hours_name, record->angle_cuts_hours, refused))
            record->angle_cuts = record->angle_cuts_hours != 0.0;
    }
    else if (label == &build_down_height)
    {
        // The record's height is already 0 when the "none" toggle is switched on, so the click
        // this sends finds nothing left to clear in buttonClicked.
        if (take_detail_length(build_down_height, build_down_height_name, record->build_down_add_mm, refused)
            && record->build_down_add_mm == 0.0)
        {
            build_down_hours.set_value(0.0);
            build_down_toggles.button(EdgeToggle::none).setToggleState(true, juce::sendNotificationSync);
        }
    }
    else if (label == &build_down_hours)
        take_detail_number(build_down_hours, build_down_hours_name, record->build_down_hours, refused);
    else if (label == &comment)
        record->detail_comment = Vtl::trimmed(comment.getText().toStdString());
}
