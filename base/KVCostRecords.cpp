/*
 * Builds the cost records from database rows by column name, each member through a reader that
 * settles what NULL means: `required` throws, `id_or_zero` turns a missing customer into 0, and
 * `money` gives $0.00. A query must therefore select every column named here.
 */
#include "KVCostRecords.h"

#include "KVRowFields.h"

using namespace KV::row_fields;

KV::FinishCostRec::FinishCostRec(const pqxx::row& row)
    : id(required<std::uint64_t>(row, "id")),
      finish_types_id(required<std::uint64_t>(row, "finish_types_id")),
      customers_id(id_or_zero(row, "customers_id")),
      cost_per_sq_ft(money(row, "cost_per_sq_ft"))
{
}

KV::FinishDetailCostRec::FinishDetailCostRec(const pqxx::row& row)
    : id(required<std::uint64_t>(row, "id")),
      finish_details_id(required<std::uint64_t>(row, "finish_details_id")),
      customers_id(id_or_zero(row, "customers_id")),
      cost_per_sq_ft(money(row, "cost_per_sq_ft"))
{
}

// The multiplier is required rather than read as zero because get_solid_cost_per_sq_ft multiplies
// by it: a 0 would price solid wood at $0.00.
KV::WoodCostRec::WoodCostRec(const pqxx::row& row)
    : id(required<std::uint64_t>(row, "id")),
      wood_types_id(required<std::uint64_t>(row, "wood_types_id")),
      customers_id(id_or_zero(row, "customers_id")),
      multiplier(required<double>(row, "multiplier")),
      flat_panel_surcharge(money(row, "flat_panel_surcharge")),
      plywood_cost_5_2_mm(money(row, "plywood_cost_5_2_mm")),
      plywood_cost_3_16(money(row, "plywood_cost_3_16")),
      plywood_cost_1_4(money(row, "plywood_cost_1_4")),
      plywood_cost_3_8(money(row, "plywood_cost_3_8")),
      plywood_cost_1_2(money(row, "plywood_cost_1_2")),
      plywood_cost_5_8(money(row, "plywood_cost_5_8")),
      plywood_cost_3_4(money(row, "plywood_cost_3_4")),
      plywood_cost_1(money(row, "plywood_cost_1")),
      plywood_cost_1_1_4(money(row, "plywood_cost_1_1_4"))
{
}
