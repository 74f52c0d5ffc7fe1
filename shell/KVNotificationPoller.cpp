#include "KVNotificationPoller.h"

#include <algorithm>

#include "KVConnectionLoss.h"
#include "KVLogging.h"
#include "KVReport.h"
#include "KVUnaskedBoxes.h"

KV::NotificationPoller::NotificationPoller(std::function<int()> receive, std::function<void()> round_trip,
                                           std::function<void()> recovered)
    : receive(std::move(receive)), round_trip(std::move(round_trip)), recovered(std::move(recovered))
{
}

int KV::NotificationPoller::poll()
{
    if (failing && rounds_to_skip > 0)
    {
        --rounds_to_skip;
        return 0;
    }
    int count = 0;
    try
    {
        if (failing)
            round_trip();
        count = receive();
    }
    catch (...)
    {
        if (failing)
        {
            KV_LOG_TRACE << "database notifications still cannot be received";
            rounds_to_skip = next_pause;
            next_pause = std::min(2 * next_pause, 30);
            return 0;
        }
        report_lost();
        return 0;
    }

    if (failing)
    {
        failing = false;
        KV_LOG_INFO << "database notifications are received again";
        try
        {
            recovered();
        }
        catch (...)
        {
            // Lost again while reading: the next rounds try again and read again once it works.
            report_lost();
        }
    }
    return count;
}

void KV::NotificationPoller::report_lost()
{
    failing = true;
    rounds_to_skip = 0;
    next_pause = 1;
    const ConnectionLossCatch loss;
    try
    {
        rethrow_reported("KV::NotificationPoller::poll", __FILE__, __LINE__);
    }
    catch (...)
    {
        KV_LOG_WARNING << "database notifications are not received until the connection works again";
    }
    // Found by a timer while the user may be typing: the box waits for the user to turn to it, and one
    // box at a time tells of a lost connection.
    if (loss.lost())
        show_unasked_box(BoxIcon::warning, timer_lost_connection_title, timer_lost_connection_text,
                         "the lost connection");
}
