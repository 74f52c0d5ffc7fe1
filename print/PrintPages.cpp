/*
 * Names the page files and the folder they go into. The page table supplies the wording of file
 * names and also the names that custom_printing_text saves and parse_custom_printing looks up.
 */
#include "PrintPages.h"

#include <cstdio>
#include <cstring>

#include "KVConfig.h"
#include "KVLogging.h"

std::string KV::get_page_name(int page)
{
    // Indexed by page - first_page, so the order is the page numbering.
    static const char* const names[] = {
        "work order",        "confirmation copy",  "frame cut list",
        "panel cut list",    "assembly list",      "solid cut list",
        "plywood cut list",  "dovetail drawer box cut list",
        "butcher block cut list", "miscellaneous items", "packing slip",
        "invoice copy",      "invoice report",     "chopsaw fcl",
    };
    if (page < first_page || page > last_page)
        return "?";
    return names[page - first_page];
}

std::string KV::get_html_export_path()
{
    // The language runs this initialiser once, and concurrent first callers wait for it.
    static const std::string path = [] {
        const auto folder = Config::get_default_file().getParentDirectory().getChildFile("html");
        folder.createDirectory();
        const std::string text = (folder.getFullPathName() + juce::File::getSeparatorString()).toStdString();
        KV_LOG_INFO << "html export path: " << text;
        return text;
    }();
    return path;
}

std::string KV::get_page_file_name(std::uint64_t order_id, int page)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%llu-%02d_", static_cast<unsigned long long>(order_id), page);
    std::string name = buffer + get_page_name(page);

    static const char* const allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.-_";
    // strchr also finds the terminator of `allowed`, so a zero byte needs its own test. The "?" of
    // an unknown page becomes "_": order 7, page 15 gives "7-15__.html".
    for (auto& c : name)
        if (c == '\0' || std::strchr(allowed, c) == nullptr)
            c = '_';
    return name + (page == chopsaw_page ? ".csv" : ".html");
}

std::string KV::get_page_filename(std::uint64_t order_id, int page)
{
    return get_html_export_path() + get_page_file_name(order_id, page);
}
