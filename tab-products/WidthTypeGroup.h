#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <pqxx/pqxx>

#include "KVLogging.h"
#include "ProductGroup.h"
#include "ProductPattern.h"
#include "ProductTab.h"
#include "VtlMeasurement.h"

namespace KV
{
    class WidthTypeTab;

    /// A group of parts of one width and one type (plywood, solids): its title is the width, " @ " and
    /// the type; a click on the title edits both in the width-and-type editor. The product derives its
    /// group for its rows. Made by its tab; owned by it. Message thread only.
    class WidthTypeGroup : public ProductGroup
    {
    public:
        WidthTypeGroup(OrderEditor& order, WidthTypeTab& tab, double width_mm, const std::string& type);

        /// The width-and-type editor over the tab's types: the width until it is a length in normal form
        /// (the tab modified), the type as the drop-down shows it at the end; the title follows and the
        /// first row takes the focus. Escape leaves both as they were.
        void edit_dimension() override;
        /// What edit_dimension ends with: the group takes `width_mm` and `type`.
        void set_width_and_type(double width_mm, const std::string& type);

        const std::string& get_type() const { return type; }
        /// The width and the type are still those the group was made with.
        bool shows_stored_size() const override;
        /// Widths within 1/48 inch and the same type.
        bool holds_lines_of(const ProductGroup& other) const override;

    protected:
        std::string title_text() override;

        std::string type;
        /// The type the group was made with.
        const std::string stored_type;

    private:
        WidthTypeTab& width_type_tab;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WidthTypeGroup)
    };

    /// The tab of a product grouped by width and type: groups made with a type (a new group has the
    /// product's default type) and sorted by the product's type list, then by width. Message thread
    /// only.
    class WidthTypeTab : public ProductTab
    {
    public:
        using ProductTab::ProductTab;

        /// A new group of `width_mm` and `type` at the end, on the canvas; the tab no longer needs
        /// attention.
        WidthTypeGroup* add_group(double width_mm, const std::string& type);
        /// A group of the product's default type.
        ProductGroup* add_group(double width_mm) override;
        /// For each type in the product's list, its groups widest first; then groups of types not in
        /// the list; then groups of width 0. Every group lays out.
        void sort_groups() override;

        /// The product's types in their order (the database enum's).
        virtual const std::vector<std::string>& type_list() const = 0;
        /// The type of a group just added.
        virtual std::string default_type() const = 0;

    protected:
        std::unique_ptr<ProductGroup> make_group(double width_mm) override;
        /// The product's group of `width_mm` and `type`.
        virtual std::unique_ptr<WidthTypeGroup> make_group(double width_mm, const std::string& type) = 0;

        /// What a load does with the found parts of order `order_id`: a record `Rec` read by each id, the
        /// records of one type (`type`) and one width in one group of `Group`, lines that `lines_match`
        /// finds alike merged into one row; the groups sort. `part` names the product in the trace.
        template <typename Group, typename Rec, typename Match>
        void add_loaded_parts(std::uint64_t order_id, const pqxx::result& ids, std::string Rec::*type,
                              const char* part, Match lines_match)
        {
            std::vector<Rec> lines;
            for (const auto& id : ids)
            {
                lines.emplace_back(id["id"].as<std::uint64_t>());
                const Rec& line = lines.back();
                KV_LOG_TRACE << order_id << ": found a " << line.*type << " " << part << " part measuring w="
                             << Vtl::mmToText(line.width_mm, 4) << " by l=" << Vtl::mmToText(line.length_mm, 4);
            }
            const auto loaded = merge_loaded_lines(
                lines, [](const Rec& line) { return line.width_mm; },
                [type](double width, const Rec& first, const Rec& line) {
                    return first.*type == line.*type && Vtl::mmApproximatelyEqual(width, line.width_mm);
                },
                lines_match);
            for (const auto& group : loaded)
            {
                auto* added = static_cast<Group*>(add_group(group.dimension_mm, group.rows.front().*type));
                for (const auto& line : group.rows)
                    added->add_loaded_row(line);
            }
            sort_groups();
        }
    };
}
