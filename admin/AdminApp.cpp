#include "AdminApp.h"

#include "AdminWnd.h"
#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVDialogs.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVLookAndFeel.h"
#include "KVReport.h"

namespace
{
    constexpr const char* program_name = "KV-Admin";
    constexpr const char* database_name = "ostravik";
}

KVAdmin::App::~App()
{
    auto* db = KV::database_access;
    KV::database_access = nullptr;
    delete db;
    KV::config.reset();
}

void KVAdmin::App::initialise(const juce::String&)
{
    try
    {
        KV::initialize_logging(program_name);
        KV::initialize_look_and_feel();
        KV::config = std::make_unique<KV::Config>();
        // Without a connection ("Try Again") the window still opens; the first statement of a tab
        // tries to connect again.
        KV::database_access = new KV::DatabaseAccess(database_name, true);
        admin_wnd = std::make_unique<AdminWnd>();
    }
    catch (...)
    {
        try
        {
            KV::rethrow_reported("KVAdmin::App::initialise", __FILE__, __LINE__);
        }
        catch (...)
        {
            // No message loop runs once the start-up has failed: the failure box is shown now.
            KV::wait_for_message_boxes();
            throw;
        }
    }
}

void KVAdmin::App::shutdown()
{
    admin_wnd.reset();
    if (KV::database_access != nullptr)
    {
        try
        {
            KV::write_running_row(*KV::database_access, KV::stop_row_description(0));
        }
        catch (...)
        {
            KV_LOG_ERROR << "could not record the stop in the order history";
        }
    }
}

juce::JUCEApplicationBase* KVAdmin::create_app()
{
    return new App();
}
