/*
 * Lets the user choose an order's customer, shipping, terms and instructions, and moves these
 * values between the widgets and the editor's order row. load_order fills the widgets from
 * editor.order_ids, save_order puts their texts into the column map, and refresh_order commits
 * them after a save. In between, the listener callbacks mark the tab modified and carry changes on
 * to the editor's summary labels, comment and length mode. A change of customer spreads further,
 * through customer_changed, to ship to, terms, ship via and the instructions. The invoice methods
 * hand what the widgets show at that moment to CustomerInvoiceRows.
 */
#include "CustomerTab.h"

#include "CustomerInvoiceRows.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "KVNameMatching.h"
#include "KVPictures.h"
#include "KVUtilities.h"
#include "OrderComponent.h"
#include "OrderLength.h"
#include "PlaceChildren.h"

namespace
{
    /// How much the seasonal picture fades at every tick of the tab's timer (every 250 ms).
    constexpr float fade_step = 0.02f;

    /// A text column of the editor's order row; `fallback` for NULL or when there is no row.
    std::string column_text(const KV::OrderIds& ids, const char* column, const std::string& fallback)
    {
        // A new order has no row, and indexing an empty result would read past its end.
        if (ids.orders_row.empty())
            return fallback;
        const auto field = ids.orders_row[0][column];
        return field.is_null() ? fallback : std::string(field.c_str());
    }

    /// The customer of the cache; an empty record for one the cache does not hold (0 is "<none>").
    KV::CustomerRec customer_record(std::uint64_t id)
    {
        const auto found = KV::customers.find(static_cast<std::uint32_t>(id));
        // The iterator is dereferenced only after both tests have failed, so an unknown customer
        // gives blank terms, ship via and comment instead of a crash.
        return id == 0 || found == KV::customers.end() ? KV::CustomerRec() : found->second;
    }

    /// Draws the picture at half opacity, fully under the mouse and greyed while pressed.
    void set_button_picture(juce::ImageButton& button, const juce::Image& picture)
    {
        // The first two flags are false: the button keeps the bounds it was placed with, and the
        // picture is not scaled to fill them.
        button.setImages(false, false, true, picture, 0.5f, juce::Colours::transparentBlack, picture, 1.0f,
                         juce::Colours::transparentBlack, picture, 1.0f, juce::Colour(0x80808080u));
    }

    bool contains_retail(const juce::String& name)
    {
        // Matches the word anywhere in the name, so "Retailers Ltd" counts as well as "Downtown
        // RETAIL".
        return name.containsIgnoreCase("retail");
    }
}

KV::CustomerTab::CustomerTab(OrderComponent& owner)
    : BaseTab(owner, "customer"),
      customer(owner.order_ids.customers_id),
      retailsale("retail sale", false),
      shipto(ship_to_placeholder),
      po(po_placeholder),
      via(via_placeholder),
      terms(terms_placeholder),
      measure("Measurements", "Measurements:"),
      egg("egg"),
      editor(owner)
{
    place_children(canvas, {
        {cust_lookup, "cust_lookup", "10, 10, left + 100, top + 25", "Quickly look up customer names."},
        {customer, "customer", "115, 10, left + 295, top + 25", "Customer."},
        {retailsale, "retailsale", "420, 10, left + 100, top + 25", "Retail sale."},
        {shipto, "shipto", "10, 40, left + 400, top + 25", "Ship to."},
        {po, "po", "10, 70, left + 400, top + 25", "Purchase order."},
        {via, "via", "10, 100, left + 400, top + 25", "Ship via."},
        {terms, "terms", "10, 130, left + 400, top + 25", "Terms."},
        {measure, "measure", "10, 160, left + 110, top + 25", nullptr},
        {measurements, "measurements", "125, 160, left + 285, top + 25",
         "Should KV attempt to auto-detect the measurements used, or should all measurements be forced to display "
         "in either metric or imperial format."},
        {special1, "special1", "10, 190, left + 400, top + 60", "Special instructions for this customer."},
        {copy1, "copy1", "415, 190, left + 60, top + 60", "Copy the customer special instructions to the comment box."},
        {special2, "special2", "10, 255, left + 400, top + 60", "Special instructions for this order."},
        {copy2, "copy2", "415, 255, left + 60, top + 60", "Copy the order special instructions to the comment box."},
        {egg, "egg", "420, 45, left + 300, top + 300", nullptr},
    });
    // With retailsale at 10 and 25 high, the top is 35 + 10 = 45, the same as in the layout text
    // above.
    egg.setBounds(420, retailsale.getBottom() + 10, 300, 300);

    cust_lookup.setColour(juce::TextEditor::outlineColourId, juce::Colours::black);
    via.setEditableText(true);
    terms.setEditableText(true);
    add_combobox_items(via, shipping_types);
    add_combobox_items(terms, credit_terms);
    // The text is turned into a display mode by measurements_from_text, so the user may pick an
    // entry but not type one.
    measurements.setEditableText(false);
    add_combobox_items(measurements, juce::StringArray{"auto-detect", "display metric", "display imperial"});
    measurements.set_saved_text("auto-detect");

    // These are the customer's instructions, not the order's: they are shown for reading, get no
    // listener below and are not written by save_order.
    special1.setEditable(false);
    special1.set_default_text(customer_instructions_placeholder);
    special2.set_default_text(order_instructions_placeholder);

    const juce::Image upload = get_upload_icon();
    set_button_picture(copy1, upload);
    set_button_picture(copy2, upload);
    copy1.setVisible(false);
    copy2.setVisible(false);

    egg.setImage(get_seasonal_image(false), juce::RectanglePlacement::centred);
    // The picture (x 420 to 720, y 45 to 345) overlaps both copy buttons, which span x 415 to 475.
    // Letting clicks through keeps those buttons usable while it fades.
    egg.setInterceptsMouseClicks(false, false);
    // The picture reaches lower than the last field: 45 + 300 + 10 gives a height of 355, while
    // special2 ends at 315.
    canvas.setSize(825, egg.getY() + egg.getHeight() + 10);

    // The listeners are registered after the boxes have their entries and starting texts.
    customer.addListener(this);
    shipto.addListener(this);
    po.addListener(this);
    special2.addListener(this);
    via.addListener(this);
    terms.addListener(this);
    measurements.addListener(this);
    retailsale.addListener(this);
    copy1.addListener(this);
    copy2.addListener(this);
    cust_lookup.addListener(this);

    startTimer(250);
}

KV::CustomerTab::~CustomerTab()
{
    // The timer and the listeners are detached while the widgets still exist, so neither a tick
    // nor a late message finds the tab half destroyed.
    stopTimer();
    customer.removeListener(this);
    shipto.removeListener(this);
    po.removeListener(this);
    special2.removeListener(this);
    via.removeListener(this);
    terms.removeListener(this);
    measurements.removeListener(this);
    retailsale.removeListener(this);
    copy1.removeListener(this);
    copy2.removeListener(this);
    cust_lookup.removeListener(this);
}

void KV::CustomerTab::load_order(std::uint64_t)
{
    const OrderIds& ids = editor.order_ids;

    // The customer change this may run is overwritten below, except for the customer's instructions.
    // The picker already shows the order's customer when the editor was made for it, and then runs
    // no change at all: the instructions are shown here either way.
    customer.set_id(ids.customers_id);
    show_customer_instructions();

    // The column is NOT NULL in the shop's schema; an older row without a value is no retail sale.
    const bool retail = !ids.orders_row.empty() && !ids.orders_row[0]["retail_sale"].is_null() &&
                        ids.orders_row[0]["retail_sale"].as<bool>();
    retailsale.set_default_state(retail);

    // From here on the order's own columns replace what customer_changed may have copied from the
    // customer record, so the stored terms and ship via win over the customer's usual ones.
    shipto.set_default_text(column_text(ids, "ship_to", ""));
    po.set_default_text(column_text(ids, "purchase_order", ""));
    via.set_saved_text(column_text(ids, "ship_via", ""));
    terms.set_saved_text(column_text(ids, "credit_terms", ""));
    measurements.set_saved_text(column_text(ids, "measurements", "auto-detect"));
    special2.set_default_text(column_text(ids, "special_instructions", order_instructions_placeholder));

    // Read from the box just filled, so this has to follow the measurements line; a NULL column
    // has become "auto-detect", which is mode 0.
    editor.measurements = get_measurements_mode();

    editor.comment.set_default_text(collapse_whitespace(column_text(ids, "comments", "")));
    // The summary labels copy the picker and the P.O. field, so both must be loaded first.
    // customer_changed later relies on editor.customer holding the name shown before the change.
    editor.customer.set_default_text(customer.getText());
    editor.po.set_default_text(po.getText());

    const std::string special = special2.getText().toStdString();
    // The tab asks for attention only while all five texts are blank; a single one filled in, such
    // as a P.O. number, is enough to clear it. The customer, the retail box and the measurements
    // do not count.
    set_needs_attention(shipto.getText() == ship_to_placeholder && po.getText() == po_placeholder &&
                        via.getText() == via_placeholder && terms.getText() == terms_placeholder &&
                        (special.empty() || special == order_instructions_placeholder));
    copy2.setVisible(has_order_instructions());
}

void KV::CustomerTab::save_order(DBT&) {}

void KV::CustomerTab::save_order(ColumnMap& columns)
{
    // The editor's id is updated along with the column, so code that reads order_ids afterwards
    // sees the customer being saved.
    editor.order_ids.customers_id = customer.get_current_id();

    const std::uint64_t id = customer.get_current_id();
    const juce::String special = special2.getText();
    columns["customers_id"] = id_column_value(id);
    columns["retail_sale"] = retailsale.get_state() ? "TRUE" : "FALSE";
    columns["ship_to"] = shipto.getText().toStdString();
    columns["purchase_order"] = po.getText().toStdString();
    columns["ship_via"] = via.getText().toStdString();
    columns["credit_terms"] = terms.getText().toStdString();
    columns["measurements"] = measurements.getText().toStdString();
    columns["comments"] = collapse_whitespace(editor.comment.getText().toStdString());
    // The placeholder is display text and is stored as an empty string. That column is then not
    // NULL on the next load, so column_text returns "" and not its fallback, which is why
    // load_order tests for both.
    columns["special_instructions"] = special == order_instructions_placeholder ? std::string() : special.toStdString();
}

void KV::CustomerTab::refresh_order()
{
    editor.customer.set_default_text(customer.getText());
    editor.po.set_default_text(po.getText());
    // Committing makes the shown values the saved ones that comboBoxChanged and buttonClicked
    // compare with; a field left out here would still count as changed after the save.
    editor.comment.commit_text();
    customer.commit();
    retailsale.commit_state();
    shipto.commit_text();
    po.commit_text();
    via.commit_text();
    terms.commit_text();
    measurements.commit_text();
    special1.commit_text();
    special2.commit_text();
    for (auto* field : {&via, &terms, &measurements})
        field->update_appearance();
    retailsale.update_appearance();
}

void KV::CustomerTab::rebuild_invoice(DBT& transaction, std::uint64_t invoice_id, bool)
{
    // The writer is built anew from the widgets for this one call, so a customer or terms not yet
    // saved already count. The last two members are both strings: swapping ship via and terms
    // would compile and give wrong fees and discounts.
    CustomerInvoiceRows({editor.order_ids.id, customer.get_current_id(), via.getText().toStdString(),
                         terms.getText().toStdString()})
        .rebuild_invoice(transaction, invoice_id);
}

void KV::CustomerTab::add_discount_record(DBT& transaction, std::uint64_t invoice_id)
{
    // Works on the goods rows below 'discount', so those must be written before this is called.
    CustomerInvoiceRows({editor.order_ids.id, customer.get_current_id(), via.getText().toStdString(),
                         terms.getText().toStdString()})
        .add_discount_record(transaction, invoice_id);
}

void KV::CustomerTab::add_packaging_fee_record(DBT& transaction, std::uint64_t invoice_id)
{
    // The fee takes the discount into account, so it comes after add_discount_record.
    CustomerInvoiceRows({editor.order_ids.id, customer.get_current_id(), via.getText().toStdString(),
                         terms.getText().toStdString()})
        .add_packaging_fee_record(transaction, invoice_id);
}

void KV::CustomerTab::add_subtotal_record(DBT& transaction, std::uint64_t invoice_id)
{
    // Sums the rows present at the time of the call; discount and packaging rows must already be
    // there, or they are missing from the subtotal.
    CustomerInvoiceRows({editor.order_ids.id, customer.get_current_id(), via.getText().toStdString(),
                         terms.getText().toStdString()})
        .add_subtotal_record(transaction, invoice_id);
}

void KV::CustomerTab::add_tax_records(DBT& transaction, std::uint64_t invoice_id)
{
    // Comes last, because the taxes are computed from the subtotal.
    CustomerInvoiceRows({editor.order_ids.id, customer.get_current_id(), via.getText().toStdString(),
                         terms.getText().toStdString()})
        .add_tax_records(transaction, invoice_id);
}

int KV::CustomerTab::get_measurements_mode() const
{
    return measurements_from_text(measurements.getText().toStdString());
}

bool KV::CustomerTab::has_order_instructions() const
{
    const juce::String text = special2.getText();
    return text.isNotEmpty() && text != order_instructions_placeholder;
}

void KV::CustomerTab::customer_changed()
{
    // The old name must be read before editor.customer is overwritten below; otherwise the test on
    // ship to would compare with the new name.
    const juce::String previous = editor.customer.getText();
    const juce::String name = customer.getText();
    const juce::String ship_to = shipto.getText();

    editor.customer.set_text(name);
    // A ship to that merely repeated the old customer follows the change, while an address typed
    // by hand stays. For example, "A Ltd" becomes "B Ltd" when the customer does, but "Rear dock"
    // is kept.
    if (ship_to == previous || ship_to == ship_to_placeholder || ship_to.isEmpty())
        shipto.set_text(name);

    const CustomerRec record = customer_record(customer.get_current_id());
    // Unlike ship to, terms and ship via are replaced even when they were typed by hand.
    terms.set_text(record.credit_terms_name);
    via.set_text(record.shipping_type_name);

    show_customer_instructions();

    // The box is only ever ticked here: moving on to a customer without "retail" in the name
    // leaves it as it was.
    if (contains_retail(name))
        retailsale.set_state(true);
}

void KV::CustomerTab::show_customer_instructions()
{
    const std::string comment = customer_record(customer.get_current_id()).customer_comment;
    // The cached comment is UTF-8, and juce::String would take a bare char pointer as ASCII, so
    // accented letters need the explicit conversion.
    special1.set_default_text(comment.empty() ? juce::String(customer_instructions_placeholder)
                                              : juce::String::fromUTF8(comment.c_str()));
    copy1.setVisible(!comment.empty());
}

void KV::CustomerTab::labelTextChanged(juce::Label* label)
{
    if (label == &customer)
        customer_changed();
    else if (label == &po)
        editor.po.set_text(po.getText());
    else if (label == &special2)
        copy2.setVisible(has_order_instructions());
    else if (label != &shipto)
        return;
    set_modified_and_attention(true, false);
}

void KV::CustomerTab::comboBoxChanged(juce::ComboBox*)
{
    // The texts are compared because a change message alone does not prove an edit: filling a box
    // can send one too. Going back to the saved text does not take the modified mark away.
    for (const DropDown* box : {&via, &terms, &measurements})
        if (box->getText() != box->get_saved_text())
        {
            set_modified(true);
            break;
        }
    editor.measurements = get_measurements_mode();
}

void KV::CustomerTab::buttonClicked(juce::Button* button)
{
    if (retailsale.get_state() != retailsale.get_saved_state())
        set_modified(true);

    juce::String text;
    // The placeholder is never copied; text stays empty then, and the comment is left alone.
    if (button == &copy1 && special1.getText() != customer_instructions_placeholder)
        text = special1.getText();
    else if (button == &copy2 && special2.getText() != order_instructions_placeholder)
        text = special2.getText();
    if (text.isNotEmpty())
    {
        // The instructions go in front of the existing comment: "Call first" and "Rush" give "Call
        // first", a line break, then "Rush". A second click adds them again.
        editor.comment.set_text(text + "\r\n" + editor.comment.getText());
        set_modified(true);
    }
}

void KV::CustomerTab::textEditorTextChanged(juce::TextEditor& text_editor)
{
    const std::string wanted = text_editor.getText().toStdString();
    if (wanted.empty())
        return;
    // Runs as the user types; 0 means no match, and the picker then keeps its customer. A match
    // goes through set_id, so the fields that depend on the customer can follow.
    const std::uint64_t id = find_customer_id(wanted);
    if (id != 0)
        customer.set_id(id);
}

void KV::CustomerTab::textEditorFocusLost(juce::TextEditor& text_editor)
{
    // Clears the look-up without a change message; the customer it found stays in the picker.
    text_editor.setText({}, false);
}

void KV::CustomerTab::timerCallback()
{
    // From full opacity, 0.02 a tick takes about fifty ticks, some 13 seconds.
    const float alpha = egg.getAlpha() - fade_step;
    if (alpha > 0.0f)
    {
        egg.setAlpha(alpha);
        return;
    }
    stopTimer();
    // The picture is a member, so it is only taken off the canvas here, not deleted.
    canvas.removeChildComponent(&egg);
}
