/*
 * Edits one BoxDetailRec in place. The constructor fills the widgets from the record, places them,
 * starts listening and then runs the notch handler once, so the enabled state fits the notch from
 * the start. After that each handler copies its own group of fields back to the record: notch,
 * toggles, or comment and lengths. The handlers ignore which widget called them, so a call with
 * nothing changed does no harm.
 */
#include "BoxDetailComponent.h"

#include "DetailFields.h"

#include "BoxRules.h"
#include "KVLookupCaches.h"
#include "VtlText.h"

KV::BoxDetailComponent::BoxDetailComponent(BoxDetailRec* detail) : record(detail)
{
    setName("box details");
    setText("box details");
    setTextLabelPosition(juce::Justification::centred);
    setSize(220, 255);

    add_combobox_items(notch, notch_types);
    notch.setEditableText(false);
    notch.set_saved_text(record->notch);
    for (auto* length : {&back_length, &front_length})
        length->set_limits(notch_length_range.min_mm, notch_length_range.max_mm);
    back_length.set_default_value(record->back_notch_mm);
    front_length.set_default_value(record->front_notch_mm);
    // Comes after the record's lengths are set, so that a text refused in an earlier editor of the
    // same record can take the place of the last length taken.
    show_refused_text(back_length, back_notch_name, record->refused);
    show_refused_text(front_length, front_notch_name, record->refused);
    scoop.setToggleState(record->scoop, juce::dontSendNotification);
    remake.setToggleState(record->remake, juce::dontSendNotification);
    comment.set_default_text(record->detail_comment);

    // Bounds are relative to the parent: back_length at 55, 50 inside notches, itself at 10, 20,
    // lies at 65, 70 in the editor.
    const struct
    {
        juce::Component& parent;
        juce::Component& child;
        juce::Rectangle<int> bounds;
    } children[] = {
        {*this, notches, {10, 20, 200, 105}},
        {notches, notch, {10, 20, 180, 25}},
        {notches, back_caption, {10, 50, 40, 20}},
        {notches, back_length, {55, 50, 80, 20}},
        {notches, front_caption, {10, 75, 40, 20}},
        {notches, front_length, {55, 75, 80, 20}},
        {*this, scoop, {15, 130, 90, 20}},
        {*this, remake, {110, 130, 90, 20}},
        {*this, comment_box, {10, 155, 200, 90}},
        {comment_box, comment, {10, 20, 180, 60}},
    };
    for (const auto& c : children)
    {
        c.parent.addAndMakeVisible(c.child);
        c.child.setBounds(c.bounds);
    }

    // Listening starts only now, so no handler can run while some fields are still unfilled and
    // copy their blanks into the record.
    notch.addListener(this);
    scoop.addListener(this);
    remake.addListener(this);
    back_length.addListener(this);
    front_length.addListener(this);
    comment.addListener(this);
    comboBoxChanged(&notch);
}

KV::BoxDetailComponent::~BoxDetailComponent()
{
    notch.removeListener(this);
    scoop.removeListener(this);
    remake.removeListener(this);
    back_length.removeListener(this);
    front_length.removeListener(this);
    comment.removeListener(this);
}

void KV::BoxDetailComponent::comboBoxChanged(juce::ComboBox*)
{
    record->notch = notch.getText().toStdString();
    // With "back" the front caption and length are disabled. Only the notch is written here, so
    // the record keeps a disabled length and it is there again when the notch changes back.
    const NotchWidgets enabled = detail_notch_widgets_enabled(record->notch);
    back_caption.setEnabled(enabled.back);
    back_length.setEnabled(enabled.back);
    front_caption.setEnabled(enabled.front);
    front_length.setEnabled(enabled.front);
}

void KV::BoxDetailComponent::buttonClicked(juce::Button*)
{
    record->scoop = scoop.getToggleState();
    record->remake = remake.getToggleState();
}

void KV::BoxDetailComponent::labelTextChanged(juce::Label*)
{
    record->detail_comment = Vtl::trimmed(comment.getText().toStdString());
    // A text that is no length stays in the field and in the line's refused texts: the save refuses
    // the line, and the record keeps the last length taken.
    take_detail_length(back_length, back_notch_name, record->back_notch_mm, record->refused);
    take_detail_length(front_length, front_notch_name, record->front_notch_mm, record->refused);
}
