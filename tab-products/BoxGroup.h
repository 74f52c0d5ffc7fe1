#pragma once
#include <memory>
#include <string>

#include "KVOrderRecords.h"
#include "ProductGroup.h"

namespace KV
{
    class BoxTab;

    /// The boxes of one height: rows deepest first, then widest; a typed height takes the
    /// quarter-inch rule (a whole number of inches and 1/4). Message thread only.
    class BoxGroup : public ProductGroup
    {
    public:
        BoxGroup(OrderEditor& order, BoxTab& tab, double height_mm);

        BoxTab& get_box_tab() { return box_tab; }
        /// A row for a loaded line: its labels hold the line's values as saved, its summary is built.
        void add_loaded_row(const BoxRec& line);

    protected:
        std::unique_ptr<ProductRow> make_row() override;
        bool row_before(ProductRow& a, ProductRow& b) override;
        std::string accept_dimension_text(const std::string& text) override;
        std::string size_name() const override { return "group height"; }

    private:
        BoxTab& box_tab;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BoxGroup)
    };
}
