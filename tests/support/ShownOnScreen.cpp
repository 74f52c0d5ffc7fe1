#include "ShownOnScreen.h"

#include <functional>
#include <string>
#include <vector>

#include "KVChildProcess.h"
#include "MessageLoop.h"
#include "PrivateDisplay.h"

namespace
{
    /// Whether `c` lies wholly inside each of its parents up to its window, and inside `area`.
    bool inside(juce::Component& c, juce::Rectangle<int> area)
    {
        for (auto* child = &c; child->getParentComponent() != nullptr; child = child->getParentComponent())
            if (!child->getParentComponent()->getLocalBounds().contains(child->getBounds()))
                return false;
        return area.contains(c.getScreenBounds());
    }

    /// The part of the screen that the top-level window holding `part` shows on.
    juce::Rectangle<int> shown_area(juce::Component& part)
    {
        auto* window = part.getTopLevelComponent();
        // The window's own idea of its place; the X server's, when the two differ, is what the user sees.
        const auto shown = KVTest::shown_with_frame(*window);
        return KVTest::screen_of_display().getIntersection(shown.isEmpty() ? window->getScreenBounds() : shown);
    }
}

::testing::AssertionResult KVTest::on_screen_now(const char* name, juce::Component& window, int pass)
{
    const auto screen = screen_of_display();
    auto* peer = window.getPeer();
    // A window without the window manager's title bar (a box) gets no frame to wait for.
    auto* top = dynamic_cast<juce::TopLevelWindow*>(&window);
    const bool titled = top != nullptr ? top->isUsingNativeTitleBar()
                                       : peer != nullptr
                                             && (peer->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar) != 0;
    const bool framed = !under_window_manager() || !titled
                        || (peer != nullptr && peer->getFrameSizeIfPresent() && peer->getFrameSizeIfPresent()->getTop() > 0);
    const auto shown = window.isShowing() ? shown_with_frame(window) : juce::Rectangle<int>();
    // Until the program has read where the X server put the window, the two disagree.
    const bool agreed = shown.contains(window.getScreenBounds());
    // The framework reads X events when its connection has new data; a pointer move over the window
    // brings some on a display that nobody else uses.
    if (pass % 10 == 9 && !shown.isEmpty())
    {
        const auto centre = shown.getCentre();
        KV::ChildProcess nudge;
        if (nudge.start_searching_path("xdotool", {"mousemove", std::to_string(centre.x + pass / 10 % 2),
                                                   std::to_string(centre.y)})
            == 0)
            nudge.wait();
    }
    if (framed && agreed && !shown.isEmpty() && screen.contains(shown))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " shows at " << shown.toString() << " on a screen of "
                                         << screen.toString() << (framed ? "" : ", never framed")
                                         << (agreed ? "" : ", the window itself at " + window.getScreenBounds().toString());
}

::testing::AssertionResult KVTest::on_screen(const char* name, juce::Component& window)
{
    auto result = ::testing::AssertionFailure();
    int pass = 0;
    pump_until([&] { return static_cast<bool>(result = on_screen_now(name, window, pass++)); }, std::chrono::seconds(20));
    return result;
}

::testing::AssertionResult KVTest::shows_whole(const char* name, juce::Component& part)
{
    const auto area = shown_area(part);
    if (inside(part, area))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " is at " << part.getScreenBounds().toString()
                                         << ", off what shows of its window (" << area.toString()
                                         << ") or outside its parent";
}

::testing::AssertionResult KVTest::in_view(const char* name, juce::Component& part)
{
    auto seen = shown_area(part);
    juce::String cut_by = "its window's place on the screen " + seen.toString();
    for (auto* holder = part.getParentComponent(); holder != nullptr; holder = holder->getParentComponent())
    {
        const auto within = seen.getIntersection(holder->getScreenBounds());
        if (seen.contains(part.getScreenBounds()) && !within.contains(part.getScreenBounds()))
            cut_by = "\"" + holder->getName() + "\" at " + holder->getScreenBounds().toString();
        seen = within;
    }
    if (seen.contains(part.getScreenBounds()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " is at " << part.getScreenBounds().toString()
                                         << ", of which only " << seen.getIntersection(part.getScreenBounds()).toString()
                                         << " can be seen: " << cut_by << " cuts it";
}

::testing::AssertionResult KVTest::buttons_reachable(const char* name, juce::Component& part)
{
    const auto area = shown_area(part);
    int buttons = 0;
    std::function<::testing::AssertionResult(juce::Component&)> check = [&](juce::Component& c) {
        for (auto* child : c.getChildren())
        {
            if (!child->isVisible())
                continue;
            if (auto* button = dynamic_cast<juce::Button*>(child))
            {
                ++buttons;
                if (!inside(*button, area))
                    return ::testing::AssertionFailure()
                           << name << ": its button \"" << button->getButtonText() << "\" is at "
                           << button->getScreenBounds().toString() << ", off what shows of it ("
                           << area.toString() << ") or outside its parent";
            }
            if (auto result = check(*child); !result)
                return result;
        }
        return ::testing::AssertionSuccess();
    };
    if (auto result = check(part); !result)
        return result;
    // Each clear of the others: one drawn over another cannot be read, nor clicked where they meet.
    std::vector<juce::Button*> seen;
    std::function<void(juce::Component&)> collect = [&](juce::Component& c) {
        for (auto* child : c.getChildren())
            if (child->isVisible())
            {
                if (auto* button = dynamic_cast<juce::Button*>(child))
                    seen.push_back(button);
                collect(*child);
            }
    };
    collect(part);
    for (std::size_t i = 0; i < seen.size(); ++i)
        for (std::size_t j = i + 1; j < seen.size(); ++j)
            if (seen[i]->getScreenBounds().intersects(seen[j]->getScreenBounds()))
                return ::testing::AssertionFailure()
                       << name << ": its buttons \"" << seen[i]->getButtonText() << "\" at "
                       << seen[i]->getScreenBounds().toString() << " and \"" << seen[j]->getButtonText() << "\" at "
                       << seen[j]->getScreenBounds().toString() << " lie over each other";
    if (buttons == 0)
        return ::testing::AssertionFailure() << name << " shows no button";
    return ::testing::AssertionSuccess();
}

// Xlib comes after everything else: its macros clash with the framework's names.
#include "KVXStacking.h"

juce::Rectangle<int> KVTest::shown_with_frame(juce::Component& window)
{
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr)
        return {};
    const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    // The window's ancestor that is a child of the root: the window manager's frame, or the window.
    const Window shown = KV::X::top_level_of(d, reinterpret_cast<Window>(window.getWindowHandle()));
    juce::Rectangle<int> area;
    XWindowAttributes attributes;
    int x = 0, y = 0;
    Window child = 0;
    if (shown != 0 && XGetWindowAttributes(d, shown, &attributes) != 0
        && XTranslateCoordinates(d, shown, attributes.root, 0, 0, &x, &y, &child) != 0)
        area = {x - attributes.border_width, y - attributes.border_width,
                attributes.width + 2 * attributes.border_width, attributes.height + 2 * attributes.border_width};
    XSync(d, False);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return area;
}

juce::Rectangle<int> KVTest::screen_of_display()
{
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr)
        return {};
    const juce::Rectangle<int> screen(0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d)));
    XCloseDisplay(d);
    return screen;
}
