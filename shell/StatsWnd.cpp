/*
 * Shows two blocks of database figures side by side in a window sized to the longer one. The
 * public constructor reads and logs the figures first and hands them to the private one, which
 * moves the texts into the window; paint() then draws only these stored strings. The window lives
 * on the stack of show_stats_window() during its modal loop, so closing it hides it and does not
 * delete it.
 */
#include "StatsWnd.h"

#include <algorithm>

#include "KVDatabaseAccess.h"
#include "KVDatabaseStatistics.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVPictures.h"
#include "KVXKeyboard.h"
#include "WindowPlace.h"

namespace
{
    /// The window is only placed on the desktop once the figures are read, so that a failure shows
    /// nothing.
    KV::DatabaseStatistics read_figures(KV::DatabaseAccess& db)
    {
        auto statistics = KV::read_database_statistics(db);
        KV_LOG_INFO << "\"Stats\" dialog information:\n" << statistics.server_text << "\n" << statistics.counts_text;
        return statistics;
    }
}

KV::StatsWnd::StatsWnd(DatabaseAccess& db)
    : StatsWnd(read_figures(db))
{
}

KV::StatsWnd::StatsWnd(DatabaseStatistics statistics)
    : juce::DialogWindow(get_title_and_version(), get_logo_corner_colour(), true, true),
      server_text(std::move(statistics.server_text)),
      counts_text(std::move(statistics.counts_text))
{
    // The longer text decides the height, at 14 pixels a line plus 50: 20 line ends give 330.
    const int lines = std::max(count_line_ends(server_text), count_line_ends(counts_text));
    // An opaque component has to cover its whole area itself, which fillAll() in paint() does.
    setOpaque(true);
    setResizable(false, false);
    setUsingNativeTitleBar(true);
    setDropShadowEnabled(true);
    centre_on_screen(*this, 800, lines * 14 + 50);
    setIcon(get_logo_image());
    if (auto* peer = getPeer())
        peer->setIcon(get_logo_image());
}

KV::StatsWnd::~StatsWnd() = default;

void KV::StatsWnd::paint(juce::Graphics& g)
{
    const int w = getWidth();
    g.fillAll(get_background_colour());
    g.setFont(juce::Font(juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain));
    g.setColour(juce::Colours::black);
    g.drawMultiLineText(juce::String::fromUTF8(server_text.c_str()), 10, 25, w / 2 - 10);
    g.drawMultiLineText(juce::String::fromUTF8(counts_text.c_str()), w / 2 + 10, 25, w - 10);
}

void KV::StatsWnd::closeButtonPressed()
{
    setVisible(false);
}

void KV::show_stats_window()
{
    // Without a connection there is nothing to read, so no window opens.
    if (database_access == nullptr)
        return;
    StatsWnd window(*database_access);
    KV::run_modal_loop(window);
}
