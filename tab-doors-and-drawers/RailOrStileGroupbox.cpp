/*
 * Edits three widths in place: the box holds pointers into its caller's record and writes an
 * accepted length straight through them. One index from 0 to 2 ties a field to its width and to
 * its name in refusals. The constructor fills the fields before it listens to them, and an edit
 * then runs through labelTextChanged to the record and on to the owner's callback. Once detach has
 * run, the same path ends in members of the box.
 */
#include "RailOrStileGroupbox.h"

#include "DetailFields.h"

#include "KVLogging.h"
#include "PlaceChildren.h"

KV::RailOrStileGroupbox::RailOrStileGroupbox(int kind, double* first_mm, double* second_mm, double* mid_mm,
                                             RefusedTexts* refused_texts)
    : widths{first_mm, second_mm, mid_mm}, refused(refused_texts), rails(kind == 0)
{
    setName("rails and stiles");
    setText(rails ? "rails" : "stiles");
    setTextLabelPosition(juce::Justification::centred);
    lbtop.setText(rails ? "Top:" : "Left:", juce::dontSendNotification);
    lbbot.setText(rails ? "Bottom:" : "Right:", juce::dontSendNotification);
    lbmid.setText("Mid:", juce::dontSendNotification);
    tbeven.setButtonText("evenly spaced");
    tbcustom.setButtonText("custom spacing");
    for (auto* toggle : {&tbeven, &tbcustom})
    {
        toggle->setRadioGroupId(1);
        toggle->setEnabled(false);
    }
    tbeven.setToggleState(true, juce::dontSendNotification);
    tbcopy.setButtonText("copy");

    // Later entries refer to earlier ones by name, so their order counts. In a rails box 200 wide,
    // eftop runs from 82 to 140 and tbcopy from 145 to 190.
    place_children(*this, {
        {lbtop, "lbtop", "10, 20, left + 70, top + 20", nullptr},
        {eftop, "eftop", rails ? "lbtop.right + 2, lbtop.top, parent.width - 60, lbtop.bottom"
                               : "lbtop.right + 2, lbtop.top, parent.width - 10, lbtop.bottom", nullptr},
        {lbbot, "lbbot", "10, lbtop.bottom + 2, left + 70, top + 20", nullptr},
        {efbot, "efbot", "lbbot.right + 2, lbbot.top, eftop.right, lbbot.bottom", nullptr},
        {lbmid, "lbmid", "10, lbbot.bottom + 2, left + 70, top + 20", nullptr},
        {efmid, "efmid", "lbmid.right + 2, lbmid.top, eftop.right, lbmid.bottom", nullptr},
        {tbeven, "tbeven", "10, lbmid.bottom + 2, parent.width - 10, top + 20", nullptr},
        {tbcustom, "tbcustom", "10, tbeven.bottom + 2, parent.width - 10, top + 20", nullptr},
        {tbcopy, "tbcopy", "eftop.right + 5, eftop.top, parent.width - 10, eftop.bottom", nullptr},
    });
    // In the stiles box eftop ends at parent.width - 10, which would put the button's left edge
    // beyond its right one.
    tbcopy.setVisible(rails);

    MeasurementLabel* fields[] = {&eftop, &efbot, &efmid};
    for (int i = 0; i < 3; ++i)
    {
        fields[i]->set_default_value(*widths[i]);
        // Comes after the stored width, so a text refused earlier replaces it in the field.
        show_refused_text(*fields[i], field_name(i), *refused);
        fields[i]->addListener(this);
    }
}

KV::RailOrStileGroupbox::~RailOrStileGroupbox()
{
    for (auto* field : {&eftop, &efbot, &efmid})
        field->removeListener(this);
}

void KV::RailOrStileGroupbox::labelTextChanged(juce::Label* label)
{
    MeasurementLabel* fields[] = {&eftop, &efbot, &efmid};
    // A label that is none of the three writes nothing, but the log line and the callback still
    // run.
    for (int i = 0; i < 3; ++i)
        if (label == fields[i])
            take_detail_length(*fields[i], field_name(i), *widths[i], *refused);
    KV_LOG_DEBUG << getText() << ": top=" << eftop.getText() << ", bottom=" << efbot.getText()
                 << ", mid=" << efmid.getText();
    if (on_width_changed)
        on_width_changed();
}

void KV::RailOrStileGroupbox::detach()
{
    // The record's widths are not copied: the fields keep their texts while the box's own widths
    // start at 0.
    for (int i = 0; i < 3; ++i)
        widths[i] = &detached[i];
    refused = &detached_refused;
    on_width_changed = nullptr;
}

std::string KV::RailOrStileGroupbox::field_name(int index) const
{
    static const char* const rail_names[] = {"top rail", "bottom rail", "mid rail"};
    static const char* const stile_names[] = {"left stile", "right stile", "mid stile"};
    return (rails ? rail_names : stile_names)[index];
}
