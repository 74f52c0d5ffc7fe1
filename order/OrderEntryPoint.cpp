// The doors from the main window, the find field and the other windows into the order editor.
#include "FindComponent.h"
#include "KVEntryPoints.h"
#include "OpenOrder.h"
#include "OrderComponent.h"

std::unique_ptr<juce::Component> KV::create_order_editor(std::uint64_t order_id)
{
    std::unique_ptr<juce::Component> editor;
    tell_open_lost(order_id, [&] { editor = std::make_unique<OrderComponent>(order_id); });
    return editor;
}

std::unique_ptr<juce::Component> KV::create_find_component()
{
    return std::make_unique<FindComponent>();
}

bool KV::open_order_document(std::uint64_t order_id)
{
    return FindComponent::open_order(order_id);
}
