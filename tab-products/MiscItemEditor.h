#pragma once
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "EditLabel.h"
#include "KVOrderRecords.h"
#include "LabelMiscItem.h"
#include "PriceLabel.h"
#include "QuantityLabel.h"

namespace KV
{
    /// The form of one line of the miscellaneous items tab, shown by the tab in a modal call-out box.
    /// It works on the line in the tab's memory: "ok" writes its fields into the line and closes the
    /// box, "cancel" closes it and leaves the line alone. While the user types it keeps the cost at
    /// unit price × quantity, marks a cost that disagrees in red (still accepted), shows the category
    /// of the chosen item and makes the quantity text singular or plural with the quantity. Return in a
    /// field presses "ok". Nothing reaches the database from here. Message thread only.
    class MiscItemEditor : public juce::GroupComponent,
                           public juce::Label::Listener,
                           public juce::Button::Listener,
                           public juce::KeyListener
    {
    public:
        /// The cost field: red while its amount disagrees with unit price × quantity, else the usual
        /// glow of a changed field.
        class CostLabel : public PriceLabel
        {
        public:
            CostLabel() = default;
            void update_appearance() override;
            /// Whether the amount disagrees; the appearance follows at once.
            void set_disagrees(bool flag);
            bool get_disagrees() const { return disagrees; }

        private:
            bool disagrees = false;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CostLabel)
        };

        /// The editor of `line`, which must outlive it. Fills the fields from the line (the item's
        /// category from the lookup caches) and checks the cost at once.
        explicit MiscItemEditor(MiscOrderRec& line);
        ~MiscItemEditor() override;

        /// The change handler: the cost recomputed (unless the cost itself was typed), the category of a
        /// newly chosen item, the quantity text of a changed quantity, the cost's glow. Null: no field.
        void labelTextChanged(juce::Label* changed) override;
        /// "ok" (accept) and "cancel" (close).
        void buttonClicked(juce::Button* button) override;
        /// Hears the keys of a field's open editor.
        void editorShown(juce::Label* label, juce::TextEditor& editor) override;
        using juce::Component::keyPressed;
        /// Return in a field presses "ok": the field takes its text (the cost follows), then accept.
        bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;

        /// Writes the fields into the line and closes the call-out; true when written. A line without
        /// an item (the picker shows "<none>") cannot be stored: the user is told so and the editor
        /// stays open, the line unchanged (false).
        bool accept();
        /// Closes the call-out box holding the editor, when there is one.
        void close();

        MiscOrderRec& line;

        juce::Label lid{{}, "database id"};
        juce::Label id;
        juce::Label lcategory{{}, "category"};
        juce::Label category;
        juce::Label ldescription{{}, "description"};
        LabelMiscItem item;
        juce::Label lnotes{{}, "notes"};
        EditLabel notes;
        juce::Label lquantity{{}, "quantity"};
        QuantityLabel quantity;
        EditLabel quantity_text;
        juce::Label lunit_price{{}, "unit price"};
        PriceLabel unit_price;
        EditLabel unit_text;
        juce::Label lcost{{}, "cost"};
        CostLabel cost;
        juce::TextButton pbok{"ok"};
        juce::TextButton pbcancel{"cancel"};

    private:
        /// The fields the editor listens to.
        std::vector<juce::Label*> listened();

        /// The quantity the quantity text belongs to: the one the field showed when it opened, then the
        /// last one the text was made for.
        double text_quantity = 0.0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MiscItemEditor)
    };
}
