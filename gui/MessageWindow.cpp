#include "MessageWindow.h"

#include "KVConfig.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVPictures.h"
#include "KVXKeyboard.h"
#include "WindowPlace.h"

namespace KV
{
    MessageWindow::MessageWindow(const juce::String& text, CloseHandler close_handler)
        : juce::DocumentWindow(juce::String(get_title_and_version()), juce::Colours::white,
                               juce::DocumentWindow::closeButton, true),
          label("Label", text),
          on_close(std::move(close_handler))
    {
        KV_LOG_INFO << text;
        centreWithSize(600, 200);
        setResizeLimits(320, 200, 9999, 9999);
        setUsingNativeTitleBar(true);
        setAlwaysOnTop(true);
        setResizable(true, true);
        keep_on_screen(*this);
        const auto logo = get_logo_image();
        setIcon(logo);
        if (auto* peer = getPeer())
            peer->setIcon(logo);
        setContentNonOwned(&label, false);
        {
            // It comes up beside what the user is doing (kv shows it on its own at start): the keys
            // typed meanwhile, shortcuts of the main window among them, stay where they were going.
            const KeyboardStays keyboard_stays;
            setVisible(true);
            toFront(false);
        }
    }

    bool MessageWindow::keyPressed(const juce::KeyPress& key)
    {
        // Nothing in it is typed into: Escape closes it, as its close button does.
        if (key == juce::KeyPress::escapeKey)
        {
            closeButtonPressed();
            return true;
        }
        return juce::DocumentWindow::keyPressed(key);
    }

    MessageWindow::~MessageWindow()
    {
        if (config != nullptr)
            config->set_string("MsgWnd", getWindowStateAsString());
        clearContentComponent();
    }

    void MessageWindow::closeButtonPressed()
    {
        if (on_close)
            on_close(*this);
        delete this;
    }
}
