#pragma once
#include <functional>
#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

// What the product tests share: the transaction's quoting of their SQL texts, and the finding and
// answering of the modal call-out boxes their tabs open.
namespace KVTest
{
    /// Doubles quotes as the transaction's escaping does.
    inline std::string quote_like_transaction(const std::string& text)
    {
        std::string out;
        for (char c : text)
        {
            out += c;
            if (c == '\'')
                out += '\'';
        }
        return out;
    }

    /// The first component of type T under `parent`, depth first; null for none.
    template <typename T>
    T* find_child(juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* found = dynamic_cast<T*>(child))
                return found;
            if (auto* found = find_child<T>(*child))
                return found;
        }
        return nullptr;
    }

    namespace detail
    {
        struct CallOutAnswers
        {
            std::function<bool(juce::CallOutBox&, int)> handle;
            int count = 0;
            int tries = 0;
        };

        inline void look_for_call_out(const std::shared_ptr<CallOutAnswers>& answers)
        {
            auto* box = dynamic_cast<juce::CallOutBox*>(juce::Component::getCurrentlyModalComponent());
            // A box opened again may stand where the last one stood: each is marked once handled.
            if (box != nullptr && !box->getProperties().contains("handled"))
            {
                box->getProperties().set("handled", true);
                if (!answers->handle(*box, answers->count++))
                    return;
            }
            else if (--answers->tries <= 0)
                return;
            // A pause between looks, so that the next box has time to open.
            juce::Timer::callAfterDelay(10, [answers] { look_for_call_out(answers); });
        }
    }

    /// Calls `handle` with each call-out box that becomes modal from now on and its number (0, 1, …),
    /// until it answers false; the handler closes the box. Looks every 10 ms, `tries` times at most
    /// while no new box is open.
    inline void on_each_call_out(std::function<bool(juce::CallOutBox&, int)> handle, int tries = 200)
    {
        auto answers = std::make_shared<detail::CallOutAnswers>(detail::CallOutAnswers{std::move(handle), 0, tries});
        juce::MessageManager::callAsync([answers] { detail::look_for_call_out(answers); });
    }
}
