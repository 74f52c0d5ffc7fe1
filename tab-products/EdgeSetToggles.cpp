/*
 * Shows an EdgeSet as six toggle buttons and feeds their clicks back into it. The owner's listener
 * receives a click and passes it to clicked, which lets the set apply its rules and then copies
 * the whole state back onto the buttons. The set is the authority: the counts are read from it and
 * not from the buttons.
 */
#include "EdgeSetToggles.h"

// The listener is kept by reference and used again in the destructor, so it must outlive this
// object.
KV::EdgeSetToggles::EdgeSetToggles(juce::Component& parent, juce::Button::Listener& l) : listener(l)
{
    // Indexed by the toggle's enum value, as the button array is, so a reordered enum would change
    // which button carries which id.
    const char* const ids[] = {"A", "B", "C", "D", "E", "F"};
    for (EdgeToggle t : all_edge_toggles)
    {
        const auto i = static_cast<std::size_t>(t);
        auto button = std::make_unique<juce::ToggleButton>(edge_toggle_text(t));
        button->setName(edge_toggle_text(t));
        button->setComponentID(ids[i]);
        button->addListener(&listener);
        parent.addAndMakeVisible(*button);
        buttons[i] = std::move(button);
    }
}

KV::EdgeSetToggles::~EdgeSetToggles()
{
    for (auto& b : buttons)
        b->removeListener(&listener);
}

// With top 0 and a width of 300, the full rows run from 10 to 290, the left halves from 10 to 150
// and the right halves from 155 to 290; the result is 95.
int KV::EdgeSetToggles::place(int top, int parent_width)
{
    const int row = 20;
    const int gap = 5;
    const int right = parent_width - 10;
    const int half = parent_width / 2;
    button(EdgeToggle::none).setBounds(10, top, right - 10, row);
    button(EdgeToggle::all).setBounds(10, top + row + gap, right - 10, row);
    const int third = top + 2 * (row + gap);
    const int fourth = top + 3 * (row + gap);
    button(EdgeToggle::long1).setBounds(10, third, half - 10, row);
    button(EdgeToggle::long2).setBounds(half + gap, third, right - half - gap, row);
    button(EdgeToggle::wide1).setBounds(10, fourth, half - 10, row);
    button(EdgeToggle::wide2).setBounds(half + gap, fourth, right - half - gap, row);
    return fourth + row;
}

bool KV::EdgeSetToggles::owns(const juce::Button* b) const
{
    for (const auto& own : buttons)
        if (own.get() == b)
            return true;
    return false;
}

std::optional<KV::EdgeToggle> KV::EdgeSetToggles::clicked(const juce::Button* b)
{
    for (EdgeToggle t : all_edge_toggles)
    {
        if (&button(t) != b)
            continue;
        // The button has flipped already; the set flips its own copy from the state before.
        set.set(t, !b->getToggleState());
        // Because the copy was put back first, this flip ends at the state the button already
        // shows; without that step the set would hold the opposite.
        const std::optional<EdgeToggle> next = set.click(t);
        show();
        // triggerClick is delivered later as a message, after show has brought the buttons in
        // line, so the queued click flips its button from the right state and comes back through
        // the listener.
        if (next)
            button(*next).triggerClick();
        return t;
    }
    return std::nullopt;
}

void KV::EdgeSetToggles::show_counts(int long_count, int wide_count)
{
    set = EdgeSet::with_counts(long_count, wide_count);
    show();
}

void KV::EdgeSetToggles::show()
{
    // Sent without notification, since a notified change could reach the listener as if the user
    // had clicked.
    for (EdgeToggle t : all_edge_toggles)
        button(t).setToggleState(set.is_on(t), juce::dontSendNotification);
}
