#pragma once
#include "AdminTabBase.h"

// The small lists known by their names: credit terms, shipping types, named costs, named values and
// the HTML snippets of the printed pages.
namespace KVAdmin
{
    class AdminTabCreditTerms : public AdminTabBase
    {
    public:
        AdminTabCreditTerms();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
    };

    class AdminEditCreditTerms : public AdminEditBase
    {
    public:
        AdminEditCreditTerms(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;
    };

    class AdminTabShipVia : public AdminTabBase
    {
    public:
        AdminTabShipVia();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
    };

    class AdminEditShipVia : public AdminEditBase
    {
    public:
        AdminEditShipVia(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;
    };

    /// Only the cost of an existing name can be changed: no "Add", no "Delete".
    class AdminTabNamedCosts : public AdminTabBase
    {
    public:
        AdminTabNamedCosts();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
    };

    class AdminEditNamedCosts : public AdminEditBase
    {
    public:
        AdminEditNamedCosts(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;
    };

    /// Only the value of an existing name can be changed: no "Add", no "Delete".
    class AdminTabNamedValues : public AdminTabBase
    {
    public:
        AdminTabNamedValues();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
    };

    class AdminEditNamedValues : public AdminEditBase
    {
    public:
        AdminEditNamedValues(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;
    };

    /// Listed by id; no "Delete".
    class AdminTabHtmlText : public AdminTabBase
    {
    public:
        AdminTabHtmlText();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
    };

    class AdminEditHtmlText : public AdminEditBase
    {
    public:
        AdminEditHtmlText(int row, std::uint64_t db_id);
        void save(std::uint64_t db_id) override;
    };
}
