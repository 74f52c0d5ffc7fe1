#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace KV
{
    class DatabaseAccess;

    /// The two columns of the database statistics window as text, each line ended by "\n": the server
    /// (disk space, backups, the database and its connections) and the contents (row counts, the last
    /// history entry, the locked orders).
    struct DatabaseStatistics
    {
        std::string server_text;
        std::string counts_text;
    };

    /// Reads every figure through the connection's one-shot statements and writes the two columns.
    /// Throws, after the connection has reported it, when a statement fails (an empty kelvane.history
    /// among others); throws the database library's conversion or range failure when a figure read as
    /// a number is NULL or get_disk_space() or get_backup_file_info() returns too few rows.
    DatabaseStatistics read_database_statistics(DatabaseAccess& db);

    /// "[<part × 100 ÷ total>%]", the remainder dropped; "[total is zero]" when there is nothing to
    /// divide by.
    std::string percentage_text(std::uint64_t part, std::uint64_t total);

    /// The "Server disk space" block of the left column and its closing empty line, from the free and
    /// total units of the server's disk and the bytes per unit.
    std::string disk_space_text(std::uint64_t free_units, std::uint64_t total_units, std::uint64_t unit_size);

    /// One line of the connection list: eight blanks, the client address ("unknown" without one) and a
    /// blank padded with dots to 21 characters, a blank and the age of the connection ("unknown" when
    /// the server does not tell it).
    std::string connection_line(const std::optional<std::string>& client_address,
                                const std::optional<std::int64_t>& backend_start);

    /// The number of line ends in `text`.
    int count_line_ends(const std::string& text);
}
