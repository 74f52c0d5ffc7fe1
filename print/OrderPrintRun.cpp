#include "OrderPrintRun.h"

#include <algorithm>
#include <utility>

#include <juce_core/juce_core.h>

#include "KVConfig.h"
#include "KVDialogs.h"
#include "KVLogging.h"
#include "KVUtilities.h"
#include "PrintPages.h"

namespace
{
    bool contains(const std::vector<int>& pages, int page)
    {
        return std::find(pages.begin(), pages.end(), page) != pages.end();
    }

    juce::File as_file(const std::string& path)
    {
        return juce::File(juce::String::fromUTF8(path.c_str()));
    }
}

std::string KV::prepare_chopsaw_folder()
{
    if (config == nullptr)
        return {};
    const auto folder = config->get_chopsaw_directory();
    if (folder == config->get_default_chopsaw_directory())
        juce::File(folder).createDirectory();
    return folder.toStdString();
}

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
    const bool copied = !folder.empty() && as_file(folder).isDirectory() && as_file(file).copyFileTo(as_file(destination));
    if (!copied)
        KV_LOG_ERROR << order_id << ": failed to copy the chop-saw file " << file << " to " << destination;
    return copied;
}

bool KV::open_html_export_folder(const std::string& folder, const CommandRunner& run)
{
    const int status = run({"xdg-open", folder});
    if (status == 0)
        KV_LOG_TRACE << "opened the export folder " << folder;
    else
        KV_LOG_ERROR << "failed to open the export folder " << folder << ": xdg-open resulted in rc=" << status;
    return status == 0;
}

KV::OrderPrintRun::OrderPrintRun(std::uint64_t order_id, std::string folder, PrintSettings settings, Hooks hooks)
    : order_id(order_id), folder(std::move(folder)), settings(std::move(settings)), hooks(std::move(hooks))
{
}

std::string KV::OrderPrintRun::get_page_filename(int page) const
{
    return folder + get_page_file_name(order_id, page);
}

void KV::OrderPrintRun::show_failure(const std::string& title, const std::string& text) const
{
    show_message_box_async(BoxIcon::warning, juce::String::fromUTF8(title.c_str()), juce::String::fromUTF8(text.c_str()));
}

bool KV::OrderPrintRun::take_export(const ExportedPages& exported, const std::vector<int>& chosen,
                                    const std::string& chopsaw_folder)
{
    const std::string id = std::to_string(order_id);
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

bool KV::OrderPrintRun::print_order_page(int page)
{
    const std::string file = get_page_filename(page);
    const std::string name = get_page_name(page);
    if (failed.count(page) != 0)
    {
        KV_LOG_INFO << order_id << ": not printing page id #" << page << " (" << name << "): it failed before";
        return false;
    }
    if (!as_file(file).existsAsFile())
    {
        KV_LOG_INFO << order_id << ": skipping printing page id #" << page << " (" << name << ")";
        return true;
    }
    KV_LOG_TRACE << order_id << ": printing page id #" << page << " (" << name << ")";

    if (page == chopsaw_page)
    {
        if (hooks.notify)
            hooks.notify("FCL exported to chop saw.");
        hooks.add_history("exported " + name);
        return true;
    }

    KV_LOG_TRACE << order_id << ": using \"" << settings.method << "\" printing method to handle " << file;
    const int status = print_page_file(file, settings, hooks.run);
    if (status != 0)
    {
        KV_LOG_ERROR << id_or_null(order_id) << ": failed to print order: " << name << ": rc=" << status << ": " << file;
        show_failure("Failed to print the " + name, "Error detected while attempting to print the " + name
                                                        + " for order #" + std::to_string(order_id) + ".\r\n\r\n" + file);
        return false;
    }
    hooks.add_history("printed " + name);
    return true;
}
