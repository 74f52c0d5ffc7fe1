#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "SolidRules.h"
#include "WidthTypeGroup.h"

namespace KV
{
    class SolidGroup;

    /// The "solid" tab: the order's solid-wood parts in groups of one width and one solid type (no
    /// defaults row). Its header row's id lives in the order editor's ids, where a rolled-back save
    /// puts it back. Message thread only.
    class SolidTab : public WidthTypeTab
    {
    public:
        explicit SolidTab(OrderEditor& owner);
        ~SolidTab() override;

        /// Rebuilds the groups from the order's solid lines, equal lines merged into one row; the tab
        /// needs attention until a group is made.
        void load_order(std::uint64_t order_id) override;
        /// Writes the header row (made on the first save, with or without lines) and every complete
        /// line with its details in place of the stored ones, inside the order's transaction.
        void save_order(DBT& transaction) override;
        using ProductTab::save_order;
        /// A 'solid' row per thickness, the "solid finish" row and, when they amount to something, the
        /// finish-detail and shop-labour rows. Nothing without groups. Throws what the price lookups
        /// and the statements throw, so that the invoice rolls back.
        void rebuild_invoice(DBT& transaction, std::uint64_t invoice_id, bool retail_sale) override;
        /// The solids' block of the printed pages (nothing without groups).
        void write_html(std::ostream& stream) override;
        /// The complete lines' square feet under "solid" and their count under "number_of_pieces".
        void summarize_square_footage(std::map<std::string, double>& summary) override;

        /// A new group of `width_mm` and `type` at the end, on the canvas.
        SolidGroup* add_group(double width_mm, const std::string& type);
        using WidthTypeTab::add_group;
        const std::vector<std::string>& type_list() const override;
        std::string default_type() const override { return default_solid_type; }

        /// The groups and rows as pricing, the page and the summary read them.
        std::vector<SolidViewGroup> view_groups();
        /// The order's kelvane.solid_orders row; 0 until there is one.
        std::uint64_t get_solid_orders_id() const;

    protected:
        std::unique_ptr<WidthTypeGroup> make_group(double width_mm, const std::string& type) override;

    private:
        void set_solid_orders_id(std::uint64_t id);

        /// The header id for an editor that keeps no order ids.
        std::uint64_t own_solid_orders_id = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SolidTab)
    };
}
