/*
 * Runs one editable line of a door or drawer group, keeping a plain model in step with a quantity
 * and a width field. An edit goes through labelTextChanged into the record; the checks wait until
 * the focus leaves the row, when recalculate passes the model and a fresh set of inputs to
 * DRowChecks. The checks may change the record, so the summary is rebuilt after them, which can
 * change the row's height, and the group then lays out its rows. The attribute menu edits the same
 * record and ends in the same sequence.
 */
#include "DRow.h"

#include "CallOut.h"
#include "DDetailComponent.h"
#include "DetailFields.h"
#include "DGroup.h"
#include "OrderBubble.h"
#include "RailAndStileComponent.h"
#include "DoorAndDrawerBaseTab.h"
#include <algorithm>

#include "KVIdentity.h"
#include "KVLookAndFeel.h"
#include "KVLookupCaches.h"
#include "KVNamedValues.h"

// The record is copied into the model, but order, group and the rails and stiles are held by
// reference and must outlive the row.
template <typename Rec, typename Detail>
KV::DRow<Rec, Detail>::DRow(OrderEditor& order_editor, Group& owner, const Rec& record,
                            const RailsStilesRec& rails_and_stiles)
    : model(record), order(order_editor), group(owner), setting(rails_and_stiles)
{
    group.addAndMakeVisible(this);
    quantity.set_limits(Model::min_quantity, Model::max_quantity);
    quantity.set_default_value(0);
    width.set_limits(Model::min_width_mm, Model::max_width_mm);
    width.set_default_value(0.0);
    width.shortcuts_enabled = true;
    width.known_shortcut = is_typed_code;
    // The model's texts are read back from the fields, so they start out as exactly what the
    // fields show.
    model.quantity_text = quantity.getText().toStdString();
    model.width_text = width.getText().toStdString();

    addAndMakeVisible(quantity);
    addAndMakeVisible(width);
    quantity.setComponentID("quantity");
    width.setComponentID("width");
    quantity.setTooltip("Quantity.");
    width.setTooltip("Width.");
    setSize(DGroupModel::width, row_height);
    quantity.setBounds(5, 0, getWidth() / 3 - 5, row_height);
    width.setBounds(quantity.getRight() + 5, 0, getWidth() - 15 - (quantity.getRight() + 5), row_height);

    // The row listens on itself and on both fields, so Ctrl+Return reaches keyPressed whichever of
    // them has the focus.
    addKeyListener(this);
    quantity.addKeyListener(this);
    width.addKeyListener(this);
    // With true, events of nested children arrive too, including those of the text editor a label
    // opens; mouseDown has to sort these out.
    quantity.addMouseListener(this, true);
    width.addMouseListener(this, true);
    // Attached after the limits, defaults and texts are set, so that setting up the fields cannot
    // reach labelTextChanged and mark the sub-tab modified.
    quantity.addListener(this);
    width.addListener(this);
    update_summary();
}

template <typename Rec, typename Detail>
KV::DRow<Rec, Detail>::~DRow()
{
    // Set before anything is taken apart, because focusOfChildComponentChanged tests it and would
    // otherwise recalculate a half-destroyed row.
    closing = true;
    quantity.removeListener(this);
    width.removeListener(this);
    quantity.removeMouseListener(this);
    width.removeMouseListener(this);
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::focus_first_label()
{
    edit_with_keyboard(quantity);
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::focus_width_label()
{
    edit_with_keyboard(width);
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::focus_field(std::size_t index)
{
    // Any index other than 1 falls back to the quantity, so an unexpected index still puts the
    // focus on this line.
    if (index == 1)
        focus_width_label();
    else
        focus_first_label();
}

// Gathered anew for each check, so a changed height, shape or profile counts at the next one. The
// profile and named_value functions stay unset here, which makes DCheckInputs read the program's
// caches.
template <typename Rec, typename Detail>
KV::DCheckInputs KV::DRow<Rec, Detail>::check_inputs()
{
    DCheckInputs in;
    in.group_height_mm = group.get_height();
    in.setting = setting;
    in.shape_name = group.get_sub_tab().get_shape_name();
    in.allowed_widths = group.get_sub_tab().get_allowed_widths();
    in.frame_profile_id = order.get_frame_profile_id();
    in.panel_profile_id = order.get_panel_profile_id();
    return in;
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::show_width_needed(const std::optional<double>& width_mm)
{
    if (width_mm)
        show_order_bubble(width, "Width would need to be " + order.format_length(*width_mm) + ".", 5000);
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::recalculate()
{
    const DRecalculation result = DRowChecks<Rec>::recalculate(model, check_inputs());
    // The summary comes after the checks because they may alter both the record and the messages.
    update_summary();
    show_width_needed(result.width_needed_mm);
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::auto_mid_rails_and_stiles()
{
    if (DRowChecks<Rec>::auto_mid_rails_and_stiles(model, check_inputs()))
        update_summary();
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::check_arch_frame()
{
    DRowChecks<Rec>::check_arch_frame(model, check_inputs());
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::check_exposed_panel()
{
    show_width_needed(DRowChecks<Rec>::check_exposed_panel(model, check_inputs()));
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::auto_reduce_rails()
{
    if (DRowChecks<Rec>::auto_reduce_rails(model, check_inputs()))
        update_summary();
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::show_details_menu()
{
    const std::string kind = DKind<Rec>::kind();
    auto& rec = model.record;
    juce::PopupMenu menu;
    menu.addSectionHeader(kind + " attributes");
    menu.addSeparator();
    menu.addItem(1, "custom rails and stiles", true, rec.has_rails_and_stiles);
    if (!DKind<Rec>::is_door && rec.has_rails_and_stiles)
        menu.addItem(5, "prevent auto-reduction of rails", true, rec.rails_and_stiles.prevent_auto_reduction);
    menu.addItem(2, "custom " + kind + " details", true, rec.has_detail);
    menu.addSeparator();
    menu.addItem(3, "clear custom rails and stiles", rec.has_rails_and_stiles);
    menu.addItem(4, "clear custom " + kind + " details", rec.has_detail);
    // showMenu waits for the choice and returns 0 when the menu is dismissed, which
    // details_menu_chosen leaves without marking anything modified.
    details_menu_chosen(menu.showMenu(juce::PopupMenu::Options().withTargetComponent(&width)));
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::edit_refused_details()
{
    const auto& rec = model.record;
    // A refusal counts only while its part is in use: texts left in cleared rails and stiles or
    // details are passed over. With no refusal in either, the quantity field opens.
    if (rec.has_rails_and_stiles && !rec.rails_and_stiles.refused.empty())
        details_menu_chosen(1, true);
    else if (rec.has_detail && !rec.detail.refused.empty())
        details_menu_chosen(2, true);
    else
        focus_first_label();
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::details_menu_chosen(int choice, bool at_refused_field)
{
    auto& rec = model.record;
    // Opened at a refusal of the save, not from the line: once closed, the focus goes to the line.
    const FocusOwner::Lent back_to_width(&width);
    // The editor opens at the width; at a refusal, on the field the refusal names.
    const auto edit = [&](juce::Component& editor, auto& refused) {
        run_call_out(
            editor, width, width.getLocalBounds(),
            [&] {
                if (at_refused_field)
                    edit_refused_field(editor, refused);
            },
            at_refused_field ? &back_to_width : nullptr);
    };
    switch (choice)
    {
    case 1:
    {
        // First use starts from the shape's widths, so the editor opens on the values in force
        // until now; existing custom widths are kept.
        if (!rec.has_rails_and_stiles)
            rec.rails_and_stiles = setting;
        rec.has_rails_and_stiles = true;
        // From here on the widths are the user's own. Without prevent_auto_reduction the
        // recalculate below could shrink a drawer's rails again right after they were typed.
        rec.rails_and_stiles.is_auto_reduced = false;
        rec.rails_and_stiles.prevent_auto_reduction = true;
        const auto frame = profiles.find(order.get_frame_profile_id());
        const bool mitre = frame != profiles.end() && frame->second.is_mitre_frame;
        RailAndStileComponent editor(&rec.rails_and_stiles, mitre, &group.get_sub_tab().get_allowed_widths(), &order);
        edit(editor, rec.rails_and_stiles.refused);
        break;
    }
    case 2:
    {
        // Clearing details lowers only the flag and leaves the old values in the record; a fresh
        // Detail keeps them from coming back.
        if (!rec.has_detail)
            rec.detail = Detail();
        DDetailComponent<Detail> editor(&rec.detail);
        const auto panel = profiles.find(order.get_panel_profile_id());
        // Without a related mini profile the choice is switched off as well as disabled, so that a
        // setting made under another panel profile does not linger. The synchronous notification
        // lets the editor's listeners act before it opens.
        if (panel == profiles.end() || panel->second.related_mini_id == 0)
        {
            editor.mini_profile.setToggleState(false, juce::sendNotificationSync);
            editor.mini_profile.setEnabled(false);
        }
        edit(editor, rec.detail.refused);
        rec.has_detail = true;
        break;
    }
    case 3:
        // A drawer that is too low may get reduced rails again in the recalculate below, this time
        // worked out from the shape's widths.
        rec.rails_and_stiles.prevent_auto_reduction = false;
        rec.has_rails_and_stiles = false;
        break;
    // For a door above the size thresholds, recalculate sets automatic panel counts again, since
    // it acts on doors without details.
    case 4: rec.has_detail = false; break;
    case 5: rec.rails_and_stiles.prevent_auto_reduction = !rec.rails_and_stiles.prevent_auto_reduction; break;
    default: return;
    }
    // The order matters: recalculate rebuilds the summary and resizes the row, and layout_rows
    // then places the rows by their new heights.
    group.get_sub_tab().set_modified(true);
    recalculate();
    group.layout_rows();
    repaint();
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::mouseDown(const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown())
        return;
    // A right click inside an open text editor is left to that editor and its own menu. The click
    // may land on a child of the editor, hence the isParentOf test.
    for (auto* field : {static_cast<juce::Label*>(&quantity), static_cast<juce::Label*>(&width)})
        if (auto* editor = field->getCurrentTextEditor())
            if (event.eventComponent == editor || editor->isParentOf(event.eventComponent))
                return;
    show_details_menu();
}

template <typename Rec, typename Detail>
bool KV::DRow<Rec, Detail>::is_complete()
{
    return quantity.is_valid() && width.is_valid(true) && Vtl::mmGreaterThan(group.get_height(), 0.0);
}

template <typename Rec, typename Detail>
std::string KV::DRow<Rec, Detail>::line_missing()
{
    const double height = group.get_height();
    // A missing height is reported before the range is tested, so an empty group asks simply for a
    // height and a height outside the limits gets them spelled out.
    if (!Vtl::mmGreaterThan(height, 0.0))
        return "a group height";
    const LengthRange range = DGroupModel::height_range;
    if (range.holds(height))
        return {};
    return "a group height from "
           + length_range_text(order.format_length(range.min_mm), order.format_length(range.max_mm));
}

template <typename Rec, typename Detail>
KV::LineState KV::DRow<Rec, Detail>::line_state()
{
    return KV::line_state(line_fields(), line_missing().empty(), group.model.shows_stored_height());
}

template <typename Rec, typename Detail>
bool KV::DRow<Rec, Detail>::is_unfinished()
{
    return !is_complete() && line_state() != LineState::stored;
}

template <typename Rec, typename Detail>
bool KV::DRow<Rec, Detail>::is_written()
{
    const LineState state = line_state();
    return state == LineState::complete || state == LineState::stored;
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::refresh()
{
    quantity.commit_text();
    width.commit_text();
}

template <typename Rec, typename Detail>
KV::DSummaryInputs KV::DRow<Rec, Detail>::summary_inputs()
{
    DSummaryInputs in;
    in.group_height_mm = group.get_height();
    in.setting = setting;
    in.format_length = [this](double mm) { return order.format_length(mm); };
    in.named_value = [](const std::string& name) { return get_named_value(name); };
    // The name needs two lookups, the panel profile and then its related mini; if either fails, it
    // stays unset.
    const auto panel = profiles.find(order.get_panel_profile_id());
    if (panel != profiles.end() && panel->second.related_mini_id != 0)
    {
        const auto mini = profiles.find(panel->second.related_mini_id);
        if (mini != profiles.end())
            in.mini_profile_name = mini->second.name;
    }
    return in;
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::update_summary()
{
    model.update_summary(summary_inputs());
    // paint advances by font_height per line while 2 more are reserved here. Three lines thus
    // reserve 6 extra pixels, of which paint uses 1 as the gap below the fields.
    setSize(DGroupModel::width, (font_height + 2) * static_cast<int>(model.summary.size()) + row_height);
    repaint();
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::set_saved_values(int quantity_value, double width_mm)
{
    width.set_default_value(width_mm);
    quantity.set_default_value(quantity_value);
    // The record takes the given numbers, not what the fields would read back, so rounding in the
    // shown text does not enter it.
    model.record.width_mm = width_mm;
    model.record.quantity = quantity_value;
    model.width_text = width.getText().toStdString();
    model.quantity_text = quantity.getText().toStdString();
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::paint(juce::Graphics& g)
{
    g.setColour(juce::Colours::black);
    g.setFont(static_cast<float>(font_height));
    int y = quantity.getHeight() + 1;
    for (const auto& line : model.summary)
    {
        // One line per entry: a long text is squeezed to as little as 30% of its width before it
        // is cut off.
        g.drawFittedText(juce::String(get_dash_text() + " " + line), 2, y, getWidth() - 15, font_height,
                         juce::Justification::topLeft, 1, 0.3f);
        y += font_height;
    }
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::focusOfChildComponentChanged(FocusChangeType)
{
    // A row or group on its way out neither recalculates nor lays out what is being taken apart.
    if (closing || group.is_closing() || hasKeyboardFocus(true))
        return;
    recalculate();
    group.layout_rows();
    repaint();
}

template <typename Rec, typename Detail>
bool KV::DRow<Rec, Detail>::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    if (key.getKeyCode() == juce::KeyPress::returnKey && key.getModifiers().isCtrlDown())
    {
        show_details_menu();
        return true;
    }
    return false;
}

template <typename Rec, typename Detail>
void KV::DRow<Rec, Detail>::labelTextChanged(juce::Label* label)
{
    if (label == &quantity)
    {
        model.record.quantity = quantity.get_value();
        model.quantity_text = quantity.getText().toStdString();
        group.get_sub_tab().set_modified(true);
        return;
    }
    if (label != &width)
        return;
    model.record.width_mm = width.get_value();
    model.width_text = width.getText().toStdString();
    model.typed_codes = width.shortcuts;
    // A drawer with a grooved panel, a width above 0, no details and no typed grain code is
    // treated as if "vg" had been typed. A bare width thus yields the codes {"vg"}, which are
    // stored in the field and the model alike.
    if constexpr (!DKind<Rec>::is_door)
    {
        const auto panel = profiles.find(order.get_panel_profile_id());
        const auto& codes = model.typed_codes;
        const bool grain_typed = std::any_of(codes.begin(), codes.end(), [](const std::string& c)
                                             { return c == "hg" || c == "HG" || c == "vg" || c == "VG"; });
        if (model.record.width_mm > 0.0 && panel != profiles.end() && panel->second.is_grooved
            && !model.record.has_detail && !grain_typed)
        {
            width.shortcuts.push_back("vg");
            model.typed_codes = width.shortcuts;
        }
    }
    // apply_codes returns the codes it could not use, and each gets its own bubble; the rest have
    // already been applied to the model.
    if (!model.typed_codes.empty())
        for (const auto& code : model.apply_codes(model.typed_codes))
            show_order_bubble(width, "Unknown text \"" + code + "\".", 5000);
    group.get_sub_tab().set_modified(true);
}

// The member definitions stand in this source file, so both kinds must be instantiated here for
// other files to link against them.
template class KV::DRow<KV::DoorRec, KV::DoorDetailRec>;
template class KV::DRow<KV::DrawerRec, KV::DrawerDetailRec>;
