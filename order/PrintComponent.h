#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "PrintSelection.h"

namespace KV
{
    class OrderComponent;

    /// The print dialog of an open order, shown by the order editor's print button in a modal call-out:
    /// "Print all", "Print confirmation & invoice report", "Print all but confirmation & invoice
    /// report", one toggle per page type with "Print selected pages", and "Export (but don't print)".
    /// A button exports the order's pages into the per-user html folder, then prints the pages that
    /// belong to it (or opens the folder) on a thread of their own while the dialog's buttons are off,
    /// then adds the 'printed' history rows in one short transaction "print order", and closes the
    /// call-out when everything worked. The run goes on when the call-out closes first; closing the
    /// order stops it (stop_printing). The selection of page toggles lives in the setting CustomPrinting, read
    /// when the dialog is built and written when it goes, however its call-out was closed. Message
    /// thread only.
    class PrintComponent : public juce::GroupComponent, public juce::Button::Listener
    {
    public:
        /// The dialog for `owner`'s order, which must be a saved order and outlive the dialog.
        explicit PrintComponent(OrderComponent& owner);
        /// Stores the toggles that are on in CustomPrinting.
        ~PrintComponent() override;

        /// Any of the nineteen buttons; also called with null once the toggles are set up.
        void buttonClicked(juce::Button* button) override;

        /// The toggles that are on and those that are enabled, page 1 first.
        PageFlags get_toggled_pages() const;
        PageFlags get_enabled_pages() const;

        juce::TextButton print_all{"Print all"};
        juce::TextButton print_confirmation{"Print confirmation & invoice report"};
        juce::TextButton print_all_but_confirmation{"Print all but confirmation & invoice report"};
        juce::GroupComponent custom{"custom"};
        std::array<juce::ToggleButton, 14> page_toggles;
        juce::TextButton print_selected{"Print selected pages"};
        juce::TextButton export_only{"Export (but don't print)"};

        /// Whether pages of the order `order_id` are being printed now.
        static bool is_printing(std::uint64_t order_id);

        /// Gives up the print run of the order `order_id`, if one is going, as its editor closes: the
        /// running command and what it started are stopped, no further page is printed, the pages
        /// printed before get their history rows, and the order can be printed again once that is
        /// done (a second or two at most). Returns at once.
        static void stop_printing(std::uint64_t order_id);

    private:
        /// Exports the order's pages, then starts printing `pages` (or, for Export, opening the folder)
        /// in the background.
        void start_run(const std::vector<int>& pages, bool only_export);
        /// The buttons are on unless the order's pages are being printed.
        void update_buttons();

        OrderComponent* owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PrintComponent)
    };
}
