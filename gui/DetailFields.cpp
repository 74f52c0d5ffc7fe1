#include "DetailFields.h"

namespace KV
{
    namespace
    {
        bool keep(const TextLabel& field, const std::string& name, const std::string& refusal, RefusedTexts& refused)
        {
            if (refusal.empty())
            {
                refused.erase(name);
                return true;
            }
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
        const auto found = refused.find(name);
        if (found != refused.end())
            field.set_text(juce::String(found->second.typed));
    }

    std::string first_refusal(const RefusedTexts& refused)
    {
        return refused.empty() ? std::string() : refused.begin()->second.refusal;
    }
}
