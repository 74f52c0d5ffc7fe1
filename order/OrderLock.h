#pragma once
#include <cstdint>
#include <string>

// The editing lock of an open order as its writes see it. The advisory lock belongs to the
// program-wide connection, which a renewal replaces without its locks: before every write the order
// editor asks here whether the lock is still this program's, and takes back one that nobody holds
// only while the order row is still the one it loaded. No windows: the editor tells the user.
// Message thread only.
namespace KV
{
    class DatabaseAccess;
    class DBT;

    /// Where a write of an open order stands with the order's editing lock.
    enum class OrderLockState
    {
        /// This program's connection holds the advisory lock.
        held,
        /// The connection had lost the lock and nobody held it: it is taken again and the row's lock
        /// columns name this user again. The order row is as the editor loaded it.
        retaken,
        /// The lock was free, but another program saved the order since the editor loaded it: the lock
        /// is given back at once, so that every later write asks again until the order is reloaded;
        /// the row is left alone.
        changed_meanwhile,
        /// Another program's connection holds the lock.
        held_by_other
    };

    /// Whether this program's connection holds the advisory lock on `order_id`.
    bool holds_order_lock(DatabaseAccess& db, std::uint64_t order_id);

    /// The check before a write of the open order `order_id`, whose row's last_updated read
    /// `loaded_last_updated` (the server's text of it, empty for none) when the editor loaded it.
    /// `user` is the text that lock_username gets when the lock is taken back. A failed statement has
    /// been reported by the database layer and is thrown.
    OrderLockState reclaim_order_lock(DatabaseAccess& db, std::uint64_t order_id, const std::string& loaded_last_updated,
                                      const std::string& user);

    /// The same check as the first statement of a write transaction of the open order: it locks the
    /// order's row (SELECT … FOR UPDATE) until `transaction` ends, so that no other program's save
    /// can commit between the check and the write, however long ago reclaim_order_lock answered. A
    /// row whose last_updated is no longer `loaded_last_updated` is changed_meanwhile (nothing taken);
    /// a free lock over an unchanged row is taken again (retaken, the row's lock columns name `user`
    /// within the transaction). Commits and rolls back nothing; a failed statement has been reported
    /// and is thrown.
    OrderLockState check_order_lock_in(DBT& transaction, std::uint64_t order_id, const std::string& loaded_last_updated,
                                       const std::string& user);
}
