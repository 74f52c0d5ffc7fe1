#pragma once
#include <memory>
#include <string>

#include "KVOrderRecords.h"
#include "WidthTypeGroup.h"

namespace KV
{
    class SolidTab;

    /// The solid parts of one width and one type: rows longest first. Message thread only.
    class SolidGroup : public WidthTypeGroup
    {
    public:
        SolidGroup(OrderEditor& order, SolidTab& tab, double width_mm, const std::string& type);

        /// A row for a loaded line: its labels hold the line's values as saved, its summary is built.
        void add_loaded_row(const SolidRec& line);

    protected:
        std::unique_ptr<ProductRow> make_row() override;
        bool row_before(ProductRow& a, ProductRow& b) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SolidGroup)
    };
}
