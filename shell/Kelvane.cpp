#include "Kelvane.h"

#include "AboutWnd.h"
#include "KVConfig.h"
#include "KVCrashHandlers.h"
#include "KVDatabaseAccess.h"
#include "KVDialogs.h"
#include "KVDownload.h"
#include "KVIdentity.h"
#include "KVLoadWnd.h"
#include "KVLogging.h"
#include "KVLookAndFeel.h"
#include "KVPictures.h"
#include "KVReport.h"
#include "MOTDAndVersionCheckThread.h"
#include "MainWnd.h"
#include "PageFrame.h"
#include "VtlException.h"
#include "VtlMeasurement.h"
#include "VtlVersion.h"

namespace
{
    constexpr const char* database_name = "ostravik";

    /// Replaces the program-wide connection; the pointer is empty while the old one goes and the new
    /// one is made, so the failure sink never writes through a dying or half-made connection.
    void reconnect()
    {
        auto* previous = KV::database_access;
        KV::database_access = nullptr;
        delete previous;
        KV::database_access = new KV::DatabaseAccess(database_name, true);
    }
}

std::string KV::second_start_text(int running, Forward outcome)
{
    const std::string process = running > 0 ? " (process " + std::to_string(running) + ")" : "";
    const std::string told = "Kelvane is already running on this display" + process;
    switch (outcome)
    {
        case Forward::brought:
            return told + ": its window has been brought to the front. This second start ends here.";
        case Forward::no_window:
            return told + ", but it shows no window on this display. This second start ends here.";
        case Forward::not_answering:
            break;
    }
    return told + ", but it does not answer: its window could not be brought to the front. Close it, or end "
           + (running > 0 ? "process " + std::to_string(running) : std::string("it")) + ", before starting Kelvane "
           + "again. This second start ends here.";
}

bool KV::is_vantreel_version_acceptable(const std::string& version)
{
    return !(version < std::string(required_vantreel_version));
}

KV::Kelvane::Kelvane()
{
    KV_LOG_INFO << "instantiating Kelvane object";
    install_signal_handlers();
    // Before the settings and the connection: a second start writes no start row and opens nothing.
    instance_lock = std::make_unique<InstanceLock>("kv");
    if (instance_lock->held_elsewhere())
        return;
    const auto version = Vtl::getVersion();
    if (!is_vantreel_version_acceptable(version))
    {
        const std::string text = std::string("Kelvane requires Vantreel v") + required_vantreel_version
                                 + ", but installed version of Vantreel library is v" + version + ".";
        show_message_box(BoxIcon::warning, get_title_and_version(), text);
        Vtl::Exception e("KV::Kelvane::Kelvane", __FILE__, __LINE__, text);
        KV_LOG_ERROR << e.to_string();
        // Reported here, while the framework can still show the failure box; the program then ends.
        log_and_show_exception(&e, __FILE__, __LINE__);
        e.needs_reporting = false;
        wait_for_message_boxes();
        throw e;
    }
    config = std::make_unique<Config>();
    report_unreadable_settings(true);
    database_access = new DatabaseAccess(database_name, true);
}

KV::Kelvane::~Kelvane()
{
    KV_LOG_INFO << "destructing Kelvane object";
    // After a failed start-up no shutdown step ran: the windows go here, while the framework still runs.
    delete main_wnd;
    delete_transient_windows();
    display_keyboard.reset();
}

void KV::delete_transient_windows()
{
    auto& desktop = juce::Desktop::getInstance();
    // A fade-out shows a copy of the faded window in a window of its own until it has ended; that copy
    // belongs to the framework's animator, which outlives the display connection.
    desktop.getAnimator().cancelAllAnimations(false);
    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        if (i >= desktop.getNumComponents())
            continue;
        auto* window = desktop.getComponent(i);
        if (dynamic_cast<juce::BubbleMessageComponent*>(window) != nullptr
            || dynamic_cast<juce::SplashScreen*>(window) != nullptr)
            delete window;
    }
}

const juce::String KV::Kelvane::getApplicationName()
{
    return get_product_title();
}

const juce::String KV::Kelvane::getApplicationVersion()
{
    return get_version();
}

void KV::Kelvane::initialise(const juce::String&)
{
    display_keyboard = std::make_unique<DisplayKeyboard>();
    if (instance_lock->held_elsewhere())
    {
        // The user who starts kv again looks for its window: the one that runs is shown, and the box
        // says what came of it. The keyboard goes back to it once the box is closed.
        const int other = instance_lock->holder();
        const auto outcome = bring_forward_window_of(other);
        show_message_box(outcome == Forward::brought ? BoxIcon::info : BoxIcon::warning, get_title_and_version(),
                         second_start_text(other, outcome));
        if (outcome == Forward::brought)
            bring_forward_window_of(other);
        KV_LOG_INFO << "this second start ends";
        quit();
        return;
    }
    // A stop request during the start-up closes its windows; each step checks for it.
    while (config->get_bool(key::ShowConfig, false) && !stop_was_requested())
    {
        config->show_config_window();
        if (stop_was_requested())
            break;
        reconnect();
    }
    if (stop_was_requested())
    {
        finish_start_up();
        return;
    }

    auto* splash = new juce::SplashScreen(get_product_title(), get_seasonal_image(true), true);
    Vtl::setMetricLimit(static_cast<double>(config->get_int(key::MetricLimit, 0)));

    try
    {
        initialize_look_and_feel();
        // The printed pages name the program and its libraries as the about window does.
        set_about_text_source(make_about_text);
        run_load_window();
        if (!stop_was_requested())
        {
            new MainWnd();
            MOTDAndVersionCheckThread::launch();
        }
        splash->deleteAfterDelay(juce::RelativeTime::seconds(2), true);
        if (!stop_was_requested())
        {
            check_database_location();
            check_year_for_closed_days();
        }
    }
    catch (...)
    {
        try
        {
            rethrow_reported("KV::Kelvane::initialise", __FILE__, __LINE__);
        }
        catch (...)
        {
            // No message loop runs once the start-up has failed: the failure box is shown now.
            wait_for_message_boxes();
            throw;
        }
    }
    finish_start_up();
}

void KV::Kelvane::shutdown()
{
    MOTDAndVersionCheckThread::stop();
    delete main_wnd;
    delete_transient_windows();
}

void KV::Kelvane::systemRequestedQuit()
{
    quit();
}

void KV::Kelvane::unhandledException(const std::exception* e, const juce::String& source_file, int line)
{
    log_and_show_exception(e, source_file.toStdString(), line);
}

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new KV::Kelvane();
}
