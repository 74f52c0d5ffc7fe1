/*
 * Sets up the desktop window around the calculator view, which is a member of the window and not
 * owned by the framework.
 */
#include "CalcWnd.h"

#include "CalcPictures.h"
#include "KVIdentity.h"
#include "KVPictures.h"

namespace KVCalc
{
    Wnd::Wnd()
        : juce::DocumentWindow("Ostravik Calculator v" + juce::String(KV::get_version()), KV::get_background_colour(),
                               juce::DocumentWindow::closeButton | juce::DocumentWindow::minimiseButton)
    {
        setUsingNativeTitleBar(true);
        setOpaque(true);
        setResizable(true, true);
        const auto icon = juce::ImageCache::getFromMemory(CalcPictures::tape_measure_png,
                                                          CalcPictures::tape_measure_pngSize);
        setIcon(icon);
        setContentNonOwned(&calculator, false);
        // A window that does not take the focus itself hands it to the calculator's editor, its one field.
        setWantsKeyboardFocus(false);
        // The 85 pixels hold two rows of 30, a gap of 5 and margins of 10 above and below.
        centreWithSize(getParentMonitorArea().getWidth() / 2, 3 * CalcComponent::font_height + 10);
        setVisible(true);
        if (auto* peer = getPeer())
            peer->setIcon(icon);
    }

    Wnd::~Wnd()
    {
        // Lets go of the view while it still exists, as members are destroyed before the base
        // window.
        clearContentComponent();
    }

    void Wnd::closeButtonPressed()
    {
        // Only asks the message loop to end; App::shutdown() deletes the window afterwards.
        juce::JUCEApplicationBase::quit();
    }
}
