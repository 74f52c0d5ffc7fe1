// Stand-ins for the order list and the production schedule, which this build does not
// contain: each says so instead of doing nothing. The order editor's and the find field's doors are in order/.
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

void KV::show_list_window()
{
    show_feature_missing("The list of work orders");
}

void KV::show_production_schedule_window()
{
    show_feature_missing("The production schedule");
}
