#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "PageExport.h"
#include "PagePrinting.h"

// What one press of a print dialog's button does once the order's pages are exported: the chop-saw
// copy, the printing of each chosen page with its history row, and the reports of what failed. Plain
// code: the dialog hands in the history row and the notice at its print button as hooks.
namespace KV
{
    /// The chop-saw folder of the settings (ChopsawDirectory as Config::get_chopsaw_directory reads it)
    /// with a final separator. The default folder beside the settings file is created when missing; a
    /// folder the user named is not, as a missing one is a share that is not there.
    std::string prepare_chopsaw_folder();

    /// The chop-saw copy of an order's file: `folder` (a separator added when it lacks one), "FCL", the
    /// order id and ".csv".
    std::string get_chopsaw_copy_path(const std::string& folder, std::uint64_t order_id);

    /// Copies the chop-saw page `file` to get_chopsaw_copy_path, replacing an earlier copy. Creates no
    /// folder. False, logged at error, when the copy could not be made (no such folder, no right to
    /// write there).
    bool copy_chopsaw_file(const std::string& file, const std::string& folder, std::uint64_t order_id);

    /// Opens `folder` in the desktop's file manager (xdg-open, waited for): true when the opener ended
    /// with 0. Logged either way.
    bool open_html_export_folder(const std::string& folder, const CommandRunner& run = run_and_wait);

    /// One print run of an order over the files its export left in `folder`. Message thread only (its
    /// boxes are asynchronous, so none waits inside the dialog's transaction).
    class OrderPrintRun
    {
    public:
        struct Hooks
        {
            /// Adds one 'printed' history row of the order with this description, in the run's
            /// transaction. A failure throws and ends the run.
            std::function<void(const std::string& description)> add_history;
            /// Shows a short notice at the order editor's print button.
            std::function<void(const std::string& text)> notify;
            /// Runs the print commands.
            CommandRunner run = run_and_wait;
        };

        OrderPrintRun(std::uint64_t order_id, std::string folder, PrintSettings settings, Hooks hooks);

        /// Takes what the export left. A chosen page whose file could not be written fails: all such
        /// pages are shown in one warning box, and printing them later fails without another. When page
        /// 14 is chosen and kept, the chop-saw file is copied into `chopsaw_folder`; a failed copy is
        /// shown in a warning box naming the folder and fails page 14. True when nothing failed.
        bool take_export(const ExportedPages& exported, const std::vector<int>& chosen, const std::string& chopsaw_folder);

        /// Prints one page whose file the export left and adds its history row ("printed " and the page
        /// name; "exported chopsaw fcl" with a notice for page 14, whose copy take_export made). A page
        /// without a file is skipped and counts as done (true). A failed print is logged and shown in a
        /// warning box, adds no row and gives false; so does a page that take_export failed.
        bool print_order_page(int page);

        /// The page's file in the run's folder.
        std::string get_page_filename(int page) const;

    private:
        void show_failure(const std::string& title, const std::string& text) const;

        const std::uint64_t order_id;
        const std::string folder;
        const PrintSettings settings;
        const Hooks hooks;
        /// The pages that failed before printing: not written, or (14) not copied.
        std::set<int> failed;
    };
}
