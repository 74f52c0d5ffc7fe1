/*
 * Keeps a product's groups in order, places them on the canvas and decides which lines a save may
 * write. Checking sorts the groups first, then looks for a tab problem, a line problem and finally
 * a quantity total that is too large; the first one found is returned with a callback that takes
 * the user to the spot. lines_to_write repeats the check without sorting and throws on a problem,
 * so its callers receive rows from a tab that passed. Code that walks rows while changing them
 * works on copied pointers, and groups are compared and removed through raw pointers the tab still
 * owns.
 */
#include "ProductTab.h"

#include <algorithm>
#include <iterator>

#include "KVLogging.h"
#include "KVPictures.h"
#include "VtlException.h"
#include "VtlMeasurement.h"

namespace
{
    /// The rows of a group as they stand: a row whose quantity changes may lay its group out, which
    /// reorders the group's own list.
    std::vector<KV::ProductRow*> rows_of(const KV::ProductGroup& group)
    {
        std::vector<KV::ProductRow*> rows;
        for (const auto& row : group.get_rows())
            rows.push_back(row.get());
        return rows;
    }
}

KV::ProductTab::ProductTab(OrderEditor& owner, const juce::String& name, const ProductValues& product)
    : BaseTab(owner, name), add_group_button(get_add_icon()), values(product)
{
    canvas.addAndMakeVisible(add_group_button);
    add_group_button.setComponentID("H");
    add_group_button.setTooltip(values.add_group_tooltip);
    add_group_button.addListener(this);
    addKeyListener(this);
}

KV::ProductTab::~ProductTab()
{
    add_group_button.removeListener(this);
    removeKeyListener(this);
    // Groups hold a reference to this tab, so they are destroyed here, before the tab's own
    // members go.
    groups.clear();
}

void KV::ProductTab::refresh_order()
{
    commit_defaults();
    for (const auto& group : groups)
        group->refresh_rows();
}

void KV::ProductTab::tab_resized()
{
    layout_groups();
}

void KV::ProductTab::tab_name_right_clicked()
{
    if (groups.empty())
        return;
    juce::PopupMenu menu;
    menu.addItem(1, "remove all " + tab_name);
    if (menu.show() == 1)
        remove_all();
}

void KV::ProductTab::remove_all()
{
    if (groups.empty())
        return;
    KV_LOG_INFO << "removing all " << tab_name << " entries";
    for (const auto& group : groups)
    {
        for (ProductRow* row : rows_of(*group))
            row->set_quantity_zero();
        // Erasing waits until the loop over the copied pointers is done, since it deletes the rows
        // they point to.
        group->erase_incomplete_rows();
    }
    layout_groups();
    set_modified(true);
}

void KV::ProductTab::update_detailed_summaries()
{
    for (const auto& group : groups)
    {
        for (ProductRow* row : rows_of(*group))
            if (row->has_custom_details())
                row->update_summary();
        // Rebuilt summaries may have changed the heights of rows, so the group is laid out after
        // the last of them.
        group->layout_rows();
    }
}

std::string KV::ProductTab::group_place(ProductGroup& group)
{
    return tab_name.toStdString() + ", " + group.getText().toStdString() + " group";
}

std::vector<std::pair<KV::ProductRow*, KV::LineVerdict>> KV::ProductTab::line_verdicts(ProductGroup& group)
{
    std::vector<std::pair<ProductRow*, LineVerdict>> verdicts;
    const auto format = [this](double mm) { return order_component.format_length(mm); };
    std::size_t line = 0;
    for (ProductRow* row : rows_of(group))
    {
        const LineVerdict verdict =
            line_verdict(group_place(group), ++line, row->line_fields(), row->line_missing(),
                         group.shows_stored_size(), row->line_sizes(), format, row->line_refusal());
        if (!verdict.blank)
            verdicts.emplace_back(row, verdict);
    }
    return verdicts;
}

std::optional<KV::LineProblem> KV::ProductTab::check_lines()
{
    // Sorting also lays out each group's rows, so the line numbers in a problem's text follow the
    // order on screen.
    sort_groups();
    return first_line_problem();
}

std::optional<KV::LineProblem> KV::ProductTab::first_line_problem()
{
    if (auto problem = tab_problem())
        return problem;
    for (const auto& group : groups)
    {
        if (group->is_removed())
            continue;
        // The callback copies the bindings under new names because structured bindings cannot be
        // captured directly before C++20. It keeps raw pointers, so it must run while this group
        // and row still exist.
        for (const auto& [row, verdict] : line_verdicts(*group))
            if (!verdict.problem.empty())
                return LineProblem{verdict.problem, [row = row, field = verdict.field, detail = verdict.detail,
                                                    group = group.get(), group_size = verdict.group_size] {
                                       // A wrong group size is mended in the dimension editor, a
                                       // refused detail in the details call-out, and anything else
                                       // in the line's own field.
                                       if (group_size)
                                           group->edit_dimension();
                                       else if (detail)
                                           row->edit_refused_details();
                                       else
                                           row->focus_field(field);
                                   }};
    }
    // The order's piece count of the product must hold the quantities, or no save or invoice can be
    // recorded.
    struct Written
    {
        ProductGroup* group;
        ProductRow* row;
        std::size_t line;
    };
    std::vector<Written> written;
    std::vector<std::int32_t> quantities;
    for (const auto& group : groups)
    {
        if (group->is_removed())
            continue;
        const auto rows = rows_of(*group);
        for (const auto& verdict : line_verdicts(*group))
        {
            ProductRow* row = verdict.first;
            const auto at = static_cast<std::size_t>(std::find(rows.begin(), rows.end(), row) - rows.begin());
            written.push_back({group.get(), row, at + 1});
            // Pushed in step with written, so the index of an overflow finds its row there.
            quantities.push_back(row->line_quantity());
        }
    }
    if (const auto overflow = quantity_overflow(quantities))
    {
        const Written& at = written[overflow->index];
        return LineProblem{quantity_total_text(group_place(*at.group), at.line, at.row->line_fields(),
                                               tab_name.toStdString(), overflow->above),
                           [row = at.row] { row->focus_first_label(); }};
    }
    return std::nullopt;
}

std::vector<KV::ProductRow*> KV::ProductTab::lines_to_write(ProductGroup& group)
{
    // Any line of the tab that a save may not write stops the save and the pricing.
    if (const auto problem = first_line_problem())
        throw LineRefused(VTL_HERE, problem->text);
    std::vector<ProductRow*> rows;
    for (const auto& verdict : line_verdicts(group))
        rows.push_back(verdict.first);
    return rows;
}

std::vector<KV::ProductRow*> KV::ProductTab::lines_to_save(ProductGroup& group)
{
    std::vector<ProductRow*> rows = lines_to_write(group);
    const auto at_group_dimension = std::find_if(rows.begin(), rows.end(), [&group](const ProductRow* row) {
        return group.dimension_to_write(*row) == group.get_dimension();
    });
    // Brings the first row that will be written with the group's own dimension to the front and
    // keeps the others in order: a, b, c with c matching becomes c, a, b. When none matches, the
    // order stays as it was.
    if (at_group_dimension != rows.end())
        std::rotate(rows.begin(), at_group_dimension, std::next(at_group_dimension));
    return rows;
}

void KV::ProductTab::layout_groups()
{
    std::vector<int> heights;
    for (const auto& group : groups)
        heights.push_back(group->getHeight());
    const GroupPlacement place = place_groups(product_flow(values, defaults_right()), heights, getWidth(), 20, 20);
    for (std::size_t i = 0; i < groups.size(); ++i)
        groups[i]->setTopLeftPosition(place.groups[i].first, place.groups[i].second);
    // The last two expressions are the right and bottom edges, measured from the first two: a
    // button placed at 10, 45 ends at 30, 65.
    juce::RelativeRectangle(juce::String(place.button_x) + ", " + juce::String(place.button_y)
                            + ", left + 20, top + 20")
        .applyToComponent(add_group_button);
    canvas.setBounds(0, 0, place.width, place.height);
}

KV::ProductGroup* KV::ProductTab::add_group(double dimension_mm)
{
    set_needs_attention(false);
    // The group is built before it joins the list, so a layout run from its constructor does not
    // place it yet.
    groups.push_back(make_group(dimension_mm));
    canvas.addAndMakeVisible(groups.back().get());
    return groups.back().get();
}

void KV::ProductTab::sort_groups()
{
    std::vector<double> dimensions;
    for (const auto& group : groups)
        dimensions.push_back(group->get_dimension());
    std::vector<std::unique_ptr<ProductGroup>> sorted;
    // The moves leave null pointers behind in groups, so nothing may walk that list until sorted
    // replaces it.
    for (std::size_t i : sort_group_order(dimensions))
        sorted.push_back(std::move(groups[i]));
    groups = std::move(sorted);
    // layout_rows lays out the tab as well and so reads the whole list, which is why it waits for
    // the assignment.
    for (const auto& group : groups)
        group->layout_rows();
    layout_groups();
}

void KV::ProductTab::add_new_group()
{
    set_modified(true);
    ProductGroup* group = add_group(0.0);
    group->add_row();
    group->edit_dimension();
    // A stored line loads into the first group that holds lines of its size (within 1/48 inch), so a
    // second group that close would be merged into the first at the next load: the user is taken to
    // that group instead.
    if (!Vtl::mmGreaterThan(group->get_dimension(), 0.0))
        return;
    for (const auto& other : groups)
        if (other.get() != group && !other->is_removed() && other->holds_lines_of(*group))
        {
            // Removing the new group shifts the list under the loop, so the surviving group's
            // pointer is taken first and the loop is left straight afterwards.
            ProductGroup* same = other.get();
            remove_group(group);
            same->focus_next_line();
            return;
        }
}

void KV::ProductTab::remove_group(ProductGroup* group)
{
    const auto found = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.get() == group; });
    if (found == groups.end())
        return;
    // Taken out of the list before it is destroyed, so whatever its destructor sets off no longer
    // finds it among the groups.
    std::unique_ptr<ProductGroup> doomed = std::move(*found);
    groups.erase(found);
    doomed.reset();
    layout_groups();
}

void KV::ProductTab::buttonClicked(juce::Button* button)
{
    set_modified(true);
    if (button == &add_group_button)
        add_new_group();
    else
        defaults_clicked(button);
}

bool KV::ProductTab::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    if (is_read_only())
        return false;
    if (key == juce::KeyPress::createFromDescription("CTRL + H"))
    {
        add_new_group();
        return true;
    }
    // CTRL + F is reported as handled, which stops it from travelling further, though nothing is
    // done with it here.
    return key == juce::KeyPress::createFromDescription("CTRL + F");
}
