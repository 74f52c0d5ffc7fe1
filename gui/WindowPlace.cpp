/*
 * Restores and saves a window's place through the settings, and stops a window from staying
 * smaller than its resize limits. The guard listens to the window's moves and resizes, remembering
 * the last bounds that met the limits. Bounds that fall short trigger an asynchronous update,
 * which puts the remembered ones back. The guard holds the window by reference and must be
 * destroyed before it.
 */
#include "WindowPlace.h"

#include "KVConfig.h"
#include "KVLogging.h"

namespace
{
    bool below_limits(juce::ResizableWindow& window, juce::Rectangle<int> bounds)
    {
        const auto* limits = window.getConstrainer();
        return limits != nullptr
               && (bounds.getWidth() < limits->getMinimumWidth() || bounds.getHeight() < limits->getMinimumHeight());
    }
}

void KV::restore_window_place(juce::ResizableWindow& window, const juce::String& key, int width, int height)
{
    if (!window.restoreWindowStateFromString(config->get_string(key, "")))
        window.centreWithSize(width, height);
}

void KV::store_window_place(juce::ResizableWindow& window, const juce::String& key)
{
    config->set_string(key, window.getWindowStateAsString());
}

KV::WindowSizeFloor::WindowSizeFloor(juce::ResizableWindow& window) : window(window)
{
    // A window that is empty or too small at this point leaves last_good empty, which
    // handleAsyncUpdate takes as having no place to return to.
    if (meets_limits())
        last_good = window.getBounds();
    window.addComponentListener(this);
}

KV::WindowSizeFloor::~WindowSizeFloor()
{
    window.removeComponentListener(this);
}

bool KV::WindowSizeFloor::meets_limits() const
{
    return !window.getBounds().isEmpty() && !below_limits(window, window.getBounds());
}

void KV::WindowSizeFloor::componentMovedOrResized(juce::Component&, bool, bool)
{
    if (window.isMinimised())
        return;
    if (meets_limits())
    {
        cancelPendingUpdate();
        last_good = window.getBounds();
        return;
    }
    // Put back on the next turn of the message loop: the framework may still be inside the change.
    triggerAsyncUpdate();
}

void KV::WindowSizeFloor::handleAsyncUpdate()
{
    // Checked again because the window may have been minimised since the update was triggered.
    if (window.isMinimised() || meets_limits())
        return;
    KV_LOG_WARNING << "window \"" << window.getName() << "\" was asked for " << window.getBounds().toString()
                   << ", below its least size: put back at "
                   << (last_good.isEmpty() ? juce::String("its least size") : last_good.toString());
    if (last_good.isEmpty())
        window.setBoundsConstrained(window.getBounds());
    else
        window.setBounds(last_good);
}
