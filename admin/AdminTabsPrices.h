#pragma once
#include "AdminTabBase.h"

// The price tables that hold a default row (customers_id NULL) and rows that override it for one
// customer: minimum square footage, dovetail drawer boxes, wood costs and finish costs. kv reads them
// at start-up and falls back to the default row; "Delete" never removes a default row.
namespace KVAdmin
{
    class AdminTabMSF : public AdminTabBase
    {
    public:
        AdminTabMSF();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
    };

    /// Saving writes the fields typed into over the edited row, which keeps its id.
    class AdminEditMSF : public AdminEditBase
    {
    public:
        AdminEditMSF(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;
    };

    class AdminTabDTDB : public AdminTabBase
    {
    public:
        AdminTabDTDB();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
    };

    /// Saving writes the fields typed into over the edited row, which keeps its id.
    class AdminEditDTDB : public AdminEditBase
    {
    public:
        AdminEditDTDB(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;
    };

    /// Sorted by customer, then by wood type, in turn.
    class AdminTabWoodCost : public AdminTabBase
    {
    public:
        AdminTabWoodCost();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
    };

    class AdminEditWoodCost : public AdminEditBase
    {
    public:
        AdminEditWoodCost(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;
    };

    /// Sorted by customer, by finish type and by cost, in turn.
    class AdminTabFinishTypesCost : public AdminTabBase
    {
    public:
        AdminTabFinishTypesCost();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
    };

    class AdminEditFinishTypesCost : public AdminEditBase
    {
    public:
        AdminEditFinishTypesCost(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;
    };

    /// Sorted by customer, by finish detail and by cost, in turn.
    class AdminTabFinishDetailsCost : public AdminTabBase
    {
    public:
        AdminTabFinishDetailsCost();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
    };

    class AdminEditFinishDetailsCost : public AdminEditBase
    {
    public:
        AdminEditFinishDetailsCost(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;
    };
}
