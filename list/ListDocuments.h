#pragma once
#include <cstdint>
#include <set>

#include <juce_graphics/juce_graphics.h>

namespace KV
{
    /// What the order list needs of the main window's document area: which orders are open, and
    /// opening one more. Message thread only.
    class ListDocuments
    {
    public:
        virtual ~ListDocuments() = default;

        /// The ids of the orders open as documents.
        virtual std::set<std::uint64_t> get_open_order_ids() = 0;
        /// Whether a document of the order is open; changes nothing.
        virtual bool is_order_open(std::uint64_t order_id) = 0;
        /// Adds an editor of the stored order as a document in `colour`; whatever the editor's
        /// construction throws (reported already) goes on to the caller.
        virtual void open_order(std::uint64_t order_id, juce::Colour colour) = 0;

    protected:
        ListDocuments() = default;
        ListDocuments(const ListDocuments&) = default;
        ListDocuments& operator=(const ListDocuments&) = default;
    };

    /// kv's document area: the main window's documents while the main window exists (none otherwise).
    ListDocuments& main_window_documents();
}
