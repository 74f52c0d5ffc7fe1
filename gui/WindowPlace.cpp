#include "WindowPlace.h"

#include "KVConfig.h"

void KV::restore_window_place(juce::ResizableWindow& window, const juce::String& key, int width, int height)
{
    if (!window.restoreWindowStateFromString(config->get_string(key, "")))
        window.centreWithSize(width, height);
}

void KV::store_window_place(juce::ResizableWindow& window, const juce::String& key)
{
    config->set_string(key, window.getWindowStateAsString());
}
