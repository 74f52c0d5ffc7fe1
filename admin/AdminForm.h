#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

// The two-column form of the row editors: captions on the left, one value per row on the right, rows
// 20 pixels high and 5 apart, placed by relative-rectangle expressions over the children's component
// ids. An editor declares its rows once:
//
//     form.build(*this, {KVAdmin::FormStyle::anchored, 75},
//                {{"id_txt", "id", "id_ef", KVAdmin::FieldKind::id_label},
//                 {"name_txt", "name", "name_ef", KVAdmin::FieldKind::text}});
//     form.set_text("name_ef", row["name"].c_str());
namespace KVAdmin
{
    enum class FieldKind
    {
        id_label,    ///< the row's id in a label with a black outline
        plain_label, ///< a label without outline
        text,        ///< a one-line text field with a black outline
        multi_line,  ///< a multi-line text field reaching down to 5 pixels above "Save"
        toggle       ///< a check box with its own caption
    };

    /// One row of the form: caption label and value component with their component ids. A row without
    /// a caption id has only its value component in the value column, and `caption` is that component's
    /// own text (a check box's); the next caption then goes under this row's value.
    struct FormRow
    {
        std::string caption_id;
        std::string caption;
        std::string value_id;
        FieldKind kind = FieldKind::text;
        /// The value's height; 0 for the kind's own (20, a multi-line field down to "Save").
        int height = 0;
    };

    enum class FormStyle
    {
        /// Every caption under the caption above ("5 + id_txt.bottom"); every value from 5 pixels right
        /// of the first caption to 5 pixels before the right edge.
        anchored,
        /// Every component under the one above it in its column ("A.left, A.bottom + 5, A.right");
        /// the value column starts `gap` pixels right of the first caption.
        chained
    };

    struct FormGrid
    {
        FormStyle style = FormStyle::anchored;
        int caption_width = 75;
        /// Space between the caption column and the value column (chained style).
        int gap = 5;
    };

    /// Where one component of the form goes.
    struct Placement
    {
        std::string id;
        bool is_caption = false;
        FieldKind kind = FieldKind::plain_label;
        std::string text;
        /// A relative-rectangle expression (left, top, right, bottom).
        std::string position;
    };

    /// The placements of the rows' captions and values, caption before value, row by row.
    std::vector<Placement> place_two_columns(const FormGrid& grid, const std::vector<FormRow>& rows);

    /// The components of a form, owned here and added to the editor as children.
    class FormFields
    {
    public:
        /// Makes, adds and places every caption and value component of `rows` in `parent`.
        void build(juce::Component& parent, const FormGrid& grid, const std::vector<FormRow>& rows);

        /// The text of a label or field as typed ("" for an unknown id).
        std::string text(const std::string& id) const;
        /// Shows `text` in a label or field; an unknown id does nothing.
        void set_text(const std::string& id, const std::string& text);
        /// Whether the check box with this id is ticked (false for any other id).
        bool is_on(const std::string& id) const;
        /// Ticks or clears the check box with this id; any other id does nothing.
        void set_on(const std::string& id, bool on);
        /// The component with this id, or nullptr.
        juce::Component* find(const std::string& id) const;
        /// The text shown beside the value with this id, as the user reads it ("cost"); the value id
        /// itself for a value without a caption.
        std::string caption_of(const std::string& value_id) const;

    private:
        std::map<std::string, std::string> caption_ids;
        std::vector<std::unique_ptr<juce::Component>> components;
        std::map<std::string, juce::Component*> by_id;
    };
}
