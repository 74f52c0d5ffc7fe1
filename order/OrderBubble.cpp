/*
 * Shows a short message bubble at a component, or hands the text to a recorder when one is set, in
 * which case no window appears.
 */
#include "OrderBubble.h"

#include "KVLogging.h"

namespace
{
    KV::BubbleRecorder& recorder()
    {
        static KV::BubbleRecorder instance;
        return instance;
    }
}

KV::BubbleRecorder KV::set_bubble_recorder(BubbleRecorder next)
{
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
    // The last argument of showAt makes the bubble delete itself after use, so nobody else owns
    // it.
    auto* bubble = new juce::BubbleMessageComponent(150);
    bubble->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowHasDropShadow);
    juce::AttributedString shown;
    shown.append(text);
    bubble->showAt(target.getScreenBounds(), shown, milliseconds, true, true);
}
