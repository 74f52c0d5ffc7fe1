/*
 * Turns a group's height and rows into JSON text and reads such text back. The reader checks both
 * markers the writer sets before it takes a value, so other clipboard text comes back unaccepted
 * and without rows. After that a bad number costs only its own value, not its row.
 */
#include "DGroupClipboard.h"

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

#include "DRowModel.h"
#include "KVIdentity.h"

namespace
{
    // Text such as "12" and true or false do not count, although a var would convert them to a
    // number.
    bool is_number(const juce::var& v) { return v.isInt() || v.isInt64() || v.isDouble(); }

    double finite_or_zero(const juce::var& v)
    {
        if (!is_number(v))
            return 0.0;
        const double d = static_cast<double>(v);
        return std::isfinite(d) ? d : 0.0;
    }
}

std::string KV::group_clipboard_text(double height_mm, const std::vector<DClipboardRow>& rows)
{
    auto* object = new juce::DynamicObject();
    // The var holds a counted reference to the object, which therefore needs no delete.
    const juce::var root(object);
    object->setProperty("app", "kv");
    object->setProperty("type", "dgroup");
    object->setProperty("version", juce::String(get_version()));
    object->setProperty("height_mm", height_mm);
    juce::Array<juce::var> group;
    for (const auto& row : rows)
    {
        auto* element = new juce::DynamicObject();
        element->setProperty("quantity", row.quantity);
        element->setProperty("width_mm", row.width_mm);
        group.add(juce::var(element));
    }
    object->setProperty("group", group);
    return juce::JSON::toString(root, false, 20).toStdString();
}

KV::DPastedGroup KV::parse_group_clipboard(const std::string& text)
{
    DPastedGroup pasted;
    juce::var root;
    if (juce::JSON::parse(juce::String(text), root).failed() || !root.isObject())
        return pasted;
    if (!root["app"].isString() || root["app"].toString() != "kv" || !root["type"].isString()
        || root["type"].toString() != "dgroup")
        return pasted;
    pasted.accepted = true;
    pasted.height_mm = finite_or_zero(root["height_mm"]);
    // Without an array here the text still counts as accepted, with no rows.
    if (const auto* group = root["group"].getArray())
        for (const auto& element : *group)
        {
            DClipboardRow row;
            const juce::var quantity = element["quantity"];
            // NaN would pass through the clamp, and casting it to int is undefined; clamping first
            // also keeps huge values within int. So 20000 becomes 9999, 0 becomes 1 and 2.7
            // becomes 2, while a missing quantity stays 0.
            if (is_number(quantity) && !std::isnan(static_cast<double>(quantity)))
                row.quantity = static_cast<int>(std::clamp(static_cast<double>(quantity),
                                                           static_cast<double>(DRowModel<DoorRec>::min_quantity),
                                                           static_cast<double>(DRowModel<DoorRec>::max_quantity)));
            row.width_mm = finite_or_zero(element["width_mm"]);
            pasted.rows.push_back(row);
        }
    return pasted;
}
