/*
 * Builds the order list's window around its ListComponent and takes it down again. The dialog
 * window only refers to the component, so the destructor stores the window's place, detaches the
 * component and then destroys it.
 */
#include "ListWnd.h"

#include "KVConfig.h"
#include "KVPictures.h"
#include "ListLoadProgress.h"
#include "OrderBubble.h"
#include "WindowPlace.h"

KV::ListWnd* KV::list_wnd = nullptr;

KV::ListWnd::ListWnd(ListDocuments& documents, ListSearch search, std::string database)
    : juce::DialogWindow(list_window_title(), get_background_colour(), false, true)
{
    component = std::make_unique<ListComponent>(documents, std::move(search), std::move(database));
    setContentNonOwned(component.get(), false);
    setOpaque(true);
    setResizable(true, true);
    setUsingNativeTitleBar(true);
    setDropShadowEnabled(true);
    setTitleBarButtonsRequired(juce::DocumentWindow::allButtons, false);
    restore_window_place(*this, "ListWnd", 800, 600);
    setIcon(get_logo_image());
    if (auto* peer = getPeer())
        peer->setIcon(get_logo_image());
}

KV::ListWnd::~ListWnd()
{
    store_window_place(*this, "ListWnd");
    if (list_wnd == this)
        list_wnd = nullptr;
    delete_order_bubbles(*this);
    clearContentComponent();
    component.reset();
}

void KV::ListWnd::closeButtonPressed()
{
    setVisible(false);
    // Requires a window created with new. No member may be used after this; escapeKeyPressed only
    // returns a constant afterwards.
    delete this;
}

bool KV::ListWnd::escapeKeyPressed()
{
    closeButtonPressed();
    return true;
}
