#pragma once
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace KVAdmin
{
    /// The run of tabs a bar shows: tabs `first` to `last`, each `scale` times its best length.
    struct TabRun
    {
        int first = 0;
        int last = -1;
        double scale = 1.0;
    };

    /// The tabs a bar of `space` pixels shows when not all of them fit: a run of whole tabs that
    /// holds `current` (when there is one), starting at `previous_first` where it can, so that the
    /// bar moves only as far as the current tab needs; a run that reaches the last tab reaches back
    /// as far as the space allows. Tabs of `lengths` (their best lengths) overlap their neighbours
    /// by `overlap`; no tab is shrunk below `minimum_scale` of its length, and a run that leaves
    /// space over is stretched to fill it.
    TabRun choose_tab_run(const std::vector<int>& lengths, int overlap, int space, int current, int previous_first,
                          double minimum_scale);

    /// kv-admin's notebook: a tabbed component whose bar never scrolls or wraps. When not every tab
    /// fits, the bar shows a run of them with whole captions left of its extra-tabs button, and the
    /// run always holds the current tab, marked as current, also when it was chosen from the
    /// extra-tabs menu. Message thread only.
    class AdminTabs : public juce::TabbedComponent
    {
    public:
        /// No tab scaled below `minimum_scale` of its best length.
        explicit AdminTabs(double minimum_scale);

        /// Lays the bar out again; call it once the tabs have been added.
        void lay_out_bar();

        void resized() override;
        void currentTabChanged(int new_current_tab_index, const juce::String& new_current_tab_name) override;

    private:
        double minimum_scale;
        int first_shown = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AdminTabs)
    };
}
