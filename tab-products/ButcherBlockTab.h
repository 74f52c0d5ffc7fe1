#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ButcherBlockPages.h"
#include "ButcherBlockPricing.h"
#include "DropDown.h"
#include "MeasurementLabel.h"
#include "ProductTab.h"
#include "ScheduleContent.h"

namespace KV
{
    /// The "b. blocks" tab: the order's butcher blocks in groups of one width, under the order-wide
    /// thickness and grain. Message thread only.
    class ButcherBlockTab : public ProductTab,
                            public ScheduleContent,
                            public juce::ComboBox::Listener,
                            public juce::Label::Listener
    {
    public:
        explicit ButcherBlockTab(OrderEditor& owner);
        ~ButcherBlockTab() override;

        /// Rebuilds the groups from the order's kelvane.butcher_block_orders row (thickness and grain
        /// as saved values; kept as they are when the order has none) and its lines, equal lines
        /// merged into one row; the tab needs attention until a group is made.
        void load_order(std::uint64_t order_id) override;
        /// Writes the header row (made on the first save, its id kept in the order's ids), the
        /// thickness and grain, and every complete line with its details in place of the stored ones,
        /// inside the order's transaction. Groups left without a complete line are not written.
        void save_order(DBT& transaction) override;
        using ProductTab::save_order;
        /// Up to ten "b.block" invoice rows for all the complete lines together (nothing without
        /// groups). Throws when a named cost or value is missing, so that the invoice rolls back.
        void rebuild_invoice(DBT& transaction, std::uint64_t invoice_id, bool retail_sale) override;
        /// The butcher blocks' block of the printed pages (nothing without groups).
        void write_html(std::ostream& stream) override;
        /// The complete lines' square feet (group width × length, at least the customer's minimum per
        /// piece) under "butcher_block" and their count under "number_of_pieces".
        void summarize_square_footage(std::map<std::string, double>& summary) override;
        /// A complete line has custom details with both long and short edges built down and an
        /// additional height.
        bool has_build_downs() override;

        /// The groups and rows as the page, the summary and the schedule read them.
        std::vector<ButcherBlockPageGroup> page_groups();
        /// The lines a save writes, in tab order, as the pricing reads them (lines_to_write).
        std::vector<ButcherBlockRec> complete_lines();
        /// The order's kelvane.butcher_block_orders row; 0 until loaded or first saved.
        std::uint64_t get_header_id() const;

        /// The grain: the tab is modified when its text differs from its saved text.
        void comboBoxChanged(juce::ComboBox* box) override;
        /// The thickness: the tab is modified when its text differs from its saved text.
        void labelTextChanged(juce::Label* label) override;

        double get_thickness_mm() { return thickness.get_value(); }
        /// A thickness that is no length ("1,5", "1 1/2 1/4"): "b. blocks: The thickness \"1,5\" is
        /// not a length …". The save and the pricing stop on it; it is never written as 0.
        std::optional<LineProblem> tab_problem() override;
        std::string get_grain() const { return grain.getText().toStdString(); }

        juce::Label thickness_caption{"thickness", "Thickness:"};
        MeasurementLabel thickness;
        juce::Label grain_caption{"grain", "Grain:"};
        DropDown grain;

    protected:
        std::unique_ptr<ProductGroup> make_group(double dimension_mm) override;
        int defaults_right() override { return grain.getRight(); }
        void commit_defaults() override;

    private:
        /// The pricing's inputs from the order, the price lists and the named costs.
        ButcherBlockPriceInputs price_inputs(bool retail_sale);

        /// The header id for an editor that keeps no order ids; otherwise the order's ids hold it.
        std::uint64_t own_header_id = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ButcherBlockTab)
    };
}
