/*
 * Runs the chosen program from a background thread while the message thread stays free for the
 * window. The constructor prepares everything the thread reads and starts it last; the thread then
 * tries the candidates, waits for the child and collects a running report. Window work is posted
 * to the message thread as callbacks holding a pointer that turns null once the window is gone. An
 * answer from the user comes back through a promise, which the destructor can also fulfil so that
 * joining the thread does not hang on an unasked question.
 */
#include "WrapWnd.h"

#include "KVChildProcess.h"
#include "KVDialogs.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVPictures.h"
#include "KVXKeyboard.h"
#include "WrapPaths.h"
#include "WrapPictures.h"

namespace
{
    std::vector<std::string> to_strings(const juce::StringArray& texts)
    {
        std::vector<std::string> strings;
        for (const auto& text : texts)
            strings.push_back(text.toStdString());
        return strings;
    }
}

namespace KVWrap
{
    Wnd::Wnd(const juce::StringArray& parameters)
        : Wnd(parameters, search_folders(), [] { juce::JUCEApplicationBase::quit(); })
    {
    }

    Wnd::Wnd(const juce::StringArray& parameters, std::vector<std::string> folders, std::function<void()> finished_)
        : juce::DocumentWindow(KV::get_title_and_version(), KV::get_background_colour(),
                               juce::DocumentWindow::minimiseButton),
          finished(std::move(finished_))
    {
        // The label is a member, so the window must not take ownership and delete it.
        setContentNonOwned(&label, true);
        setUsingNativeTitleBar(true);
        setOpaque(true);
        setResizable(true, true);
        setIcon(juce::ImageCache::getFromMemory(WrapPictures::launcher_icon_png, WrapPictures::launcher_icon_pngSize));
        if (auto* peer = getPeer())
            peer->setIcon(KV::get_logo_image());
        // The base constructor has put the window on the desktop. Taking it off keeps a normal run
        // invisible; ask_to_view_log adds it again.
        removeFromDesktop();

        program = program_file_name(to_strings(parameters));
        candidates = candidate_paths(program, folders);
        log_file = KV::get_log_filename();
        log_folder = log_folder_of(log_file);

        const auto area = getParentMonitorArea();
        // A third of the monitor each way: an area of 1920 by 1080 gives 640 by 360.
        centreWithSize(area.getWidth() / 3, area.getHeight() / 3);

        status << KV::get_title_and_version() << "\n"
               << "Built " << KV::get_build_timestamp() << "\n"
               << "\n"
               << "Work dir: " << juce::File::getCurrentWorkingDirectory().getFullPathName() << "\n"
               << "Log dir: " << log_folder << "\n"
               << "Log file: " << log_file << "\n";
        label.setText(status.str(), juce::dontSendNotification);

        setVisible(false);
        // Must stay last: the thread reads the candidates and log paths and appends to the status
        // without a lock, so the constructor may not touch them afterwards.
        launcher = std::thread(&Wnd::start_application, this);
    }

    Wnd::~Wnd()
    {
        {
            // A question still waiting for the message loop will never be shown now.
            std::lock_guard<std::mutex> lock(answer_mutex);
            // Set under the same lock that wait_for_answer takes to register its promise. Either
            // that method sees the flag and returns -1, or its promise is already registered and
            // is answered here.
            closing = true;
            if (auto answer = pending_answer.lock())
            {
                try
                {
                    // Throws when the user's answer came first; that answer then stands.
                    answer->set_value(-1);
                }
                catch (const std::future_error&)
                {
                }
            }
        }
        // The lock is released by now, as the thread may still need it in wait_for_answer. The
        // thread must end before the members it uses are destroyed.
        if (launcher.joinable())
            launcher.join();
        clearContentComponent();
    }

    void Wnd::show_status()
    {
        // The text is copied on the launcher thread, so the callback never reads the stream while
        // it is being written. If the window has gone by then, the update is dropped.
        juce::MessageManager::callAsync([safe = self, text = juce::String(status.str())]
                                        {
                                            if (auto* wnd = safe.getComponent())
                                                wnd->label.setText(text, juce::dontSendNotification);
                                        });
    }

    void Wnd::start_application()
    {
        status << "\n"
               << "Starting application:\n";
        show_status();

        KV::ChildProcess child;
        // Holds the last start error or, once a program has run, its exit code. With two missing
        // candidates it ends as 2 and the question is asked although nothing ran; with no
        // candidates it stays 0 and the thread finishes silently.
        int result = 0;
        for (const auto& path : candidates)
        {
            status << "\ttrying: " << path << "\n";
            show_status();
            const int rc = child.start(path);
            if (rc == 0)
            {
                status << "\tstarted " << path << "\n";
                // Clears the error of an earlier candidate, which no longer matters once a later
                // one has started.
                result = 0;
                break;
            }
            result = rc;
            status << "\trc: " << rc << ": " << get_error_text(rc) << "\n";
        }
        if (child.is_running())
        {
            result = child.wait();
            status << "\tprocess has exited:\n"
                   << "\trc: " << result << "\n";
        }
        show_status();

        if (result != 0)
        {
            // The log lies in a shared temporary folder: only a folder that passes the private-folder
            // check is offered, or the user could be handed a file someone else put there.
            std::string why;
            const bool log_usable = !KV::get_checked_log_filename(&why).empty();
            if (!log_usable)
            {
                status << "no log file: " << why << "\n";
                show_status();
            }
            // Blocks until answered. An empty reason asks the question; otherwise the user is told
            // the reason, and the result 1 opens nothing.
            if (wait_for_answer(log_usable ? std::string() : why) == 0 && log_usable)
            {
                status << "opening log file " << log_file << "\n";
                show_status();
                KV::open_with_desktop(log_file);
                KV::open_with_desktop(log_folder);
            }
        }

        // Nothing after this may wait for the message thread: the window's destructor joins this thread.
        juce::MessageManager::callAsync(finished);
    }

    int Wnd::wait_for_answer(const std::string& no_log_reason)
    {
        // Shared with the posted callback, which may run after this method has returned because
        // the destructor answered first.
        auto answer = std::make_shared<std::promise<int>>();
        auto future = answer->get_future();
        {
            std::lock_guard<std::mutex> lock(answer_mutex);
            // The destructor has already passed the point where it answers a pending question, so
            // a promise registered now could wait forever.
            if (closing)
                return -1;
            pending_answer = answer;
        }
        juce::MessageManager::callAsync([safe = self, answer, no_log_reason]
                                        {
                                            const int choice =
                                                safe != nullptr ? safe->ask_to_view_log(no_log_reason) : -1;
                                            try
                                            {
                                                // Fails when the destructor has already answered -1
                                                // and this callback arrives late; the first answer
                                                // counts.
                                                answer->set_value(choice);
                                            }
                                            catch (const std::future_error&)
                                            {
                                            }
                                        });
        try
        {
            return future.get();
        }
        catch (const std::future_error&)
        {
            return -1;  // the message loop ended without showing the question
        }
    }

    int Wnd::ask_to_view_log(const std::string& no_log_reason)
    {
        // Creates the native window that the constructor removed, so that the status report is
        // visible behind the box.
        TopLevelWindow::addToDesktop();
        // A new native window: give it the logo again.
        if (auto* peer = getPeer())
            peer->setIcon(KV::get_logo_image());
        setVisible(true);
        setAlwaysOnTop(true);
        toFront(true);
        KV::FocusOwner::move_to(*this, "the launcher asks what to do about the failure");
        if (!no_log_reason.empty())
        {
            KV::show_message_box(KV::BoxIcon::warning, "No error log",
                                 "The Kelvane application has terminated abnormally. There is no log file to view: "
                                     + juce::String(no_log_reason) + ".",
                                 this);
            // The same value as "No", so the caller opens nothing.
            return 1;
        }
        const juce::String text = "The Kelvane application has terminated abnormally. There may be some additional error "
                                  "information at the bottom of the log file "
                                  + juce::String(log_file) + ".\r\n\r\nWould you like to view the log file?";
        // The button order fixes the meaning of the result: "Yes" is 0, which start_application
        // tests for.
        return KV::ask(KV::BoxIcon::question, "View error log?", text, {"Yes", "No"}, this);
    }
}
