/*
 * Gathers what belongs to one order: the ids its row refers to, the door and drawer counts, the
 * ids of its product headers and its stored warning messages. Order id 0 takes the defaults from
 * the lookup caches and needs no database. For other ids a series of queries runs inside one try
 * block, and a failure in it is reported once and thrown on as a Vtl::Exception.
 */
#include "KVOrderIds.h"

#include "KVDatabaseAccess.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "KVUtilities.h"
#include "VtlException.h"

namespace
{
    /// Ids and counts of an order are stored as 32-bit integers; NULL means none.
    std::uint64_t id32(const pqxx::field& field)
    {
        return static_cast<std::uint64_t>(field.as<std::int32_t>(0));
    }

    // Turns the exception being handled into a Vtl::Exception, reports it and throws it. Call it
    // only from inside a catch block: the bare throw below needs a current exception, and without
    // one the program terminates.
    [[noreturn]] void rethrow_load_failure(int line)
    {
        constexpr const char* function = "KV::OrderIds::OrderIds";
        constexpr const char* source = "OrderIds";
        Vtl::Exception e;
        try
        {
            // Throws the current exception again so that the handlers below can sort it by type.
            // The pqxx handler stands before the std::exception one because pqxx errors are
            // usually both, and the first handler that fits wins.
            throw;
        }
        catch (const pqxx::pqxx_exception& x)
        {
            e = Vtl::Exception(function, source, line, x);
        }
        catch (const Vtl::Exception& x)
        {
            // Taken over as it is, so the place recorded by the original throw is kept instead of
            // `line`.
            e = x;
        }
        catch (const std::exception& x)
        {
            e = Vtl::Exception(function, source, line, x);
        }
        catch (...)
        {
            e = Vtl::Exception(function, source, line, "unknown exception");
        }
        KV::log_and_show_exception(&e, __FILE__, line);
        e.needs_reporting = false;
        throw e;
    }
}

KV::OrderIds::OrderIds(std::uint64_t order_id)
{
    id = order_id;
    if (order_id == 0)
    {
        *this = default_values.default_ids;
        // The assignment above also copied the id held in default_ids, so it is set back to 0.
        id = 0;
        return;
    }

    try
    {
        // Thrown inside the try block so that a missing connection is reported the same way as a
        // failed query.
        if (database_access == nullptr)
            throw Vtl::Exception(VTL_HERE, "There is no database connection to read the order from.");
        auto& db = *database_access;
        const std::string order = std::to_string(order_id);
        orders_row = db.exec1(
            "SELECT *, EXTRACT( EPOCH FROM created        )::INTEGER AS        created_epoch, EXTRACT( EPOCH FROM "
            "last_updated   )::INTEGER AS   last_updated_epoch, EXTRACT( EPOCH FROM lock_timestamp )::INTEGER AS "
            "lock_timestamp_epoch, EXTRACT( EPOCH FROM status_changed )::INTEGER AS status_changed_epoch FROM "
            "kelvane.orders WHERE id="
                + order,
            "");
        const auto row = orders_row[0];
        customers_id = id32(row["customers_id"]);
        // The CRM numbers its deals itself; they need not fit 32 bits.
        highrise_deal_id = static_cast<std::uint64_t>(row["highrise_deal_id"].as<std::int64_t>(0));
        outside_profiles_id = id32(row["outside_profiles_id"]);
        panel_profiles_id = id32(row["panel_profiles_id"]);
        frame_profiles_id = id32(row["frame_profiles_id"]);
        onlay_moulding_id = id32(row["onlay_moulding_id"]);
        normal_moulding_id = id32(row["normal_moulding_id"]);
        wood_types_id = id32(row["wood_types_id"]);
        finish_types_id = id32(row["finish_types_id"]);
        finish_details_id = id32(row["finish_details_id"]);

        // A NULL count becomes 0.
        number_of_doors = static_cast<std::int64_t>(
            db.exec1("SELECT number_of_doors FROM kelvane.count_doors WHERE orders_id=" + order, "")[0][0].as<std::int32_t>(0));
        number_of_drawers = static_cast<std::int64_t>(
            db.exec1("SELECT number_of_drawers FROM kelvane.count_drawers WHERE orders_id=" + order, "")[0][0].as<std::int32_t>(0));

        // A product's header row is trusted only when it is the one row of its kind.
        auto header_id = [&](const char* table, const char* what) -> std::uint64_t {
            // Both no row and two or more rows give 0, so a caller cannot tell a missing header
            // from a duplicated one.
            const auto result = db.exec(std::string("SELECT id FROM kelvane.") + table + " WHERE orders_id=" + order,
                                        std::string("read ") + what + " IDs for order #" + order);
            return result.size() == 1 ? id32(result[0][0]) : 0;
        };
        plywood_orders_id = header_id("plywood_orders", "plywood");
        box_orders_id = header_id("box_orders", "box");
        solid_orders_id = header_id("solid_orders", "solid");
        butcher_block_orders_id = header_id("butcher_block_orders", "butcher block");

        if (!row["messages"].is_null())
        {
            // The server unpacks the array into one row per message, so no array text has to be
            // parsed here. An empty array gives no rows.
            const auto stored = db.exec("SELECT UNNEST ( messages ) AS message FROM kelvane.orders WHERE id=" + order, "");
            for (const auto& r : stored)
            {
                const std::string message = r["message"].c_str();
                KV_LOG_WARNING << order_id << ": stored warning message: " << message;
                messages.insert(message);
            }
        }
    }
    catch (...)
    {
        // The line passed on is that of this handler, not of the statement that failed.
        rethrow_load_failure(__LINE__);
    }
    KV_LOG_TRACE << order_id << ": loaded relevant IDs for order #" << order_id;
}
