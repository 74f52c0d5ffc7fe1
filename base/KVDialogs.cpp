#include "KVDialogs.h"
#include "KVButtonKeys.h"
#include "KVUnaskedBoxes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "KVDatabaseAccess.h"
#include "KVLogging.h"
#include "KVXKeyboard.h"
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
        // The topics of the boxes of show_unasked_box that are open (see there).
        std::mutex topics_mutex;
        juce::StringArray open_topics;
        // The property of a box of show_unasked_box while it waits for the user to turn to it.
        const juce::Identifier waits_for_user("kv_box_waits_for_user");
        // When the last key was pressed (the framework's millisecond counter), and whether one was.
        juce::uint32 last_key_press = 0;
        bool key_pressed = false;
        /// How long after the last key the user still counts as typing: the time between two fields.
        constexpr juce::uint32 typing_pause_ms = 1000;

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

        /// Lays out the buttons of `box` so that each shows whole inside it, when the framework's layout
        /// (one row, the box no wider than 70% of the screen) would cut them or draw the box's edge
        /// through them: the box widens up to the screen's usable width less a margin, and where one
        /// row is still too wide, the buttons go on in further rows below, the box growing taller.
        void fit_buttons(juce::AlertWindow& box)
        {
            // The framework's gaps: between two buttons, and from the row's ends to the box's edges.
            constexpr int spacer = 16, edge = 20, row_gap = 8, margin = 10;
            std::vector<juce::Button*> buttons;
            for (auto* child : box.getChildren())
                if (auto* button = dynamic_cast<juce::Button*>(child))
                    buttons.push_back(button);
            int row = -spacer;
            for (auto* button : buttons)
                row += button->getWidth() + spacer;
            const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(box.getBounds());
            if (buttons.empty() || row + 2 * edge <= box.getWidth() || display == nullptr)
                return;
            const auto usable = display->userArea.reduced(margin);
            const int width = std::max(box.getWidth(), std::min(usable.getWidth(), row + 2 * edge));
            const int room = width - 2 * edge;
            std::vector<std::vector<juce::Button*>> rows(1);
            int used = -spacer;
            for (auto* button : buttons)
            {
                button->setSize(std::min(button->getWidth(), room), button->getHeight());
                if (!rows.back().empty() && used + spacer + button->getWidth() > room)
                {
                    rows.emplace_back();
                    used = -spacer;
                }
                rows.back().push_back(button);
                used += spacer + button->getWidth();
            }
            const int button_height = buttons.front()->getHeight();
            const int extra = static_cast<int>(rows.size() - 1) * (button_height + row_gap);
            box.setBounds(box.getBounds()
                              .withSizeKeepingCentre(width, std::min(box.getHeight() + extra, usable.getHeight()))
                              .constrainedWithin(usable));
            // The last row where the framework puts its one row: ending at 95% of the box's height.
            int y = box.proportionOfHeight(0.95f) - button_height - extra;
            for (const auto& line : rows)
            {
                int line_width = -spacer;
                for (auto* button : line)
                    line_width += button->getWidth() + spacer;
                int x = (width - line_width) / 2;
                for (auto* button : line)
                {
                    button->setTopLeftPosition(x, y);
                    x += button->getWidth() + spacer;
                }
                y += button_height + row_gap;
            }
        }

        /// The program's box: the framework's, with the field that shows a text too long for it, and
        /// its buttons whole (fit_buttons).
        class Box final : public juce::AlertWindow
        {
        public:
            using juce::AlertWindow::AlertWindow;
            ~Box() override
            {
                if (text_field != nullptr)
                    removeChildComponent(text_field.get());
            }

            std::unique_ptr<juce::TextEditor> text_field;
            /// The command id of the button Return picks where no button has the keyboard.
            int default_command = 1;

        protected:
            void lookAndFeelChanged() override
            {
                juce::AlertWindow::lookAndFeelChanged();
                fit_buttons(*this);
            }

            /// Return reaches the box itself only where no button has the keyboard (a button that
            /// has it is clicked by Return itself): the default button answers. It is no shortcut of
            /// that button's: a shortcut clicks its button as the key is let go, and where the press
            /// and the release come at once (a loaded machine) that came before the click of the
            /// button the user had moved to with Tab, and the box took the default answer.
            bool keyPressed(const juce::KeyPress& key) override
            {
                if (key == juce::KeyPress(juce::KeyPress::returnKey))
                    for (auto* child : getChildren())
                        if (auto* button = dynamic_cast<juce::Button*>(child);
                            button != nullptr && button->getCommandID() == default_command)
                        {
                            button->triggerClick();
                            return true;
                        }
                // Space presses the button that has the keyboard.
                return space_presses_focused_button(key) || juce::AlertWindow::keyPressed(key);
            }
        };

        /// The height of the box's buttons (all alike), 0 without any.
        int button_height(juce::AlertWindow& box)
        {
            for (auto* child : box.getChildren())
                if (auto* button = dynamic_cast<juce::Button*>(child))
                    return button->getHeight();
            return 0;
        }

        /// Where the framework's layout puts the top of a box's buttons when the box asks for
        /// `height`: at 95% of that height, the box no taller than its screen less 50 pixels.
        int button_top(juce::AlertWindow& box, int height)
        {
            return static_cast<int>(std::min(height, box.getParentHeight() - 50) * 0.95f) - button_height(box);
        }

        /// Whether the framework's layout shows `text` in the box whole and clear of its buttons. It
        /// wraps the text at a width of its own choosing, then narrows the box to 70% of the screen's
        /// width (its icon's room counted on top), cuts it to the screen's height less 50 pixels and
        /// keeps only the text's first 2048 characters: what does not fit is drawn off the box or
        /// under the buttons.
        bool text_fits_box(juce::AlertWindow& box, const juce::String& title, const juce::String& text, bool icon)
        {
            constexpr int max_text = 2048, title_room = 16 + 24, icon_room = 80, edges = 20;
            if (text.length() > max_text)
                return false;
            auto& look = box.getLookAndFeel();
            const auto font = look.getAlertWindowMessageFont();
            const float widest = static_cast<float>(std::max(font.getStringWidth(text), font.getStringWidth(title)));
            const int most_width = static_cast<int>(static_cast<float>(box.getParentWidth()) * 0.7f);
            const int wrap = std::min(300 + static_cast<int>(std::sqrt(font.getHeight() * widest)) * 2, most_width);
            juce::AttributedString shown;
            shown.append(title, look.getAlertWindowTitleFont());
            if (text.isNotEmpty())
                shown.append("\n\n" + text, font);
            juce::TextLayout layout;
            layout.createLayoutWithBalancedLineLengths(shown, static_cast<float>(wrap));
            const int text_bottom = title_room + static_cast<int>(layout.getHeight());
            return static_cast<int>(layout.getWidth()) + (icon ? icon_room : 0) + edges <= most_width
                   && text_bottom <= button_top(box, text_bottom + 20 + button_height(box));
        }

        /// Shows `text`, which the box's own layout would cut, whole in a box as wide as the
        /// framework makes one, as tall as the screen allows and no taller than the text: in a
        /// read-only field that scrolls, between the title and the buttons. The field takes no
        /// keyboard focus, so that Return and Escape still answer the box.
        void show_text_scrolled(Box& box, const juce::String& text)
        {
            auto& field = box.text_field;
            // Nameless: the box would write a field's name above it.
            field = std::make_unique<juce::TextEditor>();
            field->setMultiLine(true, true);
            field->setReadOnly(true);
            field->setScrollbarsShown(true);
            field->setCaretVisible(false);
            field->setWantsKeyboardFocus(false);
            field->setMouseClickGrabsKeyboardFocus(false);
            field->setFont(box.getLookAndFeel().getAlertWindowMessageFont());
            for (const auto colour : {juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                                      juce::TextEditor::focusedOutlineColourId})
                field->setColour(colour, juce::Colours::transparentBlack);
            field->setColour(juce::TextEditor::textColourId, box.findColour(juce::AlertWindow::textColourId));
            field->setText(text, false);

            box.setMessage({});
            // The framework puts a field at a tenth of the box's width and widens the box to 1.25
            // times the field, up to 70% of the screen's width.
            const int width = static_cast<int>(static_cast<float>(box.getParentWidth()) * 0.7f * 0.8f);
            field->setSize(width, 10);
            const int wanted = field->getTextHeight() + 8;
            juce::TextLayout title;
            juce::AttributedString title_text;
            title_text.append(box.getName(), box.getLookAndFeel().getAlertWindowTitleFont());
            title.createLayoutWithBalancedLineLengths(title_text, static_cast<float>(width));
            const int top = 16 + 24 + static_cast<int>(title.getHeight());
            // The tallest field that ends above the buttons, as the framework lays them out.
            int height = std::max(40, std::min(wanted, box.getParentHeight() - 50 - top - 30 - button_height(box)));
            while (height > 40 && top + height + 6 > button_top(box, top + 10 + height + 20 + button_height(box)))
                --height;
            field->setSize(width, height);
            box.addCustomComponent(field.get());
        }

        /// A box with its buttons, left to right: Return picks the button that has the keyboard, the
        /// default one first (else the default one), Escape the last of two or more, and both close a
        /// box with one button. It stays in front of the program's other windows (the always-on-top
        /// ones too) while it shows. A text the box cannot show whole on its screen shows in a field
        /// that scrolls.
        std::unique_ptr<juce::AlertWindow> make_box(BoxIcon icon, const juce::String& title, const juce::String& text,
                                                    const juce::StringArray& buttons, juce::Component* owner,
                                                    int default_button = 0)
        {
            auto box = std::make_unique<Box>(title, text, to_icon_type(icon), owner);
            box->default_command = default_button + 1;
            for (int i = 0; i < buttons.size(); ++i)
            {
                const auto escape_key = i == buttons.size() - 1 && (i > 0 || buttons.size() == 1)
                                            ? juce::KeyPress(juce::KeyPress::escapeKey)
                                            : juce::KeyPress();
                box->addButton(buttons[i], i + 1, escape_key);
            }
            // The box gives the keyboard to the first button in focus order: the default one, then
            // the others from left to right. A button's command id is its answer + 1.
            for (auto* child : box->getChildren())
                if (auto* button = dynamic_cast<juce::Button*>(child))
                    button->setExplicitFocusOrder(button->getCommandID() == default_button + 1 ? 1 : 2);
            if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr
                && !text_fits_box(*box, title, text, icon != BoxIcon::none))
                show_text_scrolled(*box, text);
            fit_buttons(*box);
            box->setAlwaysOnTop(true);
            keep_on_screen(*box);
            keep_in_front(*box);
            return box;
        }

        /// What happens once an asynchronous box has closed: it is no longer waited for, and its topic
        /// is free again.
        struct BoxClosed
        {
            juce::String topic;

            void operator()() const
            {
                --open_async_boxes;
                if (topic.isEmpty())
                    return;
                std::lock_guard<std::mutex> lock(topics_mutex);
                open_topics.removeString(topic);
            }
        };

        /// What happens with the answer to a box of show_unasked_box: the index of the button
        /// chosen, -1 for a box closed without one.
        using BoxAnswered = std::function<void(int)>;

        /// Shows `box` as the program's boxes are shown, modal and with the keyboard; it is deleted
        /// when it is closed, and its answer goes to `answered` (when given).
        void show_modal(juce::AlertWindow* box, BoxClosed closed, BoxAnswered answered = {})
        {
            box->enterModalState(true,
                                 juce::ModalCallbackFunction::create(
                                     [closed, answered](int result)
                                     {
                                         closed();
                                         // Modal results are the button's index + 1; 0 means closed
                                         // without a button.
                                         if (answered)
                                             answered(result - 1);
                                     }),
                                 true);
        }

        /// A box of show_unasked_box that came up while the user was at the program (a field being
        /// typed, a key just pressed, or the keyboard in one of its windows): it is shown in front,
        /// without the keyboard and not modal (a modal box would take the keys the field is typed
        /// with), asking for attention, until the user turns to it: clicks it, gives it the keyboard
        /// (alt+Tab to it, a click on its frame), or comes back to the program from another one. A
        /// pause in the typing hands it nothing: the keys typed after it go on into the field. It is
        /// then shown as the other boxes are. Deletes itself then (or at the shutdown, with the box).
        class BoxWaitingForTheUser final : private juce::MouseListener, private juce::DeletedAtShutdown
        {
        public:
            BoxWaitingForTheUser(std::unique_ptr<juce::AlertWindow> shown, BoxClosed when_closed,
                                 BoxAnswered when_answered)
                : box(std::move(shown)), closed(std::move(when_closed)), answered(std::move(when_answered))
            {
                box->getProperties().set(waits_for_user, true);
                box->addMouseListener(this, true);
                waiting().push_back(this);
                KV_LOG_INFO << "the box \"" << box->getName()
                            << "\" comes up without the keyboard: the user is at the program";
                box->setVisible(true);
            }

            ~BoxWaitingForTheUser() override
            {
                auto& all = waiting();
                all.erase(std::remove(all.begin(), all.end(), this), all.end());
                if (box != nullptr)
                {
                    box->removeMouseListener(this);
                    closed();
                }
            }

            /// The user turned to the program's window `window` (the display gave it the keyboard);
            /// `back` when the keyboard came back to the program from another one. The waiting boxes
            /// the user turned to take over.
            static void user_turned_to(const juce::Component& window, bool back)
            {
                for (auto* waits : std::vector<BoxWaitingForTheUser*>(waiting()))
                    if (back || waits->box.get() == &window)
                        waits->take_over(back ? "the user came back to the program" : "it was given the keyboard");
            }

        private:
            static std::vector<BoxWaitingForTheUser*>& waiting()
            {
                static std::vector<BoxWaitingForTheUser*> boxes;
                return boxes;
            }

            void mouseDown(const juce::MouseEvent&) override { take_over("the user clicked it"); }

            /// Shown as the other boxes are, once the event of the user's act has been handled.
            void take_over(const char* why)
            {
                if (taking)
                    return;
                taking = true;
                juce::MessageManager::callAsync(
                    [this, why, alive = std::weak_ptr<bool>(alive)]
                    {
                        if (alive.expired())
                            return;
                        box->removeMouseListener(this);
                        box->getProperties().remove(waits_for_user);
                        KV_LOG_INFO << "the box \"" << box->getName() << "\" takes the keyboard: " << why;
                        auto* shown = box.release();
                        show_modal(shown, closed, answered);
                        shown->toFront(true);
                        delete this;
                    });
            }

            std::unique_ptr<juce::AlertWindow> box;
            BoxClosed closed;
            BoxAnswered answered;
            bool taking = false;
            /// Goes with this object: what it left to the message loop then does nothing.
            std::shared_ptr<bool> alive = std::make_shared<bool>(true);
        };

        BoxRequest make_request(BoxIcon icon, const juce::String& title, const juce::String& text,
                                const juce::StringArray& buttons, bool waits, int default_button = 0)
        {
            BoxRequest request;
            request.icon = icon;
            request.title = title;
            request.text = text;
            request.buttons = buttons;
            request.waits = waits;
            request.default_button = default_button;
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
                show_modal(make_box(icon, title, text, {"OK"}, safe_owner.getComponent()).release(), BoxClosed{});
            });
        if (!posted)
            --open_async_boxes;
    }

    bool show_unasked_box(BoxIcon icon, const juce::String& title, const juce::String& text, const juce::String& topic,
                          const juce::StringArray& buttons, std::function<void(int)> answered)
    {
        if (auto answer = current_responder())
        {
            const int chosen = answer(make_request(icon, title, text, buttons, false));
            if (answered)
                answered(chosen);
            return true;
        }
        if (topic.isNotEmpty())
        {
            std::lock_guard<std::mutex> lock(topics_mutex);
            if (open_topics.contains(topic))
            {
                KV_LOG_INFO << "the box \"" << title << "\" is not shown: one about " << topic << " is still open";
                return false;
            }
            open_topics.add(topic);
        }
        KV_LOG_INFO << "box \"" << title << "\" shown: " << text;
        flush_log();
        ++open_async_boxes;
        const BoxClosed closed{topic};
        const bool posted = juce::MessageManager::callAsync(
            [icon, title, text, buttons, answered, closed]
            {
                auto box = make_box(icon, title, text, buttons, nullptr);
                // The user at the program (typing, or a window of it with the keyboard) goes on there
                // until turning to the box.
                if (user_is_typing() || juce::Component::getCurrentlyFocusedComponent() != nullptr)
                    new BoxWaitingForTheUser(std::move(box), closed, answered);
                else
                    show_modal(box.release(), closed, answered);
            });
        if (!posted)
            closed();
        return posted;
    }

    void user_turned_to(const juce::Component& window, bool back_from_other_program)
    {
        BoxWaitingForTheUser::user_turned_to(window, back_from_other_program);
    }

    bool user_is_typing()
    {
        // A field's editor holds the program's input (it is modal) while it is open.
        if (auto* label = dynamic_cast<juce::Label*>(juce::Component::getCurrentlyModalComponent());
            label != nullptr && label->isBeingEdited())
            return true;
        return key_pressed && juce::Time::getMillisecondCounter() - last_key_press < typing_pause_ms;
    }

    void note_key_pressed()
    {
        last_key_press = juce::Time::getMillisecondCounter();
        key_pressed = true;
    }

    bool box_may_take_keyboard(const juce::Component& window)
    {
        return !window.getProperties().contains(waits_for_user);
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
            juce::Component* owner, int default_button)
    {
        if (default_button < 0 || default_button >= buttons.size())
            default_button = 0;
        const auto request = make_request(icon, title, text, buttons, true, default_button);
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
        const auto box = make_box(icon, title, text, buttons, owner, default_button);
        // Modal results are the button's index + 1; 0 means closed without a button.
        return KV::run_modal_loop(*box) - 1;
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
