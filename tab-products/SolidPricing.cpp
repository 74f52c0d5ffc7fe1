/*
 * Prices solid parts in two stages. add_up_solids measures each complete row with
 * measure_solid_piece, shows the piece to the caller's callback and adds it to one SolidTotals;
 * solid_invoice_rows then turns these totals and the given rates into rows. No state outlives a
 * call, and money enters only in the second stage, so the totals can be built before the finish
 * and labour rates are known.
 */
#include "SolidPricing.h"

#include <algorithm>

#include "KVUtilities.h"
#include "VtlMeasurement.h"
#include "VtlText.h"

double KV::solid_finish_mm2(const std::string& spray, double face_mm2, double width_mm, double length_mm,
                            int quantity)
{
    // The strip follows the perimeter: two pieces of 100 by 200 mm have 600 mm of edge each, so
    // 1200 mm is multiplied by the wrap width.
    return sprayed_faces_mm2(spray, face_mm2, quantity)
           + (2 * length_mm + 2 * width_mm) * quantity * wrap_width_mm(spray);
}

KV::SolidPiece KV::measure_solid_piece(double group_width_mm, const SolidRec& line, double minimum_square_feet)
{
    SolidPiece piece;
    piece.width_mm = Vtl::ceilToHalfInch(group_width_mm);
    piece.length_mm = Vtl::ceilToHalfInch(line.length_mm);
    piece.square_feet = mm_to_square_feet(piece.width_mm, piece.length_mm, minimum_square_feet);
    piece.spray = line.has_detail ? line.detail.spray_type : "S2S";
    // The face is derived from the charged square feet, so a piece under the minimum is sprayed as
    // if it had the minimum area, while its edges keep their measured lengths.
    const double face = square_feet_to_mm2(Vtl::roundToCents(piece.square_feet));
    piece.finish_mm2 = solid_finish_mm2(piece.spray, face, piece.width_mm, piece.length_mm, line.quantity);
    return piece;
}

void KV::SolidTotals::add(double thickness_mm, const SolidPiece& piece, const SolidRec& line)
{
    const int q = line.quantity;
    if (line.has_detail)
    {
        const SolidDetailRec& d = line.detail;
        if (d.round_corners_hours > 0 && d.round_corners > 0)
            round_corner_hours += d.round_corners_hours * q;
        if (d.angle_cuts_hours > 0 && d.angle_cuts)
            angle_cut_hours += d.angle_cuts_hours * q;
    }
    // finish_mm2 already covers the whole line and is not multiplied again; square_feet is for one
    // piece, so the count goes along with it.
    finish_total_mm2 += piece.finish_mm2;
    // A line stored with a quantity below 0 adds no pieces, as with plywood.
    thickness.add(thickness_mm, piece.square_feet, static_cast<std::uint64_t>(std::max(q, 0)));
}

KV::SolidTotals KV::add_up_solids(const std::vector<SolidViewGroup>& groups, double minimum_square_feet,
                                  const std::function<void(const SolidViewRow&, const SolidPiece&)>& measured)
{
    SolidTotals totals;
    for (const auto& group : groups)
    {
        double thickness = 0.0;
        // Set to 0 again on failure, so the result does not depend on what the call left behind;
        // groups whose type cannot be read share the entry for 0.
        if (!Vtl::measurementToMm(group.type, thickness))
            thickness = 0.0;
        for (const auto& row : group.rows)
        {
            if (!row.complete)
                continue;
            const SolidPiece piece = measure_solid_piece(group.width_mm, row.record, minimum_square_feet);
            if (measured)
                measured(row, piece);
            totals.add(thickness, piece, row.record);
        }
    }
    return totals;
}

std::vector<KV::SolidInvoiceRow> KV::solid_invoice_rows(const SolidTotals& totals, const SolidRates& rates,
                                                        const std::function<std::string(double)>& format_length)
{
    std::vector<SolidInvoiceRow> rows;
    // Groups of equal thickness share one entry: 3 and 5 pieces of 3/4" give one row that begins
    // "8 x".
    for (const auto& [thickness, entry] : totals.thickness.by_thickness)
    {
        SolidInvoiceRow row;
        row.description = std::to_string(entry.pieces) + " x " + format_length(thickness) + " solid";
        row.quantity = Vtl::roundToCents(entry.square_feet);
        row.quantity_text = "sq ft";
        row.unit_price = rates.square_foot;
        row.unit_text = "/ sq ft";
        row.notes = rates.wood_name + ", Slab";
        rows.push_back(row);
    }

    // With a zero finish price this 0 also clears the subtotal, adjustment included, and leaves
    // out the detail row below.
    const double finish_quantity =
        rates.finish.is_zero() ? 0.0 : mm2_to_square_feet(totals.finish_total_mm2);
    SolidInvoiceRow finish;
    finish.description = "solid finish";
    finish.quantity = finish_quantity;
    finish.quantity_text = "sq ft";
    finish.unit_price = rates.finish;
    finish.unit_text = "/ sq ft";
    finish.adjustment = rates.finish_adjustment;
    finish.notes = rates.finish_name;
    finish.subtotal = (rates.finish + rates.finish_adjustment) * finish_quantity;
    finish.is_finish_row = true;
    rows.push_back(finish);

    if ((rates.finish_detail * finish_quantity).is_non_zero())
    {
        SolidInvoiceRow detail;
        detail.description = "solid finish detail";
        detail.quantity = finish_quantity;
        detail.quantity_text = "sq ft";
        detail.unit_price = rates.finish_detail;
        detail.unit_text = "/ sq ft";
        detail.notes = rates.finish_detail_name;
        rows.push_back(detail);
    }

    const struct
    {
        const char* description;
        double hours;
    } labour[] = {{"solid round corners shop labour", totals.round_corner_hours},
                  {"solid custom angle cut shop labour", totals.angle_cut_hours}};
    // The totals start at 0.0 and change only when hours are added, so the exact comparison is
    // enough to drop unused labour.
    for (const auto& l : labour)
        if (l.hours != 0.0)
        {
            SolidInvoiceRow row;
            row.description = l.description;
            row.quantity = l.hours;
            row.quantity_text = "hours";
            row.unit_price = rates.labour;
            row.unit_text = "/ hour";
            rows.push_back(row);
        }
    return rows;
}
