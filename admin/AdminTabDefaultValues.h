#pragma once
#include <array>
#include <string>

#include "AdminStatements.h"
#include "AdminTabBase.h"
#include "AdminValues.h"

// The one row of order entry's defaults: the default customer, wood, finish, profiles and misc item,
// and the three sales taxes with their registration numbers.
namespace KVAdmin
{
    /// The fourteen fields of the defaults editor in their order, as typed.
    using DefaultValuesTexts = std::array<std::string, 14>;

    /// The columns of kelvane.default_values with their fields: the eight ids read as C integers (0
    /// gives NULL), the three percentages read as C numbers in six decimals, the three numbers quoted.
    ColumnValues default_values_columns(const Escape& escape, const DefaultValuesTexts& texts);
    /// The UPDATE of every row of kelvane.default_values with all those columns.
    std::string build_default_values_update(const Escape& escape, const DefaultValuesTexts& texts);

    /// The list of the table's rows (normally one); no "Add", no "Delete".
    class AdminTabDefaultValues : public AdminTabBase
    {
    public:
        AdminTabDefaultValues();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
    };

    /// Always edits the first row that the server returns, whatever row and id it is given.
    class AdminEditDefaultValues : public AdminEditBase
    {
    public:
        AdminEditDefaultValues(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;
    };
}
