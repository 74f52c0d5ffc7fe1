#include "PageExport.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "KVLogging.h"
#include "OrderPages.h"
#include "PrintPages.h"

namespace
{
    /// Replaces the file with `text`, byte for byte; false when it cannot be written whole.
    bool write_file(const std::string& path, const std::string& text)
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << text;
        file.close();
        return static_cast<bool>(file);
    }

    bool file_exists(const std::string& path)
    {
        std::ifstream file(path);
        return file.good();
    }
}

KV::ExportedPages KV::export_order_pages(DBT& transaction, const PrintableOrder& order, const std::string& folder)
{
    const auto id = order.get_order_id();
    TransactionPageQueries queries(transaction, id);
    OrderPages pages(order, queries, make_page_stamp(get_about_text_for_pages()));

    ExportedPages result;
    for (int page = first_page; page <= last_page; ++page)
    {
        const auto path = folder + get_page_file_name(id, page);
        const auto name = get_page_name(page);
        // The page is made in memory first, so that a page without content never reaches the disk.
        std::ostringstream text;
        const bool content = page == chopsaw_page ? write_chopsaw_page(order, text) : pages.write_page(page, text);
        if (content)
        {
            if (write_file(path, text.str()))
            {
                KV_LOG_TRACE << id << ": generated export for the " << name << ": " << path;
                result.kept.push_back(page);
            }
            else
            {
                KV_LOG_ERROR << id << ": cannot write the " << name << ": " << path;
                std::remove(path.c_str());
                result.failed.push_back(page);
            }
            continue;
        }
        KV_LOG_TRACE << id << ": empty or unsuccessful export for the " << name << ": deleting " << path;
        // A file left from an earlier export would be printed as if it were this order's page.
        if (std::remove(path.c_str()) != 0 && file_exists(path))
        {
            KV_LOG_ERROR << id << ": cannot delete the earlier " << name << ": " << path;
            result.failed.push_back(page);
        }
    }
    return result;
}
