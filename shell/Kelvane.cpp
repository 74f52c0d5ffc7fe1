#include "Kelvane.h"

#include "KVConfig.h"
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

bool KV::is_vantreel_version_acceptable(const std::string& version)
{
    return !(version < std::string(required_vantreel_version));
}

std::string KV::stop_row_description(int exit_code)
{
    if (exit_code == 0)
        return "stopping " + short_name + " v" + get_version();
    return "abnormal stopping of " + short_name + " v" + get_version() + " (rc=" + std::to_string(exit_code) + ")";
}

KV::Kelvane::Kelvane()
{
    KV_LOG_INFO << "instantiating Kelvane object";
    const auto version = Vtl::getVersion();
    if (!is_vantreel_version_acceptable(version))
    {
        const std::string text = std::string("Kelvane requires Vantreel v") + required_vantreel_version
                                 + ", but installed version of Vantreel library is v" + version + ".";
        show_message_box(BoxIcon::warning, get_title_and_version(), text);
        Vtl::Exception e("KV::Kelvane::Kelvane", __FILE__, __LINE__, text);
        KV_LOG_ERROR << e.to_string();
        throw e;
    }
    config = std::make_unique<Config>();
    database_access = new DatabaseAccess(database_name, true);
}

KV::Kelvane::~Kelvane()
{
    KV_LOG_INFO << "destructing Kelvane object";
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
    while (config->get_bool(key::ShowConfig, false))
    {
        config->show_config_window();
        reconnect();
    }

    auto* splash = new juce::SplashScreen(get_product_title(), get_seasonal_image(true), true);
    Vtl::setMetricLimit(static_cast<double>(config->get_int(key::MetricLimit, 0)));

    try
    {
        initialize_look_and_feel();
        run_load_window();
        new MainWnd();
        MOTDAndVersionCheckThread::launch();
        splash->deleteAfterDelay(juce::RelativeTime::seconds(2), true);
        check_database_location();
        check_year_for_closed_days();
    }
    catch (...)
    {
        rethrow_reported("KV::Kelvane::initialise", __FILE__, __LINE__);
    }
}

void KV::Kelvane::shutdown()
{
    MOTDAndVersionCheckThread::stop();
    delete main_wnd;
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
