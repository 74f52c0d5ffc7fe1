/*
 * Chooses which tabs the bar shows when there is not room for all of them, and places them. Both a
 * resize and a change of the current tab let the framework lay out its bar first and then call
 * lay_out_bar, which measures the tabs, has choose_tab_run pick the run and scale, and sets
 * bounds, visibility and stacking. The start of the run is kept in first_shown between layouts, so
 * the bar shifts no further than it must.
 */
#include "AdminTabs.h"

#include <algorithm>

namespace
{
    /// The best lengths of tabs `first` to `last` added up.
    int sum_of_lengths(const std::vector<int>& lengths, int first, int last)
    {
        int total = 0;
        for (int i = first; i <= last; ++i)
            total += lengths[static_cast<std::size_t>(i)];
        return total;
    }
}

// Five tabs of 100 with overlap 10, space 260, minimum scale 0.7, current tab 4 and previous start
// 0: tabs 0 to 4 need 350 - 40 = 310, too much, while 1 to 4 need 280 - 30 = 250. The run is 1 to
// 4, scaled by (260 + 30) / 400 = 0.725.
KVAdmin::TabRun KVAdmin::choose_tab_run(const std::vector<int>& lengths, int overlap, int space, int current,
                                        int previous_first, double minimum_scale)
{
    const int count = static_cast<int>(lengths.size());
    TabRun run;
    if (count == 0)
        return run;
    // Tabs side by side, each `scale` times its length, reach this far.
    const auto reach = [&](int first, int last, double scale) {
        return scale * sum_of_lengths(lengths, first, last) - overlap * (last - first);
    };
    const auto fits = [&](int first, int last) { return reach(first, last, minimum_scale) <= space; };
    // An index of -1, meaning no current tab, is treated as tab 0.
    const int held = std::clamp(current, 0, count - 1);
    run.first = std::clamp(previous_first, 0, held);
    // Stops at the held tab even if that one alone is too long, so the run is never empty.
    while (run.first < held && !fits(run.first, held))
        ++run.first;
    run.last = held;
    while (run.last + 1 < count && fits(run.first, run.last + 1))
        ++run.last;
    if (run.last == count - 1)
        while (run.first > 0 && fits(run.first - 1, run.last))
            --run.first;
    const int total = sum_of_lengths(lengths, run.first, run.last);
    // Solves reach for the scale that fills the space exactly; the test avoids dividing by zero.
    if (total > 0)
        run.scale = std::max(minimum_scale, (space + overlap * (run.last - run.first)) / static_cast<double>(total));
    return run;
}

KVAdmin::AdminTabs::AdminTabs(double minimum_scale_)
    : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtTop), minimum_scale(minimum_scale_)
{
    getTabbedButtonBar().setMinimumTabScaleFactor(minimum_scale);
}

void KVAdmin::AdminTabs::resized()
{
    juce::TabbedComponent::resized();
    lay_out_bar();
}

void KVAdmin::AdminTabs::currentTabChanged(int new_current_tab_index, const juce::String& new_current_tab_name)
{
    juce::TabbedComponent::currentTabChanged(new_current_tab_index, new_current_tab_name);
    lay_out_bar();
}

void KVAdmin::AdminTabs::lay_out_bar()
{
    // The framework's bar has laid itself out by now, as it does whenever its size, its tabs or the
    // current tab change. Where every tab fits, that layout stands. Otherwise it shows the first tabs
    // only, the last of them reaching under the extra-tabs button, whatever the current tab: they
    // are placed again here.
    auto& bar = getTabbedButtonBar();
    juce::Component* extra_tabs = nullptr;
    juce::Component* behind_front_tab = nullptr;
    for (auto* child : bar.getChildren())
    {
        // A tab button is a juce::Button too, so it has to be ruled out before the next test.
        if (dynamic_cast<juce::TabBarButton*>(child) != nullptr)
            continue;
        if (dynamic_cast<juce::Button*>(child) != nullptr)
            extra_tabs = child;
        else
            behind_front_tab = child;
    }
    const int count = bar.getNumTabs();
    if (extra_tabs == nullptr || count == 0 || bar.isVertical())
    {
        first_shown = 0;
        return;
    }

    auto& look = bar.getLookAndFeel();
    const int depth = bar.getHeight();
    const int overlap = look.getTabButtonOverlap(depth) + look.getTabButtonSpaceAroundImage() * 2;
    std::vector<int> lengths;
    for (int i = 0; i < count; ++i)
        lengths.push_back(bar.getTabButton(i)->getBestTabLength(depth));
    const auto run = choose_tab_run(lengths, overlap, extra_tabs->getX(), bar.getCurrentTabIndex(), first_shown,
                                    minimum_scale);
    first_shown = run.first;

    int x = 0;
    juce::TabBarButton* front = nullptr;
    for (int i = 0; i < count; ++i)
    {
        auto* button = bar.getTabButton(i);
        // An animation still running would move the button away from the bounds set below; false
        // leaves it where it is instead of jumping to its target.
        juce::Desktop::getInstance().getAnimator().cancelAnimation(button, false);
        if (i < run.first || i > run.last)
        {
            button->setVisible(false);
            continue;
        }
        const int length = static_cast<int>(run.scale * lengths[static_cast<std::size_t>(i)]);
        button->setBounds(x, 0, std::min(length, extra_tabs->getX() - x), depth);
        button->setVisible(true);
        // Sending the tabs back from left to right leaves each one above its right neighbour where
        // they overlap.
        button->toBack();
        if (button->isFrontTab())
            front = button;
        x += length - overlap;
    }
    if (front != nullptr)
    {
        // The current tab goes on top without taking keyboard focus, and the framework's backing
        // component directly beneath it, above the other tabs.
        front->toFront(false);
        if (behind_front_tab != nullptr)
            behind_front_tab->toBehind(front);
    }
}
