#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>


#include <juce_gui_extra/juce_gui_extra.h>

#include "BaseTab.h"
#include "LogCapture.h"
#include "KVLookAndFeel.h"
#include "OrderEditor.h"
#include "TabbedComponent2.h"
#include "VtlMeasurement.h"

namespace KV::test
{
    using KVTest::LogCapture;

    /// Delivers the queued messages (posted clicks, async calls, timers) for a while.
    inline void run_messages(int ms = 30)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
    }

    /// Counts the changes a field's listeners hear of.
    struct ChangeCounter : juce::Label::Listener
    {
        int changes = 0;
        void labelTextChanged(juce::Label*) override { ++changes; }
    };

    /// An order editor with an order notebook and the door and drawer shape notebooks, formatting
    /// lengths with a fixed mode of Vtl::mmToText.
    class FakeOrderEditor : public OrderEditor
    {
    public:
        std::uint64_t order_id = 42;
        bool read_only = false;
        int length_mode = 4;
        TabbedComponent2 notebook{juce::TabbedButtonBar::TabsAtTop};
        TabbedComponent2 door_notebook{juce::TabbedButtonBar::TabsAtTop};
        TabbedComponent2 drawer_notebook{juce::TabbedButtonBar::TabsAtTop};
        bool has_door_tab = true;

        std::uint64_t get_order_id() const override { return order_id; }
        bool is_read_only() const override { return read_only; }
        std::string format_length(double mm) const override { return Vtl::mmToText(mm, length_mode); }
        TabbedComponent2& get_notebook() override { return notebook; }
        TabbedComponent2* get_door_notebook() override { return has_door_tab ? &door_notebook : nullptr; }
        TabbedComponent2* get_drawer_notebook() override { return has_door_tab ? &drawer_notebook : nullptr; }
    };

    /// A tab whose operations count their calls and can be made to fail.
    class FakeTab : public BaseTab
    {
    public:
        using BaseTab::BaseTab;

        int loads = 0;
        int refreshes = 0;
        bool report_modifications = false;
        bool override_modifications = false;
        std::function<void()> on_load;
        std::function<void()> on_refresh;
        std::function<void()> on_save_map;

        void load_order(std::uint64_t) override
        {
            ++loads;
            if (on_load)
                on_load();
        }
        void save_order(DBT&) override {}
        void save_order(ColumnMap&) override
        {
            if (on_save_map)
                on_save_map();
        }
        void refresh_order() override
        {
            ++refreshes;
            if (on_refresh)
                on_refresh();
        }
        bool has_modifications() override
        {
            return override_modifications ? report_modifications : BaseTab::has_modifications();
        }

        // The flags, written directly as a derived tab may.
        void force_flags(bool modified_flag, bool shown_flag, bool attention_flag)
        {
            modified = modified_flag;
            show_modified = shown_flag;
            needs_attention = attention_flag;
        }
    };

    /// A desktop window that is always focused and draws nowhere, so that keyboard focus and keys
    /// behave as on screen without a display and without other programs taking the focus away.
    class FakePeer : public juce::ComponentPeer
    {
    public:
        FakePeer(juce::Component& component, int style_flags) : juce::ComponentPeer(component, style_flags) {}

        void* getNativeHandle() const override { return nullptr; }
        void setVisible(bool) override {}
        void setTitle(const juce::String&) override {}
        void setBounds(const juce::Rectangle<int>& new_bounds, bool) override { bounds = new_bounds; }
        juce::Rectangle<int> getBounds() const override { return bounds; }
        juce::Point<float> localToGlobal(juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal(juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
        void setMinimised(bool) override {}
        bool isMinimised() const override { return false; }
        void setFullScreen(bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon(const juce::Image&) override {}
        bool contains(juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains(p); }
        OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop(bool) override { return true; }
        void toFront(bool) override {}
        void toBehind(juce::ComponentPeer*) override {}
        bool isFocused() const override { return true; }
        void grabFocus() override {}
        void repaint(const juce::Rectangle<int>&) override {}
        void performAnyPendingRepaintsNow() override {}
        void setAlpha(float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return {}; }
        void textInputRequired(juce::Point<int>, juce::TextInputTarget&) override {}

    private:
        juce::Rectangle<int> bounds;
    };

    /// A top-level window on a FakePeer; give it children, focus them and press keys through press().
    class FocusWindow : public juce::Component
    {
    public:
        FocusWindow()
        {
            setSize(400, 200);
            setVisible(true);
            addToDesktop(0);
        }
        ~FocusWindow() override { removeFromDesktop(); }

        juce::ComponentPeer* createNewPeer(int style_flags, void*) override { return new FakePeer(*this, style_flags); }

        /// Delivers a key as the window system would: to the focused component, its key listeners
        /// first, and TAB moves the focus on when nobody uses it.
        void press(const juce::KeyPress& key) { getPeer()->handleKeyPress(key); }
    };

    /// The balloons (KV::show_order_bubble) on the desktop now.
    inline int count_balloons()
    {
        int count = 0;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (dynamic_cast<juce::BubbleMessageComponent*>(juce::Desktop::getInstance().getComponent(i)) != nullptr)
                ++count;
        return count;
    }

    /// Sets the look-and-feel up once per test program.
    inline void ensure_look_and_feel()
    {
        static const bool done = initialize_look_and_feel();
        (void) done;
    }
}
