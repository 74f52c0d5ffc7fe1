// Stand-in for the production schedule, which this build does not contain: it says so instead of doing
// nothing. The order editor's and the find field's doors are in order/, the order list's in list/.
#include "KVEntryPoints.h"

#include "KVDialogs.h"
#include "KVIdentity.h"
#include "KVLogging.h"

void KV::show_feature_missing(const juce::String& feature)
{
    KV_LOG_WARNING << feature << " is not available in this build of KV";
    show_message_box_async(BoxIcon::info, get_title_and_version(),
                           feature + " is not available in this build of KV yet.");
}

void KV::show_production_schedule_window()
{
    show_feature_missing("The production schedule");
}
