#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The editing lock of an open order as its writes see it. The advisory lock belongs to the
// program-wide connection, which a renewal replaces without its locks: before every write the order
// editor asks here whether the lock is still this program's, and takes back one that nobody holds
// only while the order is still as this program last knew it (its revision, read_order_revision). No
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

    /// The order's revision: a number that every write of the programs to the order raises in its own
    /// transaction (raise_order_revision), so that only another editor's write changes it. What the
    /// shop floor writes (the order's actual ship date, its "barcode" history rows), the lock columns,
    /// the CRM deal id and "printed" history rows leave it alone. A missing order gives no row.
    std::string order_revision_statement(std::uint64_t order_id);

    /// The revision of the order `order_id` (order_revision_statement) as the connection or the
    /// transaction sees it now. A failed statement or a missing order has been reported and is thrown.
    std::int64_t read_order_revision(DatabaseAccess& db, std::uint64_t order_id);
    std::int64_t read_order_revision(DBT& transaction, std::uint64_t order_id);

    /// Raises the revision of the order `order_id` within `transaction`: every write transaction of
    /// the programs to an order does so once its lock check has let it write. A failed statement has
    /// been reported and is thrown.
    void raise_order_revision(DBT& transaction, std::uint64_t order_id);

    /// Locks the rows of the orders `order_ids` (SELECT … FOR UPDATE) until `transaction` ends, one
    /// statement each, lowest id first; 0, repeated ids and missing orders lock nothing. A write that
    /// touches more than one order takes them so before anything else: two writes over the same
    /// orders then wait for each other instead of each holding the row the other needs. A failed
    /// statement has been reported and is thrown.
    void lock_orders(DBT& transaction, std::vector<std::uint64_t> order_ids);

    /// The check before a write of the open order `order_id`, whose revision was `known_revision`
    /// after the editor's load or its own last write. `user` is the text that lock_username gets when the lock
    /// is taken back. A failed statement has been reported by the database layer and is thrown.
    OrderLockState reclaim_order_lock(DatabaseAccess& db, std::uint64_t order_id, std::int64_t known_revision,
                                      const std::string& user);

    /// The same check as the first statement of a write transaction of the open order: it locks the
    /// order's row (SELECT … FOR UPDATE) until `transaction` ends, so that no other program's write
    /// can commit between the check and the write, however long ago reclaim_order_lock answered. A
    /// lock this connection holds is held, whatever the revision (nobody else wrote the order through
    /// an editor meanwhile). A free lock is taken again over an order whose revision is still
    /// `known_revision` (retaken, the row's lock columns name `user` within the transaction); over
    /// any other revision it is changed_meanwhile and nothing is taken. Commits and rolls back nothing; a
    /// failed statement has been reported and is thrown.
    OrderLockState check_order_lock_in(DBT& transaction, std::uint64_t order_id, std::int64_t known_revision,
                                       const std::string& user);
}
