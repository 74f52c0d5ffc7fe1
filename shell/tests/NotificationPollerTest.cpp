#include <gtest/gtest.h>

#include <stdexcept>

#include <pqxx/except>

#include "KVDialogs.h"
#include "KVNotificationPoller.h"
#include "ShellTestSupport.h"

TEST(NotificationPoller, ALostConnectionIsReportedOnceUntilItWorksAgain)
{
    KV::ScopedBoxResponder boxes;
    KVShellTest::LogCapture log;
    // Each round either delivers that many notifications or fails (-1).
    const int rounds[] = {2, -1, -1, -1, 0, 1, -1, -1};
    const int expected_counts[] = {2, 0, 0, 0, 0, 1, 0, 0};
    std::size_t round = 0;
    KV::NotificationPoller poller([&] {
        const int r = rounds[round];
        if (r < 0)
            throw pqxx::broken_connection("server closed the connection unexpectedly");
        return r;
    });

    for (round = 0; round < std::size(rounds); ++round)
    {
        EXPECT_EQ(poller.poll(), expected_counts[round]) << "round " << round;
        EXPECT_EQ(poller.is_failing(), rounds[round] < 0) << "round " << round;
    }

    const auto shown = boxes.requests();
    ASSERT_EQ(shown.size(), 2u) << "one report per loss";
    for (const auto& box : shown)
    {
        EXPECT_EQ(box.title, "Kelvane problem detected!");
        EXPECT_FALSE(box.waits);
    }
    EXPECT_EQ(log.starting_with("info|database notifications are received again").size(), 1u) << log.text();
}

TEST(NotificationPoller, AnyFailureCounts)
{
    KV::ScopedBoxResponder boxes;
    KV::NotificationPoller poller([]() -> int { throw 42; });
    EXPECT_EQ(poller.poll(), 0);
    EXPECT_EQ(poller.poll(), 0);
    EXPECT_EQ(boxes.requests().size(), 1u);
}
