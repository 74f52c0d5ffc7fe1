// The door from the main window into the production schedule. The schedule window is not part of this
// build: the door says so instead of doing nothing.
#include "KVEntryPoints.h"

void KV::show_production_schedule_window(const std::string&)
{
    show_feature_missing("The production schedule");
}
