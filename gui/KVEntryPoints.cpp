/*
 * Logs a warning that names the feature, then shows the user an information box without waiting
 * for its dismissal.
 */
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
