/*
 * Pins how page numbers turn into page names and export file names, and checks that the export
 * folder is worked out a single time per run. The first test walks a table of page numbers inside
 * and outside the range 1 to 14. The second points XDG_CONFIG_HOME at a temporary folder, asks for
 * the path, then changes the variable again to show that the first answer stays. Because that
 * answer lasts for the whole process, no other code may ask for the path before the second test
 * does.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <juce_core/juce_core.h>

#include "LogCapture.h"
#include "PrintPages.h"

TEST(PrintPages, NamesAndFileNamesOfEveryPageType)
{
    // file_of_12345 is built from the number, a dash, the page padded to two digits, an
    // underscore, the name with underscores for spaces, and the extension. Unknown pages are named
    // "?", which turns into "_", so page 0 gives "12345-00__.html"; -1 already fills two places
    // and gets no zero.
    struct
    {
        int page;
        std::string name;
        std::string file_of_12345;
    } cases[] = {
        {1, "work order", "12345-01_work_order.html"},
        {2, "confirmation copy", "12345-02_confirmation_copy.html"},
        {3, "frame cut list", "12345-03_frame_cut_list.html"},
        {4, "panel cut list", "12345-04_panel_cut_list.html"},
        {5, "assembly list", "12345-05_assembly_list.html"},
        {6, "solid cut list", "12345-06_solid_cut_list.html"},
        {7, "plywood cut list", "12345-07_plywood_cut_list.html"},
        {8, "dovetail drawer box cut list", "12345-08_dovetail_drawer_box_cut_list.html"},
        {9, "butcher block cut list", "12345-09_butcher_block_cut_list.html"},
        {10, "miscellaneous items", "12345-10_miscellaneous_items.html"},
        {11, "packing slip", "12345-11_packing_slip.html"},
        {12, "invoice copy", "12345-12_invoice_copy.html"},
        {13, "invoice report", "12345-13_invoice_report.html"},
        {14, "chopsaw fcl", "12345-14_chopsaw_fcl.csv"},
        {0, "?", "12345-00__.html"},
        {15, "?", "12345-15__.html"},
        {-1, "?", "12345--1__.html"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(KV::get_page_name(c.page), c.name) << "page " << c.page;
        EXPECT_EQ(KV::get_page_file_name(12345, c.page), c.file_of_12345) << "page " << c.page;
    }

    EXPECT_EQ(KV::get_page_file_name(7, 1), "7-01_work_order.html");
    EXPECT_EQ(KV::get_page_file_name(7, 14), "7-14_chopsaw_fcl.csv");
    // 18446744073709551615 is 2^64 - 1, the largest 64-bit unsigned value; a signed or narrower
    // type on the way would change the digits.
    EXPECT_EQ(KV::get_page_file_name(18446744073709551615u, 13), "18446744073709551615-13_invoice_report.html");
}

TEST(PrintPages, ExportFolderIsMadeOnceBesideTheSettings)
{
    // The folder is fixed on the first call of the run; point the settings folder at one of our own first.
    const juce::TemporaryFile config_home;
    ASSERT_TRUE(config_home.getFile().createDirectory());
    ASSERT_EQ(setenv("XDG_CONFIG_HOME", config_home.getFile().getFullPathName().toRawUTF8(), 1), 0);

    // Capturing has to start before the first call, since that call writes the line counted below.
    KVTest::LogCapture log;
    const auto path = KV::get_html_export_path();
    const auto folder = config_home.getFile().getChildFile("Kelvane").getChildFile("html");
    EXPECT_EQ(path, folder.getFullPathName().toStdString() + "/");
    EXPECT_TRUE(folder.isDirectory());
    EXPECT_EQ(log.count("info|html export path: " + path), 1);

    // Later calls neither look again nor log again.
    ASSERT_EQ(setenv("XDG_CONFIG_HOME", "/nonexistent-kelvane-test", 1), 0);
    EXPECT_EQ(KV::get_html_export_path(), path);
    EXPECT_EQ(KV::get_page_filename(7, 2), path + "7-02_confirmation_copy.html");
    EXPECT_EQ(log.starting_with("info|html export path: ").size(), 1u);
    unsetenv("XDG_CONFIG_HOME");
    config_home.getFile().deleteRecursively();
}
