#pragma once
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "DGroupModel.h"
#include "DRow.h"
#include "GroupBase.h"
#include "ImagePushbutton.h"
#include "MeasurementLabel.h"
#include "OrderEditor.h"

namespace KV
{
    template <typename Rec, typename Detail>
    class DoorAndDrawerBaseTab;

    /// The box of one height inside a shape sub-tab: its title is the height, it holds the rows of
    /// that height and four small buttons (add a row, copy, paste, erase empty rows). The group holds
    /// its plain model (height, removed) and owns its rows. Made by its sub-tab (add_group) and owned
    /// by it. Message thread only.
    template <typename Rec, typename Detail>
    class DGroup : public GroupBase,
                   public juce::GroupComponent,
                   public juce::Button::Listener,
                   public juce::KeyListener
    {
    public:
        using Row = DRow<Rec, Detail>;
        using SubTab = DoorAndDrawerBaseTab<Rec, Detail>;

        /// A group of `height_mm` (0: not set yet) for the sub-tab; lays out its (no) rows at once.
        DGroup(OrderEditor& order, SubTab& sub_tab, double height_mm);
        /// Deletes the rows, then the buttons.
        ~DGroup() override;

        /// When no row is unfinished (Row::is_unfinished; also when there is none), adds a row at once
        /// (add_row); an unfinished row whose width field holds no length at all gets the focus in that
        /// field instead.
        void ensure_empty_row() override;
        /// Orders the rows widest first, places them and the buttons, sizes the group and lays out the
        /// sub-tab again.
        virtual void layout_rows();
        /// True when the height is not set or no row is complete.
        virtual bool is_empty();
        /// Deletes the rows that are not complete, but for stored lines that still show their stored
        /// values (Row::is_unfinished), then layout_rows.
        virtual void erase_empty_rows();
        /// Deletes every row that is not complete, stored lines too ("remove all"), then layout_rows.
        void erase_incomplete_rows();
        /// Deletes the rows a save leaves out (every field blank, as a new row shows them), then
        /// layout_rows.
        void erase_blank_rows();
        /// Every row's refresh.
        virtual void refresh_rows();
        /// Lets the user type a new height in a call-out.
        virtual void edit_dimension();
        /// The keys go on in this group: on its first unfinished row (Row::is_unfinished), else on a
        /// new row, as CTRL+W adds it.
        void focus_next_line();
        /// Some complete row has custom details with mullions.
        virtual bool has_mullions();

        /// Add, Copy, Paste or Erase.
        void buttonClicked(juce::Button* button) override;
        /// A left click on the title strip edits the height.
        void mouseDown(const juce::MouseEvent& event) override;
        /// Copy: the complete rows as clipboard text (KV::group_clipboard_text) on the system clipboard,
        /// and the bubble "Copied N row(s)."
        virtual void copy_rows();
        /// Paste: the rows of the system clipboard's text, and the bubble "Pasted N row(s)." or "No rows
        /// to paste."
        virtual void paste_rows();
        /// What Paste does with `text`: adds its rows (and takes its height while the group has none);
        /// returns the number of rows added, 0 when the text was not a group's.
        int paste_text(const std::string& text);
        /// The end of edit_dimension: a measurement text becomes the group's height.
        void set_height_text(const std::string& text);
        using juce::Component::keyPressed;
        /// CTRL+W adds a row, CTRL+E erases, while the group is enabled.
        bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;

        /// Appends a row made for this group (its component is already inside the group).
        Row& append_row(std::unique_ptr<Row> row);
        /// The height of every row of the group, in mm.
        double get_height() const { return model.height_mm; }
        SubTab& get_sub_tab() { return sub_tab; }
        /// The rows in display order.
        const std::vector<std::unique_ptr<Row>>& get_rows() const { return rows; }
        /// True while the group deletes rows or is itself being deleted: a focus change this causes
        /// must not lay out the rows that are being taken apart.
        bool is_closing() const { return closing || sub_tab.is_closing(); }
        /// The rows' models, in display order.
        std::vector<const DRowModel<Rec>*> row_models() const;

        DGroupModel model;
        ImagePushbutton add_button;
        ImagePushbutton copy_button;
        ImagePushbutton paste_button;
        ImagePushbutton erase_button;

    protected:
        /// The Add action: a new default row of the group's height, focus on the first unfinished row
        /// (Row::is_unfinished), at the latest the new one.
        virtual void add_row();
        /// Lays the rows out and gives the focus to the first unfinished row, scrolled into view;
        /// false when there is none.
        bool focus_unfinished_row();
        /// The Erase action.
        virtual void erase();
        /// The height as the order shows it ("removed" for a removed group).
        void update_title();
        /// Deletes rows that are no longer in `rows`.
        void delete_rows(std::vector<std::unique_ptr<Row>> doomed);

        OrderEditor& order;
        SubTab& sub_tab;
        std::vector<std::unique_ptr<Row>> rows;
        bool closing = false;

    private:
        /// Deletes the rows `doomed` answers true for, keeping the others in order, and lays out again.
        template <typename Doomed>
        void erase_rows_where(Doomed doomed);
        /// After the erase action: the first row that is not complete takes the focus, else the last
        /// row, else the sub-tab.
        void focus_after_erase();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DGroup)
    };
}
