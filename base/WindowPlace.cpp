#include "WindowPlace.h"

#include <algorithm>
#include <optional>
#include <map>
#include <vector>

#include "KVConfig.h"
#include "KVLogging.h"
#include "KVXWindows.h"

namespace
{
    /// Where keep_on_screen put a window that opened off the place asked for, as long as the window
    /// is there (see store_window_place).
    const juce::Identifier fitted_place{"kvFittedPlace"};

    bool below_limits(juce::ResizableWindow& window, juce::Rectangle<int> bounds)
    {
        const auto* limits = window.getConstrainer();
        return limits != nullptr
               && (bounds.getWidth() < limits->getMinimumWidth() || bounds.getHeight() < limits->getMinimumHeight());
    }

    /// A window's frame: as the window manager has told it (`known`), or as it is expected to be.
    struct Frame
    {
        juce::BorderSize<int> size;
        bool known = false;
    };

    /// The frame named at the end of a stored place ("x y w h frame top left bottom right").
    std::optional<juce::BorderSize<int>> stored_frame(const juce::String& stored)
    {
        juce::StringArray tokens;
        tokens.addTokens(stored, false);
        tokens.removeEmptyStrings();
        const int at = tokens.indexOf("frame");
        if (at < 0 || tokens.size() != at + 5)
            return std::nullopt;
        return juce::BorderSize<int>(tokens[at + 1].getIntValue(), tokens[at + 2].getIntValue(),
                                     tokens[at + 3].getIntValue(), tokens[at + 4].getIntValue());
    }

    /// The frame the window manager told the window of `peer`, nothing before it has; no frame at all
    /// once no window manager runs: the framework keeps the last one told, and nobody frames the
    /// window any more.
    std::optional<juce::BorderSize<int>> told_frame(const juce::ComponentPeer& peer)
    {
        const auto frame = peer.getFrameSizeIfPresent();
        if (!frame)
            return std::nullopt;
        if (!frame->isEmpty() && !KV::window_manager_running())
            return juce::BorderSize<int>();
        return *frame;
    }

    bool has_native_title_bar(juce::Component& window)
    {
        if (auto* peer = window.getPeer())
            return (peer->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar) != 0;
        auto* top = dynamic_cast<juce::TopLevelWindow*>(&window);
        return top != nullptr && top->isUsingNativeTitleBar();
    }

    Frame frame_of(juce::Component& window, const juce::String& stored)
    {
        if (auto* peer = window.getPeer())
            if (const auto frame = told_frame(*peer))
                return {*frame, true};
        if (!has_native_title_bar(window))
            return {{}, true};
        // X tells a window's frame only once the window manager has put it round the mapped window;
        // the window manager frames the program's windows alike.
        if (const auto frame = stored_frame(stored))
            return {*frame, false};
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* other = desktop.getComponent(i); other != &window)
                if (auto* peer = other->getPeer();
                    peer != nullptr && (peer->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar) != 0)
                    if (const auto frame = told_frame(*peer); frame && !frame->isEmpty())
                        return {*frame, false};
        // The program's first window: a frame at least as large as most window managers draw. A window
        // as large as the screen would be taken for a maximised one by some window managers, which
        // then keep it at that size with its frame off the screen.
        if (KV::window_manager_running())
            return {juce::BorderSize<int>(32, 8, 8, 8), false};
        return {};
    }

    /// Where `window`, asked for at `bounds`, lies on the screen with `frame`, when that differs from
    /// `bounds`; else nothing.
    std::optional<juce::Rectangle<int>> place_with_frame(juce::Component& window, juce::Rectangle<int> bounds,
                                                         const Frame& frame)
    {
        auto* resizable = dynamic_cast<juce::ResizableWindow*>(&window);
        if (resizable != nullptr && (resizable->isFullScreen() || resizable->isMinimised()))
            return std::nullopt;
        if (bounds.isEmpty())
            return std::nullopt;
        const auto& border = frame.size;
        // A window not framed yet is asked for where its frame goes: the window manager puts the frame
        // at the place a new native window asks for.
        const auto asked = frame.known ? border.addedTo(bounds)
                                       : bounds.withSize(bounds.getWidth() + border.getLeftAndRight(),
                                                         bounds.getHeight() + border.getTopAndBottom());
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(asked);
        if (display == nullptr || display->userArea.isEmpty())
            return std::nullopt;
        int least_width = 0, least_height = 0;
        if (const auto* limits = resizable != nullptr ? resizable->getConstrainer() : nullptr)
        {
            least_width = limits->getMinimumWidth();
            least_height = limits->getMinimumHeight();
        }
        const auto fitted = KV::fit_on_area(asked, display->userArea, least_width + border.getLeftAndRight(),
                                            least_height + border.getTopAndBottom());
        if (fitted == asked)
            return std::nullopt;
        const auto placed = frame.known ? border.subtractedFrom(fitted)
                                        : fitted.withSize(fitted.getWidth() - border.getLeftAndRight(),
                                                          fitted.getHeight() - border.getTopAndBottom());
        KV_LOG_INFO << "window \"" << window.getName() << "\" asked for " << asked.toString() << " with its frame, off "
                    << display->userArea.toString() << " on the screen: placed at " << fitted.toString();
        return placed;
    }

    /// Puts `window` on the screen with `frame`; the bounds it was given when they differ from the
    /// place asked for, else nothing.
    std::optional<juce::Rectangle<int>> fit_with_frame(juce::Component& window, const Frame& frame)
    {
        const auto placed = place_with_frame(window, window.getBounds(), frame);
        if (placed)
            window.setBounds(*placed);
        return placed;
    }

    /// Notes where `placed` put a window whose place is stored (see store_window_place): where it was
    /// put and, for a window the window manager is still to frame, where it will be inside its frame.
    void note_place(juce::Component& window, const std::optional<juce::Rectangle<int>>& placed,
                    const juce::BorderSize<int>& frame = {})
    {
        auto& properties = window.getProperties();
        if (placed)
            properties.set(fitted_place, placed->toString() + ";"
                                             + placed->translated(frame.getLeft(), frame.getTop()).toString());
        else
            properties.remove(fitted_place);
    }

    /// The windows placed before the window manager had framed them: each is put on the screen again
    /// with its real frame once it has one.
    class FramedFit : private juce::ComponentListener
    {
    public:
        static FramedFit& get()
        {
            static FramedFit instance;
            return instance;
        }

        ~FramedFit() override
        {
            for (auto& [window, framed] : waiting)
                window->removeComponentListener(this);
        }

        void watch(juce::Component& window)
        {
            if (waiting.emplace(&window, false).second)
                window.addComponentListener(this);
            check(window);
            if (waiting.count(&window) > 0 && !waiting[&window])
                FrameWatch::start();
        }

        void forget(juce::Component& window)
        {
            read_again.erase(&window);
            if (waiting.erase(&window) > 0)
                window.removeComponentListener(this);
        }

        /// Puts each window whose frame the window manager has told since the last look on the screen
        /// with it; false once no window waits for its frame.
        bool look_at_frames()
        {
            std::vector<juce::Component*> unframed;
            for (const auto& [window, framed] : waiting)
                if (!framed)
                    unframed.push_back(window);
            for (auto* window : unframed)
                if (waiting.count(window) > 0)
                    check(*window);
            return std::any_of(waiting.begin(), waiting.end(), [](const auto& w) { return !w.second; });
        }

    private:
        FramedFit() = default;

        /// The framework learns a window's frame from a report that moves nothing: a window that the
        /// window manager put where the program asked, with the frame round it, hears of no move
        /// afterwards, and its frame may lie off the screen. The frames are looked at until each
        /// window waiting for one has it. Deleted when the framework shuts down, with the timer.
        class FrameWatch final : public juce::Timer, private juce::DeletedAtShutdown
        {
        public:
            static void start()
            {
                if (instance == nullptr)
                    instance = new FrameWatch();
                if (!instance->isTimerRunning())
                    instance->startTimer(50);
            }

            ~FrameWatch() override
            {
                stopTimer();
                instance = nullptr;
            }

        private:
            void timerCallback() override
            {
                if (!FramedFit::get().look_at_frames())
                    stopTimer();
            }

            static inline FrameWatch* instance = nullptr;
        };

        void componentMovedOrResized(juce::Component& window, bool, bool) override { check(window); }
        void componentVisibilityChanged(juce::Component& window) override { check(window); }
        void componentBeingDeleted(juce::Component& window) override { forget(window); }

        void check(juce::Component& window)
        {
            auto* peer = window.getPeer();
            if (fitting || peer == nullptr || !window.isShowing() || !peer->getFrameSizeIfPresent())
                return;
            // A window manager taking a window on puts it into a frame at the screen's corner first and
            // then moves the frame into place. The framework may read where the window is just before
            // the move, and keeps that until it reads the window manager's report of the move: fitted
            // on it, the window would be moved to the corner for good. While the display has the
            // window elsewhere than the framework read, the window waits for that report (or the next
            // look). A window manager that moves the frame before it has sent the window any report
            // sends none for the move: the framework is made to read the place again, once for each
            // place the display gives.
            if (const auto now = KV::window_position_now(*peer); now && *now != peer->getBounds().getPosition())
            {
                const auto asked = read_again.find(&window);
                if (asked == read_again.end())
                    KV_LOG_TRACE << "window \"" << window.getName() << "\" is at " << now->toString()
                                 << " on the display, read at " << peer->getBounds().getPosition().toString()
                                 << ": it waits for the report of its move";
                if (asked == read_again.end() || asked->second != *now)
                {
                    read_again[&window] = *now;
                    KV::read_window_place_again(*peer);
                }
                return;
            }
            waiting[&window] = true;
            // Watched until the window manager shows it on the screen: it may still apply a place it
            // had been asked for before.
            const bool noted = window.getProperties().contains(fitted_place);
            const juce::ScopedValueSetter<bool> nested(fitting, true);
            const bool moved = fit_with_frame(window, {*told_frame(*peer), true}).has_value();
            if (!moved)
                forget(window);
            // Where the window manager shows a window placed before its frame was known is where it
            // was put too.
            if (moved)
                note_place(window, window.getBounds());
            else if (noted)
                window.getProperties().set(fitted_place, window.getProperties()[fitted_place].toString() + ";"
                                                             + window.getBounds().toString());
        }

        /// The windows watched, each with whether it has been put on the screen with its frame.
        std::map<juce::Component*, bool> waiting;
        /// The windows waiting for the report of their move (in the log already), each with the place
        /// on the display at which the framework was last made to read it.
        std::map<juce::Component*, juce::Point<int>> read_again;
        /// While a window is being put on the screen: the move it makes is no news.
        bool fitting = false;
    };

    /// keep_on_screen; `noted` for a window whose place is stored (note_place).
    void place_on_screen(juce::Component& window, const juce::String& stored, bool noted)
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            return;
        // The framework maps the native window of a hidden window that it brings forward, as it does
        // when a style gives the window a new native window: the window manager takes it on at
        // whatever size and place it had then, and answers the requests placing it later in its own
        // time, while the window waits hidden. A hidden window is placed on a new native window that
        // stays unmapped until the window shows.
        if (auto* top = dynamic_cast<juce::TopLevelWindow*>(&window); top != nullptr && !top->isVisible() && top->isOnDesktop())
        {
            top->removeFromDesktop();
            top->addToDesktop();
        }
        const auto frame = frame_of(window, stored);
        FramedFit::get().forget(window);
        const auto placed = fit_with_frame(window, frame);
        if (noted)
            note_place(window, placed, frame.known ? juce::BorderSize<int>() : frame.size);
        if (!frame.known)
            FramedFit::get().watch(window);
    }

    void centre_without_fitting(juce::Component& window, int width, int height)
    {
        // Without any display (a headless run) there is no screen to centre on.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
            window.centreWithSize(width, height);
        else
            window.setSize(width, height);
    }
}

juce::Rectangle<int> KV::fit_on_area(juce::Rectangle<int> frame, juce::Rectangle<int> area, int least_width,
                                     int least_height)
{
    const auto fit = [](int start, int length, int area_start, int area_length, int least) {
        const int fitted = std::max(std::min(length, area_length), std::min(length, least));
        // Moved no further than onto the area; a window larger than the area starts at its edge.
        const int end = area_start + area_length;
        return std::pair<int, int>{std::max(area_start, std::min(start, end - fitted)), fitted};
    };
    const auto [x, width] = fit(frame.getX(), frame.getWidth(), area.getX(), area.getWidth(), least_width);
    const auto [y, height] = fit(frame.getY(), frame.getHeight(), area.getY(), area.getHeight(), least_height);
    return {x, y, width, height};
}

void KV::keep_on_screen(juce::Component& window, const juce::String& stored_place)
{
    place_on_screen(window, stored_place, false);
}

void KV::centre_on_screen(juce::Component& window, int width, int height)
{
    centre_without_fitting(window, width, height);
    keep_on_screen(window);
}

void KV::restore_window_place(juce::ResizableWindow& window, const juce::String& key, int width, int height)
{
    const auto stored = config->get_string(key, "");
    if (!window.restoreWindowStateFromString(stored))
        centre_without_fitting(window, width, height);
    place_on_screen(window, stored, true);
}

void KV::store_window_place(juce::ResizableWindow& window, const juce::String& key)
{
    juce::StringArray fitted;
    fitted.addTokens(window.getProperties()[fitted_place].toString(), ";", "");
    // A window put at a place before its frame was known shows inside the frame put there.
    juce::BorderSize<int> frame;
    if (auto* peer = window.getPeer())
        if (const auto known = told_frame(*peer))
            frame = *known;
    const auto bounds = window.getBounds();
    const auto still_there = [&](const juce::String& place) {
        const auto put = juce::Rectangle<int>::fromString(place);
        const auto offset = bounds.getPosition() - put.getPosition();
        return put.getWidth() == bounds.getWidth() && put.getHeight() == bounds.getHeight() && offset.x >= 0
               && offset.x <= frame.getLeft() && offset.y >= 0 && offset.y <= frame.getTop();
    };
    if (!window.isFullScreen() && !window.isMinimised() && std::any_of(fitted.begin(), fitted.end(), still_there))
        return;
    config->set_string(key, window.getWindowStateAsString());
}

KV::WindowSizeFloor::WindowSizeFloor(juce::ResizableWindow& window) : window(window)
{
    if (meets_limits())
        last_good = window.getBounds();
    window.addComponentListener(this);
}

KV::WindowSizeFloor::~WindowSizeFloor()
{
    window.removeComponentListener(this);
}

bool KV::WindowSizeFloor::meets_limits() const
{
    return !window.getBounds().isEmpty() && !below_limits(window, window.getBounds());
}

void KV::WindowSizeFloor::componentMovedOrResized(juce::Component&, bool, bool)
{
    if (window.isMinimised())
        return;
    if (meets_limits())
    {
        cancelPendingUpdate();
        last_good = window.getBounds();
        return;
    }
    // Put back on the next turn of the message loop: the framework may still be inside the change.
    triggerAsyncUpdate();
}

void KV::WindowSizeFloor::handleAsyncUpdate()
{
    if (window.isMinimised() || meets_limits())
        return;
    KV_LOG_WARNING << "window \"" << window.getName() << "\" was asked for " << window.getBounds().toString()
                   << ", below its least size: put back at "
                   << (last_good.isEmpty() ? juce::String("its least size") : last_good.toString());
    // Without a good place yet: where it is, at its least size (below_limits: it has limits).
    auto wanted = last_good;
    if (wanted.isEmpty())
    {
        const auto now = window.getBounds();
        const auto* limits = window.getConstrainer();
        wanted = now.withSize(std::max(now.getWidth(), limits->getMinimumWidth()),
                              std::max(now.getHeight(), limits->getMinimumHeight()));
    }
    // The last good place may have been asked for before the window had its frame (the frame's place,
    // then); asked for again now, it is the window's own, and the frame would lie off the screen. It
    // is put on the screen with the frame the window has now, in one request: a window manager still
    // taking the window on may apply only the first of two.
    const auto frame = frame_of(window, {});
    window.setBounds(place_with_frame(window, wanted, frame).value_or(wanted));
    if (!frame.known)
        FramedFit::get().watch(window);
}
