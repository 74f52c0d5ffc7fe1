#include "OrderLock.h"

#include "KVDatabaseAccess.h"
#include "KVLogging.h"

namespace
{
    /// Whether this connection holds the advisory lock on `order_id`, as an SQL expression.
    /// pg_try_advisory_lock(bigint) files its key as two 32-bit halves with objsubid 1.
    std::string held_by_this_connection(std::uint64_t order_id)
    {
        return "EXISTS (SELECT 1 FROM pg_catalog.pg_locks WHERE locktype='advisory' AND pid=pg_backend_pid() AND "
               "granted AND objsubid=1 AND classid="
               + std::to_string(order_id >> 32) + " AND objid=" + std::to_string(order_id & 0xFFFFFFFFu) + ")";
    }

    /// The order's stamp as an SQL expression over the order row `o`. Printing writes a history row
    /// of any order, open elsewhere or not, and a retake overwrites none: those rows are left out.
    const char* const stamp_expression =
        "md5(concat_ws('|', (to_jsonb(o) - 'lock_username' - 'lock_timestamp' - 'highrise_deal_id')::text, "
        "(SELECT to_jsonb(i)::text || coalesce((SELECT string_agg(to_jsonb(r)::text, ',' ORDER BY r.id) FROM "
        "kelvane.invoice_records r WHERE r.invoices_id=i.id), '') FROM kelvane.invoices i WHERE i.orders_id=o.id), "
        "(SELECT string_agg(l.link::text, ',' ORDER BY l.id) FROM kelvane.order_links l WHERE l.orders_id=o.id), "
        "(SELECT max(h.id)::text FROM kelvane.order_history h WHERE h.orders_id=o.id AND h.event <> 'printed')))";
}

bool KV::holds_order_lock(DatabaseAccess& db, std::uint64_t order_id)
{
    return db.exec1("SELECT " + held_by_this_connection(order_id) + " AS held", "")[0][0].as<bool>();
}

std::string KV::order_stamp_statement(std::uint64_t order_id)
{
    return std::string("SELECT ") + stamp_expression + " AS stamp FROM kelvane.orders o WHERE o.id=" + std::to_string(order_id);
}

std::string KV::read_order_stamp(DatabaseAccess& db, std::uint64_t order_id)
{
    return db.exec1(order_stamp_statement(order_id), "reading the order's stamp")[0][0].as<std::string>();
}

std::string KV::read_order_stamp(DBT& transaction, std::uint64_t order_id)
{
    return transaction.exec1(order_stamp_statement(order_id), "reading the order's stamp")[0][0].as<std::string>();
}

KV::OrderLockState KV::reclaim_order_lock(DatabaseAccess& db, std::uint64_t order_id, const std::string& known_stamp,
                                          const std::string& user)
{
    if (holds_order_lock(db, order_id))
        return OrderLockState::held;
    const std::string id = std::to_string(order_id);
    KV_LOG_WARNING << id << ": this program no longer holds the order's editing lock (its connection was renewed)";
    if (!db.exec1("SELECT pg_try_advisory_lock(id) FROM kelvane.orders WHERE id=" + id, "")[0][0].as<bool>())
        return OrderLockState::held_by_other;

    if (read_order_stamp(db, order_id) != known_stamp)
    {
        KV_LOG_WARNING << id << ": the order was written by another program since this one last knew it; the "
                                "editing lock goes back";
        db.exec("SELECT pg_advisory_unlock(id) FROM kelvane.orders WHERE id=" + id, "");
        return OrderLockState::changed_meanwhile;
    }
    KV_LOG_WARNING << id << ": the editing lock was free and has been taken again";
    db.exec("UPDATE kelvane.orders SET lock_timestamp=NOW(), lock_username=" + db.quote(user) + " WHERE id=" + id, "");
    return OrderLockState::retaken;
}

KV::OrderLockState KV::check_order_lock_in(DBT& transaction, std::uint64_t order_id, const std::string& known_stamp,
                                           const std::string& user)
{
    const std::string id = std::to_string(order_id);
    const auto row = transaction.exec1(std::string("SELECT ") + stamp_expression + " AS stamp, "
                                           + held_by_this_connection(order_id)
                                           + " AS held FROM kelvane.orders o WHERE o.id=" + id + " FOR UPDATE OF o",
                                       "checking the order's editing lock")[0];
    if (row["held"].as<bool>())
        return OrderLockState::held;
    KV_LOG_WARNING << id << ": this program no longer holds the order's editing lock (its connection was renewed)";
    if (row["stamp"].as<std::string>() != known_stamp)
    {
        KV_LOG_WARNING << id << ": the order was written by another program since this one last knew it";
        return OrderLockState::changed_meanwhile;
    }
    if (!transaction.exec1("SELECT pg_try_advisory_lock(id) FROM kelvane.orders WHERE id=" + id, "")[0][0].as<bool>())
        return OrderLockState::held_by_other;
    KV_LOG_WARNING << id << ": the editing lock was free and has been taken again";
    transaction.exec("UPDATE kelvane.orders SET lock_timestamp=NOW(), lock_username=" + transaction.quote(user)
                         + " WHERE id=" + id,
                     "");
    return OrderLockState::retaken;
}
