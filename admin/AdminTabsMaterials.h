#pragma once
#include "AdminTabBase.h"

// The named materials that orders choose from: wood types, finish types, finish details and mouldings.
namespace KVAdmin
{
    class AdminTabWood : public AdminTabBase
    {
    public:
        AdminTabWood();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
    };

    class AdminEditWood : public AdminEditBase
    {
    public:
        AdminEditWood(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;
    };

    /// Sorted by name, colour, type and cost adjustment in turn; rows are never deleted here.
    class AdminTabFinishTypes : public AdminTabBase
    {
    public:
        AdminTabFinishTypes();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
    };

    class AdminEditFinishTypes : public AdminEditBase
    {
    public:
        AdminEditFinishTypes(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;
        /// "can be cost adjusted".
        juce::ToggleButton& get_adjustable() { return adjustable; }

    private:
        juce::ToggleButton adjustable{"can be cost adjusted"};
    };

    /// Rows are never deleted here.
    class AdminTabFinishDetails : public AdminTabBase
    {
    public:
        AdminTabFinishDetails();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
    };

    class AdminEditFinishDetails : public AdminEditBase
    {
    public:
        AdminEditFinishDetails(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;
    };

    class AdminTabMoulding : public AdminTabBase
    {
    public:
        AdminTabMoulding();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
    };

    class AdminEditMoulding : public AdminEditBase
    {
    public:
        AdminEditMoulding(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;
        /// "onlay".
        juce::ToggleButton& get_onlay() { return onlay; }

    private:
        juce::ToggleButton onlay{"onlay"};
    };
}
