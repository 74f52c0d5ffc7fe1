#include "MainWnd.h"

#include "AboutWnd.h"
#include "HistoryWnd.h"
#include "KVChildProcess.h"
#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVDialogs.h"
#include "KVEntryPoints.h"
#include "KVIdentity.h"
#include "KVKeyPresses.h"
#include "KVLogging.h"
#include "KVLookAndFeel.h"
#include "KVPictures.h"
#include "KVReport.h"
#include "KVXKeyboard.h"
#include "MainComponent.h"
#include "ShortcutsWnd.h"
#include "StatsWnd.h"
#include "VtlException.h"
#include "VtlText.h"
#include "WindowPlace.h"

KV::MainWnd* KV::main_wnd = nullptr;

namespace
{
    /// How often "F4" has been pressed in this run.
    int log_key_presses = 0;

    /// Whether a call-out box is open, whichever window it lies in.
    bool call_out_open()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            if (dynamic_cast<juce::CallOutBox*>(modal.getModalComponent(i)) != nullptr)
                return true;
        return false;
    }

    std::string database_address()
    {
        return KV::config->get_string(KV::key::DatabaseIpAddress, "").toStdString();
    }

    /// Opens a file or address on the desktop without waiting for it; an opener that cannot be started
    /// is logged and otherwise ignored.
    void open_on_desktop(const std::string& path)
    {
        const int rc = KV::open_with_desktop(path);
        if (rc != 0)
            KV_LOG_WARNING << "the desktop could not open " << path << ": xdg-open: error #" << rc << ": "
                           << KV::get_error_text(rc);
    }
}

namespace
{
    /// The library answers "no notifications" on a closed connection: that is a failure here.
    int receive_notifications()
    {
        if (KV::database_access->is_closed_after_told_loss())
        {
            // The statement that found the loss has told the user; the poller only opens it again.
            Vtl::Exception told(VTL_HERE, "the connection to the database was closed after it was lost");
            told.needs_reporting = false;
            throw told;
        }
        if (!KV::database_access->is_open())
            throw pqxx::broken_connection("the connection to the database is closed");
        return KV::database_access->get_notifs();
    }

    /// A statement and its answer, which reconnects a closed connection (with its LISTENs). Neither
    /// logged nor reported: while the connection is lost it runs every second.
    void make_round_trip()
    {
        pqxx::nontransaction check(*KV::database_access, "notification check");
        check.exec("SELECT 1");
    }
}

std::string KV::main_window_title(const std::string& address)
{
    return get_title_and_version() + " - " + address;
}

std::string KV::monitoring_page_address(const std::string& address)
{
    return "http://" + address + "/munin/kv_events-day.html";
}

KV::MainWnd::MainWnd()
    : juce::DocumentWindow(main_window_title(database_address()), get_logo_corner_colour(),
                           juce::DocumentWindow::allButtons, true),
      settings_button(get_settings_icon()),
      chat_button(get_chat_icon()),
      schedule_button(get_schedule_icon()),
      list_button(get_list_icon()),
      find_button(get_find_icon()),
      new_order_button(get_new_icon()),
      notifications(receive_notifications, make_round_trip, [this] { reload_notified_windows(); })
{
    KV_LOG_INFO << "creating the main window";
    main_wnd = this;
    setContentOwned(new MainComponent(), false);

    struct Tool
    {
        ImagePushbutton& button;
        const char* id;
        const char* tooltip;
        const char* position;
    };
    const Tool tools[] = {
        {settings_button, "settings", "Configuration settings. \t F2", "parent.width - 206, 2, left + 32, top + 32"},
        {chat_button, "chat", "Chat window. \t F3", "parent.width - 172, 2, left + 32, top + 32"},
        {schedule_button, "schedule", "Production schedule. \t CTRL+R", "parent.width - 138, 2, left + 32, top + 32"},
        {list_button, "list", "List all work orders. \t CTRL+T", "parent.width - 104, 2, left + 32, top + 32"},
        {find_button, "find", "Find and open existing orders. \t CTRL+O", "parent.width -  70, 2, left + 32, top + 32"},
        {new_order_button, "new order", "Create a new work order. \t CTRL+N",
         "parent.width -  36, 2, left + 32, top + 32"},
    };
    for (const auto& tool : tools)
    {
        // Named for the focus trace.
        tool.button.setComponentID(tool.id);
        // The toolbar sits on the title bar of the window, beside its content: a child of the window itself.
        Component::addAndMakeVisible(tool.button);
        juce::RelativeRectangle(tool.position).applyToComponent(tool.button);
        tool.button.addListener(this);
        tool.button.setTooltip(tool.tooltip);
    }

    setUsingNativeTitleBar(true);
    setResizable(true, true);
    setResizeLimits(least_width, least_height, 32768, 32768);
    restore_window_place(*this, "MainWnd", 1000, 600);
    setIcon(get_logo_image());
    if (auto* peer = getPeer())
        peer->setIcon(get_logo_image());

    int focus_order = 0;
    for (auto* button : get_toolbar_buttons())
        button->setExplicitFocusOrder(++focus_order);

    addKeyListener(this);
    {
        // The user has just started kv: its main window takes the keyboard, also from the program
        // that got it back when the start-up's load window closed.
        const StartedByTheUser started;
        setVisible(true);
    }
    startTimer(1000);
    KV_LOG_INFO << "main window shown";
    // The start-up's lines are on disk once its window shows.
    flush_log();

    try
    {
        if (config->get_bool(key::ShowGreetingMessage, false))
            MainWnd::show_welcome_message();
        MainWnd::find_order_problems();
    }
    catch (...)
    {
        // No destructor runs for a window whose constructor fails: the pointer must not outlive it.
        main_wnd = nullptr;
        throw;
    }
}

KV::MainWnd::~MainWnd()
{
    KV_LOG_INFO << "destructing main window";
    problems_window.reset();
    store_window_place(*this, "MainWnd");
    main_wnd = nullptr;
    stopTimer();
    removeKeyListener(this);
}

KV::MainComponent& KV::MainWnd::get_main_component() const
{
    return *dynamic_cast<MainComponent*>(getContentComponent());
}

void KV::MainWnd::focusGained(FocusChangeType cause)
{
    juce::DocumentWindow::focusGained(cause);
    FocusOwner::window_took_focus(*this);
}

std::array<KV::ImagePushbutton*, 6> KV::MainWnd::get_toolbar_buttons()
{
    return {&settings_button, &chat_button, &schedule_button, &list_button, &find_button, &new_order_button};
}

void KV::MainWnd::buttonClicked(juce::Button* button)
{
    if (button == &new_order_button)
        open_new_order();
    else if (button == &find_button)
        open_find_field();
    else if (button == &settings_button)
        show_settings();
    else if (button == &chat_button)
        show_chat_window();
    else if (button == &schedule_button)
        show_production_schedule_window(make_about_text());
    else if (button == &list_button)
        show_list_window();
}

void KV::MainWnd::open_new_order()
{
    auto& documents = get_main_component();
    // A refused editor would have taken the order's lock and loaded it for nothing.
    if (!documents.has_room_for_another())
        return;
    if (auto editor = create_order_editor(0))
        documents.add_order_document(std::move(editor), juce::Colours::white);
}

void KV::MainWnd::open_find_field()
{
    auto find = create_find_component();
    if (find == nullptr)
        return;
    // Inside the window, as every call-out: the keyboard focus stays with the window, and what the
    // field opens takes it from there.
    auto* content = find.get();
    auto& documents = get_main_component();
    auto& box = juce::CallOutBox::launchAsynchronously(
        std::move(find), documents.getLocalArea(nullptr, find_button.getScreenBounds()), &documents);
    box.setLookAndFeel(look_and_feel);
    // Tab stays in the box: every other field of the window waits for it.
    box.setFocusContainerType(juce::Component::FocusContainerType::keyboardFocusContainer);
    FocusOwner::move_to(*content, "the find field is open");
}

void KV::MainWnd::show_settings()
{
    if (!config->show_config_window())
        return;
    const juce::String text = "Some changes to configuration settings may only be applied the next time KV is "
                              "restarted or when an order is reloaded.";
    KV_LOG_WARNING << text;
    show_message_box_async(BoxIcon::info, get_title_and_version(), text, this);
}

bool KV::MainWnd::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    // A call-out lies inside this window, so the keys its fields do not use come up here. No shortcut
    // acts under it, as none would under a box of its own window: a save, a new order or a closed
    // order would take away what the call-out is editing while it waits for the clerk.
    if (call_out_open())
        return false;
    const auto& keys = key_presses();
    if (key == keys.f1)
        show_about_window();
    else if (key == keys.f2)
        show_settings();
    else if (key == keys.f3)
        show_chat_window();
    else if (key == keys.f6)
        MainWnd::find_order_problems();
    else if (key == keys.f7)
        MainWnd::show_user_statistics();
    else if (key == keys.f8)
        MainWnd::show_welcome_message();
    else if (key == keys.f9)
        show_stats_window();
    else if (key == keys.f10)
        show_shortcuts_window();
    else if (key == keys.ctrl_n)
        open_new_order();
    else if (key == keys.ctrl_o)
        open_find_field();
    else if (key == keys.ctrl_r)
        show_production_schedule_window(make_about_text());
    else if (key == keys.ctrl_t)
        show_list_window();
    else if (key == keys.ctrl_y)
        show_history_window();
    else if (key == keys.ctrl_m)
        open_monitoring_page();
    else if (key == keys.f4)
        open_log_file(key);
    else
        return pass_to_front_order(key);
    return true;
}

bool KV::MainWnd::pass_to_front_order(const juce::KeyPress& key)
{
    // A key pressed inside the order in front has been to the order's own listener on its way here;
    // one pressed on the toolbar, the document tabs or the window itself has not, and is the order's
    // all the same.
    auto* order = get_main_component().getActiveDocument();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (order == nullptr || focused == order || order->isParentOf(focused))
        return false;
    auto* keys = dynamic_cast<juce::KeyListener*>(order);
    return keys != nullptr && keys->keyPressed(key, order);
}

void KV::MainWnd::open_monitoring_page()
{
    open_on_desktop(monitoring_page_address(database_address()));
}

void KV::MainWnd::open_log_file(const juce::KeyPress& key)
{
    ++log_key_presses;
    flush_log();
    std::string why;
    const auto path = get_checked_log_filename(&why);
    if (path.empty())
    {
        // Opening the file of a folder someone else controls could show that user's file.
        KV_LOG_WARNING << log_key_presses << ": detected " << key.getTextDescription()
                       << " hotkey: there is no log file to display: " << why;
        flush_log();
        show_message_box_async(BoxIcon::info, get_title_and_version(), "There is no log file: " + why + ".", this);
        return;
    }
    const auto size = juce::File(path).getSize();
    KV_LOG_TRACE << log_key_presses << ": detected " << key.getTextDescription() << " hotkey: displaying "
                 << Vtl::approximateSize(static_cast<std::uint64_t>(size)) << " log file " << path;
    flush_log();
    open_on_desktop(path);
}

void KV::MainWnd::timerCallback()
{
    // While a save holds the connection's transaction open (a box inside it runs this timer), the
    // notifications and the statements they start wait for a later tick.
    if (database_access == nullptr || database_access->has_open_transaction())
        return;
    const int count = notifications.poll();
    if (count != 0)
        KV_LOG_TRACE << "MainWnd: database notifications processed: " << count;
    // A write of an order that found the connection lost has opened it again: what was announced
    // meanwhile never arrived.
    const int renewals = database_access->get_renewal_count();
    if (renewals != renewals_seen && !notifications.is_failing())
    {
        renewals_seen = renewals;
        run_reported("KV::MainWnd::timerCallback", __FILE__, __LINE__, [this] { reload_notified_windows(); });
    }
}

void KV::MainWnd::reload_notified_windows()
{
    KV_LOG_INFO << "reloading the chat and history windows after the lost connection";
    chat_window.get_component().reload();
    if (history_wnd != nullptr)
        history_wnd->get_component().reload();
}

void KV::MainWnd::closeButtonPressed()
{
    if (!confirm_quit())
        return;
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}

bool KV::MainWnd::confirm_quit()
{
    const auto names = get_main_component().get_modified_document_names();
    if (names.isEmpty())
        return true;
    const auto modified = (names.size() == 1 ? "order " : "orders ") + names.joinIntoString(", ");
    const auto text = "Unsaved changes to " + modified + " will be lost.\n\nQuit anyway?";
    // Return keeps the unsaved orders: "Cancel" is the default answer.
    if (ask(BoxIcon::warning, get_title_and_version(), text, {"Quit", "Cancel"}, this, 1) != 0)
    {
        KV_LOG_INFO << "quit cancelled: unsaved changes to " << modified;
        return false;
    }
    KV_LOG_INFO << "quitting without saving " << modified;
    return true;
}
