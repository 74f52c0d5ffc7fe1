#pragma once
#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "AdminTabBarcode.h"
#include "AdminTabBase.h"
#include "AdminTabCustomers.h"
#include "AdminTabDefaultValues.h"
#include "AdminTabHighrise.h"
#include "AdminTabImages.h"
#include "AdminTabs.h"
#include "AdminTabsCalendar.h"
#include "AdminTabsMaterials.h"
#include "AdminTabsMisc.h"
#include "AdminTabsShapes.h"
#include "AdminTabsShopFloor.h"
#include "AdminTabsNamed.h"
#include "AdminTabsPrices.h"
#include "KVXKeyboard.h"

namespace KVAdmin
{
    /// The title of the restart notice.
    inline constexpr const char* restart_title = "Restart May Be Necessary";
    /// Its text.
    extern const char* const restart_text;

    /// kv-admin's one window: the 28 table tabs in a tabbed component along the top. Its close button
    /// asks everyone to restart kv when a tab has changed something, then quits the program.
    class AdminWnd : public juce::DocumentWindow
    {
    public:
        AdminWnd();
        ~AdminWnd() override;

        void closeButtonPressed() override;

        juce::TabbedComponent& get_tabs() { return tabs; }

        /// What closing ends with: quitting the application (tests put something else here).
        std::function<void()> quit_application = [] { juce::JUCEApplicationBase::quit(); };

    private:
        /// Where the focus was in each of the program's windows: an editor that gets the keyboard back
        /// gives it to the field it had.
        KV::FocusOwner focus_owner;
        juce::TooltipWindow tooltip{nullptr, 700};
        // The bar neither scrolls nor wraps: below this scale a caption no longer fits its button and
        // loses letters at both ends, so the tabs that do not fit go behind the bar's extra-tabs button.
        AdminTabs tabs{0.9};

        AdminTabShipVia ship_via;
        AdminTabCreditTerms credit_terms;
        AdminTabWood wood;
        AdminTabWoodCost wood_cost;
        AdminTabFinishTypes finish_types;
        AdminTabFinishTypesCost finish_types_cost;
        AdminTabFinishDetails finish_details;
        AdminTabFinishDetailsCost finish_details_cost;
        AdminTabNamedCosts named_costs;
        AdminTabDoorShapes door_shapes;
        AdminTabDrawerShapes drawer_shapes;
        AdminTabMoulding moulding;
        AdminTabCustomers customers;
        AdminTabMiscCategories misc_categories;
        AdminTabMiscItems misc_items;
        AdminTabNamedValues named_values;
        AdminTabDays days;
        AdminTabShifts shifts;
        AdminTabProductionSchedules production_schedules;
        AdminTabDefaultValues default_values;
        AdminTabHtmlText html_text;
        AdminTabImages images;
        AdminTabStation station;
        AdminTabEmployee employee;
        AdminTabBarcode barcode;
        AdminTabMSF msf;
        AdminTabDTDB dtdb;
        AdminTabHighrise highrise;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AdminWnd)
    };

    /// The program's main window, made by the application's start-up and deleted by its shutdown.
    extern std::unique_ptr<AdminWnd> admin_wnd;
}
