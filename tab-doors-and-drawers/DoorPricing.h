#pragma once
#include <cstdint>
#include <string>

#include <pqxx/pqxx>

#include "DCostRates.h"
#include "DoorCostRates.h"
#include "DoorInvoiceRows.h"
#include "DoorPiecePricing.h"
#include "KVOrderIds.h"
#include "KVOrderRecords.h"

// The invoice step of one shape page of doors or drawers: its rates from the lookup caches, every
// saved piece priced and stored in its row, and the page's invoice rows, all in the invoice's
// transaction. The shape page's own operations of these names forward here; no window is needed.
//
// Main thread only (the lookup caches, KV::database_access's transaction). Nothing is committed: a
// failure has been reported once (by the transaction, a cost lookup or the named costs) when it
// leaves as a Vtl::Exception, or it is the database library's conversion error of a NULL where a
// value is required; either way the caller must not commit.
namespace KV
{
    class DBT;

    /// What a shape page knows about itself and its order.
    struct DPricingInputs
    {
        /// "door" or "drawer".
        std::string kind = "door";
        /// The page's shape (kelvane.door_shapes or drawer_shapes) and its name.
        std::uint64_t shape_id = 0;
        std::string shape_name;
        /// The page's row of kelvane.door_orders or drawer_orders.
        std::uint64_t shape_order_id = 0;
        /// The open order's ids (customer, wood, finish, profiles, mouldings).
        OrderIds order_ids;
        /// The profile tab's "MDF panel" box as it stands now.
        bool mdf_panel = false;
    };

    /// The facts of compute_cost_rates read from the lookup caches: costs for the order's customer,
    /// the wood type's multipliers and name, profiles (an id the cache lacks reads as an empty
    /// profile), mouldings, minimum square feet and, for drawers, the drawer shape (an id the cache
    /// lacks has neither rails nor stiles); named costs and values through KV::get_named_cost and
    /// KV::get_named_value. A wood type or finish type without any cost row, and a moulding id the
    /// cache lacks, throw.
    DCostRateInputs cost_rate_inputs(const DPricingInputs& page, bool retail_sale);

    /// Fills `rates` for the page (its running totals set to 0) and logs each step at debug. The
    /// transaction and invoice id are not used.
    void determine_cost_rates(DCostRates& rates, const DPricingInputs& page, DBT& transaction,
                              std::uint64_t invoice_id, bool retail_sale);

    /// Prices every saved piece of the page in id order at `rates` and stores its costs and square feet
    /// with one UPDATE per piece; counts the extra mid rails and stiles into `rates`. Reads the page's
    /// default rails and stiles first: a page row without them fails ("Expected a single SQL row
    /// result"). The invoice id and retail flag are not used (the rates hold the retail prices).
    void price_pieces(DCostRates& rates, const DPricingInputs& page, DBT& transaction, std::uint64_t invoice_id,
                      bool retail_sale);

    /// Sums the page's priced pieces in one statement and writes its invoice rows through
    /// KV::InvoiceRecords::add_invoice_record. A page with groups but no stored pieces writes only its
    /// finish row, at 0 sq ft. The retail flag is not used.
    void add_invoice_records(const DCostRates& rates, const DPricingInputs& page, DBT& transaction,
                             std::uint64_t invoice_id, bool retail_sale);

    /// The three in order with one set of rates of this call's own. The shape page calls it only when
    /// it has groups.
    void rebuild_invoice(DBT& transaction, std::uint64_t invoice_id, bool retail_sale, const DPricingInputs& page);

    /// A stored piece from its row of kelvane.door_everything or drawer_everything: its own rails and
    /// stiles when it has them, else `defaults`; panels read as 1 and mullions as 0 when NULL; the
    /// detail flags (and, for a framed piece, glass_panels) only with details. A NULL where a value is
    /// required throws the database library's conversion error.
    DPiece read_piece(const pqxx::row& row, const RailsStilesRec& defaults);
}
