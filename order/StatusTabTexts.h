#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>

// The status tab's texts, statements and layout, apart from the tab so that they are tested without
// a window.
namespace KV
{
    /// The history description of a status change: "initial order status set to '<new>'" when there
    /// was no status, "status re-set to '<new>'" when it stays, else "status modified from '<old>' to
    /// '<new>'".
    std::string status_history_text(const std::string& old_status, const std::string& new_status);

    /// The history description of a drawn invoice number: "order has been assigned invoice #<n>".
    std::string invoice_history_text(std::int64_t invoice_number);

    /// The note on the order's CRM deal about a status change: "Order status changed from \"<old>\" to
    /// \"<new>\".", then "\r\nEstimated shipping date is <long date>." when a ship date is known (not 0).
    std::string status_note_text(const std::string& old_status, const std::string& new_status,
                                 std::int64_t estimated_ship_date);

    /// The status change field: the change time cut by trim_timestamp, "\r\n" and its age; empty when
    /// the order keeps no change time.
    std::string status_change_text(const std::string& status_changed, bool has_epoch, std::int64_t epoch);

    /// The query of the order's activity: its barcode scans (employee, station, the station's status)
    /// and its status-change history rows, newest first.
    std::string activity_query(std::uint64_t order_id);

    /// Where the status toggles, the "Set status now!" button and the table go for `count` statuses:
    /// five toggles a row from (120, 125), 145 apart, rows 25 apart; the button 25 below the last
    /// row's y, the table 55 below it.
    struct ToggleLayout
    {
        std::vector<juce::Point<int>> toggles;
        juce::Point<int> update_button;
        int table_top = 0;
    };
    ToggleLayout toggle_layout(std::size_t count);
}
