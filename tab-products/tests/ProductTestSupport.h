#pragma once
// What the product tabs' tests share: running the message loop, key presses, the call-out box that is
// modal now and the components inside it, typing into a label's editor, answering the call-outs as they
// open.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace product_test
{
    /// The control key, for key presses.
    constexpr int ctrl = juce::ModifierKeys::ctrlModifier;

    /// Delivers the queued messages (posted clicks, async calls) for a short while.
    inline void run_messages(int milliseconds = 30)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
    }

    /// The key press of a typed character.
    inline juce::KeyPress key(char c)
    {
        return juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c));
    }

    /// Closes whatever modal box opens next, as a user who clicks beside it.
    inline void close_next_modal()
    {
        juce::MessageManager::callAsync([] {
            if (auto* modal = juce::Component::getCurrentlyModalComponent())
                modal->exitModalState(0);
        });
    }

    /// The call-out box that is modal now, or null.
    inline juce::CallOutBox* modal_call_out()
    {
        return dynamic_cast<juce::CallOutBox*>(juce::Component::getCurrentlyModalComponent());
    }

    /// The first component of type T below `parent`, depth first, or null.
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

    /// Types `keys` into the open editor `field` as the keyboard does: through its window when the
    /// field holds the focus, else straight to the field.
    inline void press_into(juce::TextEditor& field, const std::vector<juce::KeyPress>& keys)
    {
        for (const auto& k : keys)
            if (auto* peer = field.getPeer(); peer != nullptr && field.hasKeyboardFocus(false))
                peer->handleKeyPress(k);
            else
                field.keyPressed(k);
    }

    /// Opens the editor of `label`, focuses it and types `text` and Return.
    inline void type_into(juce::Label& label, const std::string& text)
    {
        label.showEditor();
        auto* field = label.getCurrentTextEditor();
        if (field == nullptr)
            return;
        field->grabKeyboardFocus();
        std::vector<juce::KeyPress> keys;
        for (char c : text)
            keys.push_back(key(c));
        keys.emplace_back(juce::KeyPress::returnKey);
        press_into(*field, keys);
    }
}

namespace KVTest
{
    using product_test::find_child;

    namespace detail
    {
        struct CallOutAnswers
        {
            std::function<bool(juce::CallOutBox&, int)> handle;
            int count = 0;
            int tries = 0;
            int limit = 0;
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
                // The looks are counted for each wait on its own.
                answers->tries = answers->limit;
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
        auto answers = std::make_shared<detail::CallOutAnswers>(detail::CallOutAnswers{std::move(handle), 0, tries, tries});
        juce::MessageManager::callAsync([answers] { detail::look_for_call_out(answers); });
    }
}
