#pragma once
#include <array>
#include <memory>
#include <string>

#include <juce_gui_extra/juce_gui_extra.h>

#include "ChatWnd.h"
#include "KVXKeyboard.h"
#include "FocusTrace.h"
#include "ImagePushbutton.h"
#include "KVNotificationPoller.h"
#include "KVXWindows.h"
#include "MessageWindow.h"
#include "WindowPlace.h"

namespace KV
{
    class MainComponent;

    /// The one top-level window of kv: the document area with the open orders, the toolbar in the top
    /// right corner (settings, chat, production schedule, order list, find, new order), the program-wide
    /// keyboard shortcuts and, once a second, the database notifications that drive the chat and
    /// history windows. Closing it ends the program, after asking when an open order has unsaved
    /// changes. Its size and position are kept under "MainWnd". Message thread only.
    class MainWnd : public juce::DocumentWindow,
                    public juce::Button::Listener,
                    public juce::KeyListener,
                    public juce::Timer
    {
    public:
        /// The least size of the window; only the user changes its size and place, never below this.
        static constexpr int least_width = 640;
        static constexpr int least_height = 400;

        /// Opens the window on the desktop with its saved geometry (else centred at 1000 × 600), builds
        /// the chat window, starts the notification timer, greets the user when ShowGreetingMessage is
        /// on and lists orders with potential problems; sets main_wnd; traces every focus change in the
        /// log. Needs KV::database_access; a failed statement leaves the constructor.
        MainWnd();
        /// Stores the window state under "MainWnd" and clears main_wnd; the document area then closes
        /// every open order without asking.
        ~MainWnd() override;

        /// The action of one of the six toolbar buttons; other buttons do nothing.
        void buttonClicked(juce::Button* button) override;
        using juce::DocumentWindow::keyPressed;
        /// True when the key is one of the window's shortcuts and has been handled. A key pressed
        /// anywhere in the window outside the order in front (the toolbar, the document tabs) then goes
        /// to that order, whose shortcuts (CTRL+S, CTRL+P...) act on it wherever the focus is.
        bool keyPressed(const juce::KeyPress& key, juce::Component* originating_component) override;
        /// Hands the pending database notifications to their receivers. After the connection was lost
        /// it reconnects and, once that worked, reloads the chat and history windows, whose
        /// notifications of the meantime are lost.
        void timerCallback() override;
        /// Quits the program once confirm_quit agrees.
        void closeButtonPressed() override;
        /// The window itself took the keyboard focus (the framework found no field to give it to): the
        /// keyboard layer's FocusOwner decides where it goes, at once, before the next key arrives.
        void focusGained(FocusChangeType cause) override;
        /// True when nothing unsaved would be lost, or when the user chose "Quit" after being told which
        /// open orders have unsaved changes; false on "Cancel".
        bool confirm_quit();

        // Defined with the greeting and the problem search.
        /// The greeting in a bubble over the window (at start-up when ShowGreetingMessage is on, F8).
        virtual void show_welcome_message();
        /// Who used the program lately, in a bubble (F7).
        virtual void show_user_statistics();
        /// Searches for orders with potential problems and shows up to three in the problems window,
        /// which replaces an open one; finding none leaves an open one as it is (start-up, F6).
        virtual void find_order_problems();

        /// The document area (the window's content).
        MainComponent& get_main_component() const;
        /// The toolbar buttons from left to right.
        std::array<ImagePushbutton*, 6> get_toolbar_buttons();

    private:
        /// Hands a key that came from outside the order in front to that order's key listener.
        bool pass_to_front_order(const juce::KeyPress& key);
        void open_new_order();
        void open_find_field();
        void show_settings();
        void open_log_file(const juce::KeyPress& key);
        void open_monitoring_page();
        void reload_notified_windows();

        FocusTrace focus_trace;
        /// Where the focus was in each of the program's windows, to give it back when a box closes.
        FocusOwner focus_owner;
        WindowSizeFloor size_floor{*this};
        juce::TooltipWindow tooltip_window{nullptr, 0};
        ImagePushbutton settings_button;
        ImagePushbutton chat_button;
        ImagePushbutton schedule_button;
        ImagePushbutton list_button;
        ImagePushbutton find_button;
        ImagePushbutton new_order_button;
        ChatWnd chat_window;
        std::unique_ptr<MessageWindow> problems_window;
        NotificationPoller notifications;
        /// The connection renewals (DatabaseAccess::get_renewal_count) whose lost notifications have
        /// been read again.
        int renewals_seen = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainWnd)
    };

    /// The main window while it exists, else null.
    extern MainWnd* main_wnd;

    /// The main window's title: the product title and version, " - " and the database address.
    std::string main_window_title(const std::string& database_address);

    /// The monitoring ("events") page of the database host: "http://", the address and
    /// "/munin/kv_events-day.html".
    std::string monitoring_page_address(const std::string& database_address);
}
