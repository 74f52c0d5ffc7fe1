#pragma once
#include <chrono>
#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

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

    /// Delivers every message posted before the call (a posted click, the framework's later notice of
    /// a key), and, `rounds` deep, what those post in turn: the queue is first in, first out, so a
    /// mark posted now comes after them, however slow the machine. False when a mark did not come
    /// within `limit`.
    inline bool pump_posted(int rounds = 1, std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        for (int round = 0; round < rounds; ++round)
        {
            // Shared with the mark, which may come after a failed wait has returned.
            auto arrived = std::make_shared<bool>(false);
            juce::MessageManager::callAsync([arrived] { *arrived = true; });
            if (!pump_until([arrived] { return *arrived; }, limit))
                return false;
        }
        return true;
    }

    /// Whether `act` opens a call-out with a modal loop of its own: looked at from inside that loop,
    /// then closed with `result` (as its Escape or a click outside would close it).
    inline bool opens_call_out(const std::function<void()>& act, int result)
    {
        auto opened = std::make_shared<bool>(false);
        auto looked = std::make_shared<bool>(false);
        juce::MessageManager::callAsync([opened, looked, result] {
            auto& modal = *juce::ModalComponentManager::getInstance();
            juce::Component* box = nullptr;
            for (int i = 0; i < modal.getNumModalComponents(); ++i)
                if (dynamic_cast<juce::CallOutBox*>(modal.getModalComponent(i)) != nullptr)
                    box = modal.getModalComponent(i);
            *opened = box != nullptr;
            *looked = true;
            if (box != nullptr)
                box->exitModalState(result);
        });
        act();
        // Without a loop of its own, the look comes here.
        pump_until([looked] { return *looked; }, std::chrono::seconds(5));
        return *opened;
    }
}
