/*
 * Builds a small form over a caller's record and writes each change back into it at once, so
 * closing the form needs no further step. The constructor lays out the tape choices, the spray
 * choices and the comment from top to bottom, handing one x and y from block to block. Switching
 * on the stored choices also queues their buttons for the keyboard focus, which is asked for only
 * once the form is on the screen.
 */
#include "PlywoodDetailComponent.h"

#include <algorithm>

#include "KVLookupCaches.h"
#include "KVXKeyboard.h"
#include "VtlText.h"

KV::PlywoodDetailComponent::PlywoodDetailComponent(PlywoodDetailRec& record) : detail(record)
{
    setName("plywood details");
    setText("plywood details");
    setTextLabelPosition(juce::Justification::centred);
    for (auto* box : {&tape_box, &spray_box, &comments_box})
        addAndMakeVisible(box);

    int x = 10;
    int y = 20;
    const int w = 120;
    // Copies: the buttons' handlers change the record while the buttons are made.
    const std::string tape = detail.tape_type;
    const std::string spray = detail.spray_type;
    // Radio groups work among the children of one parent, and all choice buttons are children of
    // this component, not of the boxes. The ids 2 and 3 must therefore differ, or choosing a spray
    // would switch the tape off.
    add_choice_buttons(tape_types, tape_buttons, tape_box, 2, x, y, w, tape);
    add_choice_buttons(spray_types, spray_buttons, spray_box, 3, x, y, w, spray);

    comments_box.setTopLeftPosition(x, y);
    addAndMakeVisible(comments_label);
    comments_label.setBounds(x + 12, y + 20, 2 * w, 60);
    comments_label.set_default_text(detail.detail_comment);
    comments_label.addListener(this);
    comments_box.setSize(2 * w + 25, 90);
    setSize(2 * w + 45, y + 105);
}

KV::PlywoodDetailComponent::~PlywoodDetailComponent()
{
    comments_label.removeListener(this);
    for (auto* buttons : {&tape_buttons, &spray_buttons})
        for (const auto& button : *buttons)
            button->removeListener(this);
}

void KV::PlywoodDetailComponent::add_choice_buttons(const std::vector<std::string>& values,
                                                    std::vector<std::unique_ptr<juce::ToggleButton>>& buttons,
                                                    juce::GroupComponent& box, int radio_group, int& x, int& y,
                                                    int width, const std::string& current)
{
    box.setTopLeftPosition(x, y);
    int lines = 1;
    y += 20;
    for (const auto& value : values)
    {
        // With a width of 120, x is 10, then 135, then 260; 260 exceeds 240, so a third value
        // starts a new line. Testing before the button is made keeps a full last line from adding
        // an empty one.
        if (2 * width < x)
        {
            x = 10;
            y += 22;
            ++lines;
        }
        auto button = std::make_unique<juce::ToggleButton>(value);
        addAndMakeVisible(*button);
        button->setRadioGroupId(radio_group);
        button->setBounds(x + 5, y, width, 20);
        button->addListener(this);
        buttons.push_back(std::move(button));
        if (value == current)
        {
            // The button must already be listed and listened to, since this call runs
            // buttonClicked, which looks for it in the vector.
            buttons.back()->setToggleState(true, juce::sendNotificationSync);
            focus_wanted.emplace_back(buttons.back().get());
            focus_current_choice();
        }
        x += width + 5;
    }
    // Four values take two lines: a box 71 high at y 20 ends at 91, and y comes back as 106, 15
    // below it.
    box.setSize(2 * width + 25, 22 * lines + 27);
    x = 10;
    y += 44;
}

void KV::PlywoodDetailComponent::focus_current_choice()
{
    // A component takes the focus only once it is on the screen; until then it waits.
    if (!isShowing())
        return;
    for (auto& button : focus_wanted)
        if (button != nullptr)
            FocusOwner::move_to(*button, "the plywood details show the choice made");
    // Cleared so that a later show or change of parent does not take the focus from where the user
    // has put it.
    focus_wanted.clear();
}

void KV::PlywoodDetailComponent::parentHierarchyChanged()
{
    focus_current_choice();
}

void KV::PlywoodDetailComponent::visibilityChanged()
{
    focus_current_choice();
}

void KV::PlywoodDetailComponent::buttonClicked(juce::Button* button)
{
    const auto in = [button](const std::vector<std::unique_ptr<juce::ToggleButton>>& buttons) {
        return std::any_of(buttons.begin(), buttons.end(), [button](const auto& b) { return b.get() == button; });
    };
    // A radio group tells of the button going off too; only the one switched on sets the value.
    if (!button->getToggleState())
        return;
    if (in(tape_buttons))
        detail.tape_type = button->getButtonText().toStdString();
    else if (in(spray_buttons))
        detail.spray_type = button->getButtonText().toStdString();
}

void KV::PlywoodDetailComponent::labelTextChanged(juce::Label* label)
{
    if (label == &comments_label)
        detail.detail_comment = Vtl::trimmed(comments_label.getText().toStdString());
}
