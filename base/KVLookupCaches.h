#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "KVCostRecords.h"
#include "KVLookupRecords.h"
#include "KVProfileRec.h"
#include "VtlMoney.h"

// The lookup caches: every lookup table of the database, read once at start-up by
// KV::DatabaseAccess::load_all_lookup_tables on the load window's worker, then only read.
//
// After the load window has closed, no code may add an entry: the order list's loader thread reads
// several caches while the main thread runs, without locks. So readers look up with find(), count()
// or at(), never with operator[]:
//
//     const auto it = KV::wood_types.find(id);
//     const std::string name = it == KV::wood_types.end() ? std::string() : it->second.name;
//
// Maps are ordered by key, lists keep the order of their query (enum lists: the declared order),
// sets are sorted. Ids are the database ids; customer 0 in the minimum-square-footage maps is the
// shop's default row.
namespace KV
{
    extern std::map<std::uint64_t, ProfileRec> profiles;
    extern std::map<std::uint64_t, IdNameRec> wood_types;
    extern std::map<std::uint64_t, FinishTypeRec> finish_types;
    extern std::map<std::uint64_t, IdNameRec> finish_details;
    extern DefaultValuesRec default_values;
    extern std::vector<std::string> history_event_types;
    extern std::vector<std::string> status_types;
    extern std::vector<std::string> solid_types;
    extern std::vector<std::string> plywood_types;
    extern std::vector<std::string> tape_types;
    extern std::vector<std::string> spray_types;
    extern std::vector<std::string> notch_types;
    /// Snippet name to content.
    extern std::map<std::string, std::string> html_text;
    extern std::map<std::uint32_t, CustomerRec> customers;
    /// Credit-term names, sorted by name.
    extern std::vector<std::string> credit_terms;
    /// Shipping-type names, sorted by name.
    extern std::vector<std::string> shipping_types;
    extern std::vector<std::string> butcher_block_types;
    /// Category id to name.
    extern std::map<std::uint64_t, std::string> misc_categories;
    extern std::set<std::string> misc_category_names;
    extern std::map<std::uint64_t, MiscItemRec> misc_items;
    extern std::set<std::string> misc_item_names;
    extern std::map<std::uint64_t, ShiftRec> shifts;
    /// "%Y-%m-%d" to the closed day: the shop's closed days and the generated weekends.
    extern std::map<std::string, ScheduleDayRec> days_off;
    extern std::map<std::uint64_t, DoorShapeRec> door_shapes;
    extern std::map<std::uint64_t, std::string> door_shape_names;
    /// Door shape names by idx, then name.
    extern std::vector<std::string> door_shape_list;
    extern std::map<std::uint64_t, DrawerShapeRec> drawer_shapes;
    extern std::map<std::uint64_t, std::string> drawer_shape_names;
    /// Drawer shape names by idx, then name.
    extern std::vector<std::string> drawer_shape_list;
    extern std::map<std::uint64_t, std::string> moulding_names;
    /// Cost row id to the row.
    extern std::map<std::uint64_t, WoodCostRec> wood_costs;
    // Customer id (0: the default row) to square feet.
    extern std::map<std::uint64_t, double> door_msf;
    extern std::map<std::uint64_t, double> drawer_msf;
    extern std::map<std::uint64_t, double> solid_msf;
    extern std::map<std::uint64_t, double> plywood_msf;
    extern std::map<std::uint64_t, double> bblock_msf;
    extern HighriseSettings highrise_settings;
    extern std::map<std::string, Vtl::Money> named_costs;
    extern std::map<std::string, double> named_values;
    extern std::map<std::uint64_t, MouldingRec> mouldings;
    /// Cost row id to the row.
    extern std::map<std::uint64_t, FinishCostRec> finish_type_costs;
    /// Cost row id to the row.
    extern std::map<std::uint64_t, FinishDetailCostRec> finish_detail_costs;
    extern std::map<std::uint64_t, EmployeeRec> employees;

    /// Empties every cache (the pictures go with them). For the end of the program, before the GUI
    /// framework shuts down, and for tests; never while another thread reads.
    void clear_lookup_caches();
}
