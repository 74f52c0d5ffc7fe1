/*
 * Supplies, as plain constants, the SQL for replaying the cache load's queries without building
 * anything from the results. The user walks the array from front to back and, after the first
 * result, sends the second constant once per restricted row with an id added. The texts have to
 * change together with the loader's, or the comparison sets unlike work side by side.
 */
#pragma once
// The SELECT statements of the start-up's cache load, one per section in the loader's order, as the
// loader sends them; the first (the profiles) is followed by the restriction statement for every
// profile row whose restrict_rails_and_stiles is not NULL, with the profile's id appended.
namespace KVBench
{
// The profiles must stay first, because the replay recognises them by position. Entries are
// separated by commas alone: where one is missing, the compiler joins two neighbouring literals
// into a single statement. The moulding query stands here twice and is sent twice. ENUM_RANGE over
// a typed NULL returns all values of that enum, and UNNEST makes one row of each.
inline const char* const section_statements[] = {
    "SELECT id, type, name, upcharge_per_sq_ft, restrict_rails_and_stiles, is_flat_panel, is_solid_panel, "
    "is_raised_panel, is_mitre_frame, is_deep, is_mini, related_mini_id, allow_multiple_panels, "
    "requires_mitre_frame, is_grooved, md5_image, md5_thumb_36 FROM kelvane.profiles ORDER BY name",
    "SELECT * FROM kelvane.wood_types ORDER BY name",
    "SELECT * FROM kelvane.finish_types ORDER BY name",
    "SELECT * FROM kelvane.finish_details ORDER BY name",
    "SELECT * FROM kelvane.default_values WHERE name=''",
    "SELECT UNNEST(ENUM_RANGE(NULL::kelvane.history_event_type)) AS history_event_type",
    "SELECT UNNEST(ENUM_RANGE(NULL::kelvane.status_type)) AS status_type",
    "SELECT UNNEST(ENUM_RANGE(NULL::kelvane.solid_type)) AS name",
    "SELECT UNNEST(ENUM_RANGE(NULL::kelvane.plywood_type)) AS name",
    "SELECT UNNEST(ENUM_RANGE(NULL::kelvane.tape_type)) AS name",
    "SELECT UNNEST(ENUM_RANGE(NULL::kelvane.spray_type)) AS name",
    "SELECT UNNEST(ENUM_RANGE(NULL::kelvane.notch_type)) AS name",
    "SELECT name, content FROM kelvane.html_text",
    "SELECT customers.*, shipping_types.name AS shipping_type_name, credit_terms.name   AS credit_terms_name FROM "
    "kelvane.customers LEFT OUTER JOIN kelvane.shipping_types ON "
    "kelvane.customers.shipping_id=kelvane.shipping_types.id LEFT OUTER JOIN kelvane.credit_terms   ON "
    "kelvane.customers.credit_terms_id=kelvane.credit_terms.id ORDER BY customers.name",
    "SELECT name FROM kelvane.credit_terms ORDER BY name",
    "SELECT name FROM kelvane.shipping_types ORDER BY name",
    "SELECT UNNEST(ENUM_RANGE(NULL::kelvane.butcher_block_type)) AS name",
    "SELECT * FROM kelvane.misc_categories ORDER BY NAME",
    "SELECT * FROM kelvane.misc_items ORDER BY name",
    "SELECT *, EXTRACT(EPOCH FROM start_time) AS start_time_epoch, EXTRACT(EPOCH FROM end_time) AS end_time_epoch "
    "FROM kelvane.shifts ORDER BY start_time",
    "SELECT id, day_off::DATE, description FROM kelvane.schedule_days ORDER BY day_off",
    "SELECT * FROM kelvane.door_shapes ORDER BY idx, name",
    "SELECT * FROM kelvane.drawer_shapes ORDER BY idx, name",
    "SELECT * FROM kelvane.moulding",
    "SELECT * FROM kelvane.wood_costs ORDER BY wood_types_id, customers_id NULLS FIRST",
    "SELECT * FROM kelvane.minimum_square_footage",
    "SELECT * FROM kelvane.highrisehq",
    "SELECT * FROM kelvane.named_costs",
    "SELECT * FROM kelvane.numbers",
    "SELECT * FROM kelvane.moulding",
    "SELECT * FROM kelvane.finish_types_costs",
    "SELECT * FROM kelvane.finish_details_costs",
    "SELECT * FROM kelvane.employees",
};

// Incomplete until an id is appended: for profile 17 it ends in "WHERE id= 17". The result has one
// row per element of the array, not one per profile.
inline const char* const restriction_statement =
    "SELECT UNNEST( restrict_rails_and_stiles ) AS restrict FROM kelvane.profiles WHERE id= ";
}
