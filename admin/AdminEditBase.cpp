/*
 * Carries a row between the database and an editor's fields. Loading shows each stored column and
 * keeps its value as SQL; note_loaded then takes a snapshot of the fields, and saving compares
 * with it to write only what was touched. The number readers give back the kept SQL for an
 * untouched field and parse the text otherwise, putting the field's id on a refusal. note_loaded
 * has to follow the filling of the fields: until then no kept value is reused. The buttons only
 * end the dialog with a code; storing is a separate call.
 */
#include "AdminEditBase.h"

#include "AdminValues.h"
#include "KVDatabaseAccess.h"
#include "KVUtilities.h"
#include "VtlException.h"

namespace
{
    /// Calls `visit` for each component below `parent` that has a component id.
    void for_each_field(juce::Component& parent, const std::function<void(juce::Component&)>& visit)
    {
        // Depth first, and also through components without an id, so fields nested in a plain
        // container are found. The two buttons have ids as well and are visited; the callers sort
        // components out by their type.
        for (auto* child : parent.getChildren())
        {
            if (child->getComponentID().isNotEmpty())
                visit(*child);
            for_each_field(*child, visit);
        }
    }
}

// Id 12 gives "Row #12 no longer exists"; 0 stands for a row without a known id and gives "The row
// no longer exists".
KVAdmin::RowGone::RowGone(std::uint64_t db_id)
    : Refusal("KVAdmin::RowGone", (db_id != 0 ? "Row #" + std::to_string(db_id) : std::string("The row"))
                                      + " no longer exists: another user deleted it while it was open here. "
                                        "Nothing was saved.")
{
}

KVAdmin::AdminEditBase::AdminEditBase() : juce::Component("edit canvas")
{
    // The form positions a multi-line field without a height by the name "save", so this id must
    // stay as it is.
    save_button.setComponentID("save");
    cancel_button.setComponentID("cancel");
    addAndMakeVisible(save_button);
    addAndMakeVisible(cancel_button);
    // The positions name the parent's edges, so both buttons follow the setSize below and any
    // later resize of the editor.
    juce::RelativeRectangle("parent.left + 5, parent.bottom - 25, left + 50, top + 20").applyToComponent(save_button);
    juce::RelativeRectangle("parent.right - 55, parent.bottom - 25, left + 50, top + 20").applyToComponent(cancel_button);
    setSize(400, 200);
    save_button.addListener(this);
    cancel_button.addListener(this);
}

KVAdmin::AdminEditBase::~AdminEditBase() = default;

void KVAdmin::AdminEditBase::buttonClicked(juce::Button* button)
{
    const int code = button == &save_button ? edit_saved : edit_cancelled;
    // The dialog may be several levels up, as it holds the editor inside its own components. An
    // editor that is in no dialog ignores the click.
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
    {
        if (auto* dialog = dynamic_cast<juce::DialogWindow*>(parent))
        {
            dialog->exitModalState(code);
            return;
        }
    }
}

bool KVAdmin::AdminEditBase::keyPressed(const juce::KeyPress& key)
{
    // The comparison includes the modifier keys: Return with Shift or Ctrl is not taken and goes
    // on to the parent.
    if (key != juce::KeyPress(juce::KeyPress::returnKey))
        return false;
    // The click is delivered later through the message loop, so buttonClicked runs after this key
    // has been handled.
    save_button.triggerClick();
    return true;
}

juce::Component* KVAdmin::AdminEditBase::first_field()
{
    const auto traverser = createKeyboardFocusTraverser();
    return traverser != nullptr ? traverser->getDefaultComponent(this) : nullptr;
}

void KVAdmin::AdminEditBase::note_loaded()
{
    // A second call starts from nothing, so the snapshot holds just the fields that exist now.
    loaded_texts.clear();
    loaded_ticks.clear();
    for_each_field(*this, [this](juce::Component& c) {
        const auto id = c.getComponentID().toStdString();
        if (auto* editor = dynamic_cast<juce::TextEditor*>(&c))
            loaded_texts[id] = editor->getText();
        else if (auto* toggle = dynamic_cast<juce::ToggleButton*>(&c))
            loaded_ticks[id] = toggle->getToggleState();
    });
    loaded = true;
}

bool KVAdmin::AdminEditBase::typed(const std::string& id) const
{
    if (!loaded)
        return true;
    // Stays true when no text field or check box has this id, for example for a label. Such a
    // value is then written rather than silently left out.
    bool differs = true;
    // The visitor needs a non-const component, but nothing is changed here.
    for_each_field(const_cast<AdminEditBase&>(*this), [&](juce::Component& c) {
        if (c.getComponentID() != juce::String(id))
            return;
        if (auto* editor = dynamic_cast<juce::TextEditor*>(&c))
        {
            // A field added after note_loaded has no snapshot entry and counts as typed. A text
            // that was changed and then typed back to the loaded one does not.
            const auto it = loaded_texts.find(id);
            differs = it == loaded_texts.end() || it->second != editor->getText();
        }
        else if (auto* toggle = dynamic_cast<juce::ToggleButton*>(&c))
        {
            const auto it = loaded_ticks.find(id);
            differs = it == loaded_ticks.end() || it->second != toggle->getToggleState();
        }
    });
    return differs;
}

void KVAdmin::AdminEditBase::store_row(KV::DBT& t, const std::string& table, const ColumnValues& values,
                                       std::uint64_t db_id, const std::string& insert_separator) const
{
    // A new row takes all values, typed or not, since there is nothing stored to preserve.
    if (db_id == 0)
    {
        t.exec(build_insert(table, values, insert_separator), "");
        return;
    }
    const auto written = typed_values(values, [this](const std::string& id) { return typed(id); });
    // An UPDATE needs at least one column to set. With nothing typed the row lock statement runs
    // instead and its result rows are counted, so both branches give 0 for a deleted row and the
    // test below covers both.
    const auto changed = written.empty() ? t.exec(build_row_lock(table, db_id), "").size()
                                         : t.exec(build_update(table, written, db_id), "").affected_rows();
    if (changed == 0)
        throw RowGone(db_id);
}

void KVAdmin::AdminEditBase::store_only_row(KV::DBT& t, const std::string& table, const ColumnValues& values) const
{
    // Unlike store_row, this returns without asking the server when nothing was typed, so a
    // missing row is noticed only by an actual write.
    const auto written = typed_values(values, [this](const std::string& id) { return typed(id); });
    if (written.empty())
        return;
    if (t.exec(build_update_all(table, written), "").affected_rows() == 0)
        throw RowGone(0);
}

void KVAdmin::AdminEditBase::load_row(const std::string& select_sql, std::uint64_t db_id,
                                      const std::vector<std::pair<std::string, std::string>>& columns_shown,
                                      const std::set<std::string>& percents)
{
    // Bound before the return for a new row, so that bound_fields also covers an insert.
    for (const auto& [id, column] : columns_shown)
        bind_column(id, column);
    if (db_id == 0)
        return;
    if (KV::database_access == nullptr)
        throw Vtl::Exception("KVAdmin::AdminEditBase::load_row", __FILE__, __LINE__, "There is no database connection.");
    // The id is appended to the end of the statement, so select_sql has to stop right where the id
    // belongs, as in "... WHERE id=".
    const auto result = KV::database_access->exec1(select_sql + KV::id_or_null(db_id), "");
    const auto row = result[0];
    for (const auto& [id, column] : columns_shown)
        show_stored(id, column, row[column], percents.count(id) != 0);
}

void KVAdmin::AdminEditBase::bind_column(const std::string& id, const std::string& column)
{
    // The map is keyed by column: binding a second field to the same column replaces the first.
    columns[column] = id;
}

void KVAdmin::AdminEditBase::show_stored(const std::string& id, const std::string& column, const pqxx::field& field,
                                         bool as_percent)
{
    bind_column(id, column);
    const auto value = field_text(field);
    set_text(id, as_percent ? fraction_as_percent(value) : value);
    // Builds the SQL that unchanged gives back, from the stored text and not from the percent
    // shown, so showing a fraction as a percent cannot alter it. NULL stays NULL, 250 stays bare,
    // 12.50 becomes '12.50', O'Brien becomes 'O''Brien' and an empty text becomes ''.
    std::string sql = "NULL";
    if (!field.is_null())
    {
        const bool digits = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
        sql = digits ? value : "'";
        for (const char c : digits ? std::string() : value)
            sql += c == '\'' ? std::string("''") : std::string(1, c);
        sql += digits ? "" : "'";
    }
    stored[id] = sql;
}

std::optional<std::string> KVAdmin::AdminEditBase::unchanged(const std::string& id) const
{
    // Gives nothing for a field never filled by show_stored, and nothing for any field before
    // note_loaded, as typed is true until then.
    const auto it = stored.find(id);
    if (it == stored.end() || typed(id))
        return std::nullopt;
    return it->second;
}

std::vector<KVAdmin::BoundField> KVAdmin::AdminEditBase::bound_fields() const
{
    std::vector<BoundField> fields;
    for (const auto& [column, id] : columns)
        fields.push_back({id, column, caption(id), text(id)});
    return fields;
}

std::string KVAdmin::AdminEditBase::amount(const std::string& id, const NumberSpan& span, const std::string& empty) const
{
    // The kept value comes before the reader here and in the readers below: an old value outside
    // the span can be saved again as long as its field is untouched.
    if (const auto kept = unchanged(id))
        return *kept;
    return in_field(id, [&] { return typed_amount(text(id), caption(id), span, empty); });
}

std::string KVAdmin::AdminEditBase::whole(const std::string& id, const NumberSpan& span, const std::string& empty) const
{
    if (const auto kept = unchanged(id))
        return *kept;
    // A field holding only blanks counts as empty. With empty = "NULL" it gives NULL; with "" the
    // text goes on to the reader.
    if (!empty.empty() && juce::String(text(id)).trim().isEmpty())
        return empty;
    return in_field(id, [&] { return typed_whole(text(id), caption(id), span); });
}

std::string KVAdmin::AdminEditBase::id_of(const std::string& id, bool may_be_empty) const
{
    if (const auto kept = unchanged(id))
        return *kept;
    return in_field(id, [&] { return typed_id(text(id), caption(id), may_be_empty); });
}

std::string KVAdmin::AdminEditBase::decimal(const std::string& id, const NumberSpan& span, bool may_be_empty) const
{
    if (const auto kept = unchanged(id))
        return *kept;
    if (may_be_empty && juce::String(text(id)).trim().isEmpty())
        return "NULL";
    return in_field(id, [&] { return typed_decimal(text(id), caption(id), span); });
}

std::string KVAdmin::AdminEditBase::percent(const std::string& id, const NumberSpan& span, bool as_fraction) const
{
    if (const auto kept = unchanged(id))
        return *kept;
    return in_field(id, [&] { return typed_percent(text(id), caption(id), span, as_fraction); });
}

std::string KVAdmin::AdminEditBase::lengths_mm_or_null(const std::string& id, const NumberSpan& span) const
{
    if (const auto kept = unchanged(id))
        return *kept;
    return in_field(id, [&] { return typed_lengths_mm_or_null(text(id), caption(id), span); });
}

std::string KVAdmin::AdminEditBase::length_mm(const std::string& id, const NumberSpan& span) const
{
    if (const auto kept = unchanged(id))
        return *kept;
    return in_field(id, [&] { return typed_length_mm(text(id), caption(id), span); });
}

std::string KVAdmin::AdminEditBase::picked_name(KV::DBT& t, const std::string& id, const std::string& table,
                                                std::uint64_t db_id, const std::string& same_kind) const
{
    // The name is checked even when it was not typed into; unchanged is not consulted here.
    return in_field(id, [&] { return checked_name(t, text(id), caption(id), table, "name", db_id, same_kind); });
}

std::string KVAdmin::AdminEditBase::checked_name(KV::DBT& t, const std::string& name, const std::string& shown,
                                                 const std::string& table, const std::string& column,
                                                 std::uint64_t db_id, const std::string& same_kind)
{
    // The name as typed, quoted once for both the comparison and the return value.
    const auto value = quoted(escape_for(t), name);
    if (is_blank_only(name))
        throw Refusal("KVAdmin::AdminEditBase::checked_name",
                      "The " + shown + " is empty: kv lists and finds these rows by their names.");
    // Two users saving one new name at once: the check and the write are one step. The lock of the
    // table's names is held to the commit, so a second check waits for the first save to end and then
    // sees the name it stored (each statement of the transaction reads what is committed when it starts).
    t.exec("SELECT pg_advisory_xact_lock(hashtext('kelvane name rule'), hashtext(" + quoted(escape_for(t), table) + "))",
           "");
    // kv finds a row by its name, and its lists show "Oak", " oak" and "Oak\t" alike: of two rows
    // whose names differ only in case and blanks (any Unicode blank), the user could never tell which
    // one is chosen.
    const auto key = [](const std::string& sql) {
        // The order matters: BTRIM strips only spaces, so tabs and line breaks must become spaces
        // first. "\tOak  Table " turns into " Oak Table ", then "Oak Table", then "oak table".
        return "LOWER(BTRIM(REGEXP_REPLACE(" + sql + ", '" + blank_run_pattern() + "', ' ', 'g')))";
    };
    // The row's own id is left out, or saving a row under its present name would collide with
    // itself. The parentheses keep an OR inside same_kind from undoing the conditions before it.
    // One hit is enough for the message.
    const auto others =
        t.exec("SELECT id FROM kelvane." + table + " WHERE " + key(column) + "=" + key(value)
                   + (db_id != 0 ? " AND id<>" + std::to_string(db_id) : std::string())
                   + (same_kind.empty() ? std::string() : " AND (" + same_kind + ")") + " ORDER BY id LIMIT 1",
               "");
    if (!others.empty())
        throw Refusal("KVAdmin::AdminEditBase::checked_name",
                      "The " + shown + " \"" + name + "\" is already the name of row #"
                          + std::string(others[0][0].c_str()) + ": kv could not tell the two apart.");
    // The caller gets the name itself, not the folded key: case and inner blanks are stored as
    // typed.
    return value;
}
