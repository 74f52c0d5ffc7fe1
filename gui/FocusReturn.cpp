#include "FocusReturn.h"

#include <algorithm>

#include "KVXKeyboard.h"

namespace KV
{
    FocusReturn::FocusReturn()
    {
        juce::Desktop::getInstance().addFocusChangeListener(this);
        FocusOwner::remember_with([this](juce::Component& window) { return showing_field(place_of(&window)); });
    }

    FocusReturn::~FocusReturn()
    {
        FocusOwner::remember_with(nullptr);
        juce::Desktop::getInstance().removeFocusChangeListener(this);
    }

    void FocusReturn::globalFocusChanged(juce::Component* focused)
    {
        if (focused == nullptr)
        {
            give_back();
            return;
        }
        auto* window = focused->getTopLevelComponent();
        // The bare window holds the focus on its way back to a field, which the keyboard layer's
        // FocusOwner decides: where its field was stays known.
        if (focused == window)
            if (const auto* known = place_of(window); known != nullptr && showing_field(known) != nullptr)
            {
                Place kept = *known;
                places.erase(places.begin() + (known - places.data()));
                places.push_back(std::move(kept));
                FocusOwner::window_took_focus(*window);
                return;
            }
        places.erase(std::remove_if(places.begin(), places.end(),
                                    [window](const Place& place) {
                                        return place.window == nullptr || place.window.getComponent() == window;
                                    }),
                     places.end());
        Place place;
        place.window = window;
        place.top_level_window = dynamic_cast<juce::TopLevelWindow*>(window) != nullptr;
        for (auto* c = focused; c != nullptr; c = c->getParentComponent())
            place.chain.emplace_back(c);
        places.push_back(std::move(place));
    }

    const FocusReturn::Place* FocusReturn::place_of(const juce::Component* window) const
    {
        for (const auto& place : places)
            if (place.window.getComponent() == window)
                return &place;
        return nullptr;
    }

    juce::Component* FocusReturn::showing_field(const Place* place)
    {
        if (place == nullptr)
            return nullptr;
        const auto usable = [](const juce::Component& c) {
            return c.isShowing() && c.isEnabled() && !c.isCurrentlyBlockedByAnotherModalComponent();
        };
        juce::Component* found = nullptr;
        for (const auto& c : place->chain)
            if (c != nullptr && usable(*c) && c->getWantsKeyboardFocus())
            {
                found = c.get();
                break;
            }
        // The window itself hands no key on to a field or to the shortcuts of what it shows. Where the
        // field and the components that held it have gone from the screen meanwhile (a page of a
        // notebook that another page has replaced while a box was open), the first field of the nearest
        // of them that still shows takes the focus.
        if (found != nullptr && found == found->getTopLevelComponent())
            for (const auto& c : place->chain)
                if (c != nullptr && c.get() != found && usable(*c))
                    if (const auto traverser = c->createKeyboardFocusTraverser())
                        if (auto* inner = traverser->getDefaultComponent(c.get());
                            inner != nullptr && inner != found && usable(*inner))
                            return inner;
        return found;
    }

    void FocusReturn::give_back()
    {
        // Only when the window that had the focus last has closed: a field that lets go of the focus in
        // a window that still shows, or a window left for another program's, is no matter of ours.
        // Whether the focus stays on nothing is seen once the messages that came with the change
        // have been handled: a window that is being put together lets go of it for a moment.
        if (places.empty() || !places.back().top_level_window || !closed(places.back()))
            return;
        juce::MessageManager::callAsync([alive = std::weak_ptr<bool>(alive), this] {
            if (!alive.expired())
                hand_back();
        });
    }

    bool FocusReturn::closed(const Place& place)
    {
        return place.window == nullptr || !place.window->isVisible()
               || !place.window->getTopLevelComponent()->isOnDesktop();
    }

    void FocusReturn::hand_back()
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
        juce::Component* field = showing_field(target);
        if (field == nullptr && modal != nullptr && modal->isShowing())
            field = modal;
        // A window manager may still be handing the keyboard round, or have given it to another
        // program: the keyboard layer gives the focus back once the window has the keyboard.
        if (field != nullptr)
            FocusOwner::move_to(*field, (name.isEmpty() ? juce::String("a box") : "\"" + name + "\"") + " has closed");
    }
}
