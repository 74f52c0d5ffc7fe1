#pragma once
#include <cstdint>
#include <string>

// The editing lock of an open order as its writes see it. The advisory lock belongs to the
// program-wide connection, which a renewal replaces without its locks: before every write the order
// editor asks here whether the lock is still this program's, and takes back one that nobody holds
// only while the order is still as this program last knew it (its stamp, read_order_stamp). No
// windows: the editor tells the user. Message thread only.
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
        /// columns name this user again. The order is as the editor last knew it.
        retaken,
        /// The lock was free, but another program wrote the order since the editor last knew it (a
        /// save, an invoice or one of its rows, a status, a link, a clone): the lock is given back at
        /// once, so that every later write asks again until the order is reloaded; the row is left
        /// alone.
        changed_meanwhile,
        /// Another program's connection holds the lock.
        held_by_other
    };

    /// Whether this program's connection holds the advisory lock on `order_id`.
    bool holds_order_lock(DatabaseAccess& db, std::uint64_t order_id);

    /// A statement giving one row with one text column, the stamp of the order `order_id`: a digest
    /// of what the writes of an order editor change, so that any of them changes it. It covers the
    /// order row (its lock columns and CRM deal id left out: they change without anyone editing the
    /// order), the invoice with its rows, the order's link and its history rows other than
    /// "printed". A missing order gives no row.
    std::string order_stamp_statement(std::uint64_t order_id);

    /// The stamp of the order `order_id` (order_stamp_statement) as the connection or the
    /// transaction sees it now. A failed statement or a missing order has been reported and is thrown.
    std::string read_order_stamp(DatabaseAccess& db, std::uint64_t order_id);
    std::string read_order_stamp(DBT& transaction, std::uint64_t order_id);

    /// The check before a write of the open order `order_id`, whose stamp was `known_stamp` after the
    /// editor's load or its own last write. `user` is the text that lock_username gets when the lock
    /// is taken back. A failed statement has been reported by the database layer and is thrown.
    OrderLockState reclaim_order_lock(DatabaseAccess& db, std::uint64_t order_id, const std::string& known_stamp,
                                      const std::string& user);

    /// The same check as the first statement of a write transaction of the open order: it locks the
    /// order's row (SELECT … FOR UPDATE) until `transaction` ends, so that no other program's write
    /// can commit between the check and the write, however long ago reclaim_order_lock answered. A
    /// lock this connection holds is held, whatever the stamp (nobody else wrote the order through
    /// an editor meanwhile). A free lock is taken again over an order whose stamp is still
    /// `known_stamp` (retaken, the row's lock columns name `user` within the transaction); over any
    /// other stamp it is changed_meanwhile and nothing is taken. Commits and rolls back nothing; a
    /// failed statement has been reported and is thrown.
    OrderLockState check_order_lock_in(DBT& transaction, std::uint64_t order_id, const std::string& known_stamp,
                                       const std::string& user);
}
