#include <juce_gui_basics/juce_gui_basics.h>

#include "CalcWnd.h"
#include "KVPictures.h"

namespace KVCalc
{
    /// The calculator program: one window, built with the application object; no database, settings
    /// or log file.
    class App : public juce::JUCEApplication
    {
    public:
        App() = default;
        ~App() override { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }

        const juce::String getApplicationName() override { return "KVCalc"; }
        const juce::String getApplicationVersion() override { return "0.0.1"; }

        void initialise(const juce::String&) override
        {
            look_and_feel.setColourScheme(KV::get_colour_scheme());
            juce::LookAndFeel::setDefaultLookAndFeel(&look_and_feel);
        }

        void shutdown() override {}

    private:
        // Declared before the window, which uses it, so that it outlives the window.
        juce::LookAndFeel_V4 look_and_feel;
        Wnd wnd;
    };
}

START_JUCE_APPLICATION(KVCalc::App)
