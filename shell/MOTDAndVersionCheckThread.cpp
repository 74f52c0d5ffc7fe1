#include "MOTDAndVersionCheckThread.h"

#include <exception>
#include <memory>

#include <juce_events/juce_events.h>

#include "KVChildProcess.h"
#include "KVDialogs.h"
#include "KVUnaskedBoxes.h"
#include "KVDownload.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "MainWnd.h"
#include "VtlText.h"

// A name under a reserved top-level domain, which no one else can own: the shop puts the maker's real
// web server here. Until then every fetch fails at once and nothing is shown.
const char* const KV::maker_site = "http://www.ostravik.example";

std::string KV::download_listing_address(const std::string& site)
{
    return site + "/kv/download/ostravik/?C=M;O=D";
}

std::string KV::motd_address(const std::string& site)
{
    return site + "/kv/motd.txt";
}

std::string KV::second_motd_address(const std::string& site)
{
    return site + "/kv/download/ostravik/motd.txt";
}

// Scanned by hand rather than with std::regex, whose executor recurses once per repeated character:
// a listing with a long run of digits after a link (the page comes over plain HTTP) would otherwise
// overflow the stack. The result is what regex_search finds with href="kv-ostravik-([0-9-.]+)-win.
std::optional<std::string> KV::find_newest_version(const std::string& listing)
{
    static const std::string link = "href=\"kv-ostravik-";
    const auto is_version_character = [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; };
    for (auto at = listing.find(link); at != std::string::npos; at = listing.find(link, at + 1))
    {
        const auto version = at + link.size();
        auto end = version;
        while (end < listing.size() && is_version_character(listing[end]))
            ++end;
        // "-win" must follow the version, and its hyphen is a version character too: the run has to
        // end in that hyphen, with at least one character before it.
        if (end - version >= 2 && listing[end - 1] == '-' && listing.compare(end, 3, "win") == 0)
            return listing.substr(version, end - 1 - version);
    }
    return std::nullopt;
}

bool KV::is_newer_version(const std::string& current, const std::string& newest)
{
    return current < newest;
}

std::string KV::out_of_date_text(const std::string& current, const std::string& newest)
{
    return "You are using version " + current + " but the newer version " + newest
           + " is available for download.\n\nOpen the download page?";
}

void KV::check_motd_and_version(const std::string& site, const std::function<bool()>& should_stop)
{
    const auto stopped = [&should_stop] { return should_stop && should_stop(); };
    const auto listing_address = download_listing_address(site);
    KV_LOG_TRACE << "getting download information from " << listing_address;
    const auto listing = download_with_curl(listing_address, should_stop);
    if (stopped())
        return;
    if (const auto newest = find_newest_version(listing))
    {
        const auto current = get_version();
        KV_LOG_TRACE << "current version=" << current << ", most recent version=" << *newest;
        if (is_newer_version(current, *newest))
        {
            const auto text = out_of_date_text(current, *newest);
            // Comes whenever the site answers, maybe while the user types: a box of the program's own.
            juce::MessageManager::callAsync([text, listing_address] {
                show_unasked_box(BoxIcon::info, "This version is out of date!", juce::String::fromUTF8(text.c_str()),
                                 {}, {"OK", "Cancel"}, [listing_address](int answer) {
                                     open_download_page_callback(answer == 0 ? 1 : 0, listing_address);
                                 });
            });
        }
    }

    auto message = Vtl::trimmed(download_with_curl(motd_address(site), should_stop));
    if (message.empty() && !stopped())
        message = Vtl::trimmed(download_with_curl(second_motd_address(site), should_stop));
    if (message.empty() || stopped())
        return;
    KV_LOG_TRACE << "MOTD: " << message;
    show_unasked_box(BoxIcon::info, get_title_and_version(), juce::String::fromUTF8(message.c_str()));
}

void KV::answer_download_offer(bool accepted, const std::string& address,
                               const std::function<void(const std::string&)>& open, const std::function<void()>& quit)
{
    if (!accepted)
    {
        KV_LOG_INFO << "do not open the download page " << address;
        return;
    }
    KV_LOG_INFO << "launching download page " << address;
    open(address);
    KV_LOG_INFO << "exiting from KV since the download page has been opened";
    quit();
}

void KV::open_download_page_callback(int result, const std::string& address)
{
    answer_download_offer(
        result != 0, address, [](const std::string& page) { open_with_desktop(page); },
        [] {
            // The main window's own close asks about unsaved orders first; without one the application
            // quits directly. Either way the normal shutdown runs.
            if (main_wnd != nullptr)
                main_wnd->closeButtonPressed();
            else if (auto* application = juce::JUCEApplicationBase::getInstance())
                application->systemRequestedQuit();
        });
}

namespace
{
    // The one check of this run; only the message thread touches it.
    std::unique_ptr<KV::MOTDAndVersionCheckThread> running_check;

    /// Deletes the check once its work is done.
    void forget_finished_check()
    {
        if (running_check == nullptr)
            return;
        running_check->waitForThreadToExit(-1);
        running_check.reset();
    }
}

KV::MOTDAndVersionCheckThread::MOTDAndVersionCheckThread() : juce::Thread("version check")
{
}

KV::MOTDAndVersionCheckThread::~MOTDAndVersionCheckThread() = default;

void KV::MOTDAndVersionCheckThread::run()
{
    try
    {
        check_motd_and_version(maker_site, [this] { return threadShouldExit(); });
    }
    catch (const std::exception& e)
    {
        KV_LOG_ERROR << "version check: " << e.what();
    }
    catch (...)
    {
        KV_LOG_ERROR << "version check: unknown exception";
    }
    if (!threadShouldExit())
        juce::MessageManager::callAsync(forget_finished_check);
}

void KV::MOTDAndVersionCheckThread::launch()
{
    stop();
    running_check = std::make_unique<MOTDAndVersionCheckThread>();
    running_check->startThread(juce::Thread::Priority::background);
}

void KV::MOTDAndVersionCheckThread::stop()
{
    if (running_check == nullptr)
        return;
    running_check->signalThreadShouldExit();
    // curl is ended within 50 ms of the request; the thread then has nothing left to do.
    if (running_check->waitForThreadToExit(10000))
    {
        running_check.reset();
        return;
    }
    // Never delete a thread that still runs; the end of the process ends it.
    KV_LOG_ERROR << "version check: the thread did not end; left to the end of the process";
    [[maybe_unused]] auto* abandoned = running_check.release();
}
