// The door from the main window, the find field and the other windows into the order editor.
#include "KVEntryPoints.h"
#include "OrderComponent.h"

std::unique_ptr<juce::Component> KV::create_order_editor(std::uint64_t order_id)
{
    return std::make_unique<OrderComponent>(order_id);
}
