#include <gtest/gtest.h>

#include <stdexcept>

#include <pqxx/except>

#include "KVDialogs.h"
#include "KVNotificationPoller.h"
#include "ShellTestSupport.h"

TEST(NotificationPoller, ALostConnectionIsReportedOnceAndRecoversOnlyAfterARoundTrip)
{
    KV::ScopedBoxResponder boxes;
    KVShellTest::LogCapture log;
    // Each round: what receiving gives (notifications, or -1: it fails) and whether a round trip would
    // work; a round trip is only made while failing, with more rounds between failed ones.
    struct Round
    {
        int received;
        bool round_trip_works;
        int expected_count;
        bool expected_round_trip;
        bool expected_failing;
        int expected_recoveries;
    } rounds[] = {
        {2, false, 2, false, false, 0},
        {-1, true, 0, false, true, 0},   // the loss: reported
        {0, false, 0, true, true, 0},    // a closed connection answers "nothing", but no server answers
        {0, true, 0, false, true, 0},    // one round's pause
        {-1, true, 0, true, true, 0},    // still failing
        {0, true, 0, false, true, 0},    // two rounds' pause
        {0, true, 0, false, true, 0},
        {1, true, 1, true, false, 1},    // back: the windows read again
        {0, false, 0, false, false, 1},  // no round trips while it works
        {-1, false, 0, false, true, 1},  // lost again: reported again
        {0, true, 0, true, false, 2},    // and tried again at once
    };
    std::size_t round = 0;
    bool round_trip_made = false;
    int recoveries = 0;
    KV::NotificationPoller poller(
        [&] {
            if (rounds[round].received < 0)
                throw pqxx::broken_connection("server closed the connection unexpectedly");
            return rounds[round].received;
        },
        [&] {
            round_trip_made = true;
            if (!rounds[round].round_trip_works)
                throw pqxx::broken_connection("could not connect to server");
        },
        [&] { ++recoveries; });

    for (round = 0; round < std::size(rounds); ++round)
    {
        round_trip_made = false;
        const auto& r = rounds[round];
        EXPECT_EQ(poller.poll(), r.expected_count) << "round " << round;
        EXPECT_EQ(round_trip_made, r.expected_round_trip) << "round " << round;
        EXPECT_EQ(poller.is_failing(), r.expected_failing) << "round " << round;
        EXPECT_EQ(recoveries, r.expected_recoveries) << "round " << round;
    }

    const auto shown = boxes.requests();
    ASSERT_EQ(shown.size(), 2u) << "one report per loss";
    for (const auto& box : shown)
    {
        EXPECT_EQ(box.title, KV::timer_lost_connection_title);
        EXPECT_EQ(box.text, KV::timer_lost_connection_text);
        EXPECT_FALSE(box.waits);
    }
    EXPECT_EQ(log.starting_with("info|database notifications are received again").size(), 2u) << log.text();
}

TEST(NotificationPoller, AnyFailureCountsAndAFailedReloadKeepsTrying)
{
    KV::ScopedBoxResponder boxes;
    KV::NotificationPoller failing([]() -> int { throw 42; }, [] {}, [] {});
    EXPECT_EQ(failing.poll(), 0);
    EXPECT_EQ(failing.poll(), 0);
    EXPECT_EQ(boxes.requests().size(), 1u);

    // The connection answers, then fails again while the windows read: the next round reads again.
    bool lost = true;
    int reloads = 0;
    KV::NotificationPoller poller(
        [&]() -> int {
            if (lost)
                throw std::runtime_error("lost");
            return 0;
        },
        [] {},
        [&] {
            ++reloads;
            if (reloads == 1)
                throw std::runtime_error("lost while reading");
        });
    poller.poll();
    lost = false;
    poller.poll();
    EXPECT_TRUE(poller.is_failing());
    poller.poll();
    EXPECT_FALSE(poller.is_failing());
    EXPECT_EQ(reloads, 2);
}
