#pragma once
#include "LabelPopup.h"

namespace KV
{
    /// The profile picker over the profiles of one type ("outside", "frame" or "panel"), each entry with
    /// the profile's thumbnail. Usually linked with the ImagePopup of the same type.
    class LabelPopupProfile : public LabelPopup
    {
    public:
        /// Reads every profile (of every type) as its rows, so that any profile id is accepted.
        LabelPopupProfile(std::uint64_t profile_id, const std::string& type, bool allow_none);

        /// Reads the profiles of the type anew at every opening; "<none>" first when allowed; the
        /// current entry ticked and slate blue, the others black; 42-pixel rows. A failing statement is
        /// thrown as the database layer reported it.
        juce::PopupMenu build_popup_menu() override;

        const std::string& get_profile_type() const { return profile_type; }

    protected:
        std::string profile_type;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LabelPopupProfile)
    };
}
