#include "SolidDetailComponent.h"

#include "DetailFields.h"

#include "KVLookupCaches.h"
#include "KVXKeyboard.h"
#include "PlaceChildren.h"
#include "VtlText.h"

KV::SolidDetailComponent::SolidDetailComponent(SolidDetailRec* record) : detail(record)
{
    setName("solid details");
    setText("solid details");
    setTextLabelPosition(juce::Justification::centred);
    setSize(400, 520);

    place_children(*this, {
        {profile, "profile", "10, 10, parent.width - 10, top + 125", ""},
        {round, "round", "profile.left, profile.bottom + 5, profile.right, top + 80", ""},
        {angle, "angle", "round.left, round.bottom + 5, round.right, top + 50", ""},
        {spray, "spray", "angle.left, angle.bottom + 5, angle.right, top + 125", ""},
        {comment_box, "comment", "spray.left, spray.bottom + 5, spray.right, top + 100", ""},
    });
    profile_toggles.place(20, profile.getWidth());
    place_children(round, {
        {corner_count, "A", "10, 20, parent.width - 10, top + 20", ""},
        {corner_hours_caption, "B", "A.left, A.bottom + 5, 60, top + 20", ""},
        {corner_hours, "C", "B.right + 5, A.bottom + 5, parent.width - 10, top + 20", ""},
    });
    place_children(angle, {
        {angle_hours_caption, "A", "10, 20, 60, top + 20", ""},
        {angle_hours, "B", "A.right + 5, A.top, parent.width - 10, top + 20", ""},
    });
    place_children(comment_box, {{comment, "A", "10, 20, parent.width - 10, parent.height - 10", ""}});

    // The record's counts are shown by the clicks a user would make, delivered once the call-out runs.
    if (detail->profile_long == 0 && detail->profile_wide == 0)
        profile_toggles.button(EdgeToggle::none).triggerClick();
    if (detail->profile_long == 1)
        profile_toggles.button(EdgeToggle::long1).triggerClick();
    else if (detail->profile_long == 2)
        profile_toggles.button(EdgeToggle::long2).triggerClick();
    if (detail->profile_wide == 1)
        profile_toggles.button(EdgeToggle::wide1).triggerClick();
    else if (detail->profile_wide == 2)
        profile_toggles.button(EdgeToggle::wide2).triggerClick();

    corner_count.set_default_value(detail->round_corners);
    corner_hours.set_default_value(detail->round_corners_hours);
    angle_hours.set_default_value(detail->angle_cuts_hours);
    comment.set_default_text(detail->detail_comment);
    show_refused_text(corner_count, corner_count_name, detail->refused);
    show_refused_text(corner_hours, corner_hours_name, detail->refused);
    show_refused_text(angle_hours, angle_hours_name, detail->refused);
    for (auto* label : {static_cast<juce::Label*>(&corner_count), static_cast<juce::Label*>(&corner_hours),
                        static_cast<juce::Label*>(&angle_hours), static_cast<juce::Label*>(&comment)})
        label->addListener(this);

    const int width = (spray.getWidth() - 20) / 2;
    int x = 10, y = 20;
    juce::ToggleButton* chosen = nullptr;
    for (const auto& text : spray_types)
    {
        auto button = std::make_unique<juce::ToggleButton>(text);
        button->setRadioGroupId(1);
        button->setBounds(x, y, width, 20);
        spray.addAndMakeVisible(*button);
        button->addListener(this);
        if (text == detail->spray_type)
            chosen = button.get();
        spray_buttons.push_back(std::move(button));
        x += width + 5;
        if (x >= 2 * width)
        {
            x = 10;
            y += 25;
        }
    }
    // A group too low for every spray type grows, and the editor with it, the comment moving down: a
    // button cut off by the group could be neither seen nor clicked.
    const int lowest = spray_buttons.empty() ? 0 : spray_buttons.back()->getBottom() + 10;
    if (lowest > spray.getHeight())
    {
        const int grown = lowest - spray.getHeight();
        juce::RelativeRectangle("angle.left, angle.bottom + 5, angle.right, top + " + juce::String(lowest))
            .applyToComponent(spray);
        setSize(getWidth(), getHeight() + grown);
    }
    if (chosen != nullptr)
    {
        chosen->setToggleState(true, juce::sendNotification);
        chosen->setWantsKeyboardFocus(true);
        // The editor is not on the screen yet; the button takes the focus once the call-out shows it.
        juce::MessageManager::callAsync([button = juce::Component::SafePointer<juce::Component>(chosen)] {
            if (button != nullptr && button->isShowing())
                FocusOwner::move_to(*button, "the solid details show the spray type chosen");
        });
    }
}

KV::SolidDetailComponent::~SolidDetailComponent()
{
    for (auto* label : {static_cast<juce::Label*>(&corner_count), static_cast<juce::Label*>(&corner_hours),
                        static_cast<juce::Label*>(&angle_hours), static_cast<juce::Label*>(&comment)})
        label->removeListener(this);
    for (auto& button : spray_buttons)
        button->removeListener(this);
}

void KV::SolidDetailComponent::buttonClicked(juce::Button* button)
{
    for (const auto& b : spray_buttons)
        if (b.get() == button)
            detail->spray_type = button->getButtonText().toStdString();
    update_profile_toggles(button);
    // Only a profile toggle moves the counts: a spray button clicked before the queued clicks have
    // shown the record's profile would otherwise read the toggles still off.
    if (profile_toggles.owns(button))
    {
        detail->profile_long = profile_toggles.long_count();
        detail->profile_wide = profile_toggles.wide_count();
    }
}

void KV::SolidDetailComponent::update_profile_toggles(juce::Button* button)
{
    profile_toggles.clicked(button);
}

void KV::SolidDetailComponent::labelTextChanged(juce::Label* label)
{
    // A text that is no number stays in the field and in the line's refused texts: the save refuses
    // the line, and the record keeps the last number taken.
    if (label == &corner_count)
    {
        if (take_detail_number(corner_count, corner_count_name, detail->round_corners, detail->refused)
            && detail->round_corners == 0)
        {
            corner_hours.set_value(0.0);
            detail->round_corners_hours = 0.0;
        }
    }
    else if (label == &corner_hours)
        take_detail_number(corner_hours, corner_hours_name, detail->round_corners_hours, detail->refused);
    else if (label == &angle_hours)
    {
        if (take_detail_number(angle_hours, angle_hours_name, detail->angle_cuts_hours, detail->refused))
            detail->angle_cuts = detail->angle_cuts_hours != 0.0;
    }
    else if (label == &comment)
        detail->detail_comment = Vtl::trimmed(comment.getText().toStdString());
}
