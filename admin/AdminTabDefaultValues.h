#pragma once
#include <array>
#include <string>

#include "AdminTabBase.h"
#include "AdminValues.h"

// The one row of order entry's defaults: the default customer, wood, finish, profiles and misc item,
// and the three sales taxes with their registration numbers.
namespace KVAdmin
{
    /// The list of the table's rows (normally one); no "Add", no "Delete".
    class AdminTabDefaultValues : public AdminTabBase
    {
    public:
        AdminTabDefaultValues();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
        /// "default values: editing the one row": whatever row is opened, the editor edits the
        /// table's one row, and nothing is ever added.
        std::string editor_title(int row, std::uint64_t db_id) override;
    };

    /// Always edits the first row that the server returns, whatever row and id it is given.
    class AdminEditDefaultValues : public AdminEditBase
    {
    public:
        AdminEditDefaultValues(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;
    };
}
