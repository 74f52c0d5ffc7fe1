#pragma once
#include <functional>

namespace KV
{
    /// Collects the database notifications once per call of poll and keeps a lost connection from
    /// reporting itself over and over: the first failure after working polls goes to the failure sink,
    /// later ones are only logged at trace level, and the first poll that works again logs that the
    /// notifications are back. Message thread only.
    class NotificationPoller
    {
    public:
        /// `receive` hands every pending notification to its receivers and returns how many there were;
        /// it throws when the connection fails.
        explicit NotificationPoller(std::function<int()> receive);

        /// One round: the number of notifications received, 0 after a failure. Never throws.
        int poll();

        /// Whether the last round failed.
        bool is_failing() const { return failing; }

    private:
        std::function<int()> receive;
        bool failing = false;
    };
}
