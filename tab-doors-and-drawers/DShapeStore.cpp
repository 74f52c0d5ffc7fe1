/*
 * Reads and replaces the lines of one shape in one order, for doors and drawers alike through
 * templates. Loading goes from the shape order row to its pieces and folds them into groups and
 * rows; saving deletes what the order holds for the shape and inserts everything again from the
 * groups. The two are tied by piece order: the load reads pieces by id and a group takes its
 * height from the first, so the save must insert them in a suitable sequence. The save runs inside
 * the caller's transaction and does not commit.
 */
#include "DShapeStore.h"

#include <algorithm>
#include <iterator>
#include <sstream>
#include <utility>

#include "DKind.h"
#include "DStatements.h"
#include "KVDatabaseAccess.h"
#include "KVLogging.h"
#include "VtlMeasurement.h"

namespace
{
    std::string words(double mm) { return Vtl::mmToText(mm, 4); }

    // Uses the stream's default of six significant digits, so 1234.567 is logged as 1234.57; this
    // is for log text, not for stored values.
    std::string plain(double mm)
    {
        std::ostringstream s;
        s << mm;
        return s.str();
    }
}

template <typename Rec>
KV::DShapeLoad<Rec> KV::load_shape_lines(std::uint64_t order_id, std::uint64_t shape_id, const std::string& name)
{
    using Kind = DKind<Rec>;
    const std::string kind = Kind::kind();
    DShapeLoad<Rec> load;
    // No row means the order has nothing for this shape; the result then goes back with found
    // still false and no groups.
    const pqxx::result shape_orders = database_access->exec(DSql::select_shape_order(kind, order_id, shape_id), "");
    if (shape_orders.empty())
        return load;

    load.found = true;
    load.shape_order_id = shape_orders[0]["id"].as<std::uint64_t>();
    // A shape order row without its own rails and stiles shows the defaults.
    load.rails_and_stiles_id = shape_orders[0]["rails_and_stiles_id"].as<std::uint64_t>(0);
    const pqxx::result pieces = database_access->exec(DSql::select_pieces_in_full(kind, load.shape_order_id),
                                                      "find all " + kind + "s for " + name);
    KV_LOG_TRACE << order_id << ": number of " << name << " " << kind << "s matching " << kind << " order id #"
                 << load.shape_order_id << ": " << pieces.size();
    for (const auto& row : pieces)
    {
        const std::uint64_t id = row["id"].as<std::uint64_t>();
        Rec piece;
        piece.height_mm = row["height_mm"].as<double>();
        piece.width_mm = row["width_mm"].as<double>();
        piece.quantity = row["quantity"].as<std::int32_t>();
        if (!row["rails_and_stiles_id"].is_null())
        {
            piece.has_rails_and_stiles = true;
            // The joined row is missing only when the reference dangles: reading it by id reports that
            // as before.
            piece.rails_and_stiles = row["rails_and_stiles_found"].is_null()
                                         ? RailsStilesRec(row["rails_and_stiles_id"].as<std::uint64_t>())
                                         : RailsStilesRec(row);
        }
        // The detail columns come from a left join, so a NULL id is the sign that the piece has no
        // detail row and the other detail columns must not be read.
        if (!row["detail_id"].is_null())
        {
            piece.has_detail = true;
            piece.detail = decltype(piece.detail)(row);
        }
        KV_LOG_TRACE << order_id << ": found a " << kind << " measuring h=" << words(piece.height_mm)
                     << " by w=" << words(piece.width_mm) << " (" << plain(piece.height_mm) << " x "
                     << plain(piece.width_mm) << ")";
        // The group and row are looked up only after this call, because adding a piece can grow
        // the vectors and move their elements. The returned indexes stay usable where earlier
        // references would not.
        const DPiecePlace place = add_piece(load.groups, id, piece);
        const auto& group = load.groups[place.group];
        if (place.new_group)
            KV_LOG_TRACE << order_id << ": " << name << " " << kind
                         << ": creating a new group group to use for this " << kind << " with a height of "
                         << words(piece.height_mm) << " (" << plain(piece.height_mm) << " mm)";
        else
            KV_LOG_TRACE << order_id << ": " << name << " " << kind << ": found an existing group with height="
                         << words(group.height_mm) << " (" << plain(group.height_mm) << " mm) to use for this "
                         << kind << " with a height of " << words(piece.height_mm) << " ("
                         << plain(piece.height_mm) << " mm)";
        const auto& line = group.rows[place.row];
        if (place.new_row)
            KV_LOG_TRACE << order_id << ": " << name << " " << kind << ": creating a new row for " << kind
                         << " within the group";
        else
            KV_LOG_TRACE << order_id << ": " << name << " " << kind << ": adding " << kind
                         << " to an existing row (h=" << words(line.record.height_mm)
                         << ", w=" << words(line.record.width_mm) << ") within the group";
    }
    return load;
}

template <typename Rec>
std::uint64_t KV::save_shape_lines(DBT& t, const DShapeSave<Rec>& save, std::set<std::string>* messages)
{
    using Kind = DKind<Rec>;
    const std::string kind = Kind::kind();

    // The rail and stile ids are collected before anything is deleted, since the query finds them
    // through the pieces and the shape order row. Their own rows are deleted last, once nothing of
    // this shape points to them any more.
    const pqxx::result used = t.exec(DSql::select_used_rails_and_stiles(kind, save.order_id, save.shape_id));
    t.exec(DSql::delete_pieces(kind, save.order_id, save.shape_id));
    t.exec(DSql::delete_shape_order(kind, save.order_id, save.shape_id));
    for (const auto& row : used)
        if (!row[0].is_null())
            t.exec(DSql::delete_rails_and_stiles(row[0].c_str()));
    // The deletions have already run here, so a shape without groups ends up with no rows. With
    // groups that are all empty, the shape order row and its defaults are still written, without
    // pieces.
    if (!save.has_groups)
        return save.shape_order_id;

    // This row comes first because the shape order row needs its id.
    const std::uint64_t rails_and_stiles_id = save_rails_and_stiles(t, 0, save.rails_and_stiles);
    const std::uint64_t shape_order_id
        = t.exec1(DSql::insert_shape_order(kind, save.order_id, save.shape_id, rails_and_stiles_id),
                  "creating a new " + save.shape_name + " " + kind + " order")[0]["id"]
              .template as<std::uint64_t>();

    const auto esc = [&t](const std::string& text) { return t.esc(text); };
    for (const auto& group : save.groups)
    {
        // Each piece is paired with a pointer to its row, which supplies the width, custom sizes
        // and detail shared by the row's pieces. The pointers stay valid because the groups are
        // not changed during the save.
        std::vector<std::pair<const DRowModel<Rec>*, typename DRowModel<Rec>::Piece>> pieces;
        for (const auto& row : group.rows)
        {
            // Messages are gathered for each row, whether or not it yields pieces; the set keeps
            // repeated texts once.
            if (messages != nullptr)
                messages->insert(row.messages.begin(), row.messages.end());
            for (const auto& piece : row.pieces_to_write(group.height_mm, !group.height_changed))
                pieces.emplace_back(&row, piece);
        }
        // The load takes a group's height from its first piece: a piece at the group's height goes
        // first, so that the group keeps its height through the save.
        const auto at_group_height = std::find_if(pieces.begin(), pieces.end(), [&group](const auto& piece) {
            // The comparison is exact on purpose: a piece that is merely close would pass its own
            // height on to the group at the next load.
            return piece.second.height_mm == group.height_mm;
        });
        // Moves that one piece to the front and keeps the others in sequence: for a group at 700,
        // heights 700.1, 700, 700.2 become 700, 700.1, 700.2. If no piece has the group's height,
        // the order stays as it is.
        if (at_group_height != pieces.end())
            std::rotate(pieces.begin(), at_group_height, std::next(at_group_height));
        for (const auto& [row, piece] : pieces)
        {
            const std::uint64_t piece_id
                = t.exec1(DSql::insert_piece(kind, shape_order_id, piece.quantity, piece.height_mm, row->record.width_mm),
                          "creating " + kind)[0]["id"]
                      .template as<std::uint64_t>();
            if (row->record.has_rails_and_stiles)
            {
                // Every piece gets a rail and stile row of its own, even when several come from
                // one line, so three pieces of a customised line create three rows. The piece was
                // inserted without a reference and is pointed to its row afterwards.
                const std::uint64_t custom = save_rails_and_stiles(t, 0, row->record.rails_and_stiles);
                t.exec(DSql::point_piece_to_rails_and_stiles(kind, piece_id, custom),
                       "pointing " + kind + " to custom rails-and-stiles");
            }
            if (row->record.has_detail)
                t.exec(DSql::insert_details(kind, piece_id, row->record.detail, esc), "creating custom details");
        }
    }
    return shape_order_id;
}

std::uint64_t KV::save_rails_and_stiles(DBT& t, std::uint64_t id, const RailsStilesRec& record)
{
    // A new row starts with the database defaults and then falls through to the same update as an
    // existing one.
    if (id == 0)
        id = t.exec1(DSql::insert_rails_and_stiles(), "creating a new record for rails and stiles")[0]["id"]
                 .as<std::uint64_t>();
    t.exec(DSql::update_rails_and_stiles(id, record), "updating rails and stiles");
    return id;
}

// The template bodies are in this source file, so other files can link only against the record
// types instantiated here.
template KV::DShapeLoad<KV::DoorRec> KV::load_shape_lines<KV::DoorRec>(std::uint64_t, std::uint64_t,
                                                                        const std::string&);
template KV::DShapeLoad<KV::DrawerRec> KV::load_shape_lines<KV::DrawerRec>(std::uint64_t, std::uint64_t,
                                                                            const std::string&);
template std::uint64_t KV::save_shape_lines<KV::DoorRec>(DBT&, const DShapeSave<DoorRec>&, std::set<std::string>*);
template std::uint64_t KV::save_shape_lines<KV::DrawerRec>(DBT&, const DShapeSave<DrawerRec>&,
                                                           std::set<std::string>*);
