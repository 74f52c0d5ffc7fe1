#pragma once
#include <memory>
#include <string>

#include "KVOrderRecords.h"
#include "WidthTypeGroup.h"

namespace KV
{
    class PlywoodTab;

    /// The plywood parts of one width and type: rows longest first. Message thread only.
    class PlywoodGroup : public WidthTypeGroup
    {
    public:
        PlywoodGroup(OrderEditor& order, PlywoodTab& tab, double width_mm, const std::string& type);

        PlywoodTab& get_plywood_tab() { return plywood_tab; }
        /// A row for a loaded line: its labels hold the line's values as saved, its summary is built.
        void add_loaded_row(const PlywoodRec& line);

    protected:
        std::unique_ptr<ProductRow> make_row() override;
        bool row_before(ProductRow& a, ProductRow& b) override;

    private:
        PlywoodTab& plywood_tab;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlywoodGroup)
    };
}
