#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include <pqxx/pqxx>

#include "AdminForm.h"
#include "AdminServerRefusal.h"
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
        /// Return typed in a one-line field (which hands it on) presses "Save", the editor's default
        /// button; a multi-line field keeps Return for its new lines.
        bool keyPressed(const juce::KeyPress& key) override;
        /// The field that takes the keyboard when the editor opens: its first, top left; null when none.
        juce::Component* first_field();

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

        /// The typed numbers of field `id` for SQL, each read by the reader of its kind (AdminValues.h)
        /// and refused with the field's caption. A field that still shows the stored value it was
        /// loaded with (show_stored) gives that value back as stored, whatever its kind.
        /// One rule for an empty field: it is refused like any text that is no number of its kind,
        /// unless its column holds "none" (NULL), which an empty field then gives; it never means 0.
        /// An amount within `span`; an empty field gives `empty` ("NULL"; "" refuses it).
        std::string amount(const std::string& id, const NumberSpan& span, const std::string& empty = "") const;
        /// A whole number within `span`; an empty field gives `empty` ("NULL"; "" refuses it).
        std::string whole(const std::string& id, const NumberSpan& span, const std::string& empty = "") const;
        /// An id of another table's row; NULL for an empty field when `may_be_empty`.
        std::string id_of(const std::string& id, bool may_be_empty) const;
        /// A decimal number within `span`; NULL for an empty field when `may_be_empty`.
        std::string decimal(const std::string& id, const NumberSpan& span, bool may_be_empty = false) const;
        /// A percent within `span` (in percent): the fraction it means when `as_fraction`.
        std::string percent(const std::string& id, const NumberSpan& span, bool as_fraction) const;
        /// A list of lengths in millimetres, each within `span`, for an array column: the server's
        /// own form ("{19.05,22.225}") or the lengths separated by commas; NULL for an empty field.
        std::string lengths_mm_or_null(const std::string& id, const NumberSpan& span) const;
        /// A length in millimetres within `span`.
        std::string length_mm(const std::string& id, const NumberSpan& span) const;

        /// Notes that field `id` is written to `column`: a refusal of the server that names the
        /// column names the field.
        void bind_column(const std::string& id, const std::string& column);
        /// Shows a stored column's text in field `id`, binds the field to the column, and keeps the
        /// stored text: the field's reader writes it back as stored while the field shows it. A
        /// fraction shown `as_percent` shows the percent it means.
        void show_stored(const std::string& id, const std::string& column, const pqxx::field& field,
                         bool as_percent = false);
        /// The fields bound to their columns (bind_column) with their captions and texts.
        std::vector<BoundField> bound_fields() const;

        /// The name typed into field `id`, quoted for SQL, for a row of `table` (db id 0: a new row)
        /// that kv picks or shows by its name (checked_name).
        std::string picked_name(KV::DBT& t, const std::string& id, const std::string& table, std::uint64_t db_id,
                                const std::string& same_kind = "") const;
        /// The one name rule of kv-admin: `name`, quoted for SQL, when it is not empty (blanks
        /// aside) and no other row of `table` (among the rows that `same_kind`, an SQL condition,
        /// selects when given) has a name that equals it when case and runs of blanks (spaces, tabs,
        /// line breaks) are not told apart; else a Refusal naming the field (`caption`) and the name.
        /// `column` is the SQL expression of a row's name.
        static std::string checked_name(KV::DBT& t, const std::string& name, const std::string& caption,
                                        const std::string& table, const std::string& column,
                                        std::uint64_t db_id, const std::string& same_kind = "");

    protected:
        /// Builds the form's captions and fields.
        void build_form(const FormGrid& grid, const std::vector<FormRow>& rows) { form.build(*this, grid, rows); }
        /// Reads row `db_id` with `select_sql` + the id (exactly one row) and shows each form field's
        /// column (show_stored): `columns` pairs value ids with column names, which it binds also for
        /// a new row (db id 0).
        /// The fields of `percents` show their fractions as percents.
        void load_row(const std::string& select_sql, std::uint64_t db_id,
                      const std::vector<std::pair<std::string, std::string>>& columns,
                      const std::set<std::string>& percents = {});

        FormFields form;

        /// What `read` gives; a Refusal it throws names field `id` unless it names one already.
        template <class Read> static std::string in_field(const std::string& id, Read read)
        {
            try
            {
                return read();
            }
            catch (Refusal& refusal)
            {
                if (refusal.field_id.empty())
                    refusal.field_id = id;
                throw;
            }
        }

    private:
        /// The stored value of a field as SQL while the field was not typed into, else nothing.
        std::optional<std::string> unchanged(const std::string& id) const;

        /// What the text fields showed and whether the check boxes were ticked at note_loaded, by id.
        std::map<std::string, juce::String> loaded_texts;
        std::map<std::string, bool> loaded_ticks;
        bool loaded = false;
        /// The stored value of each field shown with show_stored, as SQL.
        std::map<std::string, std::string> stored;
        /// Column name to field id.
        std::map<std::string, std::string> columns;

        juce::TextButton save_button{"Save"};
        juce::TextButton cancel_button{"Cancel"};

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AdminEditBase)
    };
}
