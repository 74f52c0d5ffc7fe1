/*
 * Shows a modal window with a block of build and system information beside a changing picture. The
 * constructor gathers the text once, logs it and starts a timer; paint then only draws what is
 * stored. Both the timer and later clicks go through show_next_picture, which keeps the pictures
 * seen so far in a deque with the shown one at the front. The constructor must queue the first
 * picture before the timer starts, because that method takes one from the back without checking
 * for an empty deque.
 */
#include "AboutWnd.h"

#include <algorithm>

#include <boost/version.hpp>
#include <openssl/opensslv.h>
#include <pg_config.h>
#include <pqxx/version>

#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVPictures.h"
#include "KVXKeyboard.h"
#include "VtlVersion.h"
#include "WindowPlace.h"

namespace
{
    // Decided by the preprocessor, so it tells what the program was built for and not what the
    // machine is.
    std::string platform_text()
    {
#if defined(__linux__)
        std::string system = "Linux";
#else
        std::string system = "Unix";
#endif
#if defined(__x86_64__)
        return system + ", AMD64 build";
#elif defined(__aarch64__)
        return system + ", ARM64 build";
#else
        return system + ", other build";
#endif
    }

    std::string joined(int major, int minor, int patch)
    {
        return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    }

    // The number comes from the header, so this is the version compiled against, not the library
    // loaded at run time. For example, 160003 gives 160003 / 10000 = 16 and 160003 % 10000 = 3, so
    // "16.3".
    std::string libpq_version()
    {
        // From PostgreSQL 10 on the number is major × 10000 + minor.
        return std::to_string(PG_VERSION_NUM / 10000) + "." + std::to_string(PG_VERSION_NUM % 10000);
    }

    std::string openssl_version()
    {
        return joined(OPENSSL_VERSION_MAJOR, OPENSSL_VERSION_MINOR, OPENSSL_VERSION_PATCH) + OPENSSL_VERSION_PRE_RELEASE;
    }

    std::string compiler_version()
    {
#if defined(__clang__)
        return "Clang " + joined(__clang_major__, __clang_minor__, __clang_patchlevel__);
#elif defined(__GNUC__)
        return "GCC " + joined(__GNUC__, __GNUC_MINOR__, __GNUC_PATCHLEVEL__);
#else
        return "unknown";
#endif
    }
}

std::string KV::make_about_text()
{
    const auto language = juce::SystemStats::getUserLanguage() + "-" + juce::SystemStats::getUserRegion();
    std::string text;
    text += "Type: " + platform_text() + "\n";
    text += "User: " + get_user_and_host() + "\n";
    // The std::string is needed because two C strings cannot be joined with +.
    text += std::string("O/S: ") + (juce::SystemStats::isOperatingSystem64Bit() ? "64-bit " : "32-bit ")
            + juce::SystemStats::getOperatingSystemName().toStdString() + ", " + language.toStdString() + "\n";
    text += "Log: " + get_log_filename() + "\n";
    text += "\n";
    text += "Juce: v" + joined(JUCE_MAJOR_VERSION, JUCE_MINOR_VERSION, JUCE_BUILDNUMBER) + "\n";
    text += std::string("PQXX: v") + PQXX_VERSION + "\n";
    text += "libpq: v" + libpq_version() + "\n";
    // The number packs major, minor and patch: 108300 gives 108300 / 100000 = 1, 1083 % 1000 = 83
    // and 108300 % 100 = 0, so "1.83.0".
    text += "Boost: v" + joined(BOOST_VERSION / 100000, BOOST_VERSION / 100 % 1000, BOOST_VERSION % 100) + "\n";
    text += "OpenSSL: v" + openssl_version() + "\n";
    text += "Compiler: " + compiler_version() + "\n";
    text += "Vantreel: v" + Vtl::getVersion() + "\n";
    text += "Kelvane DB: revision " + std::to_string(get_database_revision());
    return text;
}

KV::AboutWnd::AboutWnd()
    : juce::DialogWindow(get_title_and_version(), get_logo_corner_colour(), true, true),
      picture(get_seasonal_image(true))
{
    setOpaque(true);
    setResizable(false, false);
    setUsingNativeTitleBar(true);
    setDropShadowEnabled(true);
    centre_on_screen(*this, 575, 250);
    setIcon(get_logo_image());
    // A window has a peer only while it is on the desktop, so the pointer may be null.
    if (auto* peer = getPeer())
        peer->setIcon(get_logo_image());

    about_text = make_about_text();
    KV_LOG_INFO << "\"About\" dialog information:\n" << about_text;

    pictures.push_front(picture);
    startTimer(2000);
}

KV::AboutWnd::~AboutWnd()
{
    // The timer base outlives the members, so it is stopped here, before the pictures its callback
    // uses are destroyed.
    stopTimer();
}

// With A shown, a new picture B makes the deque A, B, and moving the back to the front gives B, A.
// If no new one turns up, the same move brings back A, the one shown longest ago, so the known
// pictures go round in turn.
void KV::AboutWnd::show_next_picture(bool logo_fallback)
{
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        const auto candidate = get_seasonal_image(logo_fallback);
        // Images are equal when they share the same pixel data; the contents are not compared.
        if (candidate.isValid() && std::find(pictures.begin(), pictures.end(), candidate) == pictures.end())
        {
            pictures.push_back(candidate);
            break;
        }
    }
    picture = pictures.back();
    pictures.pop_back();
    pictures.push_front(picture);
    repaint();
}

void KV::AboutWnd::timerCallback()
{
    show_next_picture(false);
}

void KV::AboutWnd::mouseUp(const juce::MouseEvent& event)
{
    if (!event.mouseWasClicked())
        return;
    // Nothing starts the timer again, so after this click the pictures move only by hand.
    if (isTimerRunning())
        stopTimer();
    else
        show_next_picture(true);
}

void KV::AboutWnd::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.fillAll(get_background_colour());
    // The whole picture is scaled into a square as high as the window, and the text takes the
    // rest: at 575 by 250 it begins at x = 260 and may be 575 - 250 - 10 = 315 wide.
    g.drawImage(picture, 0, 0, h, h, 0, 0, picture.getWidth(), picture.getHeight());

    g.setColour(juce::Colours::black);
    g.setFont(juce::Font(13.0f, juce::Font::bold));
    g.drawSingleLineText(get_title_and_version(), h + 10, 18, juce::Justification::left);
    g.setFont(juce::Font(12.0f, juce::Font::plain));
    const auto text = "Built: " + get_build_timestamp() + "\n" + about_text;
    // Decoded as UTF-8 because the user name or log path may hold characters beyond ASCII.
    g.drawMultiLineText(juce::String::fromUTF8(text.c_str()), h + 10, 40, w - h - 10);
}

void KV::AboutWnd::closeButtonPressed()
{
    setVisible(false);
}

void KV::show_about_window()
{
    AboutWnd window;
    KV::run_modal_loop(window);
}
