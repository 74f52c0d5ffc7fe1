#pragma once
#include <memory>
#include <string>

#include "KVOrderRecords.h"
#include "ProductGroup.h"

namespace KV
{
    class ButcherBlockTab;

    /// The butcher blocks of one width: rows longest first; a typed width is shown normalised.
    /// Message thread only.
    class ButcherBlockGroup : public ProductGroup
    {
    public:
        ButcherBlockGroup(OrderEditor& order, ButcherBlockTab& tab, double width_mm);

        /// A row for a loaded line: its labels hold the line's values as saved, its summary is built.
        void add_loaded_row(const ButcherBlockRec& line);

    protected:
        std::unique_ptr<ProductRow> make_row() override;
        bool row_before(ProductRow& a, ProductRow& b) override;
        std::string accept_dimension_text(const std::string& text) override;
        /// A butcher block's width takes what its length takes: 1" to 600".
        LengthRange size_range() const override { return butcher_block_length_range; }

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ButcherBlockGroup)
    };
}
