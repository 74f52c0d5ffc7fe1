// The focus owner's memory of the program's fields and its decisions for boxes, call-outs, pages and
// fields; its moves under the keyboard layer's rules (move_to, window_took_focus) and its decision for a
// window getting the keyboard are in KVXFocusDecisions.cpp. What it keeps beside its memory of each
// window's field (the owner alive, the clicks it heard) is its part of the layer's state.
// The framework's table of Xlib functions comes with its X headers: asked for before its header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "KVXKeyboard.h"

#include <algorithm>

// Xlib's macros clash with the framework's names: it comes last.
#include "KVXKeyboardLayer.h"

namespace
{
    KV::keyboard_layer::LayerState::FocusOwnerState& state()
    {
        return KV::keyboard_layer::layer().focus_owner;
    }

    /// Whether `c` can take the focus now: on the screen, enabled and not kept from its input by a
    /// modal component elsewhere.
    bool usable(const juce::Component& c)
    {
        return c.isShowing() && c.isEnabled() && !c.isCurrentlyBlockedByAnotherModalComponent();
    }

    /// `field` and each component that holds it, up to its window (with the window when `with_window`).
    std::vector<juce::WeakReference<juce::Component>> chain_of(juce::Component* field, bool with_window)
    {
        std::vector<juce::WeakReference<juce::Component>> chain;
        for (auto* c = field; c != nullptr && (with_window || c->getParentComponent() != nullptr);
             c = c->getParentComponent())
            chain.emplace_back(c);
        return chain;
    }
}

KV::FocusOwner::FocusOwner()
{
    juce::Desktop::getInstance().addFocusChangeListener(this);
    juce::Desktop::getInstance().addGlobalMouseListener(this);
    state().memory = this;
}

KV::FocusOwner::~FocusOwner()
{
    if (state().memory == this)
        state().memory = nullptr;
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
    juce::Desktop::getInstance().removeFocusChangeListener(this);
}

void KV::FocusOwner::mouseDown(const juce::MouseEvent& event)
{
    ++state().clicks_heard;
    state().last_clicked = event.eventComponent;
}

bool KV::FocusOwner::focus_clicked_since(unsigned long clicks)
{
    auto* const focused = juce::Component::getCurrentlyFocusedComponent();
    auto* const clicked = state().last_clicked.getComponent();
    return state().clicks_heard != clicks && focused != nullptr && clicked != nullptr
           && (focused == clicked || clicked->isParentOf(focused) || focused->isParentOf(clicked));
}

juce::Component* KV::FocusOwner::remembered_in(juce::Component& window)
{
    auto* const memory = state().memory;
    const auto* place = memory != nullptr ? memory->place_of(&window) : nullptr;
    return place != nullptr ? showing_field(place->chain) : nullptr;
}

juce::Component* KV::FocusOwner::window_to_go_back_to()
{
    auto* const modal = juce::Component::getCurrentlyModalComponent();
    if (modal != nullptr && modal->isShowing())
        return modal->getTopLevelComponent();
    auto* const memory = state().memory;
    if (memory == nullptr)
        return nullptr;
    for (auto place = memory->places.rbegin(); place != memory->places.rend(); ++place)
        if (!closed(*place) && place->window->isShowing())
            return place->window.getComponent();
    return nullptr;
}

void KV::FocusOwner::globalFocusChanged(juce::Component* focused)
{
    if (focused == nullptr)
    {
        keep_field_of_closed_editor();
        give_back();
        return;
    }
    auto* window = focused->getTopLevelComponent();
    // The bare window holds the focus on its way back to a field, which is decided here: where its
    // field was stays known.
    if (focused == window)
        if (const auto* known = place_of(window); known != nullptr && showing_field(known->chain) != nullptr)
        {
            Place kept = *known;
            places.erase(places.begin() + (known - places.data()));
            places.push_back(std::move(kept));
            window_took_focus(*window);
            return;
        }
    remember(*focused);
}

void KV::FocusOwner::remember(juce::Component& focused)
{
    auto* const window = focused.getTopLevelComponent();
    places.erase(std::remove_if(places.begin(), places.end(),
                                [window](const Place& place) {
                                    return place.window == nullptr || place.window.getComponent() == window;
                                }),
                 places.end());
    Place place;
    place.window = window;
    place.top_level_window = dynamic_cast<juce::TopLevelWindow*>(window) != nullptr;
    place.chain = chain_of(&focused, true);
    auto* const label = dynamic_cast<juce::Label*>(focused.getParentComponent());
    place.label_editor = label != nullptr && label->getCurrentTextEditor() == &focused;
    places.push_back(std::move(place));
}

void KV::FocusOwner::note_focus_now()
{
    auto* const memory = state().memory;
    auto* const focused = juce::Component::getCurrentlyFocusedComponent();
    if (memory == nullptr || focused == nullptr || focused == focused->getTopLevelComponent())
        return;
    const auto& places = memory->places;
    if (!places.empty() && !places.back().chain.empty() && places.back().chain.front() == focused)
        return;
    memory->remember(*focused);
}

void KV::FocusOwner::keep_field_of_closed_editor()
{
    // The framework's own text boxes (a slider's, a plain label) close their editor on Return or
    // Escape, and the closing editor gives the focus away to nothing, where TAB and the window's keys
    // do nothing: the text box keeps it, as the program's own fields do. A click elsewhere has put
    // the focus where it landed by now; a box or window closed with the editor is give_back's.
    if (places.empty() || !places.back().label_editor || places.back().chain.size() < 2
        || places.back().chain.front() != nullptr)
        return;
    auto* const label = dynamic_cast<juce::Label*>(places.back().chain[1].get());
    if (label == nullptr || label->getCurrentTextEditor() != nullptr || !label->getWantsKeyboardFocus()
        || !usable(*label))
        return;
    take_if_left(*label, "the editor of \"" + label->getName() + "\" has closed: the text box keeps the focus");
}

const KV::FocusOwner::Place* KV::FocusOwner::place_of(const juce::Component* window) const
{
    for (const auto& place : places)
        if (place.window.getComponent() == window)
            return &place;
    return nullptr;
}

juce::Component* KV::FocusOwner::showing_field(const std::vector<juce::WeakReference<juce::Component>>& chain)
{
    juce::Component* found = nullptr;
    for (const auto& c : chain)
        if (c != nullptr && usable(*c) && c->getWantsKeyboardFocus())
        {
            found = c.get();
            break;
        }
    // The window itself hands no key on to a field or to the shortcuts of what it shows. Where the
    // field and the components that held it have gone from the screen meanwhile (a page of a notebook
    // that another page has replaced while a box was open), the first field of the nearest of them
    // that still shows takes the focus.
    if (found != nullptr && found == found->getTopLevelComponent())
        for (const auto& c : chain)
            if (c != nullptr && c.get() != found && usable(*c))
                if (const auto traverser = c->createKeyboardFocusTraverser())
                    if (auto* inner = traverser->getDefaultComponent(c.get());
                        inner != nullptr && inner != found && usable(*inner))
                        return inner;
    return found;
}

void KV::FocusOwner::give_back()
{
    // Only when the window that had the focus last has closed: a field that lets go of the focus in a
    // window that still shows, or a window left for another program's, is no matter of ours. Whether
    // the focus stays on nothing is seen once the messages that came with the change have been
    // handled: a window that is being put together lets go of it for a moment.
    if (places.empty() || !places.back().top_level_window || !closed(places.back()))
        return;
    juce::MessageManager::callAsync([alive = std::weak_ptr<bool>(alive), this] {
        if (!alive.expired())
            hand_back();
    });
}

bool KV::FocusOwner::closed(const Place& place)
{
    return place.window == nullptr || !place.window->isVisible() || !place.window->getTopLevelComponent()->isOnDesktop();
}

void KV::FocusOwner::hand_back()
{
    if (juce::Component::getCurrentlyFocusedComponent() != nullptr || places.empty() || !closed(places.back()))
        return;
    const auto name = places.back().window != nullptr ? places.back().window->getName() : juce::String();
    places.pop_back();
    places.erase(std::remove_if(places.begin(), places.end(), closed), places.end());
    // A box or window still open in front takes the focus; else the window that had it before.
    auto* modal = juce::Component::getCurrentlyModalComponent();
    const Place* target = nullptr;
    for (auto place = places.rbegin(); place != places.rend() && target == nullptr; ++place)
        if (modal == nullptr || place->window.getComponent() == modal->getTopLevelComponent())
            target = &*place;
    juce::Component* field = target != nullptr ? showing_field(target->chain) : nullptr;
    if (field == nullptr && modal != nullptr && modal->isShowing())
        field = modal;
    // A window manager may still be handing the keyboard round, or have given it to another program:
    // the focus goes back once the window has the keyboard.
    if (field != nullptr)
        move_to(*field, (name.isEmpty() ? juce::String("a box") : "\"" + name + "\"") + " has closed");
}

bool KV::FocusOwner::take_if_left(juce::Component& field, const juce::String& why)
{
    auto* const peer = field.getPeer();
    if (juce::Component::getCurrentlyFocusedComponent() != nullptr || !field.isShowing() || peer == nullptr
        || !peer->isFocused() || !juce::Process::isForegroundProcess())
        return false;
    return move_to(field, why);
}

bool KV::FocusOwner::open_for_key(juce::Label& field, const juce::KeyPress& key)
{
    const auto typed = key.getTextCharacter();
    const auto held = key.getModifiers();
    if (typed < ' ' || typed == 0x7f || held.isCtrlDown() || held.isAltDown() || held.isCommandDown()
        || !field.isEditableOnSingleClick() || !usable(field) || field.getCurrentTextEditor() != nullptr
        || !field.hasKeyboardFocus(false))
        return false;
    field.showEditor();
    auto* const editor = field.getCurrentTextEditor();
    auto* const peer = field.getPeer();
    if (editor == nullptr || peer == nullptr)
        return false;
    const juce::Component::SafePointer<juce::TextEditor> opened(editor);
    // The key goes the way of every key typed into the editor (its field's listeners, its filter).
    if (move_to(field, "a key typed on \"" + field.getName() + "\" opens its editor") && opened != nullptr
        && opened->hasKeyboardFocus(false))
        return peer->handleKeyPress(key);
    return opened != nullptr && opened->keyPressed(key);
}

bool KV::FocusOwner::to_page(juce::Component* page, juce::Component* holder, const juce::String& why)
{
    if (page != nullptr && page->isShowing() && page->isEnabled())
    {
        move_to(*page, why + ": the page takes the focus");
        return true;
    }
    // A page that takes no input (read-only) or none shown: what shows it holds the focus.
    auto* const focused = juce::Component::getCurrentlyFocusedComponent();
    if (holder != nullptr && holder->isShowing() && (focused == nullptr || !holder->isParentOf(focused)))
        move_to(*holder, why);
    return false;
}

void KV::FocusOwner::box_has_keyboard(juce::Component& box)
{
    if (!box.hasKeyboardFocus(true) && !box.isCurrentlyBlockedByAnotherModalComponent())
        move_to(box, "a box holds the keyboard and none of its buttons the focus (its default button takes it)");
}

KV::FocusOwner::Lent::Lent(juce::Component* field)
    : chain(chain_of(field != nullptr ? field : juce::Component::getCurrentlyFocusedComponent(), false)),
      clicks(state().clicks_heard)
{
}

void KV::FocusOwner::Lent::give_back(bool always) const
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const bool lost = focused == nullptr || !focused->isShowing() || focused == focused->getTopLevelComponent();
    // A click outside the call-out closes it and goes on to what it landed on: the user's choice.
    if (!lost && (!always || focus_clicked_since(clicks)))
        return;
    if (auto* field = showing_field(chain); field != nullptr && field != focused)
        move_to(*field, "a call-out has closed");
}
