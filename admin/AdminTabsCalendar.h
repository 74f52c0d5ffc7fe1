#pragma once
#include "AdminTabBase.h"

// The shop's calendar: the days it is closed besides weekends, and its work shifts.
namespace KVAdmin
{
    /// Closed days, by date; deleted plainly, "Delete" enabled by the row-count rule.
    class AdminTabDays : public AdminTabBase
    {
    public:
        AdminTabDays();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
    };

    class AdminEditDays : public AdminEditBase
    {
    public:
        AdminEditDays(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;
    };

    /// Shifts, by start time; never deleted here.
    class AdminTabShifts : public AdminTabBase
    {
    public:
        AdminTabShifts();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
    };

    class AdminEditShifts : public AdminEditBase
    {
    public:
        AdminEditShifts(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;
    };
}
