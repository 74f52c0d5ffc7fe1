/*
 * Adds a type to groups that the base classes know only by width, and keeps the two together in
 * titles, comparisons, editing and sorting. A click on the title ends in set_width_and_type, while
 * new groups come from the tab's add_group, which gets the product's own object from make_group.
 * The width-only overloads fill in the default type, so base code that knows nothing of types
 * still makes complete groups.
 */
#include "WidthTypeGroup.h"

#include "KVLookAndFeel.h"
#include "WidthTypeEditor.h"
#include "WidthTypeRules.h"

KV::WidthTypeGroup::WidthTypeGroup(OrderEditor& order_editor, WidthTypeTab& owner, double width_mm,
                                   const std::string& group_type)
    : ProductGroup(order_editor, owner, width_mm), type(group_type), stored_type(group_type), width_type_tab(owner)
{
    // The base could only title the group by its width.
    update_title();
}

bool KV::WidthTypeGroup::shows_stored_size() const
{
    return ProductGroup::shows_stored_size() && type == stored_type;
}

// A group of another kind fails the cast and so never matches, whatever its width.
bool KV::WidthTypeGroup::holds_lines_of(const ProductGroup& other) const
{
    const auto* same_kind = dynamic_cast<const WidthTypeGroup*>(&other);
    return same_kind != nullptr && ProductGroup::holds_lines_of(other) && type == same_kind->type;
}

std::string KV::WidthTypeGroup::title_text()
{
    return width_type_title(order.format_length(dimension_mm), type);
}

void KV::WidthTypeGroup::edit_dimension()
{
    const juce::Rectangle<int> title(0, 0, getWidth(), row_height);
    // The callback marks the tab modified as soon as a width is accepted, before the group takes
    // the new values and even if they equal the old ones.
    const auto chosen = edit_width_and_type(dimension_mm, width_type_tab.type_list(), type, *this, title,
                                            size_range(), [this] { tab.set_modified(true); });
    if (chosen)
        set_width_and_type(chosen->width_mm, chosen->type);
    else
        focus_after_escape();
}

void KV::WidthTypeGroup::set_width_and_type(double width_mm, const std::string& group_type)
{
    dimension_mm = width_mm;
    type = group_type;
    update_title();
    if (!rows.empty())
        rows.front()->focus_first_label();
}

KV::WidthTypeGroup* KV::WidthTypeTab::add_group(double width_mm, const std::string& type)
{
    set_needs_attention(false);
    groups.push_back(make_group(width_mm, type));
    canvas.addAndMakeVisible(groups.back().get());
    return static_cast<WidthTypeGroup*>(groups.back().get());
}

KV::ProductGroup* KV::WidthTypeTab::add_group(double width_mm)
{
    return add_group(width_mm, default_type());
}

std::unique_ptr<KV::ProductGroup> KV::WidthTypeTab::make_group(double width_mm)
{
    return make_group(width_mm, default_type());
}

void KV::WidthTypeTab::sort_groups()
{
    // Keys are collected in the order of groups, so the indices that come back point into groups
    // itself. Each pointer is moved out once, which relies on width_type_order naming every index
    // exactly once.
    std::vector<WidthTypeKey> keys;
    for (const auto& group : groups)
        keys.push_back({group->get_dimension(), static_cast<const WidthTypeGroup&>(*group).get_type()});
    std::vector<std::unique_ptr<ProductGroup>> sorted;
    for (std::size_t i : width_type_order(keys, type_list()))
        sorted.push_back(std::move(groups[i]));
    groups = std::move(sorted);
    for (const auto& group : groups)
        group->layout_rows();
    layout_groups();
}
