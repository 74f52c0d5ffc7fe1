#pragma once
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "GroupBase.h"
#include "ImagePushbutton.h"
#include "OrderEditor.h"
#include "ProductPattern.h"
#include "ProductRow.h"

namespace KV
{
    class ProductTab;

    /// The box of one first dimension (a box height, a butcher-block width…) inside a product tab: its
    /// title is the dimension, it holds the rows of that dimension, an add-row button (CTRL+W) and an
    /// erase button (CTRL+E). A click on the title edits the dimension. Each product derives its group
    /// to make its rows and to give its row order. Made by its tab (add_group); owned by it. Message
    /// thread only.
    class ProductGroup : public GroupBase,
                         public juce::GroupComponent,
                         public juce::Button::Listener,
                         public juce::KeyListener
    {
    public:
        /// A group of `dimension_mm` (0: just added) of `tab`; logs its making and lays out.
        ProductGroup(OrderEditor& order, ProductTab& tab, double dimension_mm);
        /// Deletes the rows, then the buttons.
        ~ProductGroup() override;

        /// When no row is unfinished (ProductRow::is_unfinished), or there is none, adds a row at once
        /// (add_row).
        void ensure_empty_row() override;
        /// Sorts the rows stably by row_before, places them and the buttons, sizes the group and lays
        /// out the tab.
        virtual void layout_rows();
        /// No row is complete.
        virtual bool is_empty();
        /// Deletes the rows that are not complete, but for stored lines that still show their stored
        /// values (ProductRow::is_unfinished), keeping the others' order, then layout_rows.
        virtual void erase_empty_rows();
        /// Deletes every row that is not complete, stored lines too ("remove all"), keeping the others'
        /// order, then layout_rows.
        void erase_incomplete_rows();
        /// Deletes the rows a save leaves out (every field blank, as a new row shows them), keeping
        /// the others' order, then layout_rows.
        void erase_blank_rows();
        /// Every row's refresh.
        virtual void refresh_rows();
        /// Lets the user type the dimension in a call-out box until it is a length, then
        /// set_dimension_text; Escape, or the text left as it was shown, leaves the dimension exactly
        /// as it was (focus_after_escape).
        virtual void edit_dimension();

        /// The add-row action: the tab modified, a new row at the end, the first unfinished row
        /// (ProductRow::is_unfinished) focused, at the latest the new one, the view scrolled to it.
        void add_row();
        /// The erase action: the empty rows erased, or a group without rows titled "removed" and
        /// disabled.
        void erase();
        /// The end of edit_dimension: the tab modified, the text as the product rewrites it
        /// (accept_dimension_text) becomes the dimension and the title, the first row focused.
        /// Returns the text taken.
        std::string set_dimension_text(const std::string& text);
        /// Gives the focus to the first unfinished row (ProductRow::is_unfinished) after laying the
        /// rows out; null when there is none.
        ProductRow* focus_unfinished_row();
        /// Appends a row made for this group.
        ProductRow& append_row(std::unique_ptr<ProductRow> row);

        void buttonClicked(juce::Button* button) override;
        /// A left click on the title strip of an enabled group edits the dimension.
        void mouseDown(const juce::MouseEvent& event) override;
        using juce::Component::keyPressed;
        /// CTRL+E erases, CTRL+W adds a row, while the group is enabled.
        bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;

        double get_dimension() const { return dimension_mm; }
        /// The sizes the group takes, as the product's lines take their lengths: 1" to 144" unless
        /// the product says otherwise.
        virtual LengthRange size_range() const { return part_length_range; }
        /// What a line of the group lacks while the group's size is outside size_range: "a group
        /// width from 1\" to 144\" (…)"; empty within it.
        std::string size_missing();
        /// The dimension a save writes for `row`: the stored line's own while the group's dimension is
        /// still the one it was made with (a width-and-type group's type alone may have changed), else
        /// the group's.
        double dimension_to_write(const ProductRow& row) const
        {
            return shows_stored_dimension() && row.stored_dimension_mm ? *row.stored_dimension_mm : dimension_mm;
        }
        /// Whether the load would put the lines of `other` into this group: their dimensions within
        /// 1/48 inch. A width-and-type group compares its type too.
        virtual bool holds_lines_of(const ProductGroup& other) const;
        /// The keys go on in this group: on its first unfinished row (ProductRow::is_unfinished), else
        /// on a new row, as CTRL+W adds it.
        void focus_next_line();
        /// The group's size is still the one it was made with: a loaded group's stored size, which its
        /// stored lines count as one of their values. A width-and-type group compares its type too.
        virtual bool shows_stored_size() const { return shows_stored_dimension(); }
        /// The dimension alone is still the one the group was made with.
        bool shows_stored_dimension() const { return is_same_size(dimension_mm, stored_dimension_mm); }
        bool is_removed() const { return removed; }
        ProductTab& get_tab() { return tab; }
        /// The rows in display order.
        const std::vector<std::unique_ptr<ProductRow>>& get_rows() const { return rows; }

        ImagePushbutton add_row_button;
        ImagePushbutton erase_button;

    protected:
        /// A new row of the product's default line with this group's dimension.
        virtual std::unique_ptr<ProductRow> make_row() = 0;
        /// The product's row order: true when a comes before b.
        virtual bool row_before(ProductRow& a, ProductRow& b) = 0;
        /// The product's say on an accepted dimension text; unchanged by default.
        virtual std::string accept_dimension_text(const std::string& text) { return text; }
        /// The dimension's name in the messages of its call-out.
        virtual std::string size_name() const { return "group width"; }
        /// Every row keeps what is typed in its open editors (close_editors).
        void close_row_editors();
        /// After an editor of the dimension was escaped or left unchanged: the first row takes the
        /// focus, else the tab.
        void focus_after_escape();
        /// After the erase action: the first row that is not complete takes the focus, else the last
        /// row, else the tab.
        void focus_after_erase();
        /// The title: title_text, or "removed".
        void update_title();
        /// The title of a group in use: the dimension as the order shows it.
        virtual std::string title_text();

        OrderEditor& order;
        ProductTab& tab;
        double dimension_mm = 0.0;
        /// The dimension the group was made with (0 for a group the user adds).
        const double stored_dimension_mm;
        bool removed = false;
        std::vector<std::unique_ptr<ProductRow>> rows;

    private:
        /// Deletes the rows `doomed` answers true for, keeping the others in order, and lays out again.
        template <typename Doomed>
        void erase_rows_where(Doomed doomed);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ProductGroup)
    };
}
