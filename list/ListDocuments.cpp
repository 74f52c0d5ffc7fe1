/*
 * Passes the order list's questions and requests on to KV::document_area, which is looked up again
 * at each call, so the one shared object can be kept while the area does not exist.
 */
#include "ListDocuments.h"

#include "DocumentArea.h"
#include "KVEntryPoints.h"

namespace
{
    class MainWindowDocuments : public KV::ListDocuments
    {
    public:
        std::set<std::uint64_t> get_open_order_ids() override
        {
            return KV::document_area != nullptr ? KV::document_area->get_open_order_ids() : std::set<std::uint64_t>();
        }

        bool is_order_open(std::uint64_t order_id) override
        {
            return KV::document_area != nullptr && KV::document_area->is_order_open(order_id);
        }

        void open_order(std::uint64_t order_id, juce::Colour colour) override
        {
            // Without a document area the editor is not even created.
            if (KV::document_area != nullptr)
                KV::document_area->add_order_document(KV::create_order_editor(order_id), colour);
        }
    };
}

KV::ListDocuments& KV::main_window_documents()
{
    static MainWindowDocuments documents;
    return documents;
}
