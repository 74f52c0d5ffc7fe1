#include "KVDialogs.h"

#include <atomic>
#include <cstdlib>

#include "KVDatabaseAccess.h"
#include "KVLogging.h"
#include "KVXWindows.h"
#include "WindowPlace.h"

namespace KV
{
    namespace
    {
        std::mutex responder_mutex;
        BoxResponder responder;
        TransactionBoxHandler transaction_box_handler;
        // Boxes asked for without waiting and not yet closed.
        std::atomic<int> open_async_boxes{0};

        // A copy, so that a responder may be swapped while another thread is answering a box.
        BoxResponder current_responder()
        {
            std::lock_guard<std::mutex> lock(responder_mutex);
            return responder;
        }

        juce::MessageBoxIconType to_icon_type(BoxIcon icon)
        {
            switch (icon)
            {
                case BoxIcon::info: return juce::MessageBoxIconType::InfoIcon;
                case BoxIcon::question: return juce::MessageBoxIconType::QuestionIcon;
                case BoxIcon::warning: return juce::MessageBoxIconType::WarningIcon;
                case BoxIcon::none: break;
            }
            return juce::MessageBoxIconType::NoIcon;
        }

        /// A box with its buttons, left to right: Return picks the first, Escape the last of two or more,
        /// and both close a box with one button. It stays in front of the program's other windows
        /// (the always-on-top ones too) while it shows.
        std::unique_ptr<juce::AlertWindow> make_box(BoxIcon icon, const juce::String& title, const juce::String& text,
                                                    const juce::StringArray& buttons, juce::Component* owner)
        {
            auto box = std::make_unique<juce::AlertWindow>(title, text, to_icon_type(icon), owner);
            for (int i = 0; i < buttons.size(); ++i)
            {
                const auto return_key = i == 0 ? juce::KeyPress(juce::KeyPress::returnKey) : juce::KeyPress();
                const auto escape_key = i == buttons.size() - 1 && (i > 0 || buttons.size() == 1)
                                            ? juce::KeyPress(juce::KeyPress::escapeKey)
                                            : juce::KeyPress();
                box->addButton(buttons[i], i + 1, return_key, escape_key);
            }
            box->setAlwaysOnTop(true);
            keep_on_screen(*box);
            keep_in_front(*box);
            return box;
        }

        BoxRequest make_request(BoxIcon icon, const juce::String& title, const juce::String& text,
                                const juce::StringArray& buttons, bool waits)
        {
            BoxRequest request;
            request.icon = icon;
            request.title = title;
            request.text = text;
            request.buttons = buttons;
            request.waits = waits;
            return request;
        }
    }

    TransactionBoxHandler set_transaction_box_handler(TransactionBoxHandler handler)
    {
        std::lock_guard<std::mutex> lock(responder_mutex);
        std::swap(transaction_box_handler, handler);
        return handler;
    }

    BoxResponder set_box_responder(BoxResponder new_responder)
    {
        std::lock_guard<std::mutex> lock(responder_mutex);
        std::swap(responder, new_responder);
        return new_responder;
    }

    void show_message_box_async(BoxIcon icon, const juce::String& title, const juce::String& text,
                                juce::Component* owner)
    {
        if (auto answer = current_responder())
        {
            answer(make_request(icon, title, text, {"OK"}, false));
            return;
        }
        // The box may wait for a person, who may end the program meanwhile: the log is on disk first.
        flush_log();
        juce::Component::SafePointer<juce::Component> safe_owner(owner);
        ++open_async_boxes;
        const bool posted = juce::MessageManager::callAsync(
            [icon, title, text, safe_owner]
            {
                // Deleted when it is closed.
                make_box(icon, title, text, {"OK"}, safe_owner.getComponent())
                    .release()
                    ->enterModalState(true, juce::ModalCallbackFunction::create([](int) { --open_async_boxes; }), true);
            });
        if (!posted)
            --open_async_boxes;
    }

    void wait_for_message_boxes()
    {
        auto* messages = juce::MessageManager::getInstance();
        while (open_async_boxes > 0 && !messages->hasStopMessageBeenSent())
            messages->runDispatchLoopUntil(50);
    }

    void show_message_box(BoxIcon icon, const juce::String& title, const juce::String& text, juce::Component* owner)
    {
        ask(icon, title, text, {"OK"}, owner);
    }

    int ask(BoxIcon icon, const juce::String& title, const juce::String& text, const juce::StringArray& buttons,
            juce::Component* owner)
    {
        const auto request = make_request(icon, title, text, buttons, true);
        if (open_transactions_on_this_thread() > 0)
        {
            KV_LOG_ERROR << "the box \"" << title << "\" waits for the user while a transaction is open";
            TransactionBoxHandler handler;
            {
                std::lock_guard<std::mutex> lock(responder_mutex);
                handler = transaction_box_handler;
            }
            if (handler)
                handler(request);
        }
        if (auto answer = current_responder())
            return answer(request);

        flush_log();
        const auto box = make_box(icon, title, text, buttons, owner);
        // Modal results are the button's index + 1; 0 means closed without a button.
        return box->runModalLoop() - 1;
    }

    ScopedBoxResponder::ScopedBoxResponder(std::function<int(const BoxRequest&)> answer_function)
        : answer(std::move(answer_function))
    {
        previous = set_box_responder(
            [this](const BoxRequest& request)
            {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    recorded.push_back(request);
                }
                return answer ? answer(request) : 0;
            });
    }

    ScopedBoxResponder::ScopedBoxResponder(int fixed_answer)
        : ScopedBoxResponder([fixed_answer](const BoxRequest&) { return fixed_answer; })
    {
    }

    ScopedBoxResponder::~ScopedBoxResponder() { set_box_responder(std::move(previous)); }

    std::vector<BoxRequest> ScopedBoxResponder::requests() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return recorded;
    }

    void ScopedBoxResponder::clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        recorded.clear();
    }
}

void KV::answer_boxes_from_environment()
{
    const char* given = std::getenv("KV_BOX_ANSWERS");
    if (given == nullptr || *given == '\0')
        return;
    juce::StringPairArray answers;
    for (const auto& pair : juce::StringArray::fromTokens(given, ";", ""))
        answers.set(pair.upToFirstOccurrenceOf("=", false, false), pair.fromFirstOccurrenceOf("=", false, false));
    set_box_responder([answers](const BoxRequest& box) {
        KV_LOG_INFO << "box \"" << box.title << "\": " << box.text;
        flush_log();
        return answers.containsKey(box.title) ? box.button_index(answers[box.title]) : 0;
    });
}
