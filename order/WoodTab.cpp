/*
 * Keeps three pickers, their look-up fields and the order editor's summary fields in step. Typed
 * text goes through wood_lookup to a picker's set_id, while a changed picker label goes to its
 * summary field and, for an MDF wood, on to the profile tab. Loading copies the owner's order_ids
 * into the pickers and saving copies the current ids back, so order_ids must be filled before
 * load_order runs.
 */
#include "WoodTab.h"

#include "KVLogging.h"
#include "KVNameMatching.h"
#include "OrderComponent.h"
#include "PlaceChildren.h"
#include "WoodChoices.h"

// The pickers are built from the parameter owner_ because the member owner is declared after them
// and is not yet bound when they are initialised.
KV::WoodTab::WoodTab(OrderComponent& owner_)
    : BaseTab(owner_, "wood"),
      wood_type(owner_.order_ids.wood_types_id, "wood_types", false),
      finish_type(owner_.order_ids.finish_types_id),
      finish_details(owner_.order_ids.finish_details_id, "finish_details", true),
      owner(owner_)
{
    // Three rows of height 25 with gaps of 5, starting at y = 10, end at 10 + 75 + 10 = 95, the
    // canvas height. A fourth row needs a taller canvas.
    canvas.setSize(530, 95);
    // A new order starts from the shop's defaults without asking for attention; a load decides.
    needs_attention = false;
    KV::place_children(canvas, {
        {wood_lookup_field, "A", "10, 10, left + 100, top + 25", "Quickly look up the wood type."},
        {wood_type, "B", "A.right + 5, A.top, left + 400, A.bottom", "Wood type."},
        {finish_type_lookup_field, "C", "A.left, A.bottom + 5, A.right, top + A.height", "Quickly look up the finish type."},
        {finish_type, "D", "B.left, C.top, left + B.width, C.bottom", "Finish type."},
        {finish_details_lookup_field, "E", "A.left, C.bottom + 5, A.right, top + A.height",
         "Quickly look up the finish details."},
        {finish_details, "F", "B.left, E.top, left + B.width, E.bottom", "Finish details."},
    });
    for (auto* field : {&wood_lookup_field, &finish_type_lookup_field, &finish_details_lookup_field})
    {
        field->setMultiLine(false);
        field->setColour(juce::TextEditor::outlineColourId, juce::Colours::black);
        field->addListener(this);
    }
    // The casts give the braced list a single element type, since finish_type is a LabelFinishType
    // and the others are LabelPopup.
    for (auto* picker : {static_cast<LabelPopup*>(&wood_type), static_cast<LabelPopup*>(&finish_type),
                         static_cast<LabelPopup*>(&finish_details)})
        picker->addListener(this);
}

// The listeners are detached before the members are destroyed, so a field or picker going away
// cannot call back into a half-destroyed tab.
KV::WoodTab::~WoodTab()
{
    for (auto* field : {&wood_lookup_field, &finish_type_lookup_field, &finish_details_lookup_field})
        field->removeListener(this);
    for (auto* picker : {static_cast<LabelPopup*>(&wood_type), static_cast<LabelPopup*>(&finish_type),
                         static_cast<LabelPopup*>(&finish_details)})
        picker->removeListener(this);
}

void KV::WoodTab::load_order(std::uint64_t)
{
    const auto& ids = owner.order_ids;
    wood_type.set_id(ids.wood_types_id);
    finish_type.set_id(ids.finish_types_id);
    finish_details.set_id(ids.finish_details_id);
    // The names are read only after set_id, so that the summary defaults belong to the loaded ids.
    owner.woodtype.set_default_text(wood_type.getText());
    owner.finishtype.set_default_text(finish_type.getText());
    owner.finishdetail.set_default_text(finish_details.getText());
    // Attention is asked for only when all three ids equal the defaults; a single different id
    // turns it off.
    set_needs_attention(are_default_wood_ids(wood_type.get_current_id(), finish_type.get_current_id(),
                                             finish_details.get_current_id()));
}

void KV::WoodTab::save_order(DBT&) {}

void KV::WoodTab::save_order(ColumnMap& columns)
{
    owner.order_ids.wood_types_id = wood_type.get_current_id();
    owner.order_ids.finish_types_id = finish_type.get_current_id();
    owner.order_ids.finish_details_id = finish_details.get_current_id();
    // Assigning key by key leaves the columns that are already in the map under other names as
    // they were.
    for (auto& [column, value] :
         wood_columns(wood_type.get_current_id(), finish_type.get_current_id(), finish_details.get_current_id()))
        columns[column] = value;
}

void KV::WoodTab::refresh_order()
{
    owner.woodtype.set_default_text(wood_type.getText());
    owner.finishtype.set_default_text(finish_type.getText());
    owner.finishdetail.set_default_text(finish_details.getText());
    wood_type.commit();
    finish_type.commit();
    finish_details.commit();
}

bool KV::WoodTab::is_distressed() { return is_distressed_finish(finish_details.get_current_id()); }

bool KV::WoodTab::is_unfinished() { return is_unfinished_finish(finish_type.get_current_id()); }

// Because is_unfinished is false for id 0 and for an id missing from the cache, both count as
// finished.
bool KV::WoodTab::is_finished() { return !is_unfinished(); }

void KV::WoodTab::labelTextChanged(juce::Label* label)
{
    const auto text = label->getText();
    if (label == &wood_type)
    {
        owner.woodtype.set_text(text);
        // This acts in one direction: a later change to a wood without "MDF" in its name calls
        // nothing on the profile tab.
        if (is_mdf_wood(text.toStdString()))
        {
            KV_LOG_DEBUG << get_order_component().get_order_id() << ": wood type " << text
                         << " switches the panels to MDF";
            owner.profile_tab.switch_to_mdf_panels();
        }
    }
    else if (label == &finish_type)
        owner.finishtype.set_text(text);
    else if (label == &finish_details)
        owner.finishdetail.set_text(text);
    else
        return;
    // Reached only for the three pickers, since a different label returns above. A choice made
    // here marks the tab modified and ends its call for attention.
    set_modified_and_attention(true, false);
}

void KV::WoodTab::textEditorTextChanged(juce::TextEditor& editor)
{
    const auto text = editor.getText().toStdString();
    if (&editor == &wood_lookup_field)
    {
        if (const auto id = wood_lookup(WoodLookup::wood_type, text))
            wood_type.set_id(*id);
    }
    else if (&editor == &finish_type_lookup_field)
    {
        if (const auto id = wood_lookup(WoodLookup::finish_type, text))
            finish_type.set_id(*id);
    }
    else if (&editor == &finish_details_lookup_field)
    {
        // The test asks whether there is a value, not whether the id is non-zero, so the 0 of an
        // unmatched text does reach this picker. The other two fields get no value in that case
        // and keep their pick.
        if (const auto id = wood_lookup(WoodLookup::finish_details, text))
            finish_details.set_id(*id);
    }
}

// Passing false suppresses the change message, so emptying the field starts no look-up.
void KV::WoodTab::textEditorFocusLost(juce::TextEditor& editor) { editor.setText({}, false); }
