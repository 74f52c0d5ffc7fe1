#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The refusals that only the server finds in a row an editor saves (a value its column cannot hold, a
// constraint it breaks) told the way the editors tell their own refusals: naming the field and the
// text typed into it.
//
//     KVAdmin::ServerRefusalCatch server;
//     try { editor.save(db_id); }
//     catch (...) {
//         if (const auto refused = server.caught())
//             throw KVAdmin::Refusal(..., KVAdmin::server_refusal_text(*refused, editor.bound_fields()));
//         throw;
//     }
namespace KV
{
    class ScopedLogOnlyFailures;
}

namespace KVAdmin
{
    /// What the server said when it refused a statement: its SQLSTATE and its message.
    struct ServerRefusal
    {
        std::string sqlstate;
        std::string message;
    };

    /// A field of an editor with the column it is written to.
    struct BoundField
    {
        /// The field's component id.
        std::string id;
        std::string column;
        std::string caption;
        std::string text;
    };

    /// While it lives, a statement that the server refuses for the values it was given (SQLSTATE
    /// class 22, a data exception, or 23, a broken constraint) is only logged by the database layer,
    /// which shows no box of its own: the refusal is kept for the editor's tab to tell. Any other
    /// failure is reported as always. Message thread only; one at a time.
    class ServerRefusalCatch
    {
    public:
        ServerRefusalCatch();
        ~ServerRefusalCatch();
        ServerRefusalCatch(const ServerRefusalCatch&) = delete;
        ServerRefusalCatch& operator=(const ServerRefusalCatch&) = delete;

        /// The first refusal met while the object lives, if any.
        const std::optional<ServerRefusal>& caught() const { return refusal; }

    private:
        std::optional<ServerRefusal> refusal;
        std::unique_ptr<KV::ScopedLogOnlyFailures> scope;
    };

    /// The text of a refusal for the user: the field the server names (through its column, its
    /// constraint or the value it quotes) with the text typed into it and what is wrong with it; the
    /// server's own first line when no field can be named.
    std::string server_refusal_text(const ServerRefusal& refusal, const std::vector<BoundField>& fields);
    /// The field the server's refusal names (through its column, its constraint or the value it
    /// quotes); null when it names none.
    const BoundField* refused_field(const ServerRefusal& refusal, const std::vector<BoundField>& fields);
}
