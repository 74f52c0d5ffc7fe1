#pragma once
#include "BaseTab.h"

namespace KV
{
    /// A tab of the order notebook whose own work is not part of this build yet: it carries its
    /// caption, loads, saves and refreshes nothing and never reports changes. The real tab takes its
    /// place under the same class name, and its placeholder header goes in the same change (two
    /// headers of one name would let either compile). A placeholder whose real tab answers the
    /// schedule's questions derives from KV::ScheduleContent as the real tab must, answering nothing.
    class PlaceholderTab : public BaseTab
    {
    public:
        PlaceholderTab(OrderEditor& owner, const juce::String& caption) : BaseTab(owner, caption) {}

        void load_order(std::uint64_t) override {}
        void save_order(DBT&) override {}
        void save_order(ColumnMap&) override {}
        void refresh_order() override {}

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlaceholderTab)
    };
}
