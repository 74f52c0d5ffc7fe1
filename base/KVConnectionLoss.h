#pragma once
#include <string>

namespace Vtl
{
    class Exception;
}

// A connection to the database that is lost or cannot be made, told to the user in one box that says
// what it meant: the failure sink only logs it for work that tells it better itself.
namespace KV
{
    /// While it lives, a failure reported on the calling thread that is the connection to the database
    /// found lost, or not made at all, is logged only (no history row, no box): the work it ended tells
    /// the user in one box of its own, which can say what became of that work. Others are reported as
    /// always. The innermost one catches.
    class ConnectionLossCatch
    {
    public:
        ConnectionLossCatch();
        ~ConnectionLossCatch();
        ConnectionLossCatch(const ConnectionLossCatch&) = delete;
        ConnectionLossCatch& operator=(const ConnectionLossCatch&) = delete;

        /// Whether a lost (or not made) connection was met while it lived.
        bool lost() const { return met; }
        /// Whether the connection was lost during a commit itself, so that the server may or may not
        /// have committed (see is_commit_in_doubt).
        bool in_doubt() const { return doubt; }
        /// Notes a lost connection met, `during_commit` or not; for the failure sink.
        void note_lost(bool during_commit)
        {
            met = true;
            doubt = doubt || during_commit;
        }

    private:
        bool met = false;
        bool doubt = false;
        ConnectionLossCatch* previous;
    };

    /// Whether `failure` is the program's connection to the database found lost (the server ended the
    /// session, or the network or the server went away) or not made (the library's broken_connection),
    /// also during a commit (is_commit_in_doubt).
    bool is_connection_loss(const Vtl::Exception& failure);

    /// Whether `failure` is the connection lost during a commit itself (the library's in_doubt_error):
    /// the commit may have arrived at the server or not, which only the server can tell once it can be
    /// reached again (DatabaseAccess::commit_outcome).
    bool is_commit_in_doubt(const Vtl::Exception& failure);

    /// The text of the question "Cannot Connect To The Database" about the server at `where`
    /// ("host:port") after the failure `message` (the database library's, or the host-name lookup's):
    /// "The database at address <where> cannot be reached: ", what the message means in plain words,
    /// ".  \n", what the user can do about it, and the message itself as received after "Details: ".
    /// A message it does not know keeps the general advice to check the network and the settings.
    std::string unreachable_text(const std::string& where, const std::string& message);
}
