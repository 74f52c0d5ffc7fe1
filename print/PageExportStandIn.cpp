// Stand-in until the page bodies land: writes each page's frame only.
#include "PageExport.h"

#include <fstream>

#include <juce_core/juce_core.h>

#include "KVLogging.h"
#include "PageFrame.h"
#include "PrintPages.h"

namespace
{
    /// The order pages get their frame here; every other page has no content yet.
    bool has_frame_only_content(int page)
    {
        return page == 1 || page == 2 || page == 11 || page == 12;
    }

    void delete_page_file(const std::string& file)
    {
        const juce::File page(juce::String::fromUTF8(file.c_str()));
        if (page.existsAsFile())
            page.deleteFile();
    }
}

KV::ExportedPages KV::export_order_pages(DBT&, const PrintableOrder& order, const std::string& folder)
{
    ExportedPages result;
    const PageFrame frame(order, make_page_stamp(""));
    for (int page = first_page; page <= last_page; ++page)
    {
        const std::string file = folder + get_page_file_name(order.get_order_id(), page);
        const bool content = has_frame_only_content(page);
        bool written = false;
        {
            // Opening with trunc empties a file left by an earlier export even when this page has
            // no content, and shows whether the path can be written. So a page without content in
            // an unwritable folder also ends up in `failed`, not just the pages that have
            // something to write.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            if (out && content)
            {
                frame.write_html_head(page, out);
                frame.write_two_line_summary(out);
                frame.write_html_footer(page, out);
            }
            // Closing flushes the buffered text, so a write that fails late, as on a full disk,
            // sets the stream's state before it is read below. The block then ends the stream's
            // life before the file may be deleted.
            out.close();
            written = static_cast<bool>(out);
        }
        if (!written)
        {
            KV_LOG_ERROR << order.get_order_id() << ": the " << get_page_name(page) << " cannot be written to " << file;
            delete_page_file(file);
            result.failed.push_back(page);
        }
        else if (content)
            result.kept.push_back(page);
        else
            delete_page_file(file);
    }
    return result;
}
