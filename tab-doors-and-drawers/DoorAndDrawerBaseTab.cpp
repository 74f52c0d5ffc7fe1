/*
 * Holds one shape page of an order's doors or drawers: groups of equal height, each with rows of
 * quantity and width, under one rails and stiles setting. Loading turns stored lines into groups
 * and rows, and saving sorts, checks and gathers them again for the database functions. The rows
 * work on the page's rails and stiles record, so a change there runs through the rows and is then
 * offered as a default to the door and drawer notebooks. Pages, square footage and invoices are
 * worked out by free functions from plain copies of the page's data. Groups are owned by one
 * vector that is sorted and erased from in place, so raw group and row pointers last only as long
 * as the objects they name.
 */
#include "DoorAndDrawerBaseTab.h"

#include "DetailFields.h"

#include <algorithm>
#include <set>

#include "AssemblyList.h"
#include "DTab.h"
#include "KVDatabaseAccess.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "KVNamedValues.h"
#include "KVPictures.h"
#include "KVXKeyboard.h"
#include "TabbedComponent2.h"
#include "VtlMeasurement.h"
#include "VtlException.h"

namespace
{
    /// The group's rows as they stand: a row that recalculates may lay out its group, which reorders
    /// the group's own list.
    template <typename Group>
    std::vector<typename Group::Row*> rows_of(const Group& group)
    {
        // The pointers are borrowed. Reordering the group's list moves only the owning pointers,
        // so these stay good, but a row erased during a loop over them would leave one dangling.
        std::vector<typename Group::Row*> rows;
        for (const auto& row : group.get_rows())
            rows.push_back(row.get());
        return rows;
    }

    /// The shape model of a door shape, or of a drawer shape with its rails and stiles as cached.
    template <typename Rec>
    KV::DShapeModel shape_model(const std::string& name, std::uint64_t id)
    {
        // A door model is built without flags for rails and stiles; only a drawer shape takes them
        // from the cache.
        if constexpr (KV::DKind<Rec>::is_door)
            return KV::DShapeModel(true, name, id);
        else
        {
            // A drawer shape that the cache does not hold still gets a model, built like a door's
            // without the two flags, rather than an error.
            const auto shape = KV::drawer_shapes.find(id);
            if (shape == KV::drawer_shapes.end())
                return KV::DShapeModel(false, name, id);
            return KV::DShapeModel(false, name, id, shape->second.has_rails, shape->second.has_stiles);
        }
    }
}

// The rails and stiles control receives a pointer into the model, so the model has to be declared
// before it in the class: members are built in the order of declaration, not of this list.
template <typename Rec, typename Detail>
KV::DoorAndDrawerBaseTab<Rec, Detail>::DoorAndDrawerBaseTab(OrderEditor& order, const std::string& shape_name,
                                                            std::uint64_t shape_id)
    : BaseTab(order, shape_name), model(shape_model<Rec>(shape_name, shape_id)),
      rails_and_stiles(0, &model.allowed_widths, &order), add_height_button(get_add_icon())
{
    // The destructor unregisters this same field, so the two calls must go on naming the same one.
    register_save_id(model.shape_order_id);
    canvas.addAndMakeVisible(rails_and_stiles);
    canvas.addAndMakeVisible(add_height_button);
    rails_and_stiles.setBounds(10, 10, 405, 30);
    rails_and_stiles.setTooltip("Size of rails and stiles.");
    add_height_button.setTooltip("Add new height. \tCTRL+H");

    if (!Kind::is_door)
    {
        if (model.frame_not_applicable())
        {
            restrict_rails_and_stiles({0.0});
            rails_and_stiles.setEnabled(false);
            rails_and_stiles.setTooltip("Rails and stiles not applicable with this drawer type.");
        }
        // The shape rules may change the record, so the default text is described from it only
        // afterwards.
        model.apply_shape_rules(rails_and_stiles.record);
        rails_and_stiles.set_default_text(rails_and_stiles.describe());
        rails_and_stiles.update_appearance();
    }

    // Only now, so that the steps above reach no listener.
    rails_and_stiles.addListener(this);
    add_height_button.addListener(this);
    addKeyListener(this);
    // With no groups yet this still places the add button and sizes the canvas.
    layout_groups();
}

// The listeners go first, so that nothing done while the groups are destroyed comes back to this
// object through them. The groups go through delete_groups rather than the member's own
// destruction, so that `closing` is set while they die.
template <typename Rec, typename Detail>
KV::DoorAndDrawerBaseTab<Rec, Detail>::~DoorAndDrawerBaseTab()
{
    rails_and_stiles.removeListener(this);
    add_height_button.removeListener(this);
    removeKeyListener(this);
    delete_groups(std::move(groups));
    unregister_save_id(model.shape_order_id);
}

// Replaces whatever the page shows with the stored lines of the order. The rails and stiles are
// loaded before the rows, because each row is constructed with their record. The attention flag is
// raised at the start and lowered by add_group, so it stays up when the order has no lines of this
// shape.
template <typename Rec, typename Detail>
void KV::DoorAndDrawerBaseTab<Rec, Detail>::load_order(std::uint64_t order_id)
{
    delete_groups(std::move(groups));
    set_needs_attention(true);
    // Zero stands until a stored record is found, so the id of the order shown before cannot be
    // carried into a save of this one.
    model.shape_order_id = 0;

    const DShapeLoad<Rec> load = load_shape_lines<Rec>(order_id, model.shape_id, model.shape_name);
    if (load.found)
    {
        model.shape_order_id = load.shape_order_id;
        rails_and_stiles.load_rails_and_stiles(load.rails_and_stiles_id);
    }
    for (const auto& line_group : load.groups)
    {
        Group* group = add_group(line_group.height_mm);
        for (const auto& line : line_group.rows)
        {
            // The stored ids, quantities and heights are put on the row before it joins the group,
            // so the passes below meet complete rows.
            auto row = std::make_unique<Row>(order_component, *group, line.record, rails_and_stiles.record);
            row->model.line_ids = line.line_ids;
            row->model.stored_quantities = line.stored_quantities;
            row->model.stored_heights = line.stored_heights;
            row->set_saved_values(line.record.quantity, line.record.width_mm);
            row->update_summary();
            group->append_row(std::move(row));
        }
    }
    // A second pass, once each row is in its group: recalculating may lay out the group and
    // reorder its list, which is why it runs over a copy of the pointers.
    for (const auto& group : groups)
        for (Row* row : rows_of(*group))
            row->recalculate();
    sort_groups();

    // An order without an assembly list skips this. A row can stand for several stored lines, and
    // each gets its own assembly: line ids 11 and 12 on one row give two calls with the same
    // height, width and attributes. The set drops repeated summary entries.
    if (AssemblyList* assemblies = order_component.find_assembly_list())
        for (const auto& group : groups)
            for (const auto& row : group->get_rows())
            {
                const std::set<std::string> attributes(row->model.summary.begin(), row->model.summary.end());
                for (std::uint64_t id : row->model.line_ids)
                    assemblies->add_assembly(id, Kind::assembly_type, model.shape_name, group->get_height(),
                                             row->width.get_value(), attributes);
            }
}

// Copies the rows that count as written, in the present order of the groups, and leaves out a
// group that has none. The caller sorts first if the order matters, as save_order does.
template <typename Rec, typename Detail>
std::vector<KV::DLineGroup<Rec>> KV::DoorAndDrawerBaseTab<Rec, Detail>::line_groups() const
{
    std::vector<DLineGroup<Rec>> lines;
    for (const auto& group : groups)
    {
        DLineGroup<Rec> line_group{group->get_height(), {}, !group->model.shows_stored_height()};
        for (const auto& row : group->get_rows())
            if (row->is_written())
                line_group.rows.push_back(row->model);
        if (!line_group.rows.empty())
            lines.push_back(std::move(line_group));
    }
    return lines;
}

// Returns the first problem in display order, or nothing when the page may be saved. A page
// without groups passes even with a refused rails and stiles width, as no line would use it. The
// returned action holds raw pointers to the row and group, so it must run before either is
// deleted.
template <typename Rec, typename Detail>
std::optional<KV::LineProblem> KV::DoorAndDrawerBaseTab<Rec, Detail>::check_lines()
{
    if (!has_groups())
        return std::nullopt;
    // The shape's rails and stiles hold a width typed as no length: no line is saved with them.
    if (const auto refused = first_refusal(rails_and_stiles.record.refused); !refused.empty())
        return LineProblem{std::string(Kind::is_door ? "doors" : "drawers") + ", " + model.shape_name + ": "
                               + refused,
                           [this] {
                               rails_and_stiles.show_editor();
                               if (auto* editor = rails_and_stiles.get_open_editor())
                                   edit_refused_field(*editor, rails_and_stiles.record.refused);
                           }};
    // Sorting first makes the line numbers in the text agree with what the clerk sees, and makes
    // "first" mean the topmost line.
    sort_groups();
    const auto format = [this](double mm) { return order_component.format_length(mm); };
    for (const auto& group : groups)
    {
        const std::string place = group_place(*group);
        std::size_t line = 0;
        for (Row* row : rows_of(*group))
        {
            // The line number goes up for each row, blank ones included, and starts again at 1 in
            // the next group.
            const LineVerdict verdict =
                line_verdict(place, ++line, row->line_fields(), row->line_missing(), group->model.shows_stored_height(),
                             {group->get_height(), row->model.record.width_mm}, format,
                             line_refusal(row->model.record));
            // The group pointer is copied out because the loop's reference ends with the loop,
            // while the action runs later. A problem of the group's height is taken to the group's
            // dimension, otherwise one in the details to the details, and otherwise to the field
            // named by the verdict.
            if (!verdict.problem.empty())
                return LineProblem{verdict.problem, [row, field = verdict.field, detail = verdict.detail,
                                                    group = group.get(), group_size = verdict.group_size] {
                                       if (group_size)
                                           group->edit_dimension();
                                       else if (detail)
                                           row->edit_refused_details();
                                       else
                                           row->focus_field(field);
                                   }};
        }
    }
    return std::nullopt;
}

// Gives the quantity of each written row with a function that makes its problem text. The text is
// built only when that function is called, so the caller can add up many lines and describe just
// the one it picks. The function holds this page and the row by pointer and must not outlive them.
template <typename Rec, typename Detail>
std::vector<typename KV::DoorAndDrawerBaseTab<Rec, Detail>::QuantityLine>
KV::DoorAndDrawerBaseTab<Rec, Detail>::quantity_lines()
{
    std::vector<QuantityLine> lines;
    if (!has_groups())
        return lines;
    sort_groups();
    for (const auto& group : groups)
    {
        std::size_t line = 0;
        for (Row* row : rows_of(*group))
        {
            // Counted before the skip, so the numbers match those of check_lines: with a written,
            // a blank and a written row, the lines returned are 1 and 3.
            ++line;
            if (!row->is_written())
                continue;
            const std::string place = group_place(*group);
            lines.push_back({row->model.record.quantity, [this, row, place, line](bool above) {
                                 return LineProblem{quantity_total_text(place, line, row->line_fields(),
                                                                        Kind::is_door ? "doors" : "drawers", above),
                                                    [row] { row->focus_first_label(); }};
                             }});
        }
    }
    return lines;
}

// Names a group in messages: a door shape "arch" with the group text "720" gives "doors, arch, 720
// group".
template <typename Rec, typename Detail>
std::string KV::DoorAndDrawerBaseTab<Rec, Detail>::group_place(Group& group) const
{
    return std::string(Kind::is_door ? "doors" : "drawers") + ", " + model.shape_name + ", "
           + group.getText().toStdString() + " group";
}

// Hands the page to save_shape_lines even when it has no groups, with has_groups false and no
// lines. With groups, the order is sort, check, erase blank rows, gather. Checking before erasing
// keeps the line numbers of a problem equal to those on screen.
template <typename Rec, typename Detail>
void KV::DoorAndDrawerBaseTab<Rec, Detail>::save_order(DBT& transaction)
{
    DShapeSave<Rec> save;
    save.order_id = order_component.get_order_id();
    save.shape_id = model.shape_id;
    save.shape_name = model.shape_name;
    save.shape_order_id = model.shape_order_id;
    save.rails_and_stiles = rails_and_stiles.record;
    save.has_groups = has_groups();
    if (save.has_groups)
    {
        sort_groups();
        // A line the save may not write was refused before the transaction (check_lines).
        if (const auto problem = check_lines())
            throw Vtl::Exception(VTL_HERE, problem->text);
        for (const auto& group : groups)
            group->erase_blank_rows();
        save.groups = line_groups();
    }
    // The id is replaced only once the save has returned, so an exception leaves the former one in
    // place.
    model.shape_order_id = save_shape_lines(transaction, save, order_component.get_order_messages());
}

// Text still being typed into the rails and stiles is committed first, before the rows are
// refreshed.
template <typename Rec, typename Detail>
void KV::DoorAndDrawerBaseTab<Rec, Detail>::refresh_order()
{
    rails_and_stiles.commit_text();
    rails_and_stiles.update_appearance();
    for (const auto& group : groups)
        group->refresh_rows();
}

template <typename Rec, typename Detail>
void KV::DoorAndDrawerBaseTab<Rec, Detail>::tab_resized()
{
    layout_groups();
}

// The three steps share cost_rates and must run in this order, each with the same transaction and
// invoice. A page without groups adds nothing and leaves cost_rates untouched.
template <typename Rec, typename Detail>
void KV::DoorAndDrawerBaseTab<Rec, Detail>::rebuild_invoice(DBT& transaction, std::uint64_t invoice_id,
                                                            bool retail_sale)
{
    if (!has_groups())
        return;
    determine_cost_rates(transaction, invoice_id, retail_sale);
    price_pieces(transaction, invoice_id, retail_sale);
    add_invoice_records(transaction, invoice_id, retail_sale);
}

template <typename Rec, typename Detail>
KV::DPricingInputs KV::DoorAndDrawerBaseTab<Rec, Detail>::pricing_inputs() const
{
    DPricingInputs page;
    page.kind = Kind::is_door ? "door" : "drawer";
    page.shape_id = model.shape_id;
    page.shape_name = model.shape_name;
    page.shape_order_id = model.shape_order_id;
    // An order may have no ids to give; the inputs then keep their default ones.
    if (const OrderIds* ids = order_component.find_order_ids())
        page.order_ids = *ids;
    page.mdf_panel = order_component.is_mdf_panel();
    return page;
}

template <typename Rec, typename Detail>
void KV::DoorAndDrawerBaseTab<Rec, Detail>::determine_cost_rates(DBT& transaction, std::uint64_t invoice_id,
                                                                 bool retail_sale)
{
    // The KV:: is needed: inside the class the bare name finds this method, which hides the free
    // function of the same name. The same holds for the other methods here that forward to a
    // namesake.
    KV::determine_cost_rates(cost_rates, pricing_inputs(), transaction, invoice_id, retail_sale);
}

template <typename Rec, typename Detail>
void KV::DoorAndDrawerBaseTab<Rec, Detail>::price_pieces(DBT& transaction, std::uint64_t invoice_id, bool retail_sale)
{
    KV::price_pieces(cost_rates, pricing_inputs(), transaction, invoice_id, retail_sale);
}

template <typename Rec, typename Detail>
void KV::DoorAndDrawerBaseTab<Rec, Detail>::add_invoice_records(DBT& transaction, std::uint64_t invoice_id,
                                                                bool retail_sale)
{
    KV::add_invoice_records(cost_rates, pricing_inputs(), transaction, invoice_id, retail_sale);
}

// Makes a plain copy of the page, free of components, for write_html and summarize_square_footage.
// Rows not fully filled in are copied too and marked by `complete`, so the receiving function has
// to look at that flag.
template <typename Rec, typename Detail>
KV::DPageShape KV::DoorAndDrawerBaseTab<Rec, Detail>::page_shape()
{
    DPageShape shape;
    shape.is_door = Kind::is_door;
    shape.shape_name = model.shape_name;
    shape.rails_and_stiles = rails_and_stiles.record;
    shape.rails_and_stiles_text = rails_and_stiles.getText().toStdString();
    for (const auto& group : groups)
    {
        DPageGroup page_group;
        page_group.height_mm = group->get_height();
        for (const auto& row : group->get_rows())
        {
            const Rec& rec = row->model.record;
            DPageRow page_row;
            page_row.quantity = rec.quantity;
            page_row.width_mm = rec.width_mm;
            page_row.summary = row->model.summary;
            page_row.complete = row->is_written();
            // A row without its own detail keeps the defaults of DPageRow for glass and mullions.
            if (rec.has_detail)
            {
                page_row.glass = rec.detail.glass_panels != GlassPanels::none;
                page_row.mullions_count = rec.detail.mullions_count;
                page_row.mullions_width_mm = rec.detail.mullions_width_mm;
            }
            page_group.rows.push_back(std::move(page_row));
        }
        shape.groups.push_back(std::move(page_group));
    }
    return shape;
}

template <typename Rec, typename Detail>
void KV::DoorAndDrawerBaseTab<Rec, Detail>::write_html(std::ostream& html)
{
    if (groups.empty())
        return;
    write_shape_html(html, page_shape(), [this](double mm) { return order_component.format_length_for_pages(mm); });
}

template <typename Rec, typename Detail>
void KV::DoorAndDrawerBaseTab<Rec, Detail>::summarize_square_footage(std::map<std::string, double>& summary)
{
    const std::uint64_t customer = order_component.get_customer_id();
    const double minimum = Kind::is_door ? get_door_minimum_square_footage(customer)
                                         : get_drawer_minimum_square_footage(customer);
    // Both stay false when the order's panel profile is not in the cache.
    bool flat = false, solid = false;
    const auto panel = profiles.find(order_component.get_panel_profile_id());
    if (panel != profiles.end())
    {
        flat = panel->second.is_flat_panel;
        solid = panel->second.is_solid_panel;
    }
    summarize_shape(summary, page_shape(), minimum, flat, solid);
}

template <typename Rec, typename Detail>
void KV::DoorAndDrawerBaseTab<Rec, Detail>::tab_name_right_clicked()
{
    if (groups.empty())
        return;
    juce::PopupMenu menu;
    menu.addItem(1, "remove all " + model.shape_name);
    // The menu gives 0 when it is dismissed, so only a real choice of the item removes anything.
    if (menu.show() == 1)
        remove_all();
}

// Works by setting each quantity to zero and then letting the group erase its incomplete rows. The
// erasing waits until the inner loop is over, because the loop's pointers would otherwise name
// deleted rows.
template <typename Rec, typename Detail>
void KV::DoorAndDrawerBaseTab<Rec, Detail>::clear_rows()
{
    for (const auto& group : groups)
    {
        for (Row* row : rows_of(*group))
            row->quantity.set_value(0);
        group->erase_incomplete_rows();
    }
}

// Asks nothing; the question, if one is wanted, belongs to the caller's menu. No database is
// touched here: the page is only marked as modified.
template <typename Rec, typename Detail>
void KV::DoorAndDrawerBaseTab<Rec, Detail>::remove_all()
{
    if (groups.empty())
        return;
    KV_LOG_INFO << "removing all " << model.shape_name << " entries";
    clear_rows();
    layout_groups();
    set_modified(true);
}

template <typename Rec, typename Detail>
std::uint64_t KV::DoorAndDrawerBaseTab<Rec, Detail>::save_rails_and_stiles(DBT& transaction, std::uint64_t id,
                                                                          const RailsStilesRec& record)
{
    return KV::save_rails_and_stiles(transaction, id, record);
}

// Appends the group and returns a borrowed pointer. Sorting moves the owning pointers and not the
// groups, so the returned one stays good until the group is deleted. The group is not given its
// place here: load_order sorts and lays out when all are added.
template <typename Rec, typename Detail>
typename KV::DoorAndDrawerBaseTab<Rec, Detail>::Group* KV::DoorAndDrawerBaseTab<Rec, Detail>::add_group(
    double height_mm)
{
    set_needs_attention(false);
    groups.push_back(std::make_unique<Group>(order_component, *this, height_mm));
    canvas.addAndMakeVisible(groups.back().get());
    return groups.back().get();
}

// A pointer that is not in the list, null included, changes nothing. The group is moved out and
// its slot erased before it is destroyed, so code run by its destructor finds a list without it or
// an empty slot.
template <typename Rec, typename Detail>
void KV::DoorAndDrawerBaseTab<Rec, Detail>::remove_group(Group* group)
{
    const auto found = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.get() == group; });
    if (found == groups.end())
        return;
    std::vector<std::unique_ptr<Group>> doomed;
    doomed.push_back(std::move(*found));
    groups.erase(found);
    delete_groups(std::move(doomed));
    layout_groups();
}

// Takes the groups by value: callers that move the whole member in leave it empty, so nothing
// reached during the destruction can walk over half-deleted groups.
template <typename Rec, typename Detail>
void KV::DoorAndDrawerBaseTab<Rec, Detail>::delete_groups(std::vector<std::unique_ptr<Group>> doomed)
{
    const juce::ScopedValueSetter<bool> quiet(closing, true);
    // Needed although the parameter would be destroyed anyway: that happens after the local setter
    // has put `closing` back, and the groups must die while it is still true.
    doomed.clear();
}

// Steps through the heights on repeated presses. With three groups, focus inside the second goes
// to the third, from the third to the add button, and from there, as no group has the focus, to
// the first again. Without groups it goes straight to the button.
template <typename Rec, typename Detail>
void KV::DoorAndDrawerBaseTab<Rec, Detail>::focus_first_row()
{
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i]->hasKeyboardFocus(true))
        {
            juce::Component* const next = i + 1 < groups.size() ? groups[i + 1].get() : nullptr;
            FocusOwner::move_to(next != nullptr ? *next : add_height_button, "CTRL+F: the next height");
            return;
        }
    juce::Component* const first = groups.empty() ? nullptr : groups.front().get();
    FocusOwner::move_to(first != nullptr ? *first : add_height_button, "CTRL+F: the first height");
}

// Needed after a change in the groups' number, order or size, and after a resize, since the flow
// depends on the tab's width. The heights collected here are those of the components on screen,
// not the millimetres that sort_groups compares.
template <typename Rec, typename Detail>
void KV::DoorAndDrawerBaseTab<Rec, Detail>::layout_groups()
{
    std::vector<int> heights;
    for (const auto& group : groups)
        heights.push_back(group->getHeight());
    const GroupPlacement place = place_groups(DGroupModel::flow, heights, getWidth(), 20, 20);
    for (std::size_t i = 0; i < groups.size(); ++i)
        groups[i]->setTopLeftPosition(place.groups[i].first, place.groups[i].second);
    add_height_button.setBounds(place.button_x, place.button_y, 20, 20);
    canvas.setBounds(0, 0, place.width, place.height);
}

// Reorders the groups by the indices sort_group_order returns: {2, 0, 1} puts the third group
// first. Each index has to come exactly once, since a missing one would delete its group at the
// assignment below and a repeated one would add a null pointer. The rows are laid out before the
// groups, whose placing uses the resulting component heights.
template <typename Rec, typename Detail>
void KV::DoorAndDrawerBaseTab<Rec, Detail>::sort_groups()
{
    std::vector<double> heights;
    for (const auto& group : groups)
        heights.push_back(group->get_height());
    std::vector<std::unique_ptr<Group>> sorted;
    for (std::size_t i : sort_group_order(heights))
        sorted.push_back(std::move(groups[i]));
    groups = std::move(sorted);
    for (const auto& group : groups)
        group->layout_rows();
    layout_groups();
}

template <typename Rec, typename Detail>
void KV::DoorAndDrawerBaseTab<Rec, Detail>::restrict_rails_and_stiles(const std::vector<double>& widths_mm)
{
    if (model.restrict_rails_and_stiles(widths_mm, rails_and_stiles.record))
        rails_and_stiles.labelTextChanged(nullptr);
}

template <typename Rec, typename Detail>
void KV::DoorAndDrawerBaseTab<Rec, Detail>::set_default_rails_and_stiles(const RailsStilesRec& record)
{
    // The label is told only when the model answers true; an offer that is not taken ends here
    // without further calls.
    if (DShapeModel::set_default_rails_and_stiles(record, rails_and_stiles.record))
        rails_and_stiles.labelTextChanged(nullptr);
}

template <typename Rec, typename Detail>
bool KV::DoorAndDrawerBaseTab<Rec, Detail>::has_mullions()
{
    for (const auto& group : groups)
        if (group->has_mullions())
            return true;
    return false;
}

// Adds a height, from the button or from CTRL+H, which calls this directly. The new group starts
// at height 0.0 and gets its first row through its own add button, then the clerk is asked for the
// dimension. The height is read straight after edit_dimension returns.
template <typename Rec, typename Detail>
void KV::DoorAndDrawerBaseTab<Rec, Detail>::buttonClicked(juce::Button* button)
{
    set_modified(true);
    if (button != &add_height_button)
        return;
    Group* group = add_group(0.0);
    group->buttonClicked(&group->add_button);
    group->edit_dimension();
    // A stored piece loads into the first group within 1/48 inch of its height, so a second group that
    // close would be merged into the first at the next load: the clerk is taken to that group instead.
    if (!group->model.is_height_set())
        return;
    // The new group itself and groups already marked as removed are passed over. By that 1/48
    // inch, about 0.53 mm, a new 600.4 beside a 600.0 goes to the existing group, while 601.0
    // stays a group of its own.
    for (const auto& other : groups)
        if (other.get() != group && !other->model.removed
            && Vtl::mmApproximatelyEqual(other->get_height(), group->get_height()))
        {
            // Taken as a plain pointer because `other` refers to a slot of the vector, which
            // remove_group shifts when it erases.
            Group* same = other.get();
            KV_LOG_DEBUG << order_component.get_order_id() << ": the new " << model.shape_name << " group of "
                         << Vtl::mmToText(group->get_height(), 4) << " goes to the group of "
                         << Vtl::mmToText(same->get_height(), 4);
            // After this the loop's iterators and `group` are no longer valid, so the log line
            // comes before it and the return follows without another turn of the loop.
            remove_group(group);
            same->focus_next_line();
            return;
        }
}

// Returning false lets the key travel on to other handlers. A read-only page lets both shortcuts
// pass, the one that only moves the focus as well.
template <typename Rec, typename Detail>
bool KV::DoorAndDrawerBaseTab<Rec, Detail>::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    if (is_read_only())
        return false;
    if (key == juce::KeyPress::createFromDescription("CTRL + H"))
    {
        buttonClicked(&add_height_button);
        return true;
    }
    if (key == juce::KeyPress::createFromDescription("CTRL + F"))
    {
        focus_first_row();
        return true;
    }
    return false;
}

// Runs when the page's rails and stiles change; other labels are ignored. Without groups the
// change does not mark the page as modified, as there is no line it would affect.
template <typename Rec, typename Detail>
void KV::DoorAndDrawerBaseTab<Rec, Detail>::labelTextChanged(juce::Label* label)
{
    if (label != &rails_and_stiles)
        return;
    if (has_groups())
        set_modified(true);
    for (const auto& group : groups)
    {
        // Calls the row's focus handler directly, as if the focus had moved, to make it take in
        // the new setting. The pointers are a copy, since this may reorder the group; the group is
        // laid out once all its rows are done.
        for (Row* row : rows_of(*group))
            row->focusOfChildComponentChanged(juce::Component::focusChangedDirectly);
        group->layout_rows();
    }
    // A copy, because the calls below may come back to this very page and write to its record
    // while the other sub-tabs are still being offered the value.
    const RailsStilesRec record = rails_and_stiles.record;
    // Both kinds are offered the setting, whichever page it came from. A notebook that does not
    // exist, or that sits in no such tab, is skipped.
    if (auto* notebook = order_component.get_door_notebook())
        if (auto* tab = notebook->findParentComponentOfClass<DTab<DoorRec, DoorDetailRec>>())
            tab->set_default_rails_and_stiles(record);
    if (auto* notebook = order_component.get_drawer_notebook())
        if (auto* tab = notebook->findParentComponentOfClass<DTab<DrawerRec, DrawerDetailRec>>())
            tab->set_default_rails_and_stiles(record);
}

// The method bodies are in this source file, so other files can link only to the kinds
// instantiated here; a further kind needs its own line.
template class KV::DoorAndDrawerBaseTab<KV::DoorRec, KV::DoorDetailRec>;
template class KV::DoorAndDrawerBaseTab<KV::DrawerRec, KV::DrawerDetailRec>;
