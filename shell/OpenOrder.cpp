#include "OpenOrder.h"

#include "KVEntryPoints.h"
#include "KVLogging.h"
#include "KVReport.h"
#include "KVUtilities.h"
#include "MainComponent.h"

void KV::open_order(std::uint64_t id)
{
    if (main_component != nullptr && main_component->is_order_open(id))
        return;
    KV_LOG_TRACE << "opening KV id #" << id;
    try
    {
        auto editor = create_order_editor(id);
        if (editor != nullptr && main_component != nullptr)
            main_component->add_order_document(std::move(editor), get_order_colour(id));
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
