// The door from the main window into the order list. The list window is not part of this build: the
// door says so instead of doing nothing.
#include "KVEntryPoints.h"

void KV::show_list_window()
{
    show_feature_missing("The list of work orders");
}
