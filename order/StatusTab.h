#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <pqxx/pqxx>

#include "BaseTab.h"
#include "TableLook.h"
#include "EditLabelMultiLine.h"
#include "TextLabel.h"

namespace KV
{
    class OrderComponent;

    /// The status tab ("status"): the order's current status, when it last changed and its status
    /// comment; one toggle per status value to choose the next status, written with the order's save
    /// or at once by "Set status now!" (after the editor's write check, OrderComponent::may_write); and the order's activity on the shop floor, its barcode scans
    /// merged with its status-change history, newest first. The save records a status change in the
    /// order history, draws the order's invoice number the first time the order is saved past
    /// "quote", and, once the save has committed, notes the change on the order's CRM deal when the
    /// CRM settings ask for it. Message thread only.
    class StatusTab : public BaseTab,
                      public juce::TableListBoxModel,
                      public juce::Label::Listener,
                      public juce::Button::Listener
    {
    public:
        /// Sends a note about a status change to the order's CRM deal (deal id, text).
        using NoteSender = std::function<void(std::uint64_t, const std::string&)>;

        explicit StatusTab(OrderComponent& owner);
        ~StatusTab() override;

        /// Reads the status, its change time and comment and the activity of the editor's order.
        void load_order(std::uint64_t order_id) override;
        /// Records a status change (or a new order's first status) and draws the invoice number when due.
        void save_order(DBT& transaction) override;
        /// The status and its change time when it changed, always the comment; collects the CRM note.
        void save_order(ColumnMap& columns) override;
        /// Commits the comment.
        void refresh_order() override;
        /// Also forgets a CRM note collected by a save that rolled back.
        void restore_save_ids() override;

        /// (old, new): the status shown as current, and the status of the first toggle that is on (the
        /// old one when none is).
        std::pair<std::string, std::string> get_old_and_new_status() const;
        /// One status change in `transaction`: its history row, the status, and the change time when
        /// `force` is set or the status differs.
        void write_status_change(DBT& transaction, bool force);
        /// Sends the CRM note collected by the save that has just committed, if any, and forgets it.
        /// The order editor calls it after its commit.
        void send_status_note();

        /// The text a cell of the activity table shows: column 1 the time cut by trim_timestamp, column 2
        /// its age, then name, station, address (hidden) and status; empty outside the rows.
        std::string cell_text(int row, int column_id) const;

        /// The canvas fills the page, and scrolls on a page smaller than its comment field and toggles
        /// and a table of a few rows need.
        void tab_resized() override;

        int getNumRows() override;
        /// The width that shows the column's title and each of its cells whole: the header menu's auto-size.
        int getColumnAutoSizeWidth(int column_id) override;
        void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
        void paintCell(juce::Graphics& g, int row, int column_id, int width, int height, bool selected) override;
        void labelTextChanged(juce::Label* label) override;
        void buttonClicked(juce::Button* button) override;

        // The children, in construction order (the toggles are made between the new-status caption and
        // the "Set status now!" button).
        juce::Label status_txt;
        TextLabel status_ef;
        juce::Label status_change_txt;
        TextLabel status_change_ef;
        juce::Label comment_txt;
        EditLabelMultiLine comment_ef;
        juce::Label status_new_txt;
        /// One toggle per value of KV::status_types, radio group 1; owned by the tab.
        std::vector<std::unique_ptr<juce::ToggleButton>> toggles;
        juce::TextButton update_now;
        juce::TableListBox table;
        juce::TextButton refresh;

        /// Where a save's CRM note goes; KV::Highrise::publish_status_change unless a test replaces it.
        NoteSender note_sender;

    private:
        struct StatusNote
        {
            std::uint64_t deal_id = 0;
            std::string text;
        };

        void handle_click(juce::Button* button);

        OrderComponent& editor;
        /// The activity rows of the last load; none before it.
        pqxx::result rows;
        std::unique_ptr<TableLook> table_look;
        /// The note collected by the save under way, sent once it has committed.
        std::optional<StatusNote> pending_note;
        /// Set while the tab fills its own widgets, whose notifications then change no flag.
        bool loading = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StatusTab)
    };
}
