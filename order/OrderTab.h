#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "BaseTab.h"
#include "EditLabel.h"
#include "TextLabel.h"

namespace KV
{
    class OrderComponent;

    /// The order tab ("order", the first tab of a stored order): the order's invoice number, cloning
    /// the order into a new one (optionally shipping together with it), and the group of orders linked
    /// to ship together, one button per member: the open order's own button unlinks it, the others
    /// open their order. Every action commits at once in a transaction of its own with its history
    /// rows, once the editor's write check (OrderComponent::may_write) lets it; the tab writes nothing when the order is saved and never shows changes. Failures are
    /// reported once and leave the click handler. Message thread only.
    class OrderTab : public BaseTab,
                     public juce::Button::Listener,
                     public juce::Label::Listener,
                     public juce::TextEditor::Listener
    {
    public:
        explicit OrderTab(OrderComponent& owner);
        ~OrderTab() override;

        /// Shows the invoice number of the editor's kept order row and the link group of the order.
        void load_order(std::uint64_t order_id) override;
        void save_order(DBT&) override {}
        void save_order(ColumnMap&) override {}
        void refresh_order() override {}

        /// Enables the link button only while the order number field names another existing order.
        virtual void check_link_order_number();

        /// Runs the clicked button's action, then shows the tab afresh, or opens the clicked member's
        /// order.
        void buttonClicked(juce::Button* button) override;
        void labelTextChanged(juce::Label* label) override;
        /// Follows every keystroke in the order number field's editor.
        void editorShown(juce::Label* label, juce::TextEditor& editor) override;
        void textEditorTextChanged(juce::TextEditor& editor) override;

        /// The order id a member button stands for (0 for any other button).
        std::uint64_t member_order_id(const juce::Button* button) const;

        // The children, in construction order.
        TextLabel note;
        TextLabel invoice_number_caption;
        TextLabel invoice_number;
        juce::TextButton clone_button;
        juce::TextButton clone_and_ship_button;
        TextLabel linked_caption;
        EditLabel order_number;
        juce::TextButton link_button;
        /// One button per member of the order's link group, in order id order; remade at every load.
        std::vector<std::unique_ptr<juce::TextButton>> member_buttons;

    private:
        /// Copies the order as last loaded into a new order; its id, or 0 when the write was refused.
        std::uint64_t clone_order();
        /// Puts the new order `clone_id` into the open order's group (a new group of the two when it has
        /// none).
        void ship_together(std::uint64_t clone_id);
        /// Links the open order with the order `other_id` (joining its group, or a new group of the two).
        void link_to(std::uint64_t other_id);
        /// Within a link write holding both orders' rows: puts the open order `id` and the order
        /// `other_id` into one link group as link_join says. False when they already were in one
        /// (another program linked them meanwhile): nothing written.
        bool join_link_groups(DBT& transaction, std::uint64_t id, std::uint64_t other_id);
        /// Takes the open order out of its group, asking first when the group has other members.
        void unlink(juce::Button& button);
        void delete_member_buttons();
        void handle_click(juce::Button* button);

        OrderComponent& editor;
        /// The order id of each member button, in the same order.
        std::vector<std::uint64_t> member_ids;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OrderTab)
    };
}
