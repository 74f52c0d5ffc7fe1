/*
 * Computes a two-column form as position texts that refer to other components by id, then creates
 * the components and applies those texts. build fills the maps from id to component and from value
 * id to caption id, which the lookups, getters and setters work on. An id that is not in the form
 * is tolerated throughout: getters give an empty text or false and setters do nothing.
 */
#include "AdminForm.h"
#include "KVTextField.h"

std::vector<KVAdmin::Placement> KVAdmin::place_two_columns(const FormGrid& grid, const std::vector<FormRow>& rows)
{
    std::vector<Placement> out;
    const std::string width = std::to_string(grid.caption_width);
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        const bool has_caption = !row.caption_id.empty();
        // An explicit height wins over the kind: 60 gives "top + 60" even for a multi-line field.
        // A multi-line field without one stretches to 5 above the component with id "save", which
        // the parent must therefore hold.
        const std::string bottom = row.height > 0                    ? "top + " + std::to_string(row.height)
                                   : row.kind == FieldKind::multi_line ? "save.top - 5"
                                                                       : "top + 20";
        std::string caption;
        std::string value;
        // The first row anchors the columns and needs a caption id, since its value starts at that
        // caption's right edge. With caption_width 80 and a gap of 10 in the style that is not
        // anchored, the caption runs from 5 to 85 and the value starts at 95.
        if (i == 0)
        {
            caption = "5, 5, left + " + width + ", top + 20";
            value = (grid.style == FormStyle::anchored ? "5 + " + row.caption_id + ".right"
                                                       : row.caption_id + ".right"
                                                             + (grid.gap != 0 ? " + " + std::to_string(grid.gap) : ""))
                    + ", 5, parent.right - 5, " + bottom;
        }
        else
        {
            // What the row goes under: the caption above, or the value of a row without one.
            const auto& previous = rows[i - 1];
            const std::string above = previous.caption_id.empty() ? previous.value_id : previous.caption_id;
            if (grid.style == FormStyle::anchored)
            {
                // Caption and value share this top, 5 below the component above, and the value
                // column is measured from the first caption.
                const std::string top = "5 + " + above + ".bottom";
                caption = "5, " + top + ", left + " + width + ", top + 20";
                value = "5 + " + rows[0].caption_id + ".right, " + top + ", parent.right - 5, " + bottom;
            }
            else
            {
                // Here both columns copy the left and right edges of the first row. The caption
                // hangs under the caption above, the value under the value above.
                const auto& first = rows[0];
                caption = first.caption_id + ".left, " + above + ".bottom + 5, " + first.caption_id + ".right, top + 20";
                value = first.value_id + ".left, " + previous.value_id + ".bottom + 5, " + first.value_id + ".right, "
                        + bottom;
            }
        }
        if (has_caption)
            out.push_back({row.caption_id, true, FieldKind::plain_label, row.caption, caption});
        // Without a caption component the row's caption text goes into the value itself, which is
        // how a check box gets the words beside it.
        out.push_back({row.value_id, false, row.kind, has_caption ? std::string() : row.caption, value});
    }
    return out;
}

void KVAdmin::FormFields::build(juce::Component& parent, const FormGrid& grid, const std::vector<FormRow>& rows)
{
    // Only rows with a caption are noted; caption_of falls back for the others.
    for (const auto& row : rows)
        if (!row.caption_id.empty())
            caption_ids[row.value_id] = row.caption_id;
    for (const auto& p : place_two_columns(grid, rows))
    {
        std::unique_ptr<juce::Component> c;
        if (p.kind == FieldKind::text || p.kind == FieldKind::multi_line)
        {
            auto editor = std::make_unique<KV::TextField>(p.id);
            editor->setColour(juce::TextEditor::outlineColourId, juce::Colours::black);
            if (p.kind == FieldKind::multi_line)
            {
                editor->setMultiLine(true, false);
                editor->setReturnKeyStartsNewLine(true);
                editor->setScrollbarsShown(true);
            }
            else
            {
                // Return and Escape go on to the editor holding the field: Return presses its "Save".
                editor->setEscapeAndReturnKeysConsumed(false);
            }
            c = std::move(editor);
        }
        else if (p.kind == FieldKind::toggle)
        {
            c = std::make_unique<juce::ToggleButton>(juce::String::fromUTF8(p.text.c_str()));
            c->setName(p.id);
        }
        else
        {
            auto label = std::make_unique<juce::Label>(p.id, juce::String::fromUTF8(p.text.c_str()));
            if (p.kind == FieldKind::id_label)
                label->setColour(juce::Label::outlineColourId, juce::Colours::black);
            c = std::move(label);
        }
        // Positions find siblings by component id, and "parent" needs a parent, so the id is set
        // and the component added before its position is applied.
        c->setComponentID(p.id);
        parent.addAndMakeVisible(*c);
        juce::RelativeRectangle(p.position).applyToComponent(*c);
        // The map only points to the component; ownership goes to the components list on the next
        // line, while the parent merely shows it.
        by_id[p.id] = c.get();
        components.push_back(std::move(c));
    }
}

juce::Component* KVAdmin::FormFields::find(const std::string& id) const
{
    const auto it = by_id.find(id);
    return it == by_id.end() ? nullptr : it->second;
}

std::string KVAdmin::FormFields::caption_of(const std::string& value_id) const
{
    const auto it = caption_ids.find(value_id);
    const auto caption = it == caption_ids.end() ? std::string() : text(it->second);
    // A row without a caption, or with an empty one, is named by its value id, so a message about
    // the field still names something.
    return caption.empty() ? value_id : caption;
}

std::string KVAdmin::FormFields::text(const std::string& id) const
{
    // A check box has no text here and gives an empty one, like an unknown id.
    auto* c = find(id);
    if (auto* editor = dynamic_cast<juce::TextEditor*>(c))
        return editor->getText().toStdString();
    // With true, a label being edited gives the text in its open editor, not the last committed
    // one.
    if (auto* label = dynamic_cast<juce::Label*>(c))
        return label->getText(true).toStdString();
    return {};
}

void KVAdmin::FormFields::set_text(const std::string& id, const std::string& text)
{
    // Neither branch notifies listeners, so filling a form does not look like typing to them.
    auto* c = find(id);
    if (auto* editor = dynamic_cast<juce::TextEditor*>(c))
        editor->setText(juce::String::fromUTF8(text.c_str()), false);
    else if (auto* label = dynamic_cast<juce::Label*>(c))
        label->setText(juce::String::fromUTF8(text.c_str()), juce::dontSendNotification);
}

bool KVAdmin::FormFields::is_on(const std::string& id) const
{
    // The cast of a null pointer is null, so this one test covers both an unknown id and a
    // component that is no check box.
    auto* toggle = dynamic_cast<juce::ToggleButton*>(find(id));
    return toggle != nullptr && toggle->getToggleState();
}

void KVAdmin::FormFields::set_on(const std::string& id, bool on)
{
    if (auto* toggle = dynamic_cast<juce::ToggleButton*>(find(id)))
        toggle->setToggleState(on, juce::dontSendNotification);
}
