#include "KVNotificationPoller.h"

#include "KVLogging.h"
#include "KVReport.h"

KV::NotificationPoller::NotificationPoller(std::function<int()> receive)
    : receive(std::move(receive))
{
}

int KV::NotificationPoller::poll()
{
    try
    {
        const int count = receive();
        if (failing)
        {
            failing = false;
            KV_LOG_INFO << "database notifications are received again";
        }
        return count;
    }
    catch (...)
    {
        if (failing)
        {
            KV_LOG_TRACE << "database notifications still cannot be received";
            return 0;
        }
        failing = true;
        try
        {
            rethrow_reported("KV::NotificationPoller::poll", __FILE__, __LINE__);
        }
        catch (...)
        {
            KV_LOG_WARNING << "database notifications are not received until the connection works again";
        }
        return 0;
    }
}
