#pragma once
#include <cstdint>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "BaseTab.h"
#include "Checkbox.h"
#include "DropDown.h"
#include "EditLabel.h"
#include "EditLabelMultiLine.h"
#include "FieldEditor.h"
#include "LabelCustomer.h"

namespace KV
{
    class OrderComponent;

    /// The customer tab: who the order is for and how it ships. The customer picker with a quick name
    /// look-up, the retail-sale flag, ship to, P.O., ship via and terms, the order's length display
    /// choice, the customer's and the order's special instructions with buttons that copy them into the
    /// order's comment, and a seasonal picture that fades away. It keeps the editor's summary fields
    /// customer and po and the comment in step, and sets the editor's length display mode the moment
    /// the choice changes. Its data are columns of the order row. It also writes the customer rows of
    /// the invoice (CustomerInvoiceRows over what it shows). Message thread only.
    class CustomerTab : public BaseTab,
                        public juce::Label::Listener,
                        public juce::ComboBox::Listener,
                        public juce::Button::Listener,
                        public juce::TextEditor::Listener,
                        private juce::Timer
    {
    public:
        static constexpr const char* ship_to_placeholder = "SHIP TO";
        static constexpr const char* po_placeholder = "P.O. #";
        static constexpr const char* via_placeholder = "VIA";
        static constexpr const char* terms_placeholder = "TERMS";
        static constexpr const char* customer_instructions_placeholder = "No special instructions for this customer.";
        static constexpr const char* order_instructions_placeholder = "No special instructions for this order.";

        explicit CustomerTab(OrderComponent& owner);
        ~CustomerTab() override;

        /// Fills the tab from the editor's order row (a new order's missing row reads as all NULL).
        void load_order(std::uint64_t order_id) override;
        /// Nothing: every value of the tab is a column of the order row.
        void save_order(DBT& transaction) override;
        /// Sets the editor's customer id to the picker's, then adds the tab's columns as plain texts.
        void save_order(ColumnMap& columns) override;
        /// Commits every field and the summary fields after a save.
        void refresh_order() override;
        /// The discount, packaging, subtotal and tax rows that are not kept by hand, written again.
        void rebuild_invoice(DBT& transaction, std::uint64_t invoice_id, bool retail_sale) override;

        void add_discount_record(DBT& transaction, std::uint64_t invoice_id);
        void add_packaging_fee_record(DBT& transaction, std::uint64_t invoice_id);
        void add_subtotal_record(DBT& transaction, std::uint64_t invoice_id);
        void add_tax_records(DBT& transaction, std::uint64_t invoice_id);

        /// The display mode of the measurements choice: 2 for "display imperial", 1 for "display
        /// metric", else 0 (auto-detect).
        int get_measurements_mode() const;

        void labelTextChanged(juce::Label* label) override;
        void comboBoxChanged(juce::ComboBox* box) override;
        void buttonClicked(juce::Button* button) override;
        void textEditorTextChanged(juce::TextEditor& editor) override;
        void textEditorFocusLost(juce::TextEditor& editor) override;

        // The children, in construction order.
        FieldEditor cust_lookup;
        LabelCustomer customer;
        Checkbox retailsale;
        EditLabel shipto;
        EditLabel po;
        DropDown via;
        DropDown terms;
        juce::Label measure;
        DropDown measurements;
        EditLabelMultiLine special1;
        juce::ImageButton copy1;
        EditLabelMultiLine special2;
        juce::ImageButton copy2;
        juce::ImageComponent egg;

    private:
        void timerCallback() override;
        /// The picker shows another customer: summary field, ship to, terms, ship via, the customer's
        /// instructions and the retail-sale box follow it.
        void customer_changed();
        /// Shows the special instructions of the picker's customer (a placeholder when there are none)
        /// and whether they can be copied.
        void show_customer_instructions();
        /// The order's special instructions are worth copying: not empty and not the placeholder.
        bool has_order_instructions() const;

        OrderComponent& editor;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CustomerTab)
    };
}
