#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "AdminTabBase.h"
#include "AdminValues.h"

// The shop's customers, and the copy of their postal addresses from the CRM: "Sync from HighriseHQ"
// fetches each customer's company record (companies/<id>.xml) through the CRM request runner on a
// worker thread behind a modal progress window, and writes the record's first address into the row.
namespace KVAdmin
{
    /// The errors of the last address sync: set to 0 by the customers tab before a sync and by the sync
    /// itself, raised by the sync's worker at its end and read only after the worker has ended.
    extern std::uint64_t sync_error_count;

    /// The parts of a company's address, each on one line.
    struct CompanyAddress
    {
        std::string street;
        std::string city;
        std::string state;
        std::string country;
        std::string zip;
    };

    /// The first address of a company record: contact-data, addresses, address under the document
    /// element (the first of each name), each part's whole text on one line ("" when the part is
    /// missing). None when one of the three levels is missing.
    std::optional<CompanyAddress> read_company_address(const juce::XmlElement& company);

    /// The rate the CRM allows when its settings hold none.
    inline constexpr std::int64_t default_requests_per_second = 25;

    /// The pause before each request, in milliseconds, for `rate` requests a second: 1000 divided by the
    /// rate in whole milliseconds (25 gives 40, anything above 1000 none). A rate of 0 or less is no
    /// rate the CRM allows: it pauses as the default rate does.
    int sync_pause_ms(std::int64_t rate);

    /// "UPDATE kelvane.customers SET highrise_sync_timestamp=NOW(), street='…', city='…', province='…',
    /// postal_code='…', country='…' WHERE id=<id>", the parts escaped.
    std::string build_address_update(const Escape& escape, const CompanyAddress& address, std::uint64_t id);

    class AdminTabCustomers : public AdminTabBase
    {
    public:
        AdminTabCustomers();
        /// The next order of the rotation; then enables "Sync from HighriseHQ" once a CRM token is set.
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
        /// Runs the address sync, waits for its worker, reloads and tells how many records failed.
        void extra_button_clicked() override;

        /// The list's SELECT without its ORDER BY.
        static const std::string& list_statement();
        /// The seven orders the list rotates through.
        static const std::vector<SortEntry>& sort_order();

    private:
        static int sort_counter;
    };

    class AdminEditCustomers : public AdminEditBase
    {
    public:
        AdminEditCustomers(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;
    };

    /// The address sync: its progress window with Cancel, and its worker body. The worker uses the
    /// program-wide connection while the message thread only runs the progress window. After Cancel it
    /// stops before the next customer; a request under way is finished first and the worker is waited
    /// for, never killed, since it may hold the connection or a child process.
    class SyncFromHighriseHQ : public juce::ThreadWithProgressWindow
    {
    public:
        SyncFromHighriseHQ();
        ~SyncFromHighriseHQ() override;

        /// Walks the customers in random order; logs every problem and sums them up in
        /// sync_error_count. Throws nothing.
        void run() override;
    };
}
