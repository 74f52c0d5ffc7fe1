#include "OpenOrder.h"

#include "KVEntryPoints.h"
#include "KVLogging.h"
#include "KVReport.h"
#include "KVUtilities.h"

void KV::open_order(std::uint64_t id)
{
    KV_LOG_TRACE << "opening KV id #" << id;
    try
    {
        if (!open_order_document(id))
            KV_LOG_WARNING << id << ": there is no such order to open";
    }
    catch (...)
    {
        // Shown once by the failure sink; the windows that open orders carry on without this one.
        try
        {
            rethrow_reported("KV::open_order", __FILE__, __LINE__);
        }
        catch (const std::exception& e)
        {
            KV_LOG_ERROR << id << ": the order could not be opened: " << e.what();
        }
    }
}
