// The door from the main window into the order list.
#include "KVEntryPoints.h"
#include "KVXKeyboard.h"
#include "ListWnd.h"

void KV::show_list_window()
{
    const bool made = list_wnd == nullptr;
    if (made)
        list_wnd = new ListWnd(main_window_documents());
    list_wnd->setVisible(true);
    {
        // The user asked for it: it comes back also when the user had minimised it.
        const KV::StartedByTheUser started;
        list_wnd->toFront(true);
    }
    // The editor could take no focus before its window was on the screen.
    if (made)
        list_wnd->get_component().focus_search_field();
}
