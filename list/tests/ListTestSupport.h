#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ListDocuments.h"

// What the order list's window tests share: a document area that records what the list opens, and
// running the message loop until something holds.
namespace KVTest
{
    /// A document area that records what the list opens.
    class FakeDocuments : public KV::ListDocuments
    {
    public:
        std::set<std::uint64_t> open;
        std::vector<std::pair<std::uint64_t, juce::Colour>> opened;

        std::set<std::uint64_t> get_open_order_ids() override { return open; }
        bool is_order_open(std::uint64_t id) override { return open.count(id) > 0; }
        void open_order(std::uint64_t id, juce::Colour colour) override
        {
            opened.emplace_back(id, colour);
            open.insert(id);
        }
    };

    /// Runs the message loop until `done` holds or 30 seconds have passed; whether it holds.
    inline bool wait_for(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        }
        return true;
    }
}
