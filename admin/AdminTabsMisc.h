#pragma once
#include "AdminTabBase.h"
#include "AdminToggles.h"

// The catalogue of miscellaneous items that order entry sells as "misc" lines, and its categories.
namespace KVAdmin
{
    /// Categories by name; guarded delete, first-row rule.
    class AdminTabMiscCategories : public AdminTabBase
    {
    public:
        AdminTabMiscCategories();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
    };

    class AdminEditMiscCategories : public AdminEditBase
    {
    public:
        AdminEditMiscCategories(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;
    };

    /// Items by category name and item name, also those whose category is gone; guarded delete that
    /// names the row by its item name.
    class AdminTabMiscItems : public AdminTabBase
    {
    public:
        AdminTabMiscItems();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
    };

    class AdminEditMiscItems : public AdminEditBase
    {
    public:
        AdminEditMiscItems(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;

        ToggleFields toggles;
    };
}
