/*
 * Edits one miscellaneous order line in a small pop-up form. The constructor fills the fields from
 * the record, and labelTextChanged then keeps the category, the cost and the quantity text in step
 * with what is typed. The record itself stays untouched until accept has passed its checks and
 * copies all the fields back, so cancelling needs no undo. Return does the same as "ok".
 */
#include "MiscItemEditor.h"

#include "CallOut.h"
#include "InvoiceRecords.h"
#include "KVDialogs.h"
#include "KVLookupCaches.h"
#include "KVUtilities.h"
#include "MiscRules.h"
#include "PlaceChildren.h"
#include "VtlText.h"

// While the cost disagrees, the invalid glow replaces the usual look; the base class decides again
// as soon as the flag is cleared.
void KV::MiscItemEditor::CostLabel::update_appearance()
{
    if (!disagrees)
    {
        PriceLabel::update_appearance();
        return;
    }
    show_glow(Glow::invalid);
    update_background(get_shown_text());
}

void KV::MiscItemEditor::CostLabel::set_disagrees(bool flag)
{
    disagrees = flag;
    update_appearance();
}

// The record is held by reference and written on "ok", so it must outlive the editor.
KV::MiscItemEditor::MiscItemEditor(MiscOrderRec& line_) : line(line_), item(line_.misc_items_id)
{
    setName("misc item record");
    setText("misc item record");
    setSize(350, 280);

    for (auto* label : {&id, &category})
        label->setColour(juce::Label::outlineColourId, juce::Colours::black);
    cost.setColour(juce::Label::outlineColourId, juce::Colours::black);

    place_children(*this, {
        {lid, "A", "10\t\t\t, 25\t\t\t, left+140\t\t\t, top+25", ""},
        {id, "B", "A.right + 5, A.top\t\t\t, parent.right - 30\t, top+25", ""},
        {lcategory, "C", "A.left, A.bottom + 5, A.right, top+25", ""},
        {category, "D", "B.left, B.bottom + 5, B.right, top+25", ""},
        {ldescription, "E", "A.left, C.bottom + 5, A.right, top+25", ""},
        {item, "F", "B.left, D.bottom + 5, B.right, top+25", ""},
        {lnotes, "G", "A.left, E.bottom + 5, A.right, top+25", ""},
        {notes, "H", "B.left, F.bottom + 5, B.right, top+25", ""},
        {lquantity, "I", "A.left, G.bottom + 5, A.right, top+25", ""},
        {quantity, "J", "B.left\t\t, H.bottom + 5\t, left+ 90\t\t\t, top+25", ""},
        {quantity_text, "K", "J.right + 5, H.bottom + 5  , B.right           , top+25", ""},
        {lunit_price, "L", "A.left, I.bottom + 5, A.right, top+25", ""},
        {unit_price, "M", "B.left\t\t, J.bottom + 5\t, J.right\t\t\t, top+25", ""},
        {unit_text, "N", "K.left\t\t, K.bottom + 5\t, B.right\t\t\t, top+25", ""},
        {lcost, "O", "A.left, L.bottom + 5, A.right, top+25", ""},
        {cost, "P", "B.left\t\t, M.bottom + 5\t, B.right\t\t\t, top+25", ""},
        {pbok, "Q", "A.left+5\t, O.bottom + 15\t, left+75\t\t\t, top+25", ""},
        {pbcancel, "R", "B.right-80\t, P.bottom + 15\t, left+75\t\t\t, top+25", ""},
    });

    id.setText(std::to_string(line.id), juce::dontSendNotification);
    category.setText(find_misc_category(misc_categories, find_misc_item(misc_items, line.misc_items_id)),
                     juce::dontSendNotification);
    notes.set_default_text(line.comments);
    quantity_text.set_default_text(line.quantity_text);
    unit_text.set_default_text(line.unit_text);
    quantity.allow_decimals();
    // The range reaches equally far below zero, so negative quantities can be entered.
    quantity.set_limits(-QuantityLabel::decimal_limit, QuantityLabel::decimal_limit);
    quantity.set_default_value(line.quantity);
    // Read back from the field and not from the record, so that the later comparison is between
    // two values that went through the same field.
    text_quantity = quantity.get_value();
    unit_price.set_default_value(Vtl::roundToCents(line.unit_price.to_double()));
    cost.set_default_value(Vtl::roundToCents(line.subtotal.to_double()));

    for (auto* label : listened())
        label->addListener(this);
    pbok.addListener(this);
    pbcancel.addListener(this);
    quantity.setWantsKeyboardFocus(true);

    // Called with no field, which counts as a change other than the cost: the cost is computed
    // from quantity and price where both can be read, and its mark is set. The category and the
    // quantity text stay as filled in above.
    labelTextChanged(nullptr);
}

KV::MiscItemEditor::~MiscItemEditor()
{
    for (auto* label : listened())
        label->removeListener(this);
    pbok.removeListener(this);
    pbcancel.removeListener(this);
}

// One list serves attaching, detaching and the Return key, so a new editable field has to be added
// here only. The id and the category are missing because they are only shown.
std::vector<juce::Label*> KV::MiscItemEditor::listened()
{
    return {&item, &notes, &quantity, &quantity_text, &unit_price, &unit_text, &cost};
}

void KV::MiscItemEditor::labelTextChanged(juce::Label* changed)
{
    // A quantity or unit price that is no number makes no cost: the cost keeps what it shows until
    // both are mended.
    const bool readable = quantity.is_valid() && unit_price.holds_amount();
    const double q = quantity.get_value();
    // For a quantity of 3 at 12.50 the computed cost is 37.50. Typing 40 into the cost leaves 40
    // there, marked; a later change of the quantity replaces it.
    const Vtl::Money price(unit_price.get_value());
    // A cost the user typed stays as typed (and shows red when it disagrees); every other change
    // brings the cost back to unit price × quantity.
    if (changed != &cost && readable)
        if (const auto computed = misc_editor_cost(q, price))
            cost.set_value(computed->to_double());

    if (changed == &item)
        category.setText(find_misc_category(misc_categories, find_misc_item(misc_items, item.get_current_id())),
                         juce::dontSendNotification);

    // The quantity field tells of its quantity also when nothing was typed (Return or the focus
    // leaving it): the text follows only a quantity that differs from the one it was last made or
    // stored for, so that "ok" on an untouched line writes the stored text back, and a quantity of 1
    // takes one trailing "s" away, not one more each time.
    if (changed == &quantity && quantity.is_valid() && q != text_quantity)
    {
        // Remembered so that a second Return on the same quantity leaves the text alone, including
        // one the user has since typed over.
        text_quantity = q;
        quantity_text.set_text(invoice_quantity_text(q, quantity_text.get_shown_text().toStdString()));
    }

    // Judged on the cost as it stands after the steps above. With an unreadable quantity or price
    // there is nothing to compare with, so the cost is not marked.
    cost.set_disagrees(readable && !misc_cost_agrees(q, price, Vtl::Money(cost.get_value())));
}

void KV::MiscItemEditor::buttonClicked(juce::Button* button)
{
    if (button == &pbok)
        accept();
    else if (button == &pbcancel)
        close();
}

// While a label is being edited, the keyboard focus is in its text editor, so Return has to be
// caught there.
void KV::MiscItemEditor::editorShown(juce::Label*, juce::TextEditor& editor)
{
    editor.addKeyListener(this);
}

bool KV::MiscItemEditor::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    // Any other key is reported as not handled, so that typing still reaches the text editor.
    if (key != juce::KeyPress(juce::KeyPress::returnKey))
        return false;
    // Closing the editor with false keeps the typed text. It has to happen before accept, which
    // reads the labels and would otherwise miss what was being typed.
    for (auto* label : listened())
        if (label->isBeingEdited())
            label->hideEditor(false);
    accept();
    return true;
}

// All checks come before the first assignment, so a refused line is left wholly as it was and the
// form stays open for correction.
bool KV::MiscItemEditor::accept()
{
    if (item.get_current_id() == 0)
    {
        show_message_box_async(BoxIcon::warning, "No item chosen",
                               "This line has no item. Choose one under \"description\", or press \"cancel\" to "
                               "leave the line as it was.");
        return false;
    }
    // Each field is paired with its caption, so that the message can name the field in the words
    // the user sees.
    const auto refused = field_refusals({{lquantity.getText().toStdString(), &quantity},
                                         {lunit_price.getText().toStdString(), &unit_price},
                                         {lcost.getText().toStdString(), &cost}});
    if (!refused.empty())
    {
        show_message_box_async(BoxIcon::warning, "Line not changed", refused);
        return false;
    }
    // The three free texts are brought to a single line before they go into the record; the
    // numbers need no such step.
    const auto single = [](const TextLabel& label) { return to_single_line(label.get_shown_text().toStdString()); };
    line.misc_items_id = item.get_current_id();
    line.quantity = quantity.get_value();
    line.comments = single(notes);
    line.quantity_text = single(quantity_text);
    line.unit_text = single(unit_text);
    line.unit_price = Vtl::Money(unit_price.get_value());
    line.subtotal = Vtl::Money(cost.get_value());
    // Closing comes last, after every field has been copied.
    close();
    return true;
}

void KV::MiscItemEditor::close()
{
    close_call_out(*this, 0);
}
