/*
 * Shows balloons that delete themselves, and keeps a list tying each one to the component it
 * points at, so that a balloon can also go early: when that component is deleted, or when an owner
 * clears everything inside it. Both sides are held by pointers that turn null on deletion, and the
 * list drops finished entries whenever it is fetched. A recorder, when set, takes the notice
 * before any balloon is made.
 */
#include "OrderBubble.h"

#include <algorithm>

#include "KVLogging.h"

#include <memory>
#include <vector>

namespace
{
    KV::BubbleRecorder& recorder()
    {
        static KV::BubbleRecorder instance;
        return instance;
    }

    /// A balloon still on the desktop and the component it points at. The balloon goes when that
    /// component is deleted: a row, group or page that showed it takes it along.
    class Shown : private juce::ComponentListener
    {
    public:
        Shown(juce::Component& pointed_at, juce::BubbleMessageComponent* shown) : target(&pointed_at), bubble(shown)
        {
            pointed_at.addComponentListener(this);
        }
        ~Shown() override
        {
            // The target may be gone before this entry is, and then there is nothing left to
            // unregister from.
            if (auto* component = target.getComponent())
                component->removeComponentListener(this);
        }

        juce::Component::SafePointer<juce::Component> target;
        juce::Component::SafePointer<juce::BubbleMessageComponent> bubble;

    private:
        void componentBeingDeleted(juce::Component& component) override
        {
            component.removeComponentListener(this);
            // The entry itself stays in the list with a null balloon until the next fetch drops
            // it. If the balloon has already gone, this deletes null, which does nothing.
            delete bubble.getComponent();
        }
    };

    /// The balloons shown so far that have not deleted themselves yet.
    std::vector<std::unique_ptr<Shown>>& shown_bubbles()
    {
        static std::vector<std::unique_ptr<Shown>> list;
        list.erase(std::remove_if(list.begin(), list.end(), [](const auto& s) { return s->bubble == nullptr; }),
                   list.end());
        return list;
    }
}

KV::BubbleRecorder KV::set_bubble_recorder(BubbleRecorder next)
{
    // A moved-from function has no specified content, so the assignment that follows is what sets
    // the new state, also when `next` is empty.
    auto previous = std::move(recorder());
    recorder() = std::move(next);
    return previous;
}

void KV::show_order_bubble(juce::Component& target, const juce::String& text, int milliseconds)
{
    KV_LOG_TRACE << "bubble: " << text;
    if (recorder())
    {
        recorder()(target, text);
        return;
    }
    auto* bubble = new juce::BubbleMessageComponent(150);
    bubble->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowHasDropShadow);
    juce::AttributedString shown;
    shown.append(text);
    // The last argument makes the balloon delete itself when it is done, so the list holds no
    // ownership of it.
    bubble->showAt(target.getScreenBounds(), shown, milliseconds, true, true);
    shown_bubbles().push_back(std::make_unique<Shown>(target, bubble));
}

void KV::delete_order_bubbles(juce::Component& owner)
{
    for (auto& s : shown_bubbles())
    {
        auto* target = s->target.getComponent();
        // Covers components nested at any depth in the owner, and also balloons whose target no
        // longer exists.
        if (target == nullptr || target == &owner || owner.isParentOf(target))
            delete s->bubble.getComponent();
    }
    // Fetched again only for its clean-up: the loop leaves the list's length alone while walking
    // it, and this drops the entries just emptied.
    shown_bubbles();
}
