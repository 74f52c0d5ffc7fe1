/*
 * Builds the program's main window, sizes it to the display, fills it with the table tabs and
 * shows it last, when all is in place. The tab pages are members of the window, so the tabbed
 * component only points at them and the destructor detaches them before they go. Closing shows the
 * restart notice if the configuration was changed, then runs the replaceable quit_application.
 */
#include "AdminWnd.h"

#include "KVConfig.h"
#include "KVDialogs.h"
#include "KVIdentity.h"
#include "KVPictures.h"
#include "WindowPlace.h"

std::unique_ptr<KVAdmin::AdminWnd> KVAdmin::admin_wnd;

const char* const KVAdmin::restart_text =
    "Not quite all, but most of the settings in KV-Admin are only loaded when KV is first started.\r\n\r\n"
    "Since you seem to have made some changes to configuration, it is highly recommended that everyone using "
    "Kelvane restart KV so these changes can be loaded.";

namespace
{
    juce::String window_title()
    {
        // Without a loaded configuration the title simply ends after the dash.
        const auto address = KV::config != nullptr ? KV::config->get_string(KV::key::DatabaseIpAddress, "")
                                                   : juce::String();
        return juce::String(KV::get_title_and_version()) + " - " + address;
    }
}

KVAdmin::AdminWnd::AdminWnd()
    : juce::DocumentWindow(window_title(), KV::get_background_colour(), juce::DocumentWindow::allButtons, true)
{
    // Non-owned because `tabs` is a member; the window must not delete it.
    setContentNonOwned(&tabs, true);
    setUsingNativeTitleBar(true);
    setResizable(true, true);

    const auto logo = KV::get_logo_image();
    setIcon(logo);
    // The native title bar belongs to the peer, so the icon is handed to it as well.
    if (auto* peer = getPeer())
        peer->setIcon(logo);

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(getScreenBounds());
    // With no display at all the window keeps the size it has.
    if (display == nullptr)
        display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (display != nullptr)
    {
        const auto area = display->userArea;
        // A usable area of 1000 by 1000 gives a window of 950 by 700, placed 25 from the left and
        // 150 from the top.
        const int width = static_cast<int>(area.getWidth() * 0.95);
        const int height = static_cast<int>(area.getHeight() * 0.70);
        setBounds(area.getX() + (area.getWidth() - width) / 2, area.getY() + (area.getHeight() - height) / 2, width,
                  height);
        KV::keep_on_screen(*this);
    }

    tabs.setTabBarDepth(28);
    const std::pair<const char*, juce::Component*> order[] = {
        {"ship via", &ship_via},
        {"credit terms", &credit_terms},
        {"wood", &wood},
        {"wood cost", &wood_cost},
        {"finish types", &finish_types},
        {"finish type costs", &finish_types_cost},
        {"finish details", &finish_details},
        {"finish detail costs", &finish_details_cost},
        {"other costs", &named_costs},
        {"door shapes", &door_shapes},
        {"drawer shapes", &drawer_shapes},
        {"moulding", &moulding},
        {"customers", &customers},
        {"misc categories", &misc_categories},
        {"misc items", &misc_items},
        {"other values", &named_values},
        {"days closed", &days},
        {"shifts", &shifts},
        {"prod scheds", &production_schedules},
        {"default values", &default_values},
        {"html text", &html_text},
        {"images", &images},
        {"stations", &station},
        {"employees", &employee},
        {"barcodes", &barcode},
        {"msf", &msf},
        {"dtdb", &dtdb},
        {"highrise", &highrise},
    };
    // The false leaves ownership with this window; deleting a page from the tabbed component would
    // destroy a member twice.
    for (const auto& [caption, tab] : order)
        tabs.addTab(caption, juce::Colours::white, tab, false);
    tabs.lay_out_bar();

    setVisible(true);
}

KVAdmin::AdminWnd::~AdminWnd()
{
    // The pages are declared after `tabs` and are therefore destroyed before it, and the base
    // window goes last. Detaching both first leaves neither with pointers to dead components.
    tabs.clearTabs();
    clearContentComponent();
}

void KVAdmin::AdminWnd::closeButtonPressed()
{
    if (configuration_changed)
        KV::show_message_box(KV::BoxIcon::info, restart_title, restart_text, this);
    // Calling an empty std::function would throw, hence the test.
    if (quit_application)
        quit_application();
}
