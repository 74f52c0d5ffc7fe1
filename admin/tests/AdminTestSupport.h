#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "AdminEditBase.h"
#include "MessageLoop.h"
#include "SqlQuoting.h"

namespace KVAdminTest
{
    using KVTest::pump_until;

    /// Acts on the next modal editor dialog once it is shown: `action` gets the dialog and its editor
    /// and ends the dialog (a click of "Save" or "Cancel", the close button). The dialog is looked for
    /// from the message loop that the dialog's own modal loop runs. Given several actions, each acts on
    /// the next showing of a dialog: a dialog that opens again after a refused save gets the next one.
    class DialogDriver : private juce::Timer
    {
    public:
        using Action = std::function<void(juce::DialogWindow&, KVAdmin::AdminEditBase&)>;

        explicit DialogDriver(Action what) : DialogDriver(std::vector<Action>{std::move(what)}) {}
        explicit DialogDriver(std::vector<Action> steps) : actions(std::move(steps)) { startTimer(20); }
        ~DialogDriver() override { stopTimer(); }

        bool acted = false;
        /// When set, each action waits (up to ten seconds) for the keyboard to reach the dialog: the
        /// field an editor chooses gets the focus only once the display gives its window the keyboard,
        /// which comes late on a busy machine.
        bool after_keyboard = false;
        /// How many of the actions have acted.
        std::size_t steps_taken = 0;
        std::string title;

    private:
        void timerCallback() override
        {
            auto* dialog = dynamic_cast<juce::DialogWindow*>(juce::Component::getCurrentlyModalComponent());
            if (dialog == nullptr)
                return;
            auto* editor = dynamic_cast<KVAdmin::AdminEditBase*>(dialog->getContentComponent());
            if (editor == nullptr)
                return;
            if (after_keyboard && !has_keyboard(*dialog))
            {
                if (shown_at != dialog)
                {
                    shown_at = dialog;
                    waiting_since = std::chrono::steady_clock::now();
                    return;
                }
                if (std::chrono::steady_clock::now() - waiting_since < std::chrono::seconds(10))
                    return;
            }
            shown_at = nullptr;
            acted = true;
            title = dialog->getName().toStdString();
            const auto step = steps_taken++;
            if (steps_taken == actions.size())
                stopTimer();
            actions[step](*dialog, *editor);
        }

        static bool has_keyboard(juce::Component& dialog)
        {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            return focused != nullptr && (focused == &dialog || dialog.isParentOf(focused));
        }

        std::vector<Action> actions;
        juce::Component::SafePointer<juce::Component> shown_at;
        std::chrono::steady_clock::time_point waiting_since;
    };

    /// An action that presses "Cancel".
    inline DialogDriver::Action cancel()
    {
        return [](juce::DialogWindow&, KVAdmin::AdminEditBase& editor) {
            editor.buttonClicked(&editor.get_cancel_button());
        };
    }

    /// An action that types the given texts into the editor's fields and presses "Save".
    inline DialogDriver::Action type_and_save(std::vector<std::pair<std::string, std::string>> texts)
    {
        return [texts](juce::DialogWindow&, KVAdmin::AdminEditBase& editor) {
            for (const auto& [id, text] : texts)
                editor.set_text(id, text);
            editor.buttonClicked(&editor.get_save_button());
        };
    }
}
