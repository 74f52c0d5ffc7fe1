#pragma once
#include <ostream>
#include <string>

#include "AdminTabBase.h"

// The sheets of Code 39 barcodes that the shop's barcode stations scan: one per employee, one per
// station, the database address and two scanner commands. Every reload rebuilds the list in a
// temporary table of the program's connection and rewrites the HTML files in the per-user folder
// Kelvane/barcodes: one file per barcode and all_barcodes.html with all of them.
namespace KVAdmin
{
    /// A text for an HTML element's content or an attribute: & < > " and ' as entities.
    std::string sheet_escape(const std::string& text);

    class AdminTabBarcode : public AdminTabBase
    {
    public:
        AdminTabBarcode();
        void reload() override;
        /// Opens the barcode folder on the desktop; nothing is edited.
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;

        /// Writes every sheet file from the held list into the barcode folder, made owner-only. A sheet
        /// that cannot be written (a link or anything but a regular file in its place, a failing write)
        /// is skipped, as is everything when the folder is refused (a link, another user's); the
        /// failures are logged and reported once through the failure sink. False after a failure.
        bool write_barcode_files();
        /// The barcode folder with a trailing separator; empty before the first reload.
        const std::string& get_barcode_folder() const { return barcode_folder; }

        /// The head of one sheet file.
        static void write_html_head(std::ostream& out);
        /// The box of one barcode: its description above the images, its text below; both escaped.
        static void write_barcode_box(std::ostream& out, const std::string& barcode, const std::string& description);
        /// The end of one sheet file.
        static void write_html_tail(std::ostream& out);

    private:
        std::string barcode_folder;
    };
}
