// A field being typed in while its window loses the display's keyboard and gets it back, with a real
// window on the display and the reports read in the order a loaded machine reads them.
//
// The framework's X headers come with its table of Xlib functions: asked for before its header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "KVChildProcess.h"
#include "KVXKeyboard.h"
#include "LogCapture.h"
#include "MeasurementLabel.h"
#include "MessageLoop.h"

// Xlib's macros clash with the framework's names: it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
    using namespace std::chrono_literals;
    using Symbols = juce::X11Symbols;

    /// The framework reads whether a window is minimised (WM_STATE) only when that atom exists as it
    /// opens the display, as it does under any window manager: it is made before the test program
    /// starts the framework, on a connection kept open (a display whose last client leaves starts
    /// afresh, without it).
    const bool window_state_known = [] {
        Display* d = XOpenDisplay(nullptr);
        return d != nullptr && XInternAtom(d, "WM_STATE", False) != 0;
    }();

    bool run_xdotool(const std::vector<std::string>& args)
    {
        KV::ChildProcess xdotool;
        return xdotool.start_searching_path("xdotool", args) == 0 && xdotool.wait() == 0;
    }

    /// A first-button click through the display at `at` on the screen.
    bool click_at(juce::Point<int> at)
    {
        return run_xdotool({"mousemove", "--sync", std::to_string(at.x), std::to_string(at.y), "click", "1"});
    }

    /// A window of the display's own, shown with a title bar at 40, 60 on the screen.
    struct TestWindow : juce::Component
    {
        ~TestWindow() override { removeFromDesktop(); }

        void show(int width, int height)
        {
            setBounds(40, 60, width, height);
            addToDesktop(juce::ComponentPeer::windowHasTitleBar);
            setVisible(true);
        }

        Window id() const { return static_cast<Window>(reinterpret_cast<std::uintptr_t>(getWindowHandle())); }

        /// Hands the window the display's keyboard and waits until the framework knows it has it.
        bool take_keyboard()
        {
            return KVTest::pump_until(
                [&] {
                    return run_xdotool({"windowfocus", "--sync", std::to_string(id())})
                           && KVTest::pump_until([&] { return getPeer()->isFocused(); }, 1s);
                },
                5s);
        }
    };

    /// `window` takes the display's keyboard, its length field `field` opens and "1" is typed into it.
    ::testing::AssertionResult one_typed(TestWindow& window, KV::MeasurementLabel& field)
    {
        if (!window.take_keyboard())
            return ::testing::AssertionFailure() << "the window did not get the keyboard";
        KV::edit_with_keyboard(field);
        if (field.getCurrentTextEditor() == nullptr)
            return ::testing::AssertionFailure() << "the field did not open";
        if (!run_xdotool({"key", "--delay", "0", "1"})
            || !KVTest::pump_until([&] { return field.get_shown_text() == "1"; }, 5s) || !KVTest::pump_posted(2))
            return ::testing::AssertionFailure() << "the field did not take the \"1\" typed";
        return ::testing::AssertionSuccess();
    }

    /// A window of the display's own with two length fields.
    struct FieldWindow : TestWindow
    {
        KV::MeasurementLabel field, next;

        FieldWindow()
        {
            setName("field window");
            setWantsKeyboardFocus(true);
            field.setBounds(10, 10, 120, 24);
            next.setBounds(10, 50, 120, 24);
            addAndMakeVisible(field);
            addAndMakeVisible(next);
            show(240, 100);
        }
    };

    /// While it lives, the framework reads `window`'s loss of the keyboard and its getting it back in
    /// one go, before the program's messages run, as on a loaded machine whose window manager hands the
    /// keyboard back at once: the keyboard goes to another window (a window manager's, on a connection
    /// of the test's own); once the framework has read that report, the keyboard comes back before it
    /// asks whether more events wait, and the report of that is waiting for it. With `minimised`, the
    /// window is marked minimised while it is away, as a window manager marks it, until the framework
    /// has read its getting the keyboard back.
    class AwayAndBackInOneReading
    {
    public:
        AwayAndBackInOneReading(Window window, bool minimised)
            : window(window), minimised(minimised)
        {
            manager = XOpenDisplay(nullptr);
            if (manager == nullptr)
                return;
            elsewhere = XCreateSimpleWindow(manager, DefaultRootWindow(manager), 400, 60, 100, 100, 0, 0, 0);
            XMapWindow(manager, elsewhere);
            XSync(manager, False);
            auto* symbols = Symbols::getInstanceWithoutCreating();
            next = symbols->xNextEvent;
            pending = symbols->xPending;
            symbols->xNextEvent = next_event;
            symbols->xPending = events_pending;
            active = this;
        }

        ~AwayAndBackInOneReading()
        {
            if (active == this)
            {
                auto* symbols = Symbols::getInstanceWithoutCreating();
                symbols->xNextEvent = next;
                symbols->xPending = pending;
                active = nullptr;
            }
            if (manager != nullptr)
            {
                XDestroyWindow(manager, elsewhere);
                XCloseDisplay(manager);
            }
        }

        bool ready() const { return active == this; }

        /// The keyboard goes to the other window; the rest happens as the framework reads the report.
        void take_keyboard()
        {
            set_state(minimised ? IconicState : NormalState);
            XSetInputFocus(manager, elsewhere, RevertToParent, CurrentTime);
            XSync(manager, False);
        }

        bool back() const { return step == Step::done; }

    private:
        enum class Step
        {
            away,
            loss_read,
            coming_back,
            done
        };

        void set_state(long state)
        {
            const Atom wm_state = XInternAtom(manager, "WM_STATE", False);
            const long data[2] = {state, 0};
            XChangeProperty(manager, window, wm_state, wm_state, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(data), 2);
            XSync(manager, False);
        }

        /// Notes whether the window's report of getting the keyboard is in the queue; takes nothing.
        static Bool note_focus_in(Display*, XEvent* event, XPointer found)
        {
            if (event->type == FocusIn && event->xfocus.window == active->window && event->xfocus.mode == NotifyNormal)
                *reinterpret_cast<bool*>(found) = true;
            return False;
        }

        /// Reads the framework's connection until the window's report of getting the keyboard waits in
        /// its queue (at most 5 s).
        void wait_for_focus_in(Display* d)
        {
            const auto end = std::chrono::steady_clock::now() + 5s;
            bool found = false;
            while (!found && std::chrono::steady_clock::now() < end)
            {
                XSync(d, False);
                XEvent none;
                XCheckIfEvent(d, &none, note_focus_in, reinterpret_cast<XPointer>(&found));
            }
        }

        static int next_event(Display* d, XEvent* event)
        {
            auto& self = *active;
            const int result = self.next(d, event);
            if ((event->type == FocusIn || event->type == FocusOut) && event->xfocus.window == self.window
                && event->xfocus.mode == NotifyNormal)
            {
                if (event->type == FocusOut && self.step == Step::away)
                    self.step = Step::loss_read;
                else if (event->type == FocusIn && self.step == Step::coming_back)
                    self.step = Step::done;
            }
            return result;
        }

        static int events_pending(Display* d)
        {
            auto& self = *active;
            if (self.step == Step::loss_read)
            {
                // The framework has handled the loss: the keyboard is back before it reads on, and the
                // report of that waits in its queue.
                self.step = Step::coming_back;
                XSetInputFocus(self.manager, self.window, RevertToParent, CurrentTime);
                XSync(self.manager, False);
                self.wait_for_focus_in(d);
            }
            else if (self.step == Step::done && self.minimised)
            {
                self.minimised = false;
                self.set_state(NormalState);
            }
            return self.pending(d);
        }

        static inline AwayAndBackInOneReading* active = nullptr;
        Window window;
        bool minimised;
        Display* manager = nullptr;
        Window elsewhere = 0;
        Symbols::XNextEvent next = nullptr;
        Symbols::XPending pending = nullptr;
        Step step = Step::away;
    };
}

/// The field keyboard tests run on the display under the keyboard layer, the log read.
class FieldKeyboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
            GTEST_SKIP() << "needs a display: run under xvfb-run";
        KV::test::ensure_look_and_feel();
        keyboard.emplace();
    }

    std::optional<KV::DisplayKeyboard> keyboard;
    KVTest::LogCapture log;
};

// A length half typed when the window manager takes the keyboard from the field's window and, on a
// loaded machine, hands it straight back (a minimising it undoes, a desktop switch there and back):
// the program reads both reports before the field hears of its loss. The field keeps its editor and
// what was typed, the typing goes on in it, and TAB takes the whole length. Before, the field, told
// of the loss only after the window had the keyboard back, either closed with the half-typed length
// or stayed open without the focus, so that the next keys went nowhere.
TEST_F(FieldKeyboard, ALengthHalfTypedGoesOnWhenItsWindowGetsTheKeyboardBackBeforeTheFieldHearsOfTheLoss)
{
    struct Case
    {
        const char* what;
        bool minimised;
    };
    const Case cases[] = {
        {"the window is shown again as it gets the keyboard back", false},
        {"the window is still marked minimised as it gets the keyboard back", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        log.clear();
        FieldWindow window;
        ASSERT_TRUE(one_typed(window, window.field)) << log.text();

        {
            AwayAndBackInOneReading away(window.id(), c.minimised);
            ASSERT_TRUE(away.ready());
            away.take_keyboard();
            ASSERT_TRUE(KVTest::pump_until([&] { return away.back(); }, 5s)) << log.text();
            // The field hears of its loss, and whatever that posts runs.
            ASSERT_TRUE(KVTest::pump_posted(3));
        }
        ASSERT_NE(window.field.getCurrentTextEditor(), nullptr)
            << "the field closed with \"" << window.field.getText() << "\"\n" << log.text();
        EXPECT_EQ(window.field.get_shown_text(), "1");
        EXPECT_TRUE(window.field.getCurrentTextEditor()->hasKeyboardFocus(false))
            << "the typing does not go on in the field; the focus is on "
            << (juce::Component::getCurrentlyFocusedComponent() != nullptr
                    ? juce::Component::getCurrentlyFocusedComponent()->getName()
                    : juce::String("nothing"))
            << "\n" << log.text();

        ASSERT_TRUE(run_xdotool({"key", "--delay", "0", "5", "Tab"}));
        EXPECT_TRUE(KVTest::pump_until([&] { return window.field.getCurrentTextEditor() == nullptr; }, 5s))
            << "shown: \"" << window.field.get_shown_text() << "\"\n" << log.text();
        EXPECT_EQ(window.field.getText(), "15\"") << log.text();
    }
}

// Another program's window on a connection of the test's own (it comes after the code above, whose
// framework names Xlib's macros would break).
#include "OtherProgram.h"

namespace
{
    /// A window of the display's own with a length field above a table of three rows under a sortable
    /// header and a slider, a scroll bar beside them.
    struct FieldAndTableWindow : TestWindow, juce::TableListBoxModel
    {
        KV::MeasurementLabel field;
        juce::TableListBox table{"table", this};
        juce::Slider slider{juce::Slider::LinearHorizontal, juce::Slider::NoTextBox};
        juce::ScrollBar scroll_bar{true};

        FieldAndTableWindow()
        {
            setName("table window");
            setWantsKeyboardFocus(true);
            table.getHeader().addColumn("name", 1, 100);
            table.getHeader().addColumn("size", 2, 100);
            slider.setRange(1.0, 10.0, 1.0);
            scroll_bar.setRangeLimits(0.0, 100.0);
            scroll_bar.setCurrentRange(0.0, 10.0);
            field.setBounds(10, 10, 120, 24);
            table.setBounds(10, 50, 220, 140);
            slider.setBounds(10, 200, 220, 24);
            scroll_bar.setBounds(240, 10, 16, 214);
            for (auto* c : std::initializer_list<juce::Component*>{&field, &table, &slider, &scroll_bar})
                addAndMakeVisible(c);
            show(270, 240);
        }

        int getNumRows() override { return 3; }
        void paintRowBackground(juce::Graphics&, int, int, int, bool) override {}
        void paintCell(juce::Graphics&, int, int, int, int, bool) override {}
    };
}

// A length half typed, the user in another program, coming back with a click of the first button on
// a table's row or on its sortable header, on a slider or on a scroll bar, in the field's window: the
// row is selected, the table sorted, the slider set or the scroll bar moved, and the length typed so
// far is taken, as a click back on another field or a button goes on. Before, such a click only
// brought the keyboard back to the field being typed in, and the user had to click again.
TEST_F(FieldKeyboard, AClickBackFromAnotherProgramOnATableASliderOrAScrollBarGoesOn)
{
    struct Case
    {
        const char* what;
        std::function<juce::Point<int>(FieldAndTableWindow&)> place;
        std::function<bool(FieldAndTableWindow&)> done;
    };
    const Case cases[] = {
        {"on the second row: it is selected",
         [](FieldAndTableWindow& w) { return w.table.localPointToGlobal(w.table.getRowPosition(1, true).getCentre()); },
         [](FieldAndTableWindow& w) { return w.table.getSelectedRow() == 1; }},
        {"on the header's second column: the table is sorted on it",
         [](FieldAndTableWindow& w) {
             auto& header = w.table.getHeader();
             return header.localPointToGlobal(header.getColumnPosition(1).getCentre());
         },
         [](FieldAndTableWindow& w) { return w.table.getHeader().getSortColumnId() == 2; }},
        {"on the slider, far to the right: it is set",
         [](FieldAndTableWindow& w) {
             return w.slider.localPointToGlobal(w.slider.getLocalBounds().getRelativePoint(0.9f, 0.5f));
         },
         [](FieldAndTableWindow& w) { return w.slider.getValue() > 1.0; }},
        {"on the scroll bar, below its thumb: it moves a page down",
         [](FieldAndTableWindow& w) {
             return w.scroll_bar.localPointToGlobal(w.scroll_bar.getLocalBounds().getRelativePoint(0.5f, 0.8f));
         },
         [](FieldAndTableWindow& w) { return w.scroll_bar.getCurrentRangeStart() > 0.0; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        log.clear();
        FieldAndTableWindow window;
        KVTest::OtherProgram other;
        ASSERT_NE(other.d, nullptr);
        ASSERT_TRUE(one_typed(window, window.field)) << log.text();

        other.takes_keyboard();
        ASSERT_TRUE(KVTest::pump_until([] { return juce::Component::getCurrentlyFocusedComponent() == nullptr; }, 5s));
        ASSERT_TRUE(KVTest::pump_posted(2));
        ASSERT_NE(window.field.getCurrentTextEditor(), nullptr) << log.text();

        const auto at = c.place(window);
        ASSERT_TRUE(click_at(at));
        EXPECT_TRUE(KVTest::pump_until([&] { return c.done(window); }, 5s)) << log.text();
        ASSERT_TRUE(KVTest::pump_posted(2));
        EXPECT_EQ(window.field.getCurrentTextEditor(), nullptr);
        EXPECT_EQ(window.field.getText(), "1\"") << log.text();
    }
}

namespace
{
    /// A box of the display's own with the framework's own kinds of text box, one below the other: a
    /// count typed into a bar, a label, a list whose text can be typed (as the customer's ship-via and
    /// terms); a length field last.
    struct TextBoxWindow : TestWindow
    {
        juce::Slider bar;
        juce::Label label{"label", "1"};
        juce::ComboBox list{"list"};
        KV::MeasurementLabel length;

        TextBoxWindow()
        {
            setName("text box window");
            setWantsKeyboardFocus(true);
            setFocusContainerType(FocusContainerType::keyboardFocusContainer);
            bar.setSliderStyle(juce::Slider::LinearBar);
            bar.setRange(1.0, 10.0, 1.0);
            label.setEditable(true);
            list.addItemList({"Pickup", "Courier"}, 1);
            list.setEditableText(true);
            int y = 10;
            for (auto* c : std::initializer_list<juce::Component*>{&bar, &label, &list, &length})
            {
                c->setBounds(10, y, 200, 24);
                addAndMakeVisible(c);
                y += 40;
            }
            show(240, 180);
        }
    };
}

// A count typed into a bar, a label or a list whose text is typed, each a text box of the framework's,
// and Return: the text box keeps the focus, and TAB goes on to the next field. Before, the text box's
// editor closed and gave the focus to nothing, and TAB did nothing.
TEST_F(FieldKeyboard, ReturnInATextBoxOfTheFrameworksKeepsTheFocusThereForTab)
{
    KV::FocusOwner focus_owner;
    struct Case
    {
        const char* what;
        std::function<juce::Component&(TextBoxWindow&)> field;
        std::function<juce::String(TextBoxWindow&)> taken;
    };
    const Case cases[] = {
        {"a count typed into a bar", [](TextBoxWindow& w) -> juce::Component& { return w.bar; },
         [](TextBoxWindow& w) { return juce::String(w.bar.getValue()); }},
        {"a label", [](TextBoxWindow& w) -> juce::Component& { return w.label; },
         [](TextBoxWindow& w) { return w.label.getText(); }},
        {"a list whose text is typed", [](TextBoxWindow& w) -> juce::Component& { return w.list; },
         [](TextBoxWindow& w) { return w.list.getText(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        log.clear();
        TextBoxWindow window;
        ASSERT_TRUE(window.take_keyboard());
        auto& field = c.field(window);
        const auto at = field.localPointToGlobal(field.getLocalBounds().getRelativePoint(0.3f, 0.5f));
        ASSERT_TRUE(click_at(at));
        ASSERT_TRUE(KVTest::pump_until(
            [&] {
                auto* focused = juce::Component::getCurrentlyFocusedComponent();
                return dynamic_cast<juce::TextEditor*>(focused) != nullptr && field.isParentOf(focused);
            },
            5s))
            << log.text();
        ASSERT_TRUE(run_xdotool({"key", "--delay", "0", "3", "Return"}));
        ASSERT_TRUE(KVTest::pump_until([&] { return c.taken(window) == "3"; }, 5s)) << log.text();
        ASSERT_TRUE(KVTest::pump_posted(3));
        EXPECT_TRUE(field.hasKeyboardFocus(true)) << "the focus is on "
            << (juce::Component::getCurrentlyFocusedComponent() != nullptr
                    ? juce::Component::getCurrentlyFocusedComponent()->getName()
                    : juce::String("nothing"))
            << "\n" << log.text();

        ASSERT_TRUE(run_xdotool({"key", "--delay", "0", "Tab"}));
        EXPECT_TRUE(KVTest::pump_until(
            [&] {
                auto* focused = juce::Component::getCurrentlyFocusedComponent();
                return focused != nullptr && !field.hasKeyboardFocus(true);
            },
            5s))
            << log.text();
    }
}
