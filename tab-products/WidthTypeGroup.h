#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ProductGroup.h"
#include "ProductTab.h"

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
        /// first row takes the focus.
        void edit_dimension() override;
        /// What edit_dimension ends with: the group takes `width_mm` and `type`.
        void set_width_and_type(double width_mm, const std::string& type);

        const std::string& get_type() const { return type; }

    protected:
        std::string title_text() override;

        std::string type;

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
    };
}
