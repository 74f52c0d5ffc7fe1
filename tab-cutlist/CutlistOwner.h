#pragma once
#include "AssemblyList.h"
#include "AssemblyListOwner.h"
#include "KVOrderIds.h"

namespace KV
{
    /// What the frame and panel cut-list tabs need of the order editor beyond what its assembly list
    /// needs: the order's ids with its loaded row, and the assembly list they add their parts to. The
    /// order editor implements it; message thread only; nothing throws.
    class CutlistOwner : public AssemblyListOwner
    {
    public:
        /// The order's ids as last loaded, with its kelvane.orders row (empty for a new order).
        virtual const OrderIds& get_order_ids() const = 0;
        /// The cut-list view of the order.
        virtual AssemblyList& get_assembly_list() = 0;

    protected:
        CutlistOwner() = default;
        CutlistOwner(const CutlistOwner&) = default;
        CutlistOwner& operator=(const CutlistOwner&) = default;
    };
}
