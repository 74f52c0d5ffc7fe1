/*
 * Connects the order editor's controls to the schedule planner and to the order's database row.
 * Loading fills the release date, release shift, counts and manual-edit marks from the row; a
 * change to the date, the shift or a count then leads through a listener to update_schedule, which
 * hands the raw texts to SchedulePlanner and spreads the result over the rows, the ship labels and
 * the editor's header. Saving reads estimated_ship_date and release_shift_id as the last plan left
 * them, so a plan must have run before its dates are stored. Texts are judged changed against a
 * baseline that load_order and refresh_order set, which is why history events must be written
 * before refresh_order runs.
 */
#include "ScheduleTab.h"

#include <cmath>
#include <ctime>

#include "KVDatabaseAccess.h"
#include "KVDates.h"
#include "KVDialogs.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "KVNamedValues.h"
#include "KVReport.h"
#include "KVUtilities.h"
#include "OrderComponent.h"
#include "PlaceChildren.h"
#include "ScheduleContent.h"

namespace
{
    // Ties a station's row on screen to its columns in the order row and to its default count.
    struct StationColumns
    {
        const char* caption;
        // Start of the station's column names: "_start_date", "_work_units" and "_manually_edited"
        // are appended. Nine stations with three columns each, plus start_date, start_shift and
        // estimated_ship_date, make the 30 columns of a save.
        const char* prefix;
        /// The named value of the default count; null for a default of 0.
        const char* named_value;
        const char* id;
    };

    // The position in this table is the station's index in the tab's stations and in the plan. The
    // header fetches assembly, custom and spray by the fixed indices 2, 5 and 6, so a moved entry
    // must move there too.
    constexpr StationColumns station_columns[KV::schedule_station_count] = {
        {"breakout and glue", "breakout", "shifts breakout and glue", "B"},
        {"machine panels", "machine", "shifts machine panels", "C"},
        {"assembly", "assembly", "shifts assembly", "D"},
        {"wide belt sand", "widebelt", "shifts wide belt sand", "E"},
        {"hand sand", "handsand", "shifts hand sand", "F"},
        {"custom", "custom", "shifts custom", "G"},
        {"spray", "spray", nullptr, "H"},
        {"in shipping area", "in_shipping_area", "shifts in shipping area", "I"},
        {"ready to ship", "ready_to_ship", "shifts ready to ship", "J"},
    };

    /// The default count of shifts a named value holds (KV::named_shift_count) as a decimal text.
    std::string default_count(const char* named_value)
    {
        // Spray has no named value, so the lookup is skipped and its count starts at 0.
        if (named_value == nullptr)
            return "0";
        // A stored part of a shift is rounded up on the way: 2.5 gives "3".
        return std::to_string(KV::named_shift_count(named_value, KV::get_named_value(named_value)));
    }

    /// The questions of the recommendations, answered by the tabs of one order editor. A tab asked
    /// about its lines is taken as a KV::ScheduleContent by reference, so that a tab which does not
    /// derive from it fails to compile instead of answering "nothing" for good.
    class EditorQuestions : public KV::ShiftQuestions
    {
    public:
        // Keeps only a reference, so the object must not outlive the editor. Each question is
        // answered from the tabs as they stand when it is asked.
        explicit EditorQuestions(KV::OrderComponent& editor) : e(editor) {}

        bool has_mitre_frames() override { return e.profile_tab.has_mitre_frames(); }
        bool has_mouldings() override { return e.profile_tab.has_mouldings(); }
        bool has_3mm_edges() override { return e.profile_tab.has_3mm_edges(); }
        bool has_door_mullions() override { return content(e.door_tab).has_mullions(); }
        bool has_drawer_mullions() override { return content(e.drawer_tab).has_mullions(); }
        bool has_edge_tape() override { return content(e.plywood_tab).has_edge_tape(); }
        bool has_butcher_blocks() override { return e.butcher_block_tab.has_groups(); }
        bool has_build_downs() override { return content(e.butcher_block_tab).has_build_downs(); }
        bool has_dovetail_boxes() override { return e.box_tab.has_groups(); }
        bool is_distressed() override { return e.wood_tab.is_distressed(); }
        bool is_unfinished() override { return e.wood_tab.is_unfinished(); }
        std::vector<std::uint64_t> get_misc_item_ids() override { return content(e.misc_tab).get_misc_item_ids(); }

    private:
        static KV::ScheduleContent& content(KV::ScheduleContent& tab) { return tab; }

        KV::OrderComponent& e;
    };

    // The standard strings here hold UTF-8, which juce::String's plain char constructor does not
    // decode.
    juce::String utf8(const std::string& text) { return juce::String::fromUTF8(text.c_str()); }
}

// Builds the rows, lays them out, fills in the defaults and then registers the last listeners. The
// order matters, because setting a text or a count can already call listeners.
KV::ScheduleTab::ScheduleTab(OrderComponent& owner_) : BaseTab(owner_, "schedule"), owner(owner_)
{
    // The rows must exist before the layout below, which dereferences them.
    for (std::size_t i = 0; i < schedule_station_count; ++i)
        stations[i] = std::make_unique<ScheduleGroupComponent>(station_columns[i].caption);

    auto& s = stations;
    // Each group hangs below the one named by the preceding letter, so a group put in between
    // means relinking the next one. Eleven groups of 50 with ten gaps of 5, starting at 10, end at
    // 610, the canvas height set below; 10 + 800 gives its width of 810.
    KV::place_children(canvas, {
        {release, "A", "10, 10, left + 800, top + 50", ""},
        {*s[0], "B", "A.left, A.bottom + 5, A.right, top + 50", ""},
        {*s[1], "C", "B.left, B.bottom + 5, B.right, top + 50", ""},
        {*s[2], "D", "C.left, C.bottom + 5, C.right, top + 50", ""},
        {*s[3], "E", "D.left, D.bottom + 5, D.right, top + 50", ""},
        {*s[4], "F", "E.left, E.bottom + 5, E.right, top + 50", ""},
        {*s[5], "G", "F.left, F.bottom + 5, F.right, top + 50", ""},
        {*s[6], "H", "G.left, G.bottom + 5, G.right, top + 50", ""},
        {*s[7], "I", "H.left, H.bottom + 5, H.right, top + 50", ""},
        {*s[8], "J", "I.left, I.bottom + 5, I.right, top + 50", ""},
        {ship, "K", "J.left, J.bottom + 5, J.right, top + 50", ""},
    });
    KV::place_children(release, {
        {release_date, "A", "15, 15, left + 200, top + 25", "The release date for this order."},
        {release_shift, "B", "A.right + 5, A.top, left + 150, A.bottom", "The release shift for this order."},
        {status_label, "C", "parent.width - 300, A.top, left + 275, A.bottom", ""},
    });
    status_label.setJustificationType(juce::Justification::centredRight);
    KV::place_children(ship, {
        {ship_caption, "A", "10, 15, left + 70, top + 25", ""},
        {ship_date, "B", "A.right + 5, A.top, parent.width - 10, A.bottom", ""},
    });
    canvas.setSize(810, 610);

    // The shift table is a map ordered by id, so the drop-down lists the shifts by ascending id
    // and the preselected first one has the lowest id.
    std::vector<std::string> descriptions;
    for (const auto& [id, shift] : shifts)
        descriptions.push_back(shift.description);
    add_combobox_items(release_shift, descriptions);
    // front() on an empty vector is undefined, so with an empty shift table nothing is
    // preselected.
    if (!descriptions.empty())
        release_shift.set_saved_text(utf8(descriptions.front()));

    release_date.addListener(this);
    for (auto& station : stations)
        station->count.addListener(this);
    release_shift.addListener(this);

    // The default counts tick the manual-edit boxes through the rows' own listeners; the saved state
    // then clears them, before the tab listens to the boxes.
    for (std::size_t i = 0; i < schedule_station_count; ++i)
        stations[i]->count.set_default_text(utf8(default_count(station_columns[i].named_value)));
    for (auto& station : stations)
        station->ms.set_default_state(false);
    for (auto& station : stations)
        station->ms.addListener(this);

    // Cleared last, because the count changes above can already have run a plan. An estimated ship
    // date of 0 makes save_order store no plan, and a last recommendation of 0 lets the first
    // focus run the recommendations.
    estimated_ship_date = 0;
    release_shift_id = 0;
    last_recommendation = 0;
}

// The listener lists hold plain pointers to this tab, so it signs off before its controls are
// destroyed.
KV::ScheduleTab::~ScheduleTab()
{
    for (auto& station : stations)
    {
        station->ms.removeListener(this);
        station->count.removeListener(this);
    }
    release_shift.removeListener(this);
    release_date.removeListener(this);
}

std::string KV::ScheduleTab::order_id_text() const { return std::to_string(owner.order_ids.id); }

std::pair<std::string, std::string> KV::ScheduleTab::order_status()
{
    return owner.status_tab.get_old_and_new_status();
}

// Reads the row the editor has already fetched into order_ids; the id passed in is not used.
// Without a row, as for an order not yet stored, the constructor's defaults stay.
void KV::ScheduleTab::load_order(std::uint64_t)
{
    const auto& result = owner.order_ids.orders_row;
    if (result.empty())
        return;
    const auto row = result[0];

    const auto start = row["start_date"];
    const std::string start_text = start.is_null() ? std::string() : std::string(start.c_str());
    release_date.set_date(start_text);
    // The planner skips only the days it finds in days_off, so the weekends belonging to the
    // stored date have to be entered there as well.
    if (!start_text.empty())
        add_weekends_to_days_off(parse_timestamp(start_text));

    if (const auto shift = row["start_shift"]; !shift.is_null())
    {
        // A stored id that is no longer in the shift table shows the description of a default
        // ShiftRec instead of failing.
        const auto found = shifts.find(shift.as<std::uint64_t>());
        release_shift.set_saved_text(utf8(found != shifts.end() ? found->second.description : ShiftRec().description));
    }

    // The stored text becomes the default text, which save_order later compares with to tell an
    // untouched count from a typed one. NULL becomes an empty text.
    for (std::size_t i = 0; i < schedule_station_count; ++i)
    {
        const auto units = row[std::string(station_columns[i].prefix) + "_work_units"];
        stations[i]->count.set_default_text(units.is_null() ? juce::String() : utf8(units.c_str()));
    }
    // After the counts, whose changes tick the boxes. A NULL mark counts as not edited.
    for (std::size_t i = 0; i < schedule_station_count; ++i)
    {
        const auto edited = row[std::string(station_columns[i].prefix) + "_manually_edited"];
        stations[i]->ms.set_default_state(edited.as<bool>(false));
    }

    // Makes the loaded values the baseline, so that the next save does not record them as changes.
    refresh_order();
}

// The number of reasons is of no use here. An exception is passed on to the caller, unlike in
// tab_focus_gained.
void KV::ScheduleTab::prepare_save()
{
    recommend_shift_changes();
}

// Writes what the last update_schedule left behind and computes no plan itself.
void KV::ScheduleTab::save_order(ColumnMap& columns)
{

    // Without a ship date there is no complete plan, so the release date, the shift, the station
    // starts and the ship date all become NULL together. Counts and marks are stored either way.
    const bool planned = estimated_ship_date != 0;
    const auto date_or_null = [](std::int64_t t) { return t > 0 ? ColumnValue(format_date(t)) : std::nullopt; };
    const auto release_text = release_date.get_selected_date();
    // A ship date alone does not prove a release date, since it may be an actual one; an empty
    // text is stored as NULL.
    columns["start_date"] = planned && !release_text.empty() ? ColumnValue(release_text) : std::nullopt;
    columns["start_shift"] = planned ? id_column_value(release_shift_id) : std::nullopt;
    for (std::size_t i = 0; i < schedule_station_count; ++i)
        columns[std::string(station_columns[i].prefix) + "_start_date"] =
            planned ? date_or_null(stations[i]->get_start_date()) : std::nullopt;
    columns["estimated_ship_date"] = planned ? ColumnValue(format_date(estimated_ship_date)) : std::nullopt;

    for (std::size_t i = 0; i < schedule_station_count; ++i)
    {
        const std::string prefix = station_columns[i].prefix;
        // A count nobody typed goes back as it was stored.
        const auto& count = stations[i]->count;
        // An untouched NULL loaded as an empty text and so returns as NULL, not as 0.
        if (count.getText() == count.get_default_text())
            columns[prefix + "_work_units"] = count.getText().isEmpty() ? std::nullopt
                                                                        : ColumnValue(count.getText().toStdString());
        else
            columns[prefix + "_work_units"] = std::to_string(stations[i]->get_count());
        columns[prefix + "_manually_edited"] = stations[i]->ms.get_state() ? "1" : "0";
    }
}

// Stops at the first refused station in the order of work; a second one shows up only at the next
// attempt. The returned action holds a plain pointer to the row, so it must be run while this tab
// exists.
std::optional<KV::LineProblem> KV::ScheduleTab::check_lines()
{
    for (auto& station : stations)
    {
        const std::string refused = station->count_refusal();
        if (!refused.empty())
            return LineProblem{tab_name.toStdString() + ": " + refused,
                               [row = station.get()] { edit_with_keyboard(row->count); }};
    }
    return std::nullopt;
}

// Compares the shown dates with their baseline, so it has to run before refresh_order makes the
// shown dates the baseline.
void KV::ScheduleTab::save_order(DBT& transaction)
{
    if (release_date.getText() != release_date.get_default_text())
        owner.history_tab.add_history_event(
            transaction, "status",
            "start date set to '" + schedule_header_date(parse_timestamp(release_date.get_selected_date())) + "'");
    if (owner.shipdate.getText() != owner.shipdate.get_default_text())
        owner.history_tab.add_history_event(transaction, "status",
                                            "ship date set to '" + owner.shipdate.getText().toStdString() + "'");
    // Only adds a message; the save goes on. An empty status, a quote, a confirmed order and the
    // finished states "shipped" and "other" need no release date, so they raise none.
    if (release_date.getText().isEmpty())
    {
        const auto status = order_status().second;
        if (!status.empty() && status != "quote" && status != "confirmed" && status != "shipped" && status != "other")
            owner.order_ids.messages.insert("Schedule does not have a release date.");
    }
}

// From here on the history check in save_order and the modified checks of the listeners measure
// against the values now shown.
void KV::ScheduleTab::refresh_order()
{
    release_date.commit_text();
    release_shift.commit_text();
    for (auto& station : stations)
        station->ms.commit_state();
    owner.shipdate.commit_text();
}

void KV::ScheduleTab::tab_focus_gained()
{
    // The new status is shown, including one picked but not yet saved.
    const auto status = order_status().second;
    status_label.setText("Status: " + utf8(status.empty() ? std::string("?") : status), juce::dontSendNotification);

    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    KV_LOG_DEBUG << order_id_text() << ": schedule tab has gained focus: last focus change was at "
                 << last_recommendation << ", time now is " << now;
    // Strictly more than half an hour: after a run at 10000, a focus at 11800 is skipped and one
    // at 11801 runs again.
    if (now > last_recommendation + 1800)
    {
        // Stamped before the run, so that neither a failure nor a focus gained while the question
        // box is open starts another run straight away.
        last_recommendation = now;
        KV_LOG_DEBUG << order_id_text()
                     << ": schedule tab has gained focus: last focus change was a long time ago, so look into "
                        "automatically modifying shifts";
        try
        {
            recommend_shift_changes();
        }
        catch (...)
        {
            // Reported where it was found; a focus change has nobody to hand it to.
            try
            {
                rethrow_reported("KV::ScheduleTab::tab_focus_gained", __FILE__, __LINE__);
            }
            catch (const std::exception& e)
            {
                KV_LOG_ERROR << order_id_text() << ": " << e.what();
            }
        }
        KV_LOG_DEBUG << order_id_text() << ": schedule tab has gained focus: done modifying shifts";
    }
    else
        KV_LOG_DEBUG << order_id_text()
                     << ": schedule tab has gained focus: automatic shift modifications recently ran, so skip "
                        "running it again";
}

std::unique_ptr<KV::ShiftQuestions> KV::ScheduleTab::make_questions()
{
    return std::make_unique<EditorQuestions>(owner);
}

// Asks the engine for proposals, shows them in one box and applies the answer. The result is the
// number of reasons for the first and third answers, and 0 when there was nothing to ask or the
// order was left alone.
int KV::ScheduleTab::recommend_shift_changes()
{
    // The engine is given these questions by reference, so they are kept in a local that outlives
    // it.
    const auto questions = make_questions();
    const ShiftRecommendations engine(*questions, [](const std::string& name) { return get_named_value(name); },
                                      misc_items);
    // The engine sees each station's manual-edit mark along with its count, so a mark set by the
    // third answer reaches it on the next run.
    const auto state = [](ScheduleGroupComponent& row) {
        return ShiftStationState{row.get_count(), row.ms.get_state()};
    };
    const auto found =
        engine.recommend(owner.order_ids.id, state(assembly_row()), state(custom_row()), state(spray_row()));
    if (!found.wants_box())
        return 0;

    juce::StringArray buttons;
    for (const auto& caption : found.buttons)
        buttons.add(utf8(caption));
    // The answer is the button's position, so the captions must come as: make the changes, leave
    // alone this time, never ask again.
    const int answer = ask(BoxIcon::question, utf8(found.title), utf8(found.message), buttons, this);

    // An empty proposal means that the station is not touched, whatever the answer. The pairs
    // refer into found, which must stay alive as long as they are used.
    const std::pair<const std::optional<long>&, std::pair<ScheduleGroupComponent*, const char*>> proposals[] = {
        {found.assembly, {&assembly_row(), ": schedule tab is changing assembly to "}},
        {found.spray, {&spray_row(), ": schedule tab is changing spray to "}},
        {found.custom, {&custom_row(), ": schedule tab is changing custom to "}},
    };
    if (answer == 0)
    {
        for (const auto& [proposal, target] : proposals)
            if (proposal)
            {
                auto& row = *target.first;
                // Not as a typed count: the station stays automatic.
                row.count.set_text(juce::String(std::to_string(*proposal)), juce::dontSendNotification);
                // The text was set without notifying listeners, so the row's look has to be
                // brought up to date by hand.
                row.count.update_appearance();
                row.ms.set_state(false);
                KV_LOG_INFO << order_id_text() << target.second << *proposal << " shifts";
            }
        // For the same reason labelTextChanged did not run: the order is marked as modified and
        // the plan recomputed here, once for all changed rows.
        set_modified(true);
        update_schedule();
        return found.reasons;
    }
    if (answer == 1)
    {
        // Neither counts nor marks change, so the order is not marked as modified and the question
        // can come back at the next run.
        KV_LOG_INFO << order_id_text() << ": schedule tab shouldn't make any changes to this order";
        return 0;
    }
    // The third button, Escape, or a box closed without an answer.
    for (const auto& [proposal, target] : proposals)
        if (proposal)
            target.first->ms.set_state(true);
    // The marks are stored with the order, so it needs saving. The counts stayed as they were, so
    // the plan still holds.
    set_modified(true);
    KV_LOG_INFO << order_id_text() << ": schedule tab shouldn't ask again automatic shift changes to this order";
    return found.reasons;
}

// Collects the texts as shown, lets the planner work on them and distributes the result. It does
// not mark the order as modified; that is left to the callers.
void KV::ScheduleTab::update_schedule()
{
    SchedulePlanInput input;
    input.release_date = release_date.get_selected_date();
    input.release_shift = release_shift.getText().toStdString();
    for (std::size_t i = 0; i < schedule_station_count; ++i)
        input.counts[i] = stations[i]->count.getText().toStdString();
    input.today = get_today();

    const auto& result = owner.order_ids.orders_row;
    // The actual date counts only for a stored order whose status is finished and not being
    // changed. If a shipped order is being set back to "confirmed", old and new status differ and
    // the estimate shows again.
    if (owner.order_ids.id != 0 && !result.empty() && !result[0]["actual_ship_date"].is_null())
    {
        const auto [old_status, new_status] = order_status();
        if (old_status == new_status && (new_status == "shipped" || new_status == "other"))
            input.actual_ship_date = result[0]["actual_ship_date"].c_str();
    }

    // The planner refers to the shared shift table and closed days and lives only for this
    // statement; the plan is returned by value.
    const auto plan = SchedulePlanner(shifts, days_off).plan(input);
    set_needs_attention(plan.needs_attention);
    // Kept together with estimated_ship_date below for save_order, which does not plan again.
    release_shift_id = plan.release_shift_id;
    for (std::size_t i = 0; i < schedule_station_count; ++i)
        stations[i]->set_schedule(plan.stations[i]);
    estimated_ship_date = plan.ship_date;

    ship_caption.setText(utf8(plan.ship_caption), juce::dontSendNotification);
    ship_date.setText(utf8(ship_date_text(plan.ship_date, static_cast<std::int64_t>(std::time(nullptr)))),
                      juce::dontSendNotification);
    ship_date.setColour(juce::Label::textColourId, juce::Colour(plan.ship_colour));
    // This text also feeds the history: save_order records a ship date event when it differs from
    // the header's default text.
    owner.shipdate.set_text(utf8(plan.header_ship_date));
}

// Serves the release date and the nine counts. A text equal to its default does not mark the order
// as modified, yet the plan is still recomputed, since the text before it may have given another
// one.
void KV::ScheduleTab::labelTextChanged(juce::Label* label)
{
    auto* field = dynamic_cast<TextLabel*>(label);
    if (field == nullptr)
        return;
    if (field->getText() != field->get_default_text())
        set_modified(true);
    update_schedule();
}

void KV::ScheduleTab::comboBoxChanged(juce::ComboBox* box)
{
    if (box != &release_shift)
        return;
    if (release_shift.getText() != release_shift.get_saved_text())
        set_modified(true);
    update_schedule();
}

// Only marks the order as modified: the manual-edit boxes are no input of the plan, so nothing is
// recomputed.
void KV::ScheduleTab::buttonClicked(juce::Button* button)
{
    auto* box = dynamic_cast<Checkbox*>(button);
    if (box != nullptr && box->get_state() != box->get_saved_state())
        set_modified(true);
}
