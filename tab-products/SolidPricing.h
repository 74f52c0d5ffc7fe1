#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "KVOrderRecords.h"
#include "SolidRules.h"
#include "VtlMoney.h"
#include "WidthTypeRules.h"

// The price of solid parts as plain arithmetic: every complete line measured in half inches, its
// square feet per thickness, its sprayed area and its shop hours added up, and the invoice rows made
// from the totals. No window, no database.
namespace KV
{
    /// What one complete line measures.
    struct SolidPiece
    {
        /// The group's width and the line's length, each rounded up to the next half inch.
        double width_mm = 0.0;
        double length_mm = 0.0;
        /// Square feet of one piece, at least the minimum.
        double square_feet = 0.0;
        /// The spray the line is finished with: "S2S" without custom details.
        std::string spray;
        /// The sprayed area of all the line's pieces, in square millimetres.
        double finish_mm2 = 0.0;
    };

    /// The sprayed area of `quantity` pieces `width_mm` by `length_mm` with one face of `face_mm2`:
    /// the faces the spray text names ("S1S", "S2S") and, for each "wrap N\"" in it, a strip N inches
    /// wide round the piece's whole perimeter.
    double solid_finish_mm2(const std::string& spray, double face_mm2, double width_mm, double length_mm,
                            int quantity);

    /// Measures one complete line of a group `group_width_mm` wide, `minimum_square_feet` being the
    /// least charged for one piece. The face that is sprayed is the piece's square feet rounded to
    /// hundredths.
    SolidPiece measure_solid_piece(double group_width_mm, const SolidRec& line, double minimum_square_feet);

    /// The totals of one pricing.
    struct SolidTotals
    {
        /// Square feet (not rounded) and pieces per thickness in millimetres, thinnest first.
        ThicknessTotals thickness;
        double finish_total_mm2 = 0.0;
        double round_corner_hours = 0.0;
        double angle_cut_hours = 0.0;

        /// Adds a measured line of `thickness_mm`: its square feet and pieces, its sprayed area, and
        /// with custom details the hours of its round corners (when it has corners) and of its angle
        /// cuts (when it has them), each per piece.
        void add(double thickness_mm, const SolidPiece& piece, const SolidRec& line);
    };

    /// The totals of the complete rows of `groups`, each group's type read as its thickness (0 when it
    /// is no length). `measured` sees every piece as it is added (for the log); it may be empty.
    SolidTotals add_up_solids(const std::vector<SolidViewGroup>& groups, double minimum_square_feet,
                              const std::function<void(const SolidViewRow&, const SolidPiece&)>& measured);

    /// The prices one pricing uses, the retail multiplier already applied where it applies.
    struct SolidRates
    {
        /// Per square foot of wood; the same for every thickness.
        Vtl::Money square_foot;
        /// Per square foot sprayed, of the finish and of the finish detail; per hour of shop labour.
        Vtl::Money finish;
        Vtl::Money finish_detail;
        Vtl::Money labour;
        /// The customer's adjustment per square foot for the finish (never multiplied for retail).
        Vtl::Money finish_adjustment;
        std::string wood_name;
        std::string finish_name;
        std::string finish_detail_name;
    };

    /// One invoice row of type 'solid'.
    struct SolidInvoiceRow
    {
        std::string description;
        double quantity = 0.0;
        std::string quantity_text;
        Vtl::Money unit_price;
        std::string unit_text;
        std::string notes;
        /// Per unit on the "solid finish" row (adjustment_per_unit), else the row's adjustment.
        Vtl::Money adjustment;
        /// Only the "solid finish" row carries its cost here: it is written by a statement of its own.
        Vtl::Money subtotal;
        bool is_finish_row = false;
    };

    /// The invoice rows of the totals, in the order they are written: one per thickness, thinnest first
    /// ("<pieces> x <thickness> solid", `format_length` writing the thickness); "solid finish" always,
    /// its quantity 0 when the finish costs nothing; "solid finish detail" when it costs something; the
    /// round-corner and the angle-cut labour when they have hours.
    std::vector<SolidInvoiceRow> solid_invoice_rows(const SolidTotals& totals, const SolidRates& rates,
                                                    const std::function<std::string(double)>& format_length);
}
