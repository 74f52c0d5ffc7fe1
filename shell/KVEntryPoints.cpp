// The production schedule's door, and a stand-in for the order list, which this build does not
// contain: it says so instead of doing nothing. The order editor's and the find field's doors are in order/.
#include "KVEntryPoints.h"

#include "AboutWnd.h"
#include "KVChildProcess.h"
#include "KVDialogs.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "MainComponent.h"
#include "OpenOrder.h"
#include "ProdSchedComponent.h"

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
    ProdSchedComponent::Doors doors;
    doors.is_order_open = [](std::uint64_t id) { return main_component != nullptr && main_component->is_order_open(id); };
    doors.open_order = [](std::uint64_t id) { open_order(id); };
    doors.open_folder = [](const std::string& folder) { open_with_desktop(folder); };
    run_production_schedule_window(std::move(doors), make_about_text());
}
