/*
 * Moves typed numbers and lengths from fields into values, keeping a text the field refuses
 * together with the reason. The take functions ask the field for a refusal, let keep update the
 * refused texts, and write the value only when there was none. show_refused_text tags a field with
 * its name and puts a refused text back; edit_refused_field later finds the field by that tag.
 */
#include "DetailFields.h"

namespace KV
{
    namespace
    {
        /// The property that holds the name a detail field's refused text is kept under.
        const juce::Identifier detail_name{"kv_detail_name"};

        // Searches depth first through nested components, so a field inside a group is found too;
        // null when no tag matches.
        TextLabel* field_named(juce::Component& within, const juce::String& name)
        {
            for (auto* child : within.getChildren())
            {
                if (auto* field = dynamic_cast<TextLabel*>(child);
                    field != nullptr && field->getProperties()[detail_name].toString() == name)
                    return field;
                if (auto* found = field_named(*child, name))
                    return found;
            }
            return nullptr;
        }

        bool keep(const TextLabel& field, const std::string& name, const std::string& refusal, RefusedTexts& refused)
        {
            if (refusal.empty())
            {
                refused.erase(name);
                return true;
            }
            // A later refusal under the same name overwrites the earlier one, so each name keeps
            // just its latest text.
            refused[name] = RefusedText{field.get_shown_text().toStdString(), refusal};
            return false;
        }
    }

    bool take_detail_number(QuantityLabel& field, const std::string& name, double& value, RefusedTexts& refused)
    {
        if (!keep(field, name, field.refusal(name), refused))
            return false;
        value = field.get_value();
        return true;
    }

    bool take_detail_number(QuantityLabel& field, const std::string& name, std::int32_t& value, RefusedTexts& refused)
    {
        if (!keep(field, name, field.refusal(name), refused))
            return false;
        value = field.get_int_value();
        return true;
    }

    bool take_detail_length(MeasurementLabel& field, const std::string& name, double& mm, RefusedTexts& refused)
    {
        if (!keep(field, name, field.refusal(name), refused))
            return false;
        mm = field.get_value();
        return true;
    }

    void show_refused_text(TextLabel& field, const std::string& name, const RefusedTexts& refused)
    {
        // Tagged even when nothing is refused yet, since a text refused later must lead back to
        // this field.
        field.getProperties().set(detail_name, juce::String(name));
        const auto found = refused.find(name);
        if (found != refused.end())
            field.set_text(juce::String(found->second.typed));
    }

    std::string first_refusal(const RefusedTexts& refused)
    {
        return refused.empty() ? std::string() : refused.begin()->second.refusal;
    }

    bool edit_refused_field(juce::Component& editor, const RefusedTexts& refused)
    {
        // Takes the same first entry as first_refusal, so the field opened matches the message.
        auto* field = refused.empty() ? nullptr : field_named(editor, juce::String(refused.begin()->first));
        if (field == nullptr)
            return false;
        edit_with_keyboard(*field);
        return true;
    }
}
