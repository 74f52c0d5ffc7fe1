#include "OpenOrder.h"

#include "KVEntryPoints.h"
#include "KVLogging.h"
#include "KVUtilities.h"
#include "MainComponent.h"

void KV::open_order(std::uint64_t id)
{
    if (main_component != nullptr && main_component->is_order_open(id))
        return;
    KV_LOG_TRACE << "opening KV id #" << id;
    auto editor = create_order_editor(id);
    if (editor != nullptr && main_component != nullptr)
        main_component->add_order_document(std::move(editor), get_order_colour(id));
}
