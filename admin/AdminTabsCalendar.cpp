/*
 * Lists and edits the closed days and the work shifts, one tab and one editor for each table. A
 * tab's reload runs its sorted query and create_editor opens the form for a row. The editor's
 * constructor builds the form and then loads the row by matching field ids to columns, and save
 * reads the same ids back. Each save stores the row and its change record in one transaction, so
 * the ids in the form, the load and the save have to agree.
 */
#include "AdminTabsCalendar.h"

#include "AdminStatements.h"
#include "KVDatabaseAccess.h"

// Closed days

KVAdmin::AdminTabDays::AdminTabDays() : AdminTabBase("schedule days")
{
    add_columns({{"ID", 10}, {"Day", 50}, {"Description", 50}});
    set_delete({DeleteKind::plain, DeleteRule::row_count, "schedule_days", "delete days", "", "delete day off #",
                "KVAdmin::AdminTabDays::delete_id"});
}

void KVAdmin::AdminTabDays::reload()
{
    // The cast drops any time of day, and the result keeps the column name day_off.
    reload_from("SELECT id, day_off::DATE, description FROM kelvane.schedule_days ORDER BY day_off");
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabDays::create_editor(int row, std::uint64_t db_id)
{
    return std::make_unique<AdminEditDays>(row, db_id);
}

KVAdmin::AdminEditDays::AdminEditDays(int, std::uint64_t db_id)
{
    // Has to come before load_row, which fills the fields B, D and F created here.
    build_form({FormStyle::chained, 150, 0}, {{"A", "id", "B", FieldKind::id_label},
                                              {"C", "day (YYYY-MM-DD)", "D", FieldKind::text},
                                              {"E", "description", "F", FieldKind::text}});
    setSize(300, 120);
    load_row("SELECT id, day_off::DATE, description FROM kelvane.schedule_days WHERE id=", db_id,
             {{"B", "id"}, {"D", "day_off"}, {"F", "description"}});
}

void KVAdmin::AdminEditDays::save(std::uint64_t db_id)
{
    KV::DBT t(admin_database(), "save schedule days");
    const auto esc = escape_for(t);
    // Passed on as quoted text without a date check at this point. The same literal, quotes
    // included, ends up in the change record.
    const auto day = quoted(esc, text("D"));
    store_row(t, "schedule_days", {{"day_off", day, "D"}, {"description", quoted(esc, text("F")), "F"}}, db_id);
    record_admin_change(t, "save day off " + day);
    t.commit();
}

// Shifts

KVAdmin::AdminTabShifts::AdminTabShifts() : AdminTabBase("shifts")
{
    // In the same order as the columns selected in reload.
    add_columns({{"ID", 10}, {"Description", 50}, {"Unit of work", 50}, {"Start time", 50}, {"End time", 50}});
}

void KVAdmin::AdminTabShifts::reload()
{
    reload_from("SELECT id, description, units_of_work, start_time, end_time FROM kelvane.shifts ORDER BY start_time");
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabShifts::create_editor(int row, std::uint64_t db_id)
{
    return std::make_unique<AdminEditShifts>(row, db_id);
}

KVAdmin::AdminEditShifts::AdminEditShifts(int, std::uint64_t db_id)
{
    build_form({FormStyle::chained, 75, 0}, {{"A", "id", "B", FieldKind::id_label},
                                             {"C", "description", "D", FieldKind::text},
                                             {"E", "unit of work", "F", FieldKind::text},
                                             {"G", "start time", "H", FieldKind::text},
                                             {"I", "end time", "J", FieldKind::text}});
    setSize(300, 200);
    load_row("SELECT id, description, units_of_work, start_time, end_time FROM kelvane.shifts WHERE id=", db_id,
             {{"B", "id"}, {"D", "description"}, {"F", "units_of_work"}, {"H", "start_time"}, {"J", "end_time"}});
}

void KVAdmin::AdminEditShifts::save(std::uint64_t db_id)
{
    KV::DBT t(admin_database(), "save shifts");
    // The escape function is made from the transaction, so t has to be opened first and outlive
    // it.
    const auto esc = escape_for(t);
    const auto description = quoted(esc, text("D"));
    store_row(t, "shifts",
              {{"description", description, "D"},
               {"units_of_work", decimal("F", span::shifts), "F"},
               {"start_time", quoted(esc, text("H")), "H"},
               {"end_time", quoted(esc, text("J")), "J"}},
              db_id);
    record_admin_change(t, "save shift " + description);
    t.commit();
}
