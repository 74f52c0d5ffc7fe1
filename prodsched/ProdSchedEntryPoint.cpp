// The door from the main window into the production schedule: the window reaches the document area and
// the order editor through the interfaces below the shell.
#include "DocumentArea.h"
#include "KVChildProcess.h"
#include "KVEntryPoints.h"
#include "OpenOrder.h"
#include "ProdSchedComponent.h"

void KV::show_production_schedule_window(const std::string& about_text)
{
    ProdSchedComponent::Doors doors;
    doors.is_order_open = [](std::uint64_t id) { return document_area != nullptr && document_area->is_order_open(id); };
    doors.open_order = [](std::uint64_t id) { open_order(id); };
    doors.open_folder = [](const std::string& folder) { open_with_desktop(folder); };
    run_production_schedule_window(std::move(doors), about_text);
}
