/*
 * Lets the user edit one stored invoice row in a small form and writes it back with a single
 * UPDATE. The constructor lays out the fields, reads the row and only then starts listening; from
 * there each change of a listened field, or of the delete button, recalculates the cost through
 * invoice_editor_cost. Saving checks the numbers, gathers the fields into an InvoiceRecordEdit,
 * turns that into SQL and runs it in a transaction, either the owner's or its own. The cost
 * calculation and the SQL text are free functions that need neither the form nor a connection.
 */
#include "InvoiceRecordEditor.h"

#include "CallOut.h"
#include "KVDatabaseAccess.h"
#include "KVDialogs.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVLookAndFeel.h"
#include "KVRowFields.h"
#include "PlaceChildren.h"
#include "VtlException.h"
#include "VtlText.h"

// Returns the cost the fields make, or nothing when they give no basis for one, in which case the
// caller keeps the cost it has. For example, quantity 3, unit price 10.00, adjustment per unit
// -1.00 and adjustment 5.00 make (10 - 1) * 3 + 5 = 32.00. A negative quantity with a unit price
// gives a negative product: -2 at 10.00 without adjustments costs -20.00.
std::optional<Vtl::Money> KV::invoice_editor_cost(bool deleted, double quantity, const Vtl::Money& unit_price,
                                                  const Vtl::Money& adjustment_per_unit,
                                                  const Vtl::Money& adjustment)
{
    if (deleted)
        return Vtl::Money(0);
    // A quantity of 0 (or below) with a unit price costs what the fields make, not what the row cost
    // before.
    if (quantity > 0.0 || unit_price.is_non_zero())
        return Vtl::Money(((unit_price + adjustment_per_unit) * quantity + adjustment).to_double());
    // Reached only with a unit price of zero and a quantity not above 0. A flat adjustment alone
    // is then the whole cost; an adjustment per unit has no units to apply to.
    if (quantity == 0.0 && unit_price == Vtl::Money(0) && adjustment.is_non_zero())
        return adjustment;
    // Also the result for a negative quantity without a unit price, whatever the adjustments are.
    return std::nullopt;
}

std::string KV::invoice_record_update_sql(const InvoiceRecordEdit& edit, const std::string& user,
                                          const std::function<std::string(const std::string&)>& escape)
{
    // PostgreSQL evaluates the right-hand sides of an UPDATE against the row as it was, so
    // `manual_delete` and `subtotal` inside the CASE are the stored values, not those set beside
    // them. Deleting a row that cost 120.00 writes subtotal 0 and keeps 120.00 in
    // subtotal_before_delete; saving it again while deleted leaves the 120.00 alone instead of
    // replacing it with 0. Saving it as not deleted clears the kept cost. Texts must pass through
    // `escape`, since they are placed between quotes.
    return "UPDATE kelvane.invoice_records SET ip_address=INET_CLIENT_ADDR(), manual_edit=TRUE, edited=NOW(), "
           "username='" + escape(user) + "', manual_delete='" + (edit.deleted ? "TRUE" : "FALSE")
           + "', invoice_record_type='" + escape(edit.type) + "', description='" + escape(edit.description)
           + "', additional_notes='" + escape(edit.additional_notes) + "', quantity='"
           + double_to_fixed_text(edit.quantity) + "', quantity_text='" + escape(edit.quantity_text)
           + "', unit_price='" + double_to_fixed_text(edit.unit_price) + "', unit_text='" + escape(edit.unit_text)
           + "', adjustment_per_unit='" + double_to_fixed_text(edit.adjustment_per_unit) + "', adjustment='"
           + double_to_fixed_text(edit.adjustment) + "', subtotal='" + double_to_fixed_text(edit.cost)
           // A row deleted here keeps the cost it had, for the restore of "toggle delete".
           + "', subtotal_before_delete="
           + (edit.deleted ? "CASE WHEN manual_delete THEN subtotal_before_delete ELSE subtotal END" : "NULL")
           + " WHERE id=" + std::to_string(edit.id);
}

KV::InvoiceRecordEditor::InvoiceRecordEditor(std::uint64_t row_id_) : row_id(row_id_)
{
    setName("invoice record");
    setText("invoice record");
    // The height follows from the layout below: twelve rows, 30 apart from y = 25, end at 380, and
    // the buttons take 395 to 420. Another row needs 30 more.
    setSize(350, 440);

    for (auto* label : {&id, &timestamp, &username})
        label->setColour(juce::Label::outlineColourId, juce::Colours::black);

    // The letter in each entry names its box for the expressions of later entries, so an entry may
    // only move if the boxes it refers to still stand above it. P, for example, is 90 wide from
    // B's left edge, and Q fills what remains up to B's right edge.
    place_children(*this, {
        {lid, "A", "10\t\t\t, 25\t\t\t, left+140\t\t\t, top+25", ""},
        {id, "B", "A.right + 5, A.top\t\t\t, parent.right-30\t, top+25", ""},
        {ltimestamp, "C", "A.left, A.bottom + 5, A.right, top+25", ""},
        {timestamp, "D", "B.left, B.bottom + 5, B.right, top+25", ""},
        {lusername, "E", "A.left, C.bottom + 5, A.right, top+25", ""},
        {username, "F", "B.left, D.bottom + 5, B.right, top+25", ""},
        {ldeleted, "G", "A.left, E.bottom + 5, A.right, top+25", ""},
        {deleted, "H", "B.left, F.bottom + 5, B.right, top+25", ""},
        {ltype, "I", "A.left, G.bottom + 5, A.right, top+25", ""},
        {type, "J", "B.left, H.bottom + 5, B.right, top+25", ""},
        {ldescription, "K", "A.left, I.bottom + 5, A.right, top+25", ""},
        {description, "L", "B.left, J.bottom + 5, B.right, top+25", ""},
        {lnotes, "M", "A.left, K.bottom + 5, A.right, top+25", ""},
        {notes, "N", "B.left, L.bottom + 5, B.right, top+25", ""},
        {lquantity, "O", "A.left, M.bottom + 5, A.right, top+25", ""},
        {quantity, "P", "B.left, N.bottom + 5, left+90, top+25", ""},
        {quantity_text, "Q", "P.right + 5, P.top, B.right, top+25", ""},
        {lunit_price, "R", "A.left, O.bottom + 5, A.right, top+25", ""},
        {unit_price, "S", "P.left, P.bottom + 5, P.right, top+25", ""},
        {unit_text, "T", "Q.left, S.top, B.right, top+25", ""},
        {ladjustment_per_unit, "U", "A.left, R.bottom + 5, A.right, top+25", ""},
        {adjustment_per_unit, "V", "B.left, S.bottom + 5, B.right, top+25", ""},
        {ladjustment, "W", "A.left, U.bottom + 5, A.right, top+25", ""},
        {adjustment, "X", "B.left, V.bottom + 5, B.right, top+25", ""},
        {lcost, "Y", "A.left, W.bottom + 5, A.right, top+25", ""},
        {cost, "Z", "B.left, X.bottom + 5, B.right, top+25", ""},
        {pbsave, "AA", "A.left + 5, Y.bottom + 15, left+75, top+25", ""},
        {pbcancel, "AB", "B.right - 80, Z.bottom + 15, left+75, top+25", ""},
    });

    // Thrown from the constructor, so no editor comes into being and its destructor does not run;
    // no listener has been added by then.
    if (database_access == nullptr)
        throw Vtl::Exception(VTL_HERE, "There is no database connection to read the invoice record from.");
    // The choices come from the database's enum itself, one row per value, so the box offers just
    // what the column accepts. They are filled in before the row's own type is set below.
    const auto types =
        database_access->exec("SELECT UNNEST(ENUM_RANGE(NULL::kelvane.invoice_record_type)) AS type_name", "");
    std::vector<std::string> names;
    for (const auto& row : types)
        names.push_back(row_fields::text(row, "type_name"));
    add_combobox_items(type, names);

    const auto result =
        database_access->exec1("SELECT * FROM kelvane.invoice_records WHERE id=" + std::to_string(row_id), "");
    const auto& row = result[0];
    id.setText(row_fields::text(row, "id"), juce::dontSendNotification);
    timestamp.setText(trim_timestamp(row_fields::text(row, "edited")), juce::dontSendNotification);
    username.setText(row_fields::text(row, "username"), juce::dontSendNotification);
    deleted.set_default_state(row_fields::required<bool>(row, "manual_delete"));
    type.set_saved_text(row_fields::text(row, "invoice_record_type"));
    description.set_default_text(row_fields::text(row, "description"));
    notes.set_default_text(row_fields::text(row, "additional_notes"));
    quantity.allow_decimals();
    // The limits are symmetric because a quantity may be negative, and they are set before the
    // stored quantity goes in.
    quantity.set_limits(-QuantityLabel::decimal_limit, QuantityLabel::decimal_limit);
    quantity.set_default_value(row_fields::required<double>(row, "quantity"));
    quantity_text.set_default_text(row_fields::text(row, "quantity_text"));
    unit_price.set_default_value(row_fields::money(row, "unit_price").to_double());
    unit_text.set_default_text(row_fields::text(row, "unit_text"));
    adjustment_per_unit.set_default_value(row_fields::money(row, "adjustment_per_unit").to_double());
    adjustment.set_default_value(row_fields::money(row, "adjustment").to_double());
    cost.set_default_value(row_fields::money(row, "subtotal").to_double());

    // Listening starts after the fields are filled, so loading does not recalculate: the stored
    // cost is shown even where the formula would give another. `cost` itself is not listened to,
    // so a cost typed by hand stands until one of these fields or the delete button changes.
    for (juce::Label* label : std::initializer_list<juce::Label*>{&quantity, &quantity_text, &unit_price, &unit_text,
                                                                  &adjustment_per_unit, &adjustment})
        label->addListener(this);
    deleted.addListener(this);
    pbsave.addListener(this);
    pbcancel.addListener(this);
    // The quantity takes the focus once the editor is on screen (its call-out box gives it).
    quantity.setWantsKeyboardFocus(true);
}

KV::InvoiceRecordEditor::~InvoiceRecordEditor()
{
    // Has to name the same fields as the list in the constructor.
    for (juce::Label* label : std::initializer_list<juce::Label*>{&quantity, &quantity_text, &unit_price, &unit_text,
                                                                  &adjustment_per_unit, &adjustment})
        label->removeListener(this);
    deleted.removeListener(this);
    pbsave.removeListener(this);
    pbcancel.removeListener(this);
}

void KV::InvoiceRecordEditor::labelTextChanged(juce::Label*)
{
    recompute_cost();
}

void KV::InvoiceRecordEditor::buttonClicked(juce::Button* button)
{
    // The delete button only changes the form: the cost goes to 0 when it is set and is made from
    // the fields again when it is cleared. Nothing reaches the database before the save.
    if (button == &pbsave)
        save();
    else if (button == &pbcancel)
        close();
    else if (button == &deleted)
        recompute_cost();
}

void KV::InvoiceRecordEditor::recompute_cost()
{
    // An amount or quantity that is none stays as typed; the cost is not made from it as if it were 0.
    if (!quantity.is_valid() || !unit_price.holds_amount() || !adjustment_per_unit.holds_amount()
        || !adjustment.holds_amount())
        return;
    const auto computed = invoice_editor_cost(deleted.get_state(), quantity.get_value(),
                                              Vtl::Money(unit_price.get_value()),
                                              Vtl::Money(adjustment_per_unit.get_value()),
                                              Vtl::Money(adjustment.get_value()));
    // With no result the cost field keeps what it shows, so a row without quantity, price and
    // adjustment can carry a cost typed by hand.
    if (computed)
        cost.set_value(computed->to_double());
}

// Reads the fields without checking them; save() calls it only once field_refusals has found
// nothing to refuse. The cost is taken from its field and not calculated again, so a typed cost is
// what gets stored.
KV::InvoiceRecordEdit KV::InvoiceRecordEditor::current_edit()
{
    InvoiceRecordEdit edit;
    edit.id = row_id;
    edit.deleted = deleted.get_state();
    edit.type = type.getText().toStdString();
    edit.description = description.getText().toStdString();
    edit.additional_notes = notes.getText().toStdString();
    edit.quantity = quantity.get_value();
    edit.quantity_text = quantity_text.getText().toStdString();
    edit.unit_price = unit_price.get_value();
    edit.unit_text = unit_text.getText().toStdString();
    edit.adjustment_per_unit = adjustment_per_unit.get_value();
    edit.adjustment = adjustment.get_value();
    edit.cost = cost.get_value();
    return edit;
}

// True only when the row was written, and the editor is then closed. Each refusal or failure
// returns false and leaves the editor open with what was typed.
bool KV::InvoiceRecordEditor::save()
{
    // The inner block turns whatever is thrown into a Vtl::Exception, so that the outer one has a
    // single kind to log and show.
    try
    {
        try
        {
            const auto refused = field_refusals({{lquantity.getText().toStdString(), &quantity},
                                                 {lunit_price.getText().toStdString(), &unit_price},
                                                 {ladjustment_per_unit.getText().toStdString(), &adjustment_per_unit},
                                                 {ladjustment.getText().toStdString(), &adjustment},
                                                 {lcost.getText().toStdString(), &cost}});
            if (!refused.empty())
            {
                show_message_box_async(BoxIcon::warning, "Invoice record not saved", refused);
                return false;
            }
            // Asked only after the numbers have passed. Without a `write_check` the save goes on
            // unasked.
            if (write_check && !write_check())
                return false;
            if (database_access == nullptr)
                throw Vtl::Exception(VTL_HERE, "There is no database connection to save the invoice record in.");
            auto& db = *database_access;
            const auto sql = invoice_record_update_sql(current_edit(), get_user_and_host(),
                                                       [&db](const std::string& text) { return db.esc(text); });
            // Holds `sql` by reference, so it has to be run before this block ends.
            const auto write = [&sql](DBT& transaction) { transaction.exec(sql, ""); };
            // A `write_at_once` that was set brings its own transaction and commit, and its false
            // means nothing was saved. Otherwise the transaction is opened here, and the commit is
            // reached only if the statement did not throw.
            if (write_at_once)
            {
                if (!write_at_once("save invoice record", write))
                    return false;
            }
            else
            {
                DBT transaction(db, "save invoice record");
                write(transaction);
                transaction.commit();
            }
        }
        catch (const Vtl::Exception&)
        {
            // Already the right kind: passed on unchanged, it keeps the place and text it was
            // thrown with.
            throw;
        }
        catch (const pqxx::pqxx_exception& e)
        {
            // libpqxx's errors are std::exceptions as well, so this handler has to stand before
            // the general one to be reached.
            throw Vtl::Exception("KV::InvoiceRecordEditor::buttonClicked", __FILE__, __LINE__, e);
        }
        catch (const std::exception& e)
        {
            throw Vtl::Exception("KV::InvoiceRecordEditor::buttonClicked", __FILE__, __LINE__, e);
        }
        catch (...)
        {
            throw Vtl::Exception("KV::InvoiceRecordEditor::buttonClicked", __FILE__, __LINE__, "unknown exception");
        }
    }
    catch (Vtl::Exception& e)
    {
        // The failure is reported right here, by the log entry and the box, and goes no further
        // up.
        e.needs_reporting = false;
        KV_LOG_ERROR << e.describe();
        show_message_box_async(BoxIcon::warning, "Errors detected.",
                               "Failed to save the invoice record in the database.\r\n\r\nPress F4 to see the log file "
                                   + get_log_filename() + ".");
        return false;
    }
    // Kept outside the try blocks and last: no member is used after the editor has been told to
    // close.
    close();
    return true;
}

void KV::InvoiceRecordEditor::close()
{
    close_call_out(*this, 0);
}
