#pragma once
#include <optional>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "DetailFields.h"
#include "KVLineCheck.h"
#include "OrderEditor.h"
#include "TextLabel.h"

namespace KV
{
    class ProductGroup;

    /// One line of a product group: caption and editable labels in one widget row, the line's summary
    /// lines under them. The shared part: the details menu (right click or CTRL+Return), the summary
    /// painting and sizing, and what a label change does to the tab. Each product derives its row
    /// with its record, labels and rules. Made by its group; owned by it. Message thread only.
    class ProductRow : public juce::Component, public juce::KeyListener, public juce::Label::Listener
    {
    public:
        /// A row of `width` pixels (the product's W) inside `group`, added to the group and visible.
        ProductRow(OrderEditor& order, ProductGroup& group, int width);
        ~ProductRow() override;

        /// Opens the first editable label's editor (the quantity) with its text selected and focused.
        virtual void focus_first_label();
        /// Opens the editor of the field `index` of line_fields (the first when there is no such field)
        /// with its text selected and focused: where a refused line is mended.
        void focus_field(std::size_t index);
        /// The menu of the line's custom details, at the row's last editable label.
        virtual void show_details_menu();
        /// The product's rule of a complete line.
        virtual bool is_complete() = 0;
        /// The line's editable fields as a save's check reads them, in the row's order.
        virtual std::vector<LineField> line_fields() = 0;
        /// The line's stored lengths as pricing takes them, its group's first.
        virtual std::vector<double> line_sizes() = 0;
        /// The line's quantity as a save writes it.
        virtual std::int32_t line_quantity() const = 0;
        /// What the line lacks outside its fields before it can be written ("a box height above
        /// 1/4\"", a group size within its range: ProductGroup::size_missing); empty when nothing.
        virtual std::string line_missing();
        /// The texts typed into the line's custom details that their fields did not take; null when
        /// the line has no custom details.
        virtual const RefusedTexts* refused_details() const { return nullptr; }
        /// The refusal of a text typed into the line's custom details that their fields did not
        /// take (first_refusal of refused_details); empty when there is none.
        std::string line_refusal();
        /// Opens the line's custom details on the field of the refusal line_refusal names: where it
        /// is mended.
        void edit_refused_details();
        /// What a save does with the line (KV::line_state of its fields; the group's size counts as one
        /// of its stored values).
        LineState line_state();
        /// Not complete, and not a stored line that still shows its stored values: a line still to be
        /// typed, which the add-row action focuses and the erase action erases.
        bool is_unfinished();
        /// A save writes the line: complete, or stored outside the typing limits and unchanged.
        bool is_written();
        /// Every editable label's shown text becomes its saved text.
        virtual void refresh();
        /// Rebuilds `summary_lines` from build_summary and sizes the row to hold them.
        virtual void update_summary();

        /// What the details menu does for item 1 (edit the custom details) or 2 (clear them) after it
        /// closed; any other value changes nothing.
        void details_menu_chosen(int choice);

        /// Closes the labels' open editors, keeping what was typed: a group's key may act on the row
        /// while the user is still typing in it.
        void close_editors();
        /// What "remove all" does to the row: the quantity label shows 0, as a change that the line
        /// takes, so that the row is no longer complete.
        void set_quantity_zero();

        /// Whether the line has custom details.
        virtual bool has_custom_details() const = 0;

        void paint(juce::Graphics& g) override;
        /// A right click outside the labels' open editors opens the details menu.
        void mouseDown(const juce::MouseEvent& event) override;
        using juce::Component::keyPressed;
        /// CTRL+Return opens the details menu.
        bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;

        ProductGroup& get_group() { return group; }
        /// The dimension of the row's group.
        double group_dimension() const;

        /// The lines under the labels, as update_summary built them.
        std::vector<std::string> summary_lines;
        /// The group dimension the stored line itself holds (a group holds every line within 1/48 inch
        /// of its dimension); none for a line the user added.
        std::optional<double> stored_dimension_mm;

    protected:
        /// The row's editable labels in order: the first is the quantity, the last the one at which
        /// the menu and the detail editor open.
        virtual std::vector<TextLabel*> editable_labels() = 0;
        /// The summary lines of the line as it stands.
        virtual std::vector<std::string> build_summary() = 0;
        /// Item 1 of the menu: gives a line without details its first detail values, shows the
        /// product's detail editor (run_call_out) and flags the line as having details.
        virtual void edit_custom_details() = 0;
        /// Item 2: the line keeps its detail values but no longer has custom details.
        virtual void clear_custom_details() = 0;
        /// Adds each editable label as a child listened to: label changes, keys and mouse presses.
        void listen_to_labels();
        /// Shows `content` in a modal call-out box at the last editable label, in the program's look;
        /// opened by edit_refused_details, with the refused field open.
        void run_call_out(juce::Component& content);
        /// The tab is marked modified (a label change or a menu choice).
        void mark_modified();

        OrderEditor& order;
        ProductGroup& group;
        const int row_width;

    private:
        /// While edit_refused_details opens the custom details.
        bool at_refused_field = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ProductRow)
    };
}
