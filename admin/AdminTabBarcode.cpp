/*
 * Lists the barcodes in a temporary table and writes them out as printable HTML sheets. A reload
 * clears and refills the table, reads it back sorted into the held list and writes the files from
 * that list, so these steps must keep their order. Each row goes through head, box and tail into a
 * document of its own, and its box also into a common document. A sheet that fails does not stop
 * the others; the failures are gathered into one message.
 */
#include "AdminTabBarcode.h"

#include <sstream>
#include <vector>

#include "AdminValues.h"
#include "Code39.h"
#include "KVChildProcess.h"
#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVLogging.h"
#include "KVPrivateFiles.h"
#include "KVDialogs.h"
#include "KVUtilities.h"

namespace
{
    // Sheet files have CR LF line ends, as every file the system writes for printing.
    const char* const eol = "\r\n";
}

// Works in one pass over the bytes, so the ampersand of an entity just written is not escaped
// again. The bytes of a multi-byte UTF-8 character fall to the default case and pass unchanged.
std::string KVAdmin::sheet_escape(const std::string& text)
{
    std::string out;
    for (const char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

KVAdmin::AdminTabBarcode::AdminTabBarcode() : AdminTabBase("barcode")
{
    // The columns stand in the order of the SELECT in reload, since cells are looked up by
    // position.
    add_columns({{"Type", 10}, {"Barcode", 50}, {"Description", 50}, {"Filename", 50}});
    hide_add_button();
}

void KVAdmin::AdminTabBarcode::reload()
{
    auto& db = admin_database();
    // The table lives as long as the connection, so a second reload finds it there with the old
    // rows. It must be emptied, or the UNIQUE columns would reject the same barcodes.
    db.exec("CREATE TEMPORARY TABLE IF NOT EXISTS tmp_barcodes ( type TEXT, barcode TEXT UNIQUE, description TEXT, "
            "filename TEXT UNIQUE )",
            "");
    db.exec("DELETE FROM tmp_barcodes", "");
    for (const auto& row : db.exec("SELECT id, CONCAT(first_name, ' ', last_name) AS name FROM kelvane.employees", ""))
    {
        const std::string id = row[0].c_str();
        // The prefix keeps the kinds apart: employee 7 becomes "E7" in E7.html and station 7
        // becomes "CS7" in CS7.html, so equal ids do not clash in the UNIQUE columns.
        db.exec("INSERT INTO tmp_barcodes (type, barcode, description, filename) VALUES ('Employee', 'E" + id + "', '"
                    + db.esc(field_text(row[1])) + "', 'E" + id + ".html')",
                "");
    }
    for (const auto& row : db.exec("SELECT id, name FROM kelvane.stations", ""))
    {
        const std::string id = row[0].c_str();
        db.exec("INSERT INTO tmp_barcodes (type, barcode, description, filename) VALUES ('Config Station', 'CS" + id
                    + "', '" + db.esc(field_text(row[1])) + "', 'CS" + id + ".html')",
                "");
    }
    // Without a configuration the address is empty and the database barcode is just "CD".
    const auto address = KV::config != nullptr
                             ? KV::config->get_string(KV::key::DatabaseIpAddress, "").toStdString()
                             : std::string();
    db.exec("INSERT INTO tmp_barcodes (type, barcode, description, filename)VALUES ('Config DB', 'CD" + db.esc(address)
                + "','database address','config_db.html'), ('Command', 'REBOOT', 'reboot scanner', "
                  "'command_reboot.html'), ('Command', 'SHUTDOWN', 'shutdown scanner', 'command_shutdown.html')",
            "");
    // Barcodes sort as text, so "E10" comes before "E2".
    reload_from("SELECT type, barcode, description, filename FROM tmp_barcodes ORDER BY barcode");
    // Has to follow reload_from, because the sheets are written from the list it has just filled.
    write_barcode_files();
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabBarcode::create_editor(int, std::uint64_t)
{
    if (!barcode_folder.empty())
        KV::open_with_desktop(barcode_folder);
    // A null editor makes edit_id return quietly, without a dialog, a reload or a failure box.
    return nullptr;
}

bool KVAdmin::AdminTabBarcode::write_barcode_files()
{
    // The sheets lie beside the default configuration file, in a folder of their own.
    const auto folder = KV::Config::get_default_file().getParentDirectory().getChildFile("barcodes");
    if (barcode_folder.empty())
    {
        barcode_folder = folder.getFullPathName().toStdString() + std::string(juce::File::getSeparatorString().text);
        KV_LOG_INFO << "barcode path: " << barcode_folder;
    }

    // The sheets are private files: written into a folder of the user's own, never through a link.
    // Every sheet that can be written is; what failed is reported once for the whole reload.
    std::vector<std::string> failures;
    // Catches the failure of a single file, so the loop below goes on to the next sheet. Anything
    // thrown outside this function ends the whole run in the outer handler.
    const auto write = [&failures](const std::string& path, const std::string& content) {
        try
        {
            KV::write_private_file(path, content);
        }
        catch (const std::exception& e)
        {
            KV_LOG_ERROR << "barcode sheet not written: " << e.what();
            failures.push_back(e.what());
        }
    };
    std::size_t sheets = 0;
    try
    {
        // The parent comes first: on a fresh account the configuration folder may not exist yet.
        folder.getParentDirectory().createDirectory();
        KV::make_private_folder(folder.getFullPathName().toStdString());
        std::ostringstream all;
        write_html_head(all);
        // One pass over the rows fills two documents: "one" starts anew for each row, "all"
        // collects every box until the loop is done.
        for (const auto& row : get_result())
        {
            const auto barcode = field_text(row["barcode"]);
            const auto description = field_text(row["description"]);
            const auto filename = field_text(row["filename"]);
            KV_LOG_TRACE << "generating barcode: " << barcode_folder << filename << " for " << description;
            std::ostringstream one;
            write_html_head(one);
            write_barcode_box(one, barcode, description);
            write_barcode_box(all, barcode, description);
            write_html_tail(one);
            // Counted before the write, so the number includes sheets that then fail.
            ++sheets;
            write(barcode_folder + filename, one.str());
        }
        write_html_tail(all);
        ++sheets;
        write(barcode_folder + "all_barcodes.html", all.str());
    }
    catch (const std::exception& e)
    {
        KV_LOG_ERROR << "barcode sheets not written: " << e.what();
        failures.push_back(e.what());
    }
    if (failures.empty())
        return true;

    // With 12 rows there are 13 sheets, so two failed writes read "2 of 13 barcode sheets". A
    // count of 0 means that the run ended before the first sheet, mostly at the folder, and no
    // numbers are given.
    const std::string counted = sheets == 0 ? std::string("The barcode sheets")
                                            : std::to_string(failures.size()) + " of " + std::to_string(sheets)
                                                  + " barcode sheets";
    // Only the first cause is shown, to keep the box short; each one is already in the log.
    const std::string text = counted + " could not be written into " + barcode_folder + ":\r\n\r\n" + failures.front()
                             + (failures.size() > 1 ? "\r\n(and more, see " + KV::get_log_filename() + ")" : "");
    KV_LOG_ERROR << KV::to_single_line(text);
    KV::show_message_box_async(KV::BoxIcon::warning, "Error detected!", juce::String::fromUTF8(text.c_str()), this);
    return false;
}

// The font size of 0 in the "bc" class hides the line ends between the images, which a browser
// would otherwise show as gaps inside the barcode.
void KVAdmin::AdminTabBarcode::write_html_head(std::ostream& out)
{
    // Boxes stand side by side in lines, each as wide as its texts up to the page's width: a name or
    // barcode too long for one line wraps inside it, anywhere if it has no blank. A box standing in a
    // line cannot be split between pages, so a box whose texts could fill more than a page is a block
    // of its own ("long"), which goes on over the next page.
    out << "<!DOCTYPE html>" << eol << "<html>" << eol << "<head>" << eol << "\t<meta charset=\"UTF-8\"/>" << eol
        << "\t<style>" << eol
        << "\t\t.box\t{ font-family: \"Courier New\", Courier, Monaco, monospace; font-size: 0.75em; text-align: "
           "center; display: inline-block; overflow-wrap: anywhere; padding-left: 1em; "
           "padding-right: 1em; border:1px solid black; border-radius: 25px; margin: 2em; }"
        << eol << "\t\t.box.long\t{ display: block; width: fit-content; }"
        << eol << "\t\t.bc img\t{ height: 20px; width: 20px; }" << eol << "\t\t.bc\t\t{ font-size: 0; }" << eol
        << "\t</style>" << eol << "</head>" << eol << eol << "<body>" << eol << eol;
}

void KVAdmin::AdminTabBarcode::write_barcode_box(std::ostream& out, const std::string& barcode,
                                                 const std::string& description)
{
    // Past this many characters the texts may fill more than a page (about 60 lines of 80).
    constexpr std::size_t page_of_text = 4000;
    // The sizes are bytes, so accented letters count more than once and a text may become a long
    // box a little early. Exactly 4000 still stays in line.
    const bool long_box = description.size() + barcode.size() > page_of_text;
    out << (long_box ? "<div class=\"box long\">" : "<div class=\"box\">") << eol << "\t<p>" << sheet_escape(description) << "</p>" << eol
        << "\t\t<div class=\"bc\">" << eol;
    // Gets the barcode unescaped, as the scanner must read it; only the texts around the images
    // are escaped.
    for (const auto& image : KV::get_code39_images(barcode))
        out << "\t\t<img alt=\"\" src=\"data:image/png;base64," << image << "\" />" << eol;
    out << "\t\t</div>" << eol << "\t<p>" << sheet_escape(barcode) << "</p>" << eol << "</div>" << eol << eol;
}

void KVAdmin::AdminTabBarcode::write_html_tail(std::ostream& out)
{
    out << "</body>" << eol << "</html>" << eol << eol;
}
