#include "ListDocuments.h"

#include "KVEntryPoints.h"
#include "MainComponent.h"

namespace
{
    class MainWindowDocuments : public KV::ListDocuments
    {
    public:
        std::set<std::uint64_t> get_open_order_ids() override
        {
            return KV::main_component != nullptr ? KV::main_component->get_open_order_ids()
                                                 : std::set<std::uint64_t>();
        }

        bool is_order_open(std::uint64_t order_id) override
        {
            return KV::main_component != nullptr && KV::main_component->is_order_open(order_id);
        }

        void open_order(std::uint64_t order_id, juce::Colour colour) override
        {
            if (KV::main_component != nullptr)
                KV::main_component->add_order_document(KV::create_order_editor(order_id), colour);
        }
    };
}

KV::ListDocuments& KV::main_window_documents()
{
    static MainWindowDocuments documents;
    return documents;
}
