#pragma once
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "AdminEditBase.h"

// Yes/no fields of the row editors: a toggle button in the value column of a form row. The row is
// declared in the form as a plain label with an empty caption (its slot), so that the rows below keep
// their places; the toggle takes the slot's place under its own component id and the slot is hidden.
//
//     build_form(grid, {..., {"rails_txt", "", "rails_slot", KVAdmin::FieldKind::plain_label}, ...});
//     toggles.add(*this, "rails_slot", "rails", "has rails");
namespace KVAdmin
{
    class ToggleFields
    {
    public:
        void add(AdminEditBase& editor, const std::string& slot_id, const std::string& id, const std::string& text);
        /// Whether the toggle is on; false for an unknown id.
        bool get(const std::string& id) const;
        void set(const std::string& id, bool on);
        juce::ToggleButton* find(const std::string& id) const;

    private:
        std::vector<std::unique_ptr<juce::ToggleButton>> buttons;
    };
}
