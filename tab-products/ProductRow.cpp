/*
 * Carries the behaviour product lines share: opening and closing label editors, the custom-details
 * menu, painting the summary, and telling a save how the line stands. The derived row supplies
 * labels, fields and summary text through virtual methods, which are asked again at each use. A
 * menu choice passes through details_menu_chosen to the derived edit or clear, then marks the tab
 * modified, rebuilds the summary and lays out the group. The group supplies the dimension and
 * whether its size is still the stored one.
 */
#include "ProductRow.h"

#include "CallOut.h"
#include "KVIdentity.h"
#include "KVLookAndFeel.h"
#include "ProductGroup.h"
#include "ProductTab.h"

KV::ProductRow::ProductRow(OrderEditor& order_editor, ProductGroup& owner, int width)
    : order(order_editor), group(owner), row_width(width)
{
    group.addAndMakeVisible(this);
    setSize(row_width, row_height);
    addKeyListener(this);
}

KV::ProductRow::~ProductRow()
{
    // The derived row's labels are gone by now; they took their listeners with them.
    removeKeyListener(this);
}

void KV::ProductRow::listen_to_labels()
{
    // editable_labels is pure virtual in this class, so the constructor cannot do this; the
    // derived row has to call it once its labels exist.
    for (TextLabel* label : editable_labels())
    {
        label->addListener(this);
        label->addKeyListener(this);
        // The true extends listening to the label's children, so presses inside an open text
        // editor arrive at mouseDown too, which has to sort them out.
        label->addMouseListener(this, true);
    }
}

void KV::ProductRow::focus_first_label()
{
    const auto labels = editable_labels();
    if (labels.empty())
        return;
    edit_with_keyboard(*labels.front());
}

void KV::ProductRow::focus_field(std::size_t index)
{
    const auto labels = editable_labels();
    // Index 0 and an index past the end both go through the virtual focus_first_label, so a
    // derived row's own version applies.
    if (index == 0 || index >= labels.size())
        focus_first_label();
    else
        edit_with_keyboard(*labels[index]);
}

void KV::ProductRow::refresh()
{
    for (TextLabel* label : editable_labels())
        label->commit_text();
}

void KV::ProductRow::close_editors()
{
    for (TextLabel* label : editable_labels())
        if (label->isBeingEdited())
            label->hideEditor(false);
}

void KV::ProductRow::set_quantity_zero()
{
    const auto labels = editable_labels();
    // Sent synchronously, so listeners have dealt with the zero before remove_all goes on to erase
    // incomplete rows.
    if (!labels.empty())
        labels.front()->set_text("0", juce::sendNotificationSync);
}

void KV::ProductRow::update_summary()
{
    summary_lines = build_summary();
    // Only this row's height changes here; the rows below move when the group is laid out, which
    // is left to the caller. With a font height of 14, three lines add 48 pixels to the widget
    // row.
    setSize(row_width, summary_row_height(summary_lines.size(), font_height, row_height));
    repaint();
}

void KV::ProductRow::mark_modified()
{
    group.get_tab().set_modified(true);
}

void KV::ProductRow::run_call_out(juce::Component& content)
{
    const auto labels = editable_labels();
    auto& target = labels.empty() ? static_cast<juce::Component&>(*this) : *labels.back();
    // Opened at a refusal of the save, not from the line: once closed, the focus goes to the line.
    const FocusOwner::Lent back_to_line(&target);
    // The lambda refers to content and the focus object sits on this stack frame, so both depend
    // on the call-out being closed before this method returns.
    KV::run_call_out(
        content, target, target.getLocalBounds(),
        [this, &content] {
            if (at_refused_field)
                if (const auto* refused = refused_details())
                    edit_refused_field(content, *refused);
        },
        at_refused_field ? &back_to_line : nullptr);
}

std::string KV::ProductRow::line_refusal()
{
    const auto* refused = refused_details();
    return refused != nullptr ? first_refusal(*refused) : std::string();
}

void KV::ProductRow::edit_refused_details()
{
    // The flag is up just for this call, so run_call_out, reached through edit_custom_details,
    // knows to open the refused field.
    at_refused_field = true;
    details_menu_chosen(1);
    at_refused_field = false;
}

void KV::ProductRow::show_details_menu()
{
    const ProductValues& values = group.get_tab().get_values();
    const std::string& word = values.word;
    const bool has = has_custom_details();
    juce::PopupMenu menu;
    menu.addSectionHeader(values.menu_section.empty() ? word + " attributes" : values.menu_section);
    menu.addSeparator();
    menu.addItem(1, "custom " + word + " details", true, has);
    menu.addSeparator();
    menu.addItem(2, "clear custom " + word + " details", has);
    const auto labels = editable_labels();
    juce::PopupMenu::Options options;
    if (!labels.empty())
        options = options.withTargetComponent(labels.back());
    // A menu dismissed without a choice gives 0, which details_menu_chosen ignores, leaving the
    // tab unmodified.
    details_menu_chosen(menu.showMenu(options));
}

void KV::ProductRow::details_menu_chosen(int choice)
{
    if (choice == 1)
        edit_custom_details();
    else if (choice == 2)
        clear_custom_details();
    else
        return;
    mark_modified();
    // The summary comes first because it sets the row's height, which the group's layout then uses
    // to place the rows.
    update_summary();
    group.layout_rows();
    repaint();
}

void KV::ProductRow::paint(juce::Graphics& g)
{
    const auto labels = editable_labels();
    g.setColour(juce::Colours::black);
    g.setFont(static_cast<float>(font_height));
    int y = (labels.empty() ? row_height : labels.front()->getHeight()) + 1;
    for (const auto& line : summary_lines)
    {
        g.drawFittedText(juce::String(get_dash_text() + " " + line), 2, y, row_width - 15, font_height,
                         juce::Justification::topLeft, 1, 0.3f);
        y += font_height;
    }
}

void KV::ProductRow::mouseDown(const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown())
        return;
    // A right click inside an open editor is left to that editor, whose own children count as part
    // of it.
    for (TextLabel* label : editable_labels())
        if (auto* editor = label->getCurrentTextEditor())
            if (event.eventComponent == editor || editor->isParentOf(event.eventComponent))
                return;
    show_details_menu();
}

bool KV::ProductRow::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    if (key.getKeyCode() == juce::KeyPress::returnKey && key.getModifiers().isCtrlDown())
    {
        show_details_menu();
        return true;
    }
    return false;
}

std::string KV::ProductRow::line_missing()
{
    return group.size_missing();
}

double KV::ProductRow::group_dimension() const
{
    return group.get_dimension();
}

KV::LineState KV::ProductRow::line_state()
{
    return KV::line_state(line_fields(), line_missing().empty(), group.shows_stored_size());
}

bool KV::ProductRow::is_unfinished()
{
    return !is_complete() && line_state() != LineState::stored;
}

bool KV::ProductRow::is_written()
{
    const LineState state = line_state();
    return state == LineState::complete || state == LineState::stored;
}
