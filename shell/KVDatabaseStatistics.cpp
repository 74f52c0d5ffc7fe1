/*
 * Builds the two text blocks of the database statistics, line by line, from small queries run one
 * after another. read_database_statistics asks server_text first and counts_text second, and both
 * append a padded label and a value for each figure, so that the values line up. No exception is
 * caught here: a failing query or a value that cannot be converted ends the whole reading, and the
 * caller gets no partial statistics. The formatting of disk space, percentages and connection
 * lines needs no connection and is kept in functions of its own.
 */
#include "KVDatabaseStatistics.h"

#include <algorithm>

#include "KVDatabaseAccess.h"
#include "KVLookAndFeel.h"
#include "VtlText.h"

namespace
{
    // NULL becomes an empty text. This matters for the sums below: SUM over a table without rows
    // is NULL, so such a line ends after its label, while COUNT gives 0.
    std::string text_of(const pqxx::field& field)
    {
        return field.is_null() ? std::string() : std::string(field.c_str());
    }

    std::string size_text(std::uint64_t bytes)
    {
        return Vtl::approximateSize(bytes);
    }

    // The field holds whole seconds since the epoch. NULL does not convert and throws, so a column
    // that may be NULL has to be tested before it comes here.
    std::string time_text(const pqxx::field& field)
    {
        return Vtl::approximateTime(field.as<std::int64_t>());
    }

    // Adds one space, then dots up to `width`. "unknown" at width 21 is 7 characters and a space,
    // so 13 dots follow. A text of 20 or more characters gets the space alone and is never cut.
    std::string dotted(std::string text, std::size_t width)
    {
        text += ' ';
        if (text.size() < width)
            text.append(width - text.size(), '.');
        return text;
    }

    pqxx::result exec(KV::DatabaseAccess& db, const std::string& sql)
    {
        return db.exec(sql, "");
    }

    // The row is returned by value and keeps its result's data alive, so callers may index it
    // directly.
    pqxx::row exec1(KV::DatabaseAccess& db, const std::string& sql)
    {
        return db.exec1(sql, "")[0];
    }

    std::string server_text(KV::DatabaseAccess& db)
    {
        std::string text;
        // The three rows are told apart by position alone: free units, total units, unit size,
        // which is also the parameter order of disk_space_text. A missing row makes at() throw.
        const auto disk = exec(db, "SELECT * FROM get_disk_space()");
        text += KV::disk_space_text(disk.at(0).at(0).as<std::uint64_t>(), disk.at(1).at(0).as<std::uint64_t>(),
                                    disk.at(2).at(0).as<std::uint64_t>());

        const auto backup_size = exec1(db, "SELECT get_backup_dir_size() AS size")["size"].as<std::uint64_t>();
        text += "Backups\n";
        text += "    Total size .............. " + size_text(backup_size) + "\n";
        // Five rows, again known only by their position: daily count, hourly count, oldest time,
        // newest time, size of the newest. A NULL count leaves its line blank, but a NULL in one
        // of the last three rows throws.
        const auto backups = exec(db, "SELECT get_backup_file_info()");
        text += "    Count of daily backups .. " + text_of(backups.at(0).at(0)) + " files [days]\n";
        text += "    Count of hourly backups . " + text_of(backups.at(1).at(0)) + " files [hours]\n";
        text += "    Oldest backup ........... " + time_text(backups.at(2).at(0)) + "\n";
        text += "    Most recent backup ...... " + time_text(backups.at(3).at(0)) + "\n";
        text += "    Size of recent backup ... " + size_text(backups.at(4).at(0).as<std::uint64_t>()) + "\n";
        text += "\n";
        text += "Database\n";

        // The server gives NULL here for a connection over a local socket; the line is then blank.
        text += "    Address ................. " + text_of(exec1(db, "SELECT inet_server_addr() AS address")["address"])
                + "\n";
        // The earliest history row stands for the creation of the database. The cast to INTEGER is
        // needed because the epoch can carry a fraction, which would not convert to a whole number
        // in time_text.
        const auto created = exec1(db, "SELECT created, EXTRACT(EPOCH FROM created)::INTEGER AS created_epoch "
                                       "FROM kelvane.history ORDER BY created LIMIT 1");
        text += "    Created ................. " + KV::trim_timestamp(text_of(created["created"])) + "\n";
        text += "    Created ................. " + time_text(created["created_epoch"]) + "\n";
        text += "    Size .................... "
                + size_text(exec1(db, "SELECT pg_database_size(current_database()) AS size")["size"].as<std::uint64_t>())
                + "\n";
        // The revision is the one noted in the history row with the highest id.
        text += "    Revision ................ "
                + text_of(exec1(db, "SELECT db_version FROM kelvane.history ORDER BY id DESC LIMIT 1")["db_version"])
                + "\n";
        text += "    Active connections ...... "
                + text_of(exec1(db, "SELECT numbackends FROM pg_stat_database WHERE datname=current_database()")
                              ["numbackends"])
                + "\n";
        // One line for each connection to this database, the longest-standing first; the
        // connection that runs the query is among them.
        for (const auto& row : exec(db, "SELECT client_addr, EXTRACT(EPOCH FROM backend_start)::INTEGER AS backend_start "
                                        "FROM pg_stat_activity WHERE datname=current_database() ORDER BY backend_start"))
        {
            // NULL is kept as an empty optional so that connection_line writes "unknown"; text_of
            // would leave nothing but dots.
            std::optional<std::string> address;
            if (!row["client_addr"].is_null())
                address = row["client_addr"].c_str();
            std::optional<std::int64_t> start;
            if (!row["backend_start"].is_null())
                start = row["backend_start"].as<std::int64_t>();
            text += KV::connection_line(address, start) + "\n";
        }
        return text;
    }

    std::string counts_text(KV::DatabaseAccess& db)
    {
        // `column` is the name the server gives an unnamed aggregate, "count" or "sum", and has to
        // match the function used in `sql`.
        struct Count
        {
            const char* label;
            const char* sql;
            const char* column;
        };
        // Tables with a quantity are summed, so a single row with quantity 5 adds 5; the others
        // count their rows. A new entry needs a label of the same 30 characters to stay aligned.
        static const Count counts[] = {
            {"    Orders .................. ", "SELECT COUNT(*) FROM kelvane.orders", "count"},
            {"    Invoices ................ ", "SELECT COUNT(*) FROM kelvane.invoices", "count"},
            {"    Invoice records ......... ", "SELECT COUNT(*) FROM kelvane.invoice_records", "count"},
            {"    Doors ................... ", "SELECT SUM(quantity) FROM kelvane.doors", "sum"},
            {"    Drawers ................. ", "SELECT SUM(quantity) FROM kelvane.drawers", "sum"},
            {"    Solids .................. ", "SELECT SUM(quantity) FROM kelvane.solid", "sum"},
            {"    Plywood parts ........... ", "SELECT SUM(quantity) FROM kelvane.plywood", "sum"},
            {"    Dovetail drawer boxes ... ", "SELECT SUM(quantity) FROM kelvane.boxes", "sum"},
            {"    Butcher blocks .......... ", "SELECT SUM(quantity) FROM kelvane.butcher_blocks", "sum"},
            {"    Rails & stiles .......... ", "SELECT COUNT(*) FROM kelvane.rails_and_stiles", "count"},
            {"    Miscellaneous items ..... ", "SELECT COUNT(*) FROM kelvane.misc_orders", "count"},
            {"    Barcode scans ........... ", "SELECT COUNT(*) FROM kelvane.barcode_scans", "count"},
            {"    Chat entries ............ ", "SELECT COUNT(*) FROM kelvane.chat", "count"},
            {"    History entries ......... ", "SELECT COUNT(*) FROM kelvane.order_history", "count"},
        };

        std::string text = "Number of ...\n";
        for (const auto& count : counts)
            text += count.label + text_of(exec1(db, count.sql)[count.column]) + "\n";

        // The latest entry is the one with the highest id, whatever its timestamp says.
        const auto last = exec1(db, "SELECT username, event_timestamp, EXTRACT(EPOCH FROM event_timestamp)::INTEGER AS "
                                    "epoch FROM kelvane.order_history ORDER BY id DESC LIMIT 1");
        text += "        Most recent user .... " + text_of(last["username"]) + "\n";
        text += "        Last timestamp ...... " + KV::trim_timestamp(text_of(last["event_timestamp"])) + "\n";
        text += "        Last timestamp ...... " + time_text(last["epoch"]) + "\n";

        text += "    Locked orders ........... "
                + text_of(exec1(db, "SELECT COUNT(*) FROM kelvane.orders WHERE lock_username IS NOT NULL")["count"])
                + "\n";
        // The condition is the same as in the count above; change both together, or the number and
        // the list disagree.
        for (const auto& row :
             exec(db, "SELECT id, EXTRACT(EPOCH FROM lock_timestamp)::INTEGER AS lock_timestamp, lock_username FROM "
                      "kelvane.orders WHERE lock_username IS NOT NULL ORDER BY id DESC"))
        {
            text += "        Order #" + std::to_string(row["id"].as<std::uint64_t>()) + ":\n";
            text += "            Username ........ " + text_of(row["lock_username"]) + "\n";
            text += "            Lock acquired ... " + time_text(row["lock_timestamp"]) + "\n";
        }
        return text;
    }
}

// Whole percent, rounded down: 1 of 3 gives 33 and 2 of 3 gives 66, so two shares may add up to
// 99. The product part * 100 has to fit in 64 bits, which limits `part` to about 1.8e17.
std::string KV::percentage_text(std::uint64_t part, std::uint64_t total)
{
    if (total == 0)
        return "[total is zero]";
    return "[" + std::to_string(part * 100 / total) + "%]";
}

// free_units must not exceed total_units, as the unsigned subtraction would wrap. With 25 free of
// 100 units of 4096 bytes, the total is 409600, used 307200 [75%] and available 102400 [25%].
std::string KV::disk_space_text(std::uint64_t free_units, std::uint64_t total_units, std::uint64_t unit_size)
{
    const auto total = total_units * unit_size;
    const auto used = unit_size * (total_units - free_units);
    const auto available = unit_size * free_units;
    std::string text = "Server disk space\n";
    text += "    Total ................... " + size_text(total) + "\n";
    text += "    Used .................... " + size_text(used) + " " + percentage_text(used, total) + "\n";
    text += "    Available ............... " + size_text(available) + " " + percentage_text(available, total) + "\n";
    text += "\n";
    return text;
}

std::string KV::connection_line(const std::optional<std::string>& client_address,
                                const std::optional<std::int64_t>& backend_start)
{
    // 8 spaces, 21 padded characters and a space make 30, the width of the labels in the blocks
    // above.
    return "        " + dotted(client_address.value_or("unknown"), 21) + " "
           + (backend_start ? Vtl::approximateTime(*backend_start) : std::string("unknown"));
}

// Counts line ends, not lines: "a\nb" gives 1 and an empty text 0.
int KV::count_line_ends(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

KV::DatabaseStatistics KV::read_database_statistics(DatabaseAccess& db)
{
    DatabaseStatistics statistics;
    statistics.server_text = server_text(db);
    statistics.counts_text = counts_text(db);
    return statistics;
}
