#pragma once
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace KV
{
    /// How a table's columns share its width, and the layout the user leaves, kept under a setting.
    ///
    /// Without a stored layout the columns are stretched over the table's width as it is shown, in
    /// proportion to their widths when the object was made, whenever that width changes; a column the
    /// user drags sets the proportions from then on. A stored layout is restored as it stands. When
    /// the object goes it stores the layout as the table last showed it at a real width, and nothing
    /// when the table was never shown: the framework squeezes the columns of a table laid out while
    /// hidden or taken apart, and that is no layout a user left.
    ///
    /// Make it after the table's columns were added; it must not outlive the table. Message thread.
    class ColumnLayout : private juce::ComponentMovementWatcher, private juce::MouseListener
    {
    public:
        /// `setting` names the settings key of the stored layout; empty for a table whose layout is
        /// neither restored nor stored.
        ColumnLayout(juce::TableListBox& table, const juce::String& setting);
        ~ColumnLayout() override;


    private:
        void componentMovedOrResized(bool was_moved, bool was_resized) override;
        void componentPeerChanged() override {}
        void componentVisibilityChanged() override;
        void mouseUp(const juce::MouseEvent& event) override;

        using juce::ComponentMovementWatcher::componentMovedOrResized;
        using juce::ComponentMovementWatcher::componentVisibilityChanged;

        /// Notes a table shown at a real width and stretches the columns over it.
        void follow_width();
        void stretch(int available);

        juce::TableListBox& table;
        juce::String setting;
        bool stretching = true;
        /// The layout as last shown; empty while the table has not been shown.
        juce::String seen;
        /// The widths the columns are stretched in proportion to, by column id order of the header.
        std::vector<int> proportions;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ColumnLayout)
    };
}
