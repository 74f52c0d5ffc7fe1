#pragma once
#include <chrono>
#include <functional>

#include <juce_events/juce_events.h>

namespace KVTest
{
    /// Runs the message loop until `condition` holds or `limit` has passed; the condition's last answer.
    inline bool pump_until(const std::function<bool()>& condition,
                           std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!condition() && std::chrono::steady_clock::now() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        return condition();
    }
}
