#include "MainWnd.h"

#include "KVConfig.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVPictures.h"

KV::MainWnd* KV::main_wnd = nullptr;

KV::MainWnd::MainWnd()
    : juce::DocumentWindow(get_title_and_version() + " - " + config->get_string(key::DatabaseIpAddress, "").toStdString(),
                           get_logo_corner_colour(), juce::DocumentWindow::allButtons, true)
{
    KV_LOG_INFO << "creating the main window";
    main_wnd = this;
    setUsingNativeTitleBar(true);
    setResizable(true, true);
    setIcon(get_logo_image());
    if (auto* peer = getPeer())
        peer->setIcon(get_logo_image());
    if (!restoreWindowStateFromString(config->get_string("MainWnd", "")))
        centreWithSize(1000, 600);
    setVisible(true);
    KV_LOG_INFO << "main window shown";
}

KV::MainWnd::~MainWnd()
{
    config->set_string("MainWnd", getWindowStateAsString());
    main_wnd = nullptr;
    KV_LOG_INFO << "main window destroyed";
}

void KV::MainWnd::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
