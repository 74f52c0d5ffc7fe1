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
        for (auto* child : parent.getChildren())
        {
            if (child->getComponentID().isNotEmpty())
                visit(*child);
            for_each_field(*child, visit);
        }
    }
}

KVAdmin::RowGone::RowGone(std::uint64_t db_id)
    : Refusal("KVAdmin::RowGone", (db_id != 0 ? "Row #" + std::to_string(db_id) : std::string("The row"))
                                      + " no longer exists: another user deleted it while it was open here. "
                                        "Nothing was saved.")
{
}

KVAdmin::AdminEditBase::AdminEditBase() : juce::Component("edit canvas")
{
    save_button.setComponentID("save");
    cancel_button.setComponentID("cancel");
    addAndMakeVisible(save_button);
    addAndMakeVisible(cancel_button);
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
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
    {
        if (auto* dialog = dynamic_cast<juce::DialogWindow*>(parent))
        {
            dialog->exitModalState(code);
            return;
        }
    }
}

void KVAdmin::AdminEditBase::note_loaded()
{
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
    bool differs = true;
    for_each_field(const_cast<AdminEditBase&>(*this), [&](juce::Component& c) {
        if (c.getComponentID() != juce::String(id))
            return;
        if (auto* editor = dynamic_cast<juce::TextEditor*>(&c))
        {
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
    if (db_id == 0)
    {
        t.exec(build_insert(table, values, insert_separator), "");
        return;
    }
    const auto written = typed_values(values, [this](const std::string& id) { return typed(id); });
    const auto changed = written.empty() ? t.exec(build_row_lock(table, db_id), "").size()
                                         : t.exec(build_update(table, written, db_id), "").affected_rows();
    if (changed == 0)
        throw RowGone(db_id);
}

void KVAdmin::AdminEditBase::store_only_row(KV::DBT& t, const std::string& table, const ColumnValues& values) const
{
    const auto written = typed_values(values, [this](const std::string& id) { return typed(id); });
    if (written.empty())
        return;
    if (t.exec(build_update_all(table, written), "").affected_rows() == 0)
        throw RowGone(0);
}

void KVAdmin::AdminEditBase::load_row(const std::string& select_sql, std::uint64_t db_id,
                                      const std::vector<std::pair<std::string, std::string>>& columns)
{
    if (db_id == 0)
        return;
    if (KV::database_access == nullptr)
        throw Vtl::Exception("KVAdmin::AdminEditBase::load_row", __FILE__, __LINE__, "There is no database connection.");
    const auto result = KV::database_access->exec1(select_sql + KV::id_or_null(db_id), "");
    const auto row = result[0];
    for (const auto& [id, column] : columns)
        set_text(id, field_text(row[column]));
}

std::string KVAdmin::AdminEditBase::money_or_zero(const std::string& id) const
{
    return KVAdmin::money_or_zero(text(id), caption(id));
}

std::string KVAdmin::AdminEditBase::money_or_null(const std::string& id) const
{
    return KVAdmin::money_or_null(text(id), caption(id));
}

std::string KVAdmin::AdminEditBase::number(const std::string& id) const
{
    return decimal_number(text(id), caption(id));
}

std::string KVAdmin::AdminEditBase::picked_name(KV::DBT& t, const std::string& id, const std::string& table,
                                                std::uint64_t db_id, const std::string& same_kind) const
{
    const auto name = text(id);
    const auto shown = caption(id);
    const auto value = quoted(escape_for(t), name);
    if (juce::String(name).trim().isEmpty())
        throw Refusal("KVAdmin::AdminEditBase::picked_name",
                      "The " + shown + " is empty: kv lists and finds these rows by their names.");
    // kv finds a row by its name: of two rows of the same name, only the first could ever be chosen.
    const auto others =
        t.exec("SELECT id FROM kelvane." + table + " WHERE LOWER(BTRIM(name))=LOWER(BTRIM(" + value + "))"
                   + (db_id != 0 ? " AND id<>" + std::to_string(db_id) : std::string())
                   + (same_kind.empty() ? std::string() : " AND (" + same_kind + ")") + " ORDER BY id LIMIT 1",
               "");
    if (!others.empty())
        throw Refusal("KVAdmin::AdminEditBase::picked_name",
                      "The " + shown + " \"" + name + "\" is already the name of row #"
                          + std::string(others[0][0].c_str()) + ": kv could not tell the two apart.");
    return value;
}
