#pragma once
#include <functional>
#include <optional>
#include <string>

#include <juce_core/juce_core.h>

// Once the main window is open, kv asks the maker's web site whether a newer installer has been
// published (offering to open the download page) and whether there is a message of the day. Neither
// needs the database or holds up the user: the work runs on a thread of the lowest priority and shows
// its boxes without waiting for them.
namespace KV
{
    /// The maker's web site, a build constant ("http://" and the host, no trailing "/").
    extern const char* const maker_site;

    /// The download listing (the server's index of installers, newest first) on `site`.
    std::string download_listing_address(const std::string& site);
    /// The two places of the message of the day on `site`, in the order they are tried.
    std::string motd_address(const std::string& site);
    std::string second_motd_address(const std::string& site);

    /// The version of the first installer link of a listing (href="kv-ostravik-<version>-win), which is
    /// the newest one; none when the listing has no such link.
    std::optional<std::string> find_newest_version(const std::string& listing);

    /// Whether `newest` is newer than `current`, comparing them as plain text character by character
    /// (a proper prefix is older): "7.0.1-2400" and "7.0.10-1" are newer than "7.0.1-2382",
    /// "10.0.0-1" is not.
    bool is_newer_version(const std::string& current, const std::string& newest);

    /// The text of the out-of-date box.
    std::string out_of_date_text(const std::string& current, const std::string& newest);

    /// The whole check against `site`: fetches the listing and, when it names a newer installer than
    /// this program, asks "This version is out of date!" without waiting (OK opens the download page
    /// and quits); then fetches the message of the day (from the second place when the first gives
    /// only white space) and shows it without waiting when it is not empty. Fetches go through curl;
    /// a failed fetch counts as an empty reply. Callable from any thread; the boxes appear on the
    /// message thread. Once `should_stop` (when given) says so, the running fetch is ended and nothing
    /// more is fetched or shown.
    void check_motd_and_version(const std::string& site, const std::function<bool()>& should_stop = {});

    /// The answer to the out-of-date box, on the message thread: `accepted` opens `address` with
    /// `open` and then asks the program to quit the normal way with `quit`; otherwise nothing happens
    /// but a log line.
    void answer_download_offer(bool accepted, const std::string& address,
                               const std::function<void(const std::string&)>& open,
                               const std::function<void()>& quit);

    /// The answer to the out-of-date box in the program: the desktop's browser, then the
    /// application's own quit (the stop row is written, the settings saved, the order locks
    /// released). `result` is the box's: not 0 for OK.
    void open_download_page_callback(int result, const std::string& address);

    /// The thread ("version check") that runs check_motd_and_version against maker_site once. Start it
    /// with launch() on the message thread and forget it: when its work is done it is deleted there.
    /// The program's shutdown calls stop(), which ends the fetch under way and waits for the thread, so
    /// that it never outlives the objects it logs and posts to.
    class MOTDAndVersionCheckThread : public juce::Thread
    {
    public:
        MOTDAndVersionCheckThread();
        ~MOTDAndVersionCheckThread() override;

        void run() override;

        /// Makes one and starts it at the lowest priority (after stopping one still running).
        static void launch();

        /// Ends the running check, if any, and waits for its thread; message thread only.
        static void stop();

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MOTDAndVersionCheckThread)
    };
}
