#include <gtest/gtest.h>
#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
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
            init = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        }
        void TearDown() override { init.reset(); }

    private:
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> init;
    };
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);
    return RUN_ALL_TESTS();
}
