/*
 * Opens orders by id and decides how a failure is told: open_order ends each failure here, whereas
 * tell_open_lost shows a box for a lost connection and still throws.
 */
#include "OpenOrder.h"

#include <optional>

#include "KVConnectionLoss.h"
#include "KVDialogs.h"
#include "KVEntryPoints.h"
#include "KVLogging.h"
#include "KVReport.h"
#include "KVUtilities.h"
#include "OrderTexts.h"
#include "VtlException.h"

void KV::open_order(std::uint64_t id)
{
    KV_LOG_TRACE << "opening KV id #" << id;
    try
    {
        // An unknown id comes back as false, not as an exception, and ends as a warning in the
        // log.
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

void KV::tell_open_lost(std::uint64_t id, const std::function<void()>& opening)
{
    // Held in an optional so that the catch block can end the watch before it shows its own box.
    std::optional<ConnectionLossCatch> loss(std::in_place);
    try
    {
        opening();
    }
    catch (...)
    {
        auto failure = current_failure("KV::tell_open_lost", __FILE__, __LINE__);
        if (!loss->lost() && !is_connection_loss(failure))
            throw;
        loss.reset();
        KV_LOG_ERROR << id << ": the order was not opened: the connection to the database was lost";
        show_message_box(BoxIcon::warning, juce::String(open_lost_title(id)), juce::String(open_lost_text(id)));
        // The box has told the user already; the exception goes on only to stop the caller.
        failure.needs_reporting = false;
        throw failure;
    }
}
