#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "PageExport.h"
#include "PagePrinting.h"

// What one press of a print dialog's button does once the order's pages are exported: the chop-saw
// copy, the printing of each chosen page, then its history row, and the reports of what failed. Plain
// code: the dialog hands in the notice at its print button as a hook and the history rows at the end.
namespace KV
{
    /// The chop-saw folder of the settings (ChopsawDirectory as Config::get_chopsaw_directory reads it)
    /// with a final separator. The default folder beside the settings file is created when missing; a
    /// folder the user named is not, as a missing one is a share that is not there.
    std::string prepare_chopsaw_folder();

    /// The chop-saw copy of an order's file: `folder` (a separator added when it lacks one), "FCL", the
    /// order id and ".csv".
    std::string get_chopsaw_copy_path(const std::string& folder, std::uint64_t order_id);

    /// Copies the chop-saw page `file` to get_chopsaw_copy_path, replacing an earlier copy in one step
    /// (replace_file): the saw reads the earlier copy or the whole new one. Creates no folder. False,
    /// logged at error with the reason, when the copy could not be made (no such folder, no right to
    /// write there, an unreadable page); the earlier copy then stays.
    bool copy_chopsaw_file(const std::string& file, const std::string& folder, std::uint64_t order_id);

    /// Opens `folder` in the desktop's file manager through `open` (xdg-open, started apart and not
    /// waited for): true when the opener was started. Logged either way.
    bool open_html_export_folder(const std::string& folder, const DesktopOpener& open = open_with_desktop);

    /// What became of one chosen page in a print run.
    struct PagePrinted
    {
        enum class Result
        {
            /// Printed (page 14: exported to the chop saw); it gets its history row.
            printed,
            /// Nothing to print: the export left no file.
            skipped,
            /// The export could not write it, or (14) copy it; that was shown already.
            failed_before,
            /// Its print command failed.
            failed,
            /// Its print command was stopped as the run was given up; nothing to report.
            stopped,
        };
        int page = 0;
        Result result = Result::skipped;
        /// The failing command's outcome, for `failed`.
        CommandOutcome outcome;
    };

    /// One print run of an order over the files its export left in `folder`. The export's outcome
    /// (take_export) and the records (record, report_no_printer) belong to the message thread, whose
    /// boxes are asynchronous; printing the pages (print_page) may run on another thread meanwhile,
    /// as the object is not changed by it.
    class OrderPrintRun
    {
    public:
        struct Hooks
        {
            /// Shows a short notice at the order editor's print button.
            std::function<void(const std::string& text)> notify;
        };

        OrderPrintRun(std::uint64_t order_id, std::string folder, PrintSettings settings, Hooks hooks);

        /// Takes what the export left. A chosen page whose file could not be written fails: all such
        /// pages are shown in one warning box, and printing them later fails without another. When page
        /// 14 is chosen and kept, the chop-saw file is copied into `chopsaw_folder`; a failed copy is
        /// shown in a warning box naming the folder and fails page 14. True when nothing failed.
        bool take_export(const ExportedPages& exported, const std::vector<int>& chosen, const std::string& chopsaw_folder);

        /// Whether print_page would run a print command for the page: its file is there, the export did
        /// not fail it, and it is not page 14 (whose copy take_export made).
        bool runs_command(int page) const;

        /// Prints one page through `run` and `open` (see print_page_file) and logs what came of it. Adds
        /// no row and shows nothing: record does, for all pages at once.
        PagePrinted print_page(int page, const CommandRunner& run, const DesktopOpener& open = open_with_desktop) const;

        /// After the pages are printed: adds through `add_history` one row per printed page ("printed "
        /// and the page name; "exported chopsaw fcl" with a notice for page 14), and shows one warning
        /// box "Failed to print order #<id>" with a paragraph for each page whose command failed: what
        /// failed, the file and the command's own error line. A page whose command was stopped gets
        /// neither a row nor a line. A failing `add_history` throws and ends
        /// the record. True when every page was printed or skipped.
        bool record(const std::vector<PagePrinted>& pages, const std::function<void(const std::string&)>& add_history);

        /// Shows the warning box that says no printer is set up.
        void report_no_printer() const;

        /// Shows the warning box that says the print system did not answer in time.
        void report_no_answer() const;

        const PrintSettings& get_settings() const { return settings; }

        /// The page's file in the run's folder.
        std::string get_page_filename(int page) const;

    private:
        void show_failure(const std::string& title, const std::string& text) const;
        std::string id_text() const { return std::to_string(order_id); }

        const std::uint64_t order_id;
        const std::string folder;
        const PrintSettings settings;
        const Hooks hooks;
        /// The pages that failed before printing: not written, or (14) not copied.
        std::set<int> failed;
    };
}
