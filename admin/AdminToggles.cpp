/*
 * Lays toggle buttons over hidden slot components of a row editor and owns them, so that their
 * states can be read and set by component id.
 */
#include "AdminToggles.h"

void KVAdmin::ToggleFields::add(AdminEditBase& editor, const std::string& slot_id, const std::string& id,
                                const std::string& text)
{
    if (auto* slot = editor.find(slot_id))
        slot->setVisible(false);
    auto button = std::make_unique<juce::ToggleButton>(juce::String::fromUTF8(text.c_str()));
    button->setComponentID(id);
    editor.addAndMakeVisible(*button);
    // The edges are expressions on the slot's id, so the hidden slot must stay in the editor for
    // the toggle to follow it.
    juce::RelativeRectangle(slot_id + ".left, " + slot_id + ".top, " + slot_id + ".right, " + slot_id + ".bottom")
        .applyToComponent(*button);
    buttons.push_back(std::move(button));
}

juce::ToggleButton* KVAdmin::ToggleFields::find(const std::string& id) const
{
    for (const auto& b : buttons)
        if (b->getComponentID() == juce::String(id))
            return b.get();
    return nullptr;
}

bool KVAdmin::ToggleFields::get(const std::string& id) const
{
    const auto* b = find(id);
    return b != nullptr && b->getToggleState();
}

void KVAdmin::ToggleFields::set(const std::string& id, bool on)
{
    // An unknown id is ignored, and listeners are not told of the change.
    if (auto* b = find(id))
        b->setToggleState(on, juce::dontSendNotification);
}
