#pragma once
#include "AdminTabBase.h"

// The settings of the CRM link: the one row of kelvane.highrisehq. It is edited, never added or
// deleted.
namespace KVAdmin
{
    class AdminTabHighrise : public AdminTabBase
    {
    public:
        AdminTabHighrise();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
    };

    /// Always edits the table's first row, whatever row it was opened for.
    class AdminEditHighrise : public AdminEditBase
    {
    public:
        AdminEditHighrise(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;
    };
}
