/*
 * Defines the program-wide lookup caches and the function that resets them. They start out empty
 * or holding default records, so a lookup made before the loader has filled them finds nothing.
 * The two halves have to stay in step: a new cache needs its extern declaration in the header, its
 * definition in the first half and a reset in clear_lookup_caches, or its old entries survive a
 * clear.
 */
#include "KVLookupCaches.h"

namespace KV
{
    std::map<std::uint64_t, ProfileRec> profiles;
    std::map<std::uint64_t, IdNameRec> wood_types;
    std::map<std::uint64_t, FinishTypeRec> finish_types;
    std::map<std::uint64_t, IdNameRec> finish_details;
    DefaultValuesRec default_values;
    std::vector<std::string> history_event_types;
    std::vector<std::string> status_types;
    std::vector<std::string> solid_types;
    std::vector<std::string> plywood_types;
    std::vector<std::string> tape_types;
    std::vector<std::string> spray_types;
    std::vector<std::string> notch_types;
    std::map<std::string, std::string> html_text;
    // The key has 32 bits while CustomerRec::id has 64, so this map relies on customer ids staying
    // below 4294967296.
    std::map<std::uint32_t, CustomerRec> customers;
    std::vector<std::string> credit_terms;
    std::vector<std::string> shipping_types;
    std::vector<std::string> butcher_block_types;
    std::map<std::uint64_t, std::string> misc_categories;
    std::set<std::string> misc_category_names;
    std::map<std::uint64_t, MiscItemRec> misc_items;
    std::set<std::string> misc_item_names;
    std::map<std::uint64_t, ShiftRec> shifts;
    // Year-first text keys sort in date order, so walking this map visits the closed days
    // chronologically.
    std::map<std::string, ScheduleDayRec> days_off;
    std::map<std::uint64_t, DoorShapeRec> door_shapes;
    std::map<std::uint64_t, std::string> door_shape_names;
    std::vector<std::string> door_shape_list;
    std::map<std::uint64_t, DrawerShapeRec> drawer_shapes;
    std::map<std::uint64_t, std::string> drawer_shape_names;
    std::vector<std::string> drawer_shape_list;
    std::map<std::uint64_t, std::string> moulding_names;
    std::map<std::uint64_t, WoodCostRec> wood_costs;
    std::map<std::uint64_t, double> door_msf;
    std::map<std::uint64_t, double> drawer_msf;
    std::map<std::uint64_t, double> solid_msf;
    std::map<std::uint64_t, double> plywood_msf;
    std::map<std::uint64_t, double> bblock_msf;
    HighriseSettings highrise_settings;
    std::map<std::string, Vtl::Money> named_costs;
    std::map<std::string, double> named_values;
    std::map<std::uint64_t, MouldingRec> mouldings;
    std::map<std::uint64_t, FinishCostRec> finish_type_costs;
    std::map<std::uint64_t, FinishDetailCostRec> finish_detail_costs;
    std::map<std::uint64_t, EmployeeRec> employees;
}

// Every reference, pointer or iterator into a cache's entries dangles after this call, so nothing
// may hold on to a record across it. Without the call the entries would live until the globals are
// destroyed, after main has returned.
void KV::clear_lookup_caches()
{
    profiles.clear();
    wood_types.clear();
    finish_types.clear();
    finish_details.clear();
    // A single record has no clear(), so a fresh one is assigned, which puts the three tax rates
    // back to 0.0.
    default_values = DefaultValuesRec();
    history_event_types.clear();
    status_types.clear();
    solid_types.clear();
    plywood_types.clear();
    tape_types.clear();
    spray_types.clear();
    notch_types.clear();
    html_text.clear();
    customers.clear();
    credit_terms.clear();
    shipping_types.clear();
    butcher_block_types.clear();
    misc_categories.clear();
    misc_category_names.clear();
    misc_items.clear();
    misc_item_names.clear();
    shifts.clear();
    // The generated weekends go too; refilling the cache needs another add_weekends_to_days_off.
    days_off.clear();
    door_shapes.clear();
    door_shape_names.clear();
    door_shape_list.clear();
    drawer_shapes.clear();
    drawer_shape_names.clear();
    drawer_shape_list.clear();
    moulding_names.clear();
    wood_costs.clear();
    door_msf.clear();
    drawer_msf.clear();
    solid_msf.clear();
    plywood_msf.clear();
    bblock_msf.clear();
    highrise_settings = HighriseSettings();
    named_costs.clear();
    named_values.clear();
    mouldings.clear();
    finish_type_costs.clear();
    finish_detail_costs.clear();
    employees.clear();
}
