#pragma once
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ListComponent.h"

namespace KV
{
    /// The one order-list window: a resizable dialog window showing a ListComponent it does not own.
    /// Its size and position are kept under "ListWnd". Escape closes it as the close button does,
    /// which deletes it, and with it the list. Whatever is still open when the framework shuts down is
    /// deleted then. Message thread only.
    class ListWnd : public juce::DialogWindow, private juce::DeletedAtShutdown
    {
    public:
        /// Builds the window and its list over `documents` (which starts loading); not made visible
        /// here. Without a usable stored state it is centred at 800 by 600.
        explicit ListWnd(ListDocuments& documents, ListSearch search = run_continuous_search,
                         std::string database = "ostravik");
        /// Stores the window state, clears KV::list_wnd, then destroys the list (which waits for its
        /// worker).
        ~ListWnd() override;

        /// Hides and deletes the window.
        void closeButtonPressed() override;
        /// Escape: closeButtonPressed.
        bool escapeKeyPressed() override;

        ListComponent& get_component() { return *component; }

    private:
        std::unique_ptr<ListComponent> component;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ListWnd)
    };

    /// The list window while one exists, else null.
    extern ListWnd* list_wnd;
}
