#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "CalcWnd.h"
#include "KVPictures.h"
#include "KVXKeyboard.h"

namespace KVCalc
{
    /// The calculator program: one window, made at the start-up after the program's part of the
    /// display's keyboard (so that its editor takes every key typed into the window, also with the
    /// keyboard focus at PointerRoot); no database, settings or log file.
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
            display_keyboard = std::make_unique<KV::DisplayKeyboard>();
            wnd = std::make_unique<Wnd>();
        }

        void shutdown() override
        {
            wnd.reset();
            display_keyboard.reset();
        }

    private:
        // Declared before the window, which uses it, so that it outlives the window.
        juce::LookAndFeel_V4 look_and_feel;
        std::unique_ptr<KV::DisplayKeyboard> display_keyboard;
        std::unique_ptr<Wnd> wnd;
    };
}

START_JUCE_APPLICATION(KVCalc::App)
