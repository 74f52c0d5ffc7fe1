#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "Checkbox.h"
#include "DropDown.h"
#include "EditLabel.h"
#include "PriceLabel.h"
#include "QuantityLabel.h"
#include "VtlMoney.h"

namespace KV
{
    class DBT;

    /// The cost the row editor shows for its fields: $0.00 for a deleted row; (unit price + adjustment
    /// per unit) × quantity + adjustment for a positive quantity or a unit price that is not zero
    /// (a quantity of 0 at $10.00 costs the adjustment); the adjustment for a row of quantity 0 and
    /// unit price $0.00 whose adjustment is not zero (a row that carries only an amount). Nothing in
    /// every other case: the cost field then keeps what it shows. Never throws.
    std::optional<Vtl::Money> invoice_editor_cost(bool deleted, double quantity, const Vtl::Money& unit_price,
                                                  const Vtl::Money& adjustment_per_unit,
                                                  const Vtl::Money& adjustment);

    /// Everything the row editor writes back into one kelvane.invoice_records row.
    struct InvoiceRecordEdit
    {
        std::uint64_t id = 0;
        bool deleted = false;
        std::string type;
        std::string description;
        std::string additional_notes;
        double quantity = 0.0;
        std::string quantity_text;
        double unit_price = 0.0;
        std::string unit_text;
        double adjustment_per_unit = 0.0;
        double adjustment = 0.0;
        double cost = 0.0;
    };

    /// The UPDATE that saves an edited row and marks it as edited by hand, with the client address, the
    /// time and `user`: the texts through `escape` (which must escape for use between single quotes),
    /// the numbers in fixed notation with six decimals. Never throws but for `escape`.
    std::string invoice_record_update_sql(const InvoiceRecordEdit& edit, const std::string& user,
                                          const std::function<std::string(const std::string&)>& escape);

    /// The small form in which staff change one invoice row by hand, shown in a call-out box by the
    /// invoice tab. It reads the row itself, recomputes the cost while the amounts change and writes
    /// every editable column back in one statement on "save", which closes the box; "cancel" closes it
    /// without writing. Message thread only.
    class InvoiceRecordEditor : public juce::GroupComponent,
                                public juce::Label::Listener,
                                public juce::Button::Listener
    {
    public:
        /// Reads the row types and the row `row_id` through KV::database_access. A failed read (a row
        /// that no longer exists included) has been reported by the database layer and leaves the
        /// constructor as a Vtl::Exception.
        explicit InvoiceRecordEditor(std::uint64_t row_id);
        ~InvoiceRecordEditor() override;

        /// Any of the quantity, quantity text, unit price, unit text and the two adjustment fields
        /// changed: the cost is computed again.
        void labelTextChanged(juce::Label* label) override;
        /// "save", "cancel" and the "row is deleted" box.
        void buttonClicked(juce::Button* button) override;

        /// The cost from the current fields (invoice_editor_cost) into the cost field; nothing when the
        /// rule gives nothing or an amount field holds text that is no amount.
        void recompute_cost();
        /// What the fields hold now.
        InvoiceRecordEdit current_edit();
        /// Writes the row; true when it was written and the box closes. An amount field holding text
        /// that is no amount is named in a box "Invoice record not saved" and nothing is written. A
        /// failure is logged and told in a box. Either way the editor stays open with the user's input
        /// (false); so does a write that `write_check` refuses.
        bool save();

        /// When set, asked right before the row is written: false (the check has told the user why)
        /// writes nothing.
        std::function<bool()> write_check;
        /// When set, the row is written through it: in a transaction whose first statement checks the
        /// order's lock again; false (refused, the user told) writes nothing. Unset: in a transaction
        /// of its own.
        std::function<bool(const std::string& name, const std::function<void(DBT&)>& write)> write_at_once;

        const std::uint64_t row_id;

        juce::Label lid{{}, "database id"};
        juce::Label id;
        juce::Label ltimestamp{{}, "timestamp"};
        juce::Label timestamp;
        juce::Label lusername{{}, "username"};
        juce::Label username;
        juce::Label ldeleted{{}, "row is deleted"};
        Checkbox deleted;
        juce::Label ltype{{}, "record type"};
        DropDown type;
        juce::Label ldescription{{}, "description"};
        EditLabel description;
        juce::Label lnotes{{}, "notes"};
        EditLabel notes;
        juce::Label lquantity{{}, "quantity"};
        QuantityLabel quantity;
        EditLabel quantity_text;
        juce::Label lunit_price{{}, "unit price"};
        PriceLabel unit_price;
        EditLabel unit_text;
        juce::Label ladjustment_per_unit{{}, "adjustment / unit"};
        PriceLabel adjustment_per_unit;
        juce::Label ladjustment{{}, "adjustment"};
        PriceLabel adjustment;
        juce::Label lcost{{}, "cost"};
        PriceLabel cost;
        juce::TextButton pbsave{"save"};
        juce::TextButton pbcancel{"cancel"};

    private:
        /// Closes the call-out box holding the editor, when there is one.
        void close();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(InvoiceRecordEditor)
    };
}
