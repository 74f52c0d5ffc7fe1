/*
 * Decides whether a write of an open order may go ahead by combining two signs: the advisory lock
 * held by the database connection and the revision number in the order's row. reclaim_order_lock
 * asks outside a transaction, check_order_lock_in asks inside the writing one with the row locked,
 * and both keep a regained lock only over an unchanged revision. A writer that is let through must
 * call raise_order_revision in the same transaction, or the revision test of other programs cannot
 * notice its write.
 */
#include "OrderLock.h"

#include <algorithm>

#include "KVDatabaseAccess.h"
#include "KVLogging.h"

namespace
{
    /// Whether this connection holds the advisory lock on `order_id`, as an SQL expression.
    /// pg_try_advisory_lock(bigint) files its key as two 32-bit halves with objsubid 1.
    std::string held_by_this_connection(std::uint64_t order_id)
    {
        // The key is split as pg_locks shows it: order 5 is classid 0, objid 5, and order
        // 4294967301 (2^32 + 5) is classid 1, objid 5. The pid test leaves out the same lock held
        // by another connection.
        return "EXISTS (SELECT 1 FROM pg_catalog.pg_locks WHERE locktype='advisory' AND pid=pg_backend_pid() AND "
               "granted AND objsubid=1 AND classid="
               + std::to_string(order_id >> 32) + " AND objid=" + std::to_string(order_id & 0xFFFFFFFFu) + ")";
    }
}

bool KV::holds_order_lock(DatabaseAccess& db, std::uint64_t order_id)
{
    return db.exec1("SELECT " + held_by_this_connection(order_id) + " AS held", "")[0][0].as<bool>();
}

std::string KV::order_revision_statement(std::uint64_t order_id)
{
    return "SELECT revision FROM kelvane.orders WHERE id=" + std::to_string(order_id);
}

std::int64_t KV::read_order_revision(DatabaseAccess& db, std::uint64_t order_id)
{
    return db.exec1(order_revision_statement(order_id), "reading the order's revision")[0][0].as<std::int64_t>();
}

std::int64_t KV::read_order_revision(DBT& transaction, std::uint64_t order_id)
{
    return transaction.exec1(order_revision_statement(order_id), "reading the order's revision")[0][0].as<std::int64_t>();
}

void KV::raise_order_revision(DBT& transaction, std::uint64_t order_id)
{
    transaction.exec("UPDATE kelvane.orders SET revision=revision+1 WHERE id=" + std::to_string(order_id),
                     "raising the order's revision");
}

void KV::lock_orders(DBT& transaction, std::vector<std::uint64_t> order_ids)
{
    // Sorting gives every caller the same locking order and puts equal ids side by side, which
    // std::unique needs: {7, 0, 3, 7} becomes {0, 3, 7} and locks 3, then 7.
    std::sort(order_ids.begin(), order_ids.end());
    order_ids.erase(std::unique(order_ids.begin(), order_ids.end()), order_ids.end());
    for (const std::uint64_t id : order_ids)
        if (id != 0)
            transaction.exec("SELECT id FROM kelvane.orders WHERE id=" + std::to_string(id) + " FOR UPDATE",
                             "locking order #" + std::to_string(id));
}

KV::OrderLockState KV::reclaim_order_lock(DatabaseAccess& db, std::uint64_t order_id, std::int64_t known_revision,
                                          const std::string& user)
{
    if (holds_order_lock(db, order_id))
        return OrderLockState::held;
    const std::string id = std::to_string(order_id);
    KV_LOG_WARNING << id << ": this program no longer holds the order's editing lock (its connection was renewed)";
    if (!db.exec1("SELECT pg_try_advisory_lock(id) FROM kelvane.orders WHERE id=" + id, "")[0][0].as<bool>())
        return OrderLockState::held_by_other;

    // The revision is compared only once the lock is held; compared earlier, another editor could
    // still write the order between the comparison and the locking.
    if (read_order_revision(db, order_id) != known_revision)
    {
        KV_LOG_WARNING << id << ": the order was written by another program since this one last knew it; the "
                                "editing lock goes back";
        // The lock would otherwise stay with the connection, and the next check would answer held
        // over outdated data.
        db.exec("SELECT pg_advisory_unlock(id) FROM kelvane.orders WHERE id=" + id, "");
        return OrderLockState::changed_meanwhile;
    }
    KV_LOG_WARNING << id << ": the editing lock was free and has been taken again";
    db.exec("UPDATE kelvane.orders SET lock_timestamp=NOW(), lock_username=" + db.quote(user) + " WHERE id=" + id, "");
    return OrderLockState::retaken;
}

KV::OrderLockState KV::check_order_lock_in(DBT& transaction, std::uint64_t order_id, std::int64_t known_revision,
                                           const std::string& user)
{
    const std::string id = std::to_string(order_id);
    const auto row = transaction.exec1("SELECT o.revision, " + held_by_this_connection(order_id)
                                           + " AS held FROM kelvane.orders o WHERE o.id=" + id + " FOR UPDATE OF o",
                                       "checking the order's editing lock")[0];
    if (row["held"].as<bool>())
        return OrderLockState::held;
    KV_LOG_WARNING << id << ": this program no longer holds the order's editing lock (its connection was renewed)";
    // The row is already locked here, so the revision cannot move any more. It is compared before
    // the advisory lock is tried, which leaves nothing to give back on a mismatch.
    if (row["revision"].as<std::int64_t>() != known_revision)
    {
        KV_LOG_WARNING << id << ": the order was written by another program since this one last knew it";
        return OrderLockState::changed_meanwhile;
    }
    // This lock belongs to the session, not to the transaction: a rollback undoes the UPDATE below
    // but does not release the lock.
    if (!transaction.exec1("SELECT pg_try_advisory_lock(id) FROM kelvane.orders WHERE id=" + id, "")[0][0].as<bool>())
        return OrderLockState::held_by_other;
    KV_LOG_WARNING << id << ": the editing lock was free and has been taken again";
    transaction.exec("UPDATE kelvane.orders SET lock_timestamp=NOW(), lock_username=" + transaction.quote(user)
                         + " WHERE id=" + id,
                     "");
    return OrderLockState::retaken;
}
