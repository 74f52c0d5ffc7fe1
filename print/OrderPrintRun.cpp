/*
 * Takes an order's exported page files to the printer or to the chop saw's folder, and reports
 * what went wrong. take_export comes first: it collects in `failed` the chosen pages that could
 * not be written or copied, and runs_command and print_page read that set to leave those pages
 * alone. print_page changes no member and hands its result back as a PagePrinted. record then
 * turns the collected results into history entries, a notification and at most one message box.
 */
#include "OrderPrintRun.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <juce_core/juce_core.h>

#include "KVConfig.h"
#include "KVDialogs.h"
#include "KVLogging.h"
#include "KVPrivateFiles.h"
#include "KVUtilities.h"
#include "PrintPages.h"

namespace
{
    bool contains(const std::vector<int>& pages, int page)
    {
        return std::find(pages.begin(), pages.end(), page) != pages.end();
    }

    // The text is decoded as UTF-8 so that folder names outside ASCII survive, and the path should
    // be absolute, as juce::File expects.
    juce::File as_file(const std::string& path)
    {
        return juce::File(juce::String::fromUTF8(path.c_str()));
    }

    /// `text` cut after `length` bytes (not inside a character), "…" marking the cut.
    std::string shortened(const std::string& text, std::size_t length)
    {
        if (text.size() <= length)
            return text;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to the
        // character's first byte. With length 70 and a three-byte character at bytes 69 to 71,
        // text[70] is a continuation byte and the cut ends at 69. The mark adds three bytes of its
        // own, here 72 in all, so the result can exceed `length`.
        std::size_t cut = length;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        return text.substr(0, cut) + "\xe2\x80\xa6";
    }
}

// Only the default folder is created here. A configured folder that does not exist stays missing,
// and copy_chopsaw_file then fails with "no such folder", as it does for the empty text returned
// without a configuration.
std::string KV::prepare_chopsaw_folder()
{
    if (config == nullptr)
        return {};
    const auto folder = config->get_chopsaw_directory();
    if (folder == config->get_default_chopsaw_directory())
        juce::File(folder).createDirectory();
    return folder.toStdString();
}

// Both "/saw" and "/saw/" with order 12 give "/saw/FCL12.csv". An empty folder gives the bare file
// name, which copy_chopsaw_file uses only in its log lines.
std::string KV::get_chopsaw_copy_path(const std::string& folder, std::uint64_t order_id)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + "FCL" + std::to_string(order_id) + ".csv";
}

bool KV::copy_chopsaw_file(const std::string& file, const std::string& folder, std::uint64_t order_id)
{
    const std::string destination = get_chopsaw_copy_path(folder, order_id);
    KV_LOG_TRACE << "copying " << file << " to " << destination;
    // `why` is set ahead of each step that can fail, so the one error line at the end names the
    // step that stopped the copy.
    std::string why = "no such folder";
    if (!folder.empty() && as_file(folder).isDirectory())
    {
        juce::MemoryBlock content;
        why = "cannot read " + file;
        // The source is read whole before the destination is touched, so an unreadable file leaves
        // an earlier copy in place.
        if (as_file(file).loadFileAsData(content))
            try
            {
                // The saw may read the folder at any moment, and others may write there too.
                const std::string bytes = content.getSize() == 0 ? std::string()
                                                                 : std::string(static_cast<const char*>(content.getData()),
                                                                               content.getSize());
                // An empty source still gets copied, as an empty string built without the block's
                // pointer, which may be null then.
                replace_file(destination, bytes);
                return true;
            }
            catch (const std::exception& e)
            {
                why = e.what();
            }
    }
    KV_LOG_ERROR << order_id << ": failed to copy the chop-saw file " << file << " to " << destination << ": " << why;
    return false;
}

bool KV::open_html_export_folder(const std::string& folder, const DesktopOpener& open)
{
    const int error = open(folder);
    if (error == 0)
        KV_LOG_TRACE << "opened the export folder " << folder;
    else
        KV_LOG_ERROR << "failed to open the export folder " << folder << ": cannot run xdg-open: " << get_error_text(error);
    return error == 0;
}

KV::OrderPrintRun::OrderPrintRun(std::uint64_t order_id, std::string folder, PrintSettings settings, Hooks hooks)
    : order_id(order_id), folder(std::move(folder)), settings(std::move(settings)), hooks(std::move(hooks))
{
}

// The two parts are joined as they are, with no separator added, unlike in get_chopsaw_copy_path;
// the folder given to the constructor must already end with one.
std::string KV::OrderPrintRun::get_page_filename(int page) const
{
    return folder + get_page_file_name(order_id, page);
}

void KV::OrderPrintRun::show_failure(const std::string& title, const std::string& text) const
{
    show_message_box_async(BoxIcon::warning, juce::String::fromUTF8(title.c_str()), juce::String::fromUTF8(text.c_str()));
}

// Failures of pages outside `chosen` are ignored: with 2 and 5 failed and 1 and 2 chosen, only 2
// is recorded and listed. `failed` is not cleared here, so the result is true only when no failure
// stands from an earlier call either.
bool KV::OrderPrintRun::take_export(const ExportedPages& exported, const std::vector<int>& chosen,
                                    const std::string& chopsaw_folder)
{
    const std::string id = id_text();
    std::string unwritten;
    for (const int page : exported.failed)
        if (contains(chosen, page))
        {
            failed.insert(page);
            unwritten += "\r\n- " + get_page_name(page) + ": " + get_page_filename(page);
        }
    if (!unwritten.empty())
        show_failure("Failed to write the pages of order #" + id,
                     "Error detected while attempting to write these pages for order #" + id + ":\r\n" + unwritten);

    // The copy is the last operand, so it runs only for a chosen chop-saw page that the export
    // kept. One that was not kept is not counted as failed at this point.
    if (contains(chosen, chopsaw_page) && contains(exported.kept, chopsaw_page)
        && !copy_chopsaw_file(get_page_filename(chopsaw_page), chopsaw_folder, order_id))
    {
        failed.insert(chopsaw_page);
        show_failure("Failed to copy the " + get_page_name(chopsaw_page),
                     "Error detected while attempting to copy the " + get_page_name(chopsaw_page) + " for order #" + id
                         + " to the chop saw's folder " + chopsaw_folder
                         + " (setting ChopsawDirectory).\r\n\r\n" + get_page_filename(chopsaw_page));
    }
    return failed.empty();
}

// Makes the same checks as print_page, and is true just when that method would get as far as
// print_page_file. Keep the two in step.
bool KV::OrderPrintRun::runs_command(int page) const
{
    return page != chopsaw_page && failed.count(page) == 0 && as_file(get_page_filename(page)).existsAsFile();
}

KV::PagePrinted KV::OrderPrintRun::print_page(int page, const CommandRunner& run, const DesktopOpener& open) const
{
    const std::string file = get_page_filename(page);
    const std::string name = get_page_name(page);
    PagePrinted printed;
    printed.page = page;
    // Tested before the file's existence, so a page that failed and left no file counts as
    // failed_before, which makes record return false, and not as skipped, which does not.
    if (failed.count(page) != 0)
    {
        KV_LOG_INFO << order_id << ": not printing page id #" << page << " (" << name << "): it failed before";
        printed.result = PagePrinted::Result::failed_before;
        return printed;
    }
    if (!as_file(file).existsAsFile())
    {
        KV_LOG_INFO << order_id << ": skipping printing page id #" << page << " (" << name << ")";
        printed.result = PagePrinted::Result::skipped;
        return printed;
    }
    KV_LOG_TRACE << order_id << ": printing page id #" << page << " (" << name << ")";
    printed.result = PagePrinted::Result::printed;
    // No command runs for the chop-saw page: take_export has already copied it, so reaching this
    // point with its file present counts as printed.
    if (page == chopsaw_page)
        return printed;

    KV_LOG_TRACE << order_id << ": using \"" << settings.method << "\" printing method to handle " << file;
    printed.outcome = print_page_file(file, settings, run, open);
    // Tested before the status, so a stopped command that also ended with a nonzero status is not
    // reported as a failure.
    if (printed.outcome.stopped)
    {
        KV_LOG_INFO << order_id << ": printing " << name << " was stopped: " << printed.outcome.error_line;
        printed.result = PagePrinted::Result::stopped;
    }
    else if (printed.outcome.status != 0)
    {
        KV_LOG_ERROR << id_or_null(order_id) << ": failed to print order: " << name << ": rc=" << printed.outcome.status
                     << ": " << file << ": " << printed.outcome.error_line;
        printed.result = PagePrinted::Result::failed;
    }
    return printed;
}

// True when each page was printed or skipped, and so for an empty list too. `add_history` is
// called unchecked and must hold a function, while hooks.notify may be empty.
bool KV::OrderPrintRun::record(const std::vector<PagePrinted>& pages,
                               const std::function<void(const std::string&)>& add_history)
{
    bool all = true;
    std::string failures;
    for (const auto& printed : pages)
    {
        const std::string name = get_page_name(printed.page);
        switch (printed.result)
        {
        case PagePrinted::Result::printed:
            if (printed.page == chopsaw_page)
            {
                if (hooks.notify)
                    hooks.notify("FCL exported to chop saw.");
                add_history("exported " + name);
            }
            else
                add_history("printed " + name);
            break;
        case PagePrinted::Result::skipped:
            break;
        case PagePrinted::Result::failed:
            // One short line a page, so that the box fits the screen with every page failed; the
            // log holds each page's file and the command's whole line (print_page).
            failures += "\r\n- " + name + ": " + shortened(printed.outcome.error_line, 70);
            all = false;
            break;
        // No box for these: take_export has already shown the earlier failures, and a stopped page
        // is only logged by print_page. Both still make the result false.
        case PagePrinted::Result::failed_before:
        case PagePrinted::Result::stopped:
            all = false;
            break;
        }
    }
    // Shown once after the loop, so two failed pages give one box with two lines.
    if (!failures.empty())
        show_failure("Failed to print order #" + id_text(),
                     "Error detected while attempting to print these pages for order #" + id_text() + ":\r\n" + failures
                         + "\r\n\r\nThe page files are in " + folder + "\r\nThe log file (F4) has each command's whole message.");
    return all;
}

void KV::OrderPrintRun::report_no_printer() const
{
    KV_LOG_ERROR << order_id << ": no printer to print on: Printer is not set and the system has no default printer";
    show_failure("No printer for order #" + id_text(), "No printer is set up. Set \"Printer\" in the settings window "
                                                       "(F2), or give the system a default printer.");
}

void KV::OrderPrintRun::report_no_answer() const
{
    // The cast drops fractions of a second, so a limit of 2500 ms would be reported as 2.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(print_queue_time_limit).count();
    KV_LOG_ERROR << order_id << ": nothing printed: the print system did not answer within " << seconds << " s";
    show_failure("No answer from the print system for order #" + id_text(),
                 "The print system did not answer within " + std::to_string(seconds)
                     + " seconds, so nothing was printed. Check that the print service is running, then print "
                       "again.");
}
