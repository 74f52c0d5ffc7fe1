#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "AdminForm.h"
#include "AdminStatements.h"

namespace KV
{
    class DBT;
}

namespace KVAdmin
{
    /// The result codes of the editor dialog.
    enum EditResult
    {
        edit_closed = 0,
        edit_cancelled = 1,
        edit_saved = 2
    };

    /// The refusal of a save whose row is no longer stored: another user deleted it meanwhile. Its tab
    /// closes the editor, as no save of it could succeed.
    class RowGone : public Refusal
    {
    public:
        /// Row `db_id`, 0 for the row of a one-row table.
        explicit RowGone(std::uint64_t db_id);
    };

    /// A row editor: a form of captions and fields with "Save" and "Cancel", shown by its tab in a modal
    /// dialog; the buttons end the dialog, the tab then calls save for "Save".
    class AdminEditBase : public juce::Component, public juce::Button::Listener
    {
    public:
        AdminEditBase();
        ~AdminEditBase() override;

        /// Writes the edited row in one transaction with its history row (db id 0 inserts). A typed
        /// value it does not take throws a Refusal (AdminValues.h) before anything is written.
        virtual void save(std::uint64_t db_id) = 0;

        void buttonClicked(juce::Button* button) override;

        /// Notes what every text field and check box of the editor shows now, as loaded: from then on a
        /// field counts as typed only while it differs from that. Before it is called every field counts
        /// as typed.
        void note_loaded();
        /// Whether the field with component id `id` was typed into since note_loaded.
        bool typed(const std::string& id) const;

        /// Writes the row of `table` with id `db_id` in `t`, or inserts it for db id 0. Over a stored row
        /// it writes only the values whose field was typed into (and those of no field), so that what
        /// another user saved meanwhile in the other columns stays. A stored row that is no longer
        /// there throws RowGone, also when nothing was typed.
        void store_row(KV::DBT& t, const std::string& table, const ColumnValues& values, std::uint64_t db_id,
                       const std::string& insert_separator = ", ") const;
        /// The same as store_row for a table of one row, which it writes without a WHERE clause.
        void store_only_row(KV::DBT& t, const std::string& table, const ColumnValues& values) const;

        juce::TextButton& get_save_button() { return save_button; }
        juce::TextButton& get_cancel_button() { return cancel_button; }
        /// The form's text for a component id.
        std::string text(const std::string& id) const { return form.text(id); }
        void set_text(const std::string& id, const std::string& value) { form.set_text(id, value); }
        /// Whether a check box of the form is ticked; ticks or clears it.
        bool is_on(const std::string& id) const { return form.is_on(id); }
        void set_on(const std::string& id, bool on) { form.set_on(id, on); }
        juce::Component* find(const std::string& id) const { return form.find(id); }
        /// The caption shown beside a field ("cost").
        std::string caption(const std::string& id) const { return form.caption_of(id); }

        /// The typed amount of field `id` for SQL (money_or_zero, money_or_null of AdminValues.h),
        /// refused with the field's caption.
        std::string money_or_zero(const std::string& id) const;
        std::string money_or_null(const std::string& id) const;
        /// The typed decimal number of field `id` for SQL (decimal_number), refused with its caption.
        std::string number(const std::string& id) const;

        /// The name typed into field `id`, quoted for SQL, for a row of `table` (db id 0: a new row)
        /// that kv picks by its name: a name that is empty (or only blanks), or that another row of the
        /// table already has (compared without surrounding blanks and without case, among the rows that
        /// `same_kind`, an SQL condition, selects when given), throws a Refusal naming the field.
        std::string picked_name(KV::DBT& t, const std::string& id, const std::string& table, std::uint64_t db_id,
                                const std::string& same_kind = "") const;
    protected:
        /// Builds the form's captions and fields.
        void build_form(const FormGrid& grid, const std::vector<FormRow>& rows) { form.build(*this, grid, rows); }
        /// Reads row `db_id` with `select_sql` + the id (exactly one row) and shows each form field's
        /// column: `columns` pairs value ids with column names.
        void load_row(const std::string& select_sql, std::uint64_t db_id,
                      const std::vector<std::pair<std::string, std::string>>& columns);

        FormFields form;

    private:
        /// What the text fields showed and whether the check boxes were ticked at note_loaded, by id.
        std::map<std::string, juce::String> loaded_texts;
        std::map<std::string, bool> loaded_ticks;
        bool loaded = false;

        juce::TextButton save_button{"Save"};
        juce::TextButton cancel_button{"Cancel"};

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AdminEditBase)
    };
}
