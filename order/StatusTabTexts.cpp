/*
 * Builds the wordings, the SQL statement and the positions for showing an order's status. The
 * functions share no state and can be called in any order. One tie between them is textual: the
 * activity query picks history rows by the word "status", which all three status history wordings
 * contain and the invoice wording does not.
 */
#include "StatusTabTexts.h"

#include "KVDates.h"
#include "KVLookAndFeel.h"
#include "KVUtilities.h"
#include "VtlText.h"

std::string KV::status_history_text(const std::string& old_status, const std::string& new_status)
{
    // The test for an empty old status comes first, so two empty statuses read as an initial
    // status, not as a re-set.
    if (old_status.empty())
        return "initial order status set to '" + new_status + "'";
    if (old_status == new_status)
        return "status re-set to '" + new_status + "'";
    return "status modified from '" + old_status + "' to '" + new_status + "'";
}

std::string KV::invoice_history_text(std::int64_t invoice_number)
{
    return "order has been assigned invoice #" + std::to_string(invoice_number);
}

std::string KV::status_note_text(const std::string& old_status, const std::string& new_status,
                                 std::int64_t estimated_ship_date)
{
    std::string text = "Order status changed from \"" + old_status + "\" to \"" + new_status + "\".";
    if (estimated_ship_date != 0)
        text += "\r\nEstimated shipping date is " + format_long_date(estimated_ship_date) + ".";
    return text;
}

std::string KV::status_change_text(const std::string& status_changed, bool has_epoch, std::int64_t epoch)
{
    if (status_changed.empty() || !has_epoch)
        return {};
    return trim_timestamp(status_changed) + "\r\n" + Vtl::approximateTime(epoch);
}

std::string KV::activity_query(std::uint64_t order_id)
{
    const std::string id = id_or_null(order_id);
    // UNION ALL matches the halves by position and takes the column names from the first, so both
    // must list the same six columns in the same order. LEFT JOIN keeps a scan without a matching
    // employee or station. The last ORDER BY sorts both halves together.
    return "SELECT scan_time, epoch, employee_name, station_name, ip_address, status FROM ( SELECT scan_time, "
           "EXTRACT(EPOCH FROM barcodes.scan_time)::INTEGER AS epoch, CONCAT(employees.first_name, ' ', "
           "employees.last_name) AS employee_name, stations.name AS station_name, ip_address, stations.status::TEXT "
           "FROM kelvane.barcode_scans AS barcodes LEFT JOIN kelvane.employees AS employees ON "
           "employee_id=employees.id LEFT JOIN kelvane.stations  AS stations  ON station_id=stations.id WHERE "
           "barcodes.orders_id="
           + id
           + " ) AS Q UNION ALL (SELECT event_timestamp AS scan_time, EXTRACT(EPOCH FROM event_timestamp)::INTEGER AS "
             "epoch, username AS employee_name, CONCAT('v', version) AS station_name, ip_address, description::TEXT "
             "AS status FROM kelvane.order_history WHERE orders_id="
           + id + " AND event='status' AND description LIKE '%status%' ) ORDER BY scan_time DESC";
}

KV::ToggleLayout KV::toggle_layout(std::size_t count)
{
    ToggleLayout layout;
    int x = 120;
    int y = 125;
    for (std::size_t i = 0; i < count; ++i)
    {
        layout.toggles.emplace_back(x, y);
        x += 145;
        // The fifth toggle stands at x = 700, and the step to 845 wraps. Seven toggles put five at
        // y = 125 and two at y = 150, so the button gets y = 175 and the table 205.
        if (x > 700)
        {
            x = 120;
            y += 25;
        }
    }
    layout.update_button = {120, y + 25};
    layout.table_top = y + 55;
    return layout;
}
