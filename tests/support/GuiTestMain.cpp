#include <cstdlib>

#include <gtest/gtest.h>
#include <juce_gui_extra/juce_gui_extra.h>

// Xlib comes after the framework: its macros clash with the framework's names.
#include <X11/Xlib.h>

namespace
{
    // The framework learns the names of the window manager's properties once, as it opens the display,
    // and only those the display knows by then: on a virtual display where no window manager has run
    // yet, it would never see a window minimised (WM_STATE). Made known first, as on any desktop, on a
    // connection kept open while the framework runs (a display whose last client leaves forgets them).
    Display* name_window_manager_state()
    {
        Display* d = std::getenv("DISPLAY") != nullptr ? XOpenDisplay(nullptr) : nullptr;
        if (d != nullptr)
            XInternAtom(d, "WM_STATE", False);
        return d;
    }

    // Starts the GUI framework once for the whole test program. Without an application object the
    // framework neither initialises X threads nor installs its X error handlers, and a bare Xvfb
    // without a window manager then ends the process from inside Xlib; an application factory that
    // makes no application tells it to behave as a stand-alone program.
    class GuiEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
            names = name_window_manager_state();
            init = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        }
        void TearDown() override
        {
            init.reset();
            if (names != nullptr)
                XCloseDisplay(names);
            names = nullptr;
        }

    private:
        Display* names = nullptr;
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> init;
    };
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);
    return RUN_ALL_TESTS();
}
