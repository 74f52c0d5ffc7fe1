#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <pqxx/pqxx>

#include "AdminTabBase.h"

// The shop floor: the production-schedule reports that kv exports, the barcode stations and the
// employees whose barcodes the stations scan.
namespace KVAdmin
{
    /// One line of the active-stations listing: where a station scanned from and what it is.
    struct ActiveStation
    {
        std::string address;
        std::uint64_t station_id = 0;
        std::string name;
        std::string status;
    };

    /// The listing's rows (ip_address, station_id, name, status). A scan of an unknown station has no
    /// name and status, and a scan may lack its address or station: those read as empty and 0.
    std::vector<ActiveStation> read_active_stations(const pqxx::result& result);
    /// The listing's text: the summary line, then a block per address, each after an empty line.
    std::string format_active_stations(const std::vector<ActiveStation>& stations, const std::string& period);
    /// The listing's statement over the last `period` (an interval text such as "7 days").
    std::string active_stations_sql(const std::string& period);

    /// Production-schedule reports by name; plain delete while the row has an id.
    class AdminTabProductionSchedules : public AdminTabBase
    {
    public:
        AdminTabProductionSchedules();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
    };

    class AdminEditProductionSchedules : public AdminEditBase
    {
    public:
        AdminEditProductionSchedules(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;
    };

    /// Barcode stations by id; "List active stations" tells which scanned during the last week.
    class AdminTabStation : public AdminTabBase
    {
    public:
        AdminTabStation();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
        void extra_button_clicked() override;
    };

    class AdminEditStation : public AdminEditBase
    {
    public:
        AdminEditStation(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;
    };

    /// Employees by last and first name.
    class AdminTabEmployee : public AdminTabBase
    {
    public:
        AdminTabEmployee();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
    };

    class AdminEditEmployee : public AdminEditBase
    {
    public:
        AdminEditEmployee(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;
    };
}
