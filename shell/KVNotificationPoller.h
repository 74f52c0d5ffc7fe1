#pragma once
#include <functional>

namespace KV
{
    /// Collects the database notifications once per call of poll and keeps a lost connection from
    /// reporting itself over and over: the first failure after working polls goes to the failure sink,
    /// later ones are only logged at trace level. A closed connection receives nothing without saying
    /// so, so while failing a round first makes a real round trip (which reconnects); only once one
    /// has worked does the poller log that the notifications are back and call `recovered`, so that
    /// whatever was announced meanwhile is read again. A round trip to a server that cannot be reached
    /// holds the message thread for the connect time-out, so after each failed one the poller lets
    /// more rounds pass before the next (1, 2, 4, ... up to 30). Message thread only.
    /// The title and text of the box that tells of a connection to the database the notification timer
    /// found lost: nothing the user did was cut off, and what does not work until the connection does.
    inline constexpr const char* timer_lost_connection_title = "Connection to the database lost";
    inline constexpr const char* timer_lost_connection_text =
        "The connection to the database was found lost while nothing was being written, so nothing was cut off: "
        "changes not yet saved are still in their editors, and the next save opens the connection again. Until "
        "the database can be reached, changes that other programs make to orders and the chat are not shown here.";

    class NotificationPoller
    {
    public:
        /// `receive` hands every pending notification to its receivers and returns how many there were;
        /// it throws when the connection fails or is closed. `round_trip` sends a statement to the
        /// server and waits for its answer; it throws when it gets none. `recovered` runs after the
        /// first round that works again.
        NotificationPoller(std::function<int()> receive, std::function<void()> round_trip,
                           std::function<void()> recovered);

        /// One round: the number of notifications received, 0 after a failure. Never throws; a
        /// failure of `recovered` is reported like any other.
        int poll();

        /// Whether the last round failed.
        bool is_failing() const { return failing; }

    private:
        /// Starts failing with the next round and reports the failure being handled: from a catch
        /// block only. A lost connection is told in a box of its own (timer_lost_connection_text).
        void report_lost();

        std::function<int()> receive;
        std::function<void()> round_trip;
        std::function<void()> recovered;
        bool failing = false;
        int rounds_to_skip = 0;
        int next_pause = 1;
    };
}
