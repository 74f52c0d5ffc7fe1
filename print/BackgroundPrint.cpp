#include "BackgroundPrint.h"

#include <atomic>
#include <utility>

#include <juce_events/juce_events.h>

#include "KVLogging.h"
#include "PrintPages.h"

struct KV::BackgroundPrint::Shared
{
    std::shared_ptr<const OrderPrintRun> run;
    std::vector<int> pages;
    bool open_folder = false;
    std::string folder;
    Callbacks callbacks;
    /// Asks the running command to end; set when the object goes before the run is over.
    std::atomic<bool> stop{false};
    /// Keeps posted messages from calling back once the object is gone. Message thread only.
    bool cancelled = false;
};

void KV::BackgroundPrint::post(const std::shared_ptr<Shared>& shared, std::function<void()> call)
{
    juce::MessageManager::callAsync([shared, call = std::move(call)] {
        if (!shared->cancelled)
            call();
    });
}

KV::BackgroundPrint::BackgroundPrint(std::shared_ptr<const OrderPrintRun> run, std::vector<int> pages,
                                     bool open_folder, std::string folder, Callbacks callbacks,
                                     std::chrono::milliseconds command_limit)
    : shared(std::make_shared<Shared>())
{
    shared->run = std::move(run);
    shared->pages = std::move(pages);
    shared->open_folder = open_folder;
    shared->folder = std::move(folder);
    shared->callbacks = std::move(callbacks);
    worker = std::thread([shared = shared, command_limit] {
        // Only the renderer and the spooler run through this: the desktop's programs are started apart.
        const CommandRunner runner = [&shared, command_limit](const std::vector<std::string>& arguments) {
            return run_and_wait_until(arguments, [&shared] { return shared->stop.load(); }, command_limit);
        };
        Report report;
        if (shared->open_folder)
            report.folder_opened = open_html_export_folder(shared->folder);
        else
        {
            const auto& run = *shared->run;
            bool needs_printer = false;
            for (const int page : shared->pages)
                needs_printer = needs_printer || run.runs_command(page);
            if (needs_printer)
                report.queue = check_print_queue(run.get_settings(), [&shared] { return shared->stop.load(); });
            for (const int page : shared->pages)
            {
                if (shared->stop)
                {
                    report.stopped = true;
                    break;
                }
                if (run.runs_command(page))
                {
                    // Nothing is rendered for a printer that is not there.
                    if (report.queue != PrintQueue::ready)
                        continue;
                    const std::string name = get_page_name(page);
                    post(shared, [shared, name] {
                        if (shared->callbacks.page_started)
                            shared->callbacks.page_started(name);
                    });
                }
                report.pages.push_back(run.print_page(page, runner));
                report.stopped = report.stopped || report.pages.back().result == PagePrinted::Result::stopped;
            }
        }
        // A stop asked for after the last command had ended cut nothing: the run stays complete.
        post(shared, [shared, report]() mutable {
            report.given_up = shared->stop;
            shared->callbacks.finished(report);
        });
    });
}

void KV::BackgroundPrint::stop()
{
    shared->stop = true;
}

KV::BackgroundPrint::~BackgroundPrint()
{
    shared->cancelled = true;
    shared->stop = true;
    if (worker.joinable())
        worker.join();
}
