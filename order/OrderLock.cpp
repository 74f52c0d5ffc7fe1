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

    /// The loaded last_updated text as a time the server compares: NULL when there was none.
    template <typename Quote>
    std::string loaded_time(const std::string& loaded_last_updated, Quote quote)
    {
        return (loaded_last_updated.empty() ? std::string("NULL") : quote(loaded_last_updated)) + "::timestamptz";
    }
}

bool KV::holds_order_lock(DatabaseAccess& db, std::uint64_t order_id)
{
    return db.exec1("SELECT " + held_by_this_connection(order_id) + " AS held", "")[0][0].as<bool>();
}

KV::OrderLockState KV::reclaim_order_lock(DatabaseAccess& db, std::uint64_t order_id,
                                          const std::string& loaded_last_updated, const std::string& user)
{
    if (holds_order_lock(db, order_id))
        return OrderLockState::held;
    const std::string id = std::to_string(order_id);
    KV_LOG_WARNING << id << ": this program no longer holds the order's editing lock (its connection was renewed)";
    if (!db.exec1("SELECT pg_try_advisory_lock(id) FROM kelvane.orders WHERE id=" + id, "")[0][0].as<bool>())
        return OrderLockState::held_by_other;

    // Compared as times by the server, whatever form the loaded text takes.
    const std::string loaded = loaded_time(loaded_last_updated, [&db](const std::string& t) { return db.quote(t); });
    const bool unchanged =
        db.exec1("SELECT last_updated IS NOT DISTINCT FROM " + loaded + " FROM kelvane.orders WHERE id=" + id, "")[0][0]
            .as<bool>();
    if (!unchanged)
    {
        KV_LOG_WARNING << id << ": the order was saved by another program since it was loaded; the editing lock goes back";
        db.exec("SELECT pg_advisory_unlock(id) FROM kelvane.orders WHERE id=" + id, "");
        return OrderLockState::changed_meanwhile;
    }
    KV_LOG_WARNING << id << ": the editing lock was free and has been taken again";
    db.exec("UPDATE kelvane.orders SET lock_timestamp=NOW(), lock_username=" + db.quote(user) + " WHERE id=" + id, "");
    return OrderLockState::retaken;
}

KV::OrderLockState KV::check_order_lock_in(DBT& transaction, std::uint64_t order_id,
                                           const std::string& loaded_last_updated, const std::string& user)
{
    const std::string id = std::to_string(order_id);
    const std::string loaded =
        loaded_time(loaded_last_updated, [&transaction](const std::string& t) { return transaction.quote(t); });
    const auto row = transaction.exec1("SELECT last_updated IS NOT DISTINCT FROM " + loaded + " AS unchanged, "
                                           + held_by_this_connection(order_id)
                                           + " AS held FROM kelvane.orders WHERE id=" + id + " FOR UPDATE",
                                       "checking the order's editing lock")[0];
    if (!row["unchanged"].as<bool>())
    {
        KV_LOG_WARNING << id << ": the order was saved by another program since it was loaded";
        return OrderLockState::changed_meanwhile;
    }
    if (row["held"].as<bool>())
        return OrderLockState::held;
    KV_LOG_WARNING << id << ": this program no longer holds the order's editing lock (its connection was renewed)";
    if (!transaction.exec1("SELECT pg_try_advisory_lock(id) FROM kelvane.orders WHERE id=" + id, "")[0][0].as<bool>())
        return OrderLockState::held_by_other;
    KV_LOG_WARNING << id << ": the editing lock was free and has been taken again";
    transaction.exec("UPDATE kelvane.orders SET lock_timestamp=NOW(), lock_username=" + transaction.quote(user)
                         + " WHERE id=" + id,
                     "");
    return OrderLockState::retaken;
}
