#include "OrderLock.h"

#include "KVDatabaseAccess.h"
#include "KVLogging.h"

bool KV::holds_order_lock(DatabaseAccess& db, std::uint64_t order_id)
{
    // pg_try_advisory_lock(bigint) files its key as two 32-bit halves with objsubid 1.
    return db
        .exec1("SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_locks WHERE locktype='advisory' AND "
               "pid=pg_backend_pid() AND granted AND objsubid=1 AND classid="
                   + std::to_string(order_id >> 32) + " AND objid=" + std::to_string(order_id & 0xFFFFFFFFu) + ") AS held",
               "")[0][0]
        .as<bool>();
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
    const std::string loaded = loaded_last_updated.empty() ? std::string("NULL") : db.quote(loaded_last_updated);
    const bool unchanged =
        db.exec1("SELECT last_updated IS NOT DISTINCT FROM " + loaded + "::timestamptz FROM kelvane.orders WHERE id=" + id,
                 "")[0][0]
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
