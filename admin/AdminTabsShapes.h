#pragma once
#include "AdminTabBase.h"
#include "AdminToggles.h"

// The shape styles that order entry groups door and drawer lines by, listed by sort index and name.
namespace KVAdmin
{
    /// Door shapes with the millimetres they add to the top and bottom rails; guarded delete.
    class AdminTabDoorShapes : public AdminTabBase
    {
    public:
        AdminTabDoorShapes();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
    };

    class AdminEditDoorShapes : public AdminEditBase
    {
    public:
        AdminEditDoorShapes(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;
    };

    /// Drawer shapes with their rails, stiles and MDF flags; guarded delete.
    class AdminTabDrawerShapes : public AdminTabBase
    {
    public:
        AdminTabDrawerShapes();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
    };

    class AdminEditDrawerShapes : public AdminEditBase
    {
    public:
        AdminEditDrawerShapes(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;

        ToggleFields toggles;
    };
}
