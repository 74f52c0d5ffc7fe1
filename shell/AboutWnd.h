#pragma once
#include <deque>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

namespace KV
{
    /// The about window (F1): which program and build runs, for whom and where, the libraries built in
    /// and the database revision expected, beside a picture that changes every two seconds until the
    /// first click; each later click moves it on by hand.
    class AboutWnd : public juce::DialogWindow, private juce::Timer
    {
    public:
        /// Builds the text (and logs it) and starts the picture rotation.
        AboutWnd();
        ~AboutWnd() override;

        /// A click (the mouse did not move while pressed) stops the rotation, or, once stopped, shows
        /// the next picture.
        void mouseUp(const juce::MouseEvent& event) override;
        void paint(juce::Graphics& g) override;
        /// Hides the window, which ends its modal loop.
        void closeButtonPressed() override;

        /// Looks up to ten times for a seasonal picture not shown yet and queues it at the back; then
        /// the picture at the back comes to the front and is shown.
        virtual void show_next_picture(bool logo_fallback);

        const juce::Image& get_picture() const { return picture; }
        const std::deque<juce::Image>& get_pictures() const { return pictures; }
        const std::string& get_about_text() const { return about_text; }
        /// Whether the picture still changes by itself.
        bool is_rotating() const { return isTimerRunning(); }

    private:
        void timerCallback() override;

        juce::Image picture;
        std::string about_text;
        std::deque<juce::Image> pictures;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AboutWnd)
    };

    /// The information lines of the about window, each ended by "\n" but the last: the platform, the
    /// user, the operating system and language, the log file, an empty line, the versions of the GUI
    /// framework, libpqxx, libpq, Boost, the OpenSSL headers, the compiler and the utility library that
    /// the program was built with, and the database revision the program expects.
    std::string make_about_text();

    /// Builds the about window, runs it modally until it is closed and deletes it.
    void show_about_window();
}
