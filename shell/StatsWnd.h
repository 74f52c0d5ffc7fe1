#pragma once
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "KVDatabaseStatistics.h"

namespace KV
{
    class DatabaseAccess;

    /// The database statistics window (F9): the server's disk, backups, the database and who is
    /// connected on the left; row counts, the last history entry and the locked orders on the right.
    /// Read once when built; nothing refreshes while it is open.
    class StatsWnd : public juce::DialogWindow
    {
    public:
        /// Reads the figures through `db` (and logs them); any failure leaves the constructor before a
        /// window is shown.
        explicit StatsWnd(DatabaseAccess& db);
        ~StatsWnd() override;

        void paint(juce::Graphics& g) override;
        void closeButtonPressed() override;

        const std::string& get_server_text() const { return server_text; }
        const std::string& get_counts_text() const { return counts_text; }

    private:
        explicit StatsWnd(DatabaseStatistics statistics);

        std::string server_text;
        std::string counts_text;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StatsWnd)
    };

    /// Builds the statistics window over the program-wide connection, runs it modally until it is
    /// closed and deletes it.
    void show_stats_window();
}
