/*
 * Keeps the open orders as tabbed documents and answers the program's questions about them. An
 * order is identified by text: its document is named "#" plus the id, so ids are parsed back out
 * of tab names, and an order is found by building that name again. Adding an editor first checks
 * for room, then hands the editor to the panel, which owns it from then on. Closing is granted
 * without asking, so a caller that cares about unsaved work has to look at the modified names
 * beforehand.
 */
#include "MainComponent.h"

#include <algorithm>

#include "BaseTab.h"
#include "KVDialogs.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVPictures.h"
#include "OrderEditor.h"
#include "TabbedComponent2.h"

KV::MainComponent* KV::main_component = nullptr;

std::uint64_t KV::order_id_from_document_name(const juce::String& name)
{
    std::uint64_t id = 0;
    // An empty name has no first character to skip; stepping over its terminator would read past
    // the end of the string.
    for (auto p = name.getCharPointer() + (name.isEmpty() ? 0 : 1); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < '0' || c > '9')
            break;
        // Shifts the digits read so far one decimal place: "#407" gives 4, then 40, then 407.
        id = id * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return id;
}

bool KV::has_unsaved_changes(juce::Component& document)
{
    auto* editor = dynamic_cast<OrderEditor*>(&document);
    if (editor == nullptr)
        return false;
    auto& notebook = editor->get_notebook();
    // Tabs whose content is no BaseTab are passed over, and the first modified tab settles the
    // answer.
    for (int i = 0; i < notebook.getNumTabs(); ++i)
        if (auto* tab = dynamic_cast<BaseTab*>(notebook.getTabContentComponent(i)); tab != nullptr && tab->has_modifications())
            return true;
    return false;
}

KV::MainComponent::MainComponent()
{
    setBackgroundColour(get_background_colour());
    setMaximumNumDocuments(maximum_open_orders);
    useFullscreenWhenOneDocument(false);
    setLayoutMode(MaximisedWindowsWithTabs);
    main_component = this;
    document_area = this;
}

KV::MainComponent::~MainComponent()
{
    // Another area may have been registered since, and its pointer must survive; only our own is
    // cleared.
    if (document_area == this)
        document_area = nullptr;
    main_component = nullptr;
}

bool KV::MainComponent::tryToCloseDocument(juce::Component*)
{
    return true;
}

void KV::MainComponent::tryToCloseDocumentAsync(juce::Component*, std::function<void(bool)> callback)
{
    if (callback)
        callback(true);
}

std::set<std::uint64_t> KV::MainComponent::get_open_order_ids() const
{
    std::set<std::uint64_t> ids;
    if (auto* tabs = getCurrentTabbedComponent())
        for (const auto& name : tabs->getTabNames())
            ids.insert(order_id_from_document_name(name));
    return ids;
}

bool KV::MainComponent::is_order_open(std::uint64_t order_id) const
{
    return get_open_order_ids().count(order_id) != 0;
}

bool KV::MainComponent::has_room_for_another()
{
    // Uses the same limit as the panel itself, but tells the user, whereas addDocument only
    // returns false.
    if (getNumDocuments() < maximum_open_orders)
        return true;
    KV_LOG_WARNING << "cannot open another order: " << maximum_open_orders << " are open already";
    show_message_box_async(BoxIcon::warning, get_title_and_version(),
                           "No more than " + juce::String(maximum_open_orders)
                               + " orders can be open at the same time.\n\nClose an order before opening another one.",
                           this);
    return false;
}

bool KV::MainComponent::add_order_document(std::unique_ptr<juce::Component> editor, juce::Colour colour)
{
    if (editor == nullptr || !has_room_for_another())
        return false;
    auto* document = editor.get();
    // The unique_ptr keeps ownership until the panel has accepted the document, so a refused
    // editor is deleted on return. Releasing it earlier would leak it.
    if (!addDocument(document, colour, true))
        return false;
    editor.release();
    return true;
}

juce::StringArray KV::MainComponent::get_modified_document_names() const
{
    juce::StringArray names;
    for (int i = 0; i < getNumDocuments(); ++i)
        if (auto* document = getDocument(i); document != nullptr && has_unsaved_changes(*document))
            names.add(document->getName());
    return names;
}

bool KV::MainComponent::show_order_document(std::uint64_t order_id)
{
    const juce::String name = "#" + juce::String(order_id);
    // Compares the whole name, so looking for order 12 does not bring "#123" to the front.
    for (int i = 0; i < getNumDocuments(); ++i)
        if (auto* document = getDocument(i); document != nullptr && document->getName() == name)
        {
            setActiveDocument(document);
            return true;
        }
    return false;
}

bool KV::MainComponent::holds_document(const juce::Component& document) const
{
    for (int i = 0; i < getNumDocuments(); ++i)
        if (getDocument(i) == &document)
            return true;
    return false;
}

void KV::MainComponent::set_document_colour(const juce::Component& document, juce::Colour colour)
{
    if (auto* tabs = getCurrentTabbedComponent())
        for (int i = 0; i < tabs->getNumTabs(); ++i)
            if (tabs->getTabContentComponent(i) == &document)
                tabs->setTabBackgroundColour(i, colour);
}

void KV::MainComponent::close_document(juce::Component& document)
{
    // A component that is no document here is ignored, and the document in front stays in front.
    if (!holds_document(document))
        return;
    closeDocumentAsync(&document, false, nullptr);
    // Counted after the removal, so closing the last document leaves nothing to activate.
    if (getNumDocuments() > 0)
        setActiveDocument(getDocument(0));
}

void KV::MainComponent::show_document_at(int position)
{
    auto* tabs = getCurrentTabbedComponent();
    if (tabs == nullptr || tabs->getNumTabs() == 0)
        return;
    // A position past the end selects the last tab: with three tabs, position 5 becomes index 2.
    tabs->setCurrentTabIndex(std::min(position, tabs->getNumTabs() - 1));
}
