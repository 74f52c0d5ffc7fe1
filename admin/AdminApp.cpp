#include "AdminApp.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "AdminWnd.h"
#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVDialogs.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVLookAndFeel.h"
#include "KVReport.h"
#include "KVSignalNames.h"

namespace
{
    constexpr const char* program_name = "KV-Admin";
    constexpr const char* database_name = "ostravik";

    // The system asks a program to quit with a termination or interrupt signal. The handler only wakes
    // the message loop through this pipe; the loop then quits the normal way, through shutdown and its
    // stop row.
    int stop_pipe[2] = {-1, -1};

    extern "C" void admin_stop_handler(int signal_number)
    {
        const int saved_errno = errno;
        const unsigned char byte = static_cast<unsigned char>(signal_number);
        [[maybe_unused]] const auto ignored = ::write(stop_pipe[1], &byte, 1);
        errno = saved_errno;
    }

    void quit_on_stop_request(int fd)
    {
        unsigned char signal_number = 0;
        if (::read(fd, &signal_number, 1) != 1)
            return;
        KV_LOG_WARNING << "signal handler called for " << KV::signal_text(signal_number) << "; quitting";
        // An editor's dialog closes as cancelled; nothing unsaved is asked about.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    }

    /// Replaces the framework's interrupt handler too, so that both requests are logged alike.
    void install_stop_handlers()
    {
        if (stop_pipe[0] < 0 && ::pipe2(stop_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        {
            KV_LOG_ERROR << "cannot create the signal pipe; termination requests keep their default action";
            return;
        }
        juce::LinuxEventLoop::registerFdCallback(stop_pipe[0], quit_on_stop_request);
        struct sigaction action {};
        action.sa_handler = admin_stop_handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int s : {SIGINT, SIGTERM})
            ::sigaction(s, &action, nullptr);
    }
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
        display_keyboard = std::make_unique<KV::DisplayKeyboard>();
        install_stop_handlers();
        KV::initialize_look_and_feel();
        KV::config = std::make_unique<KV::Config>();
        KV::report_unreadable_settings(false);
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
    display_keyboard.reset();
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
