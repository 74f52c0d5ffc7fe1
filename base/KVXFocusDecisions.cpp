// The framework's table of Xlib functions comes with its X headers: asked for before its header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "KVXKeyboard.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "KVLogging.h"
#include "KVUnaskedBoxes.h"

// Xlib's macros clash with the framework's names: it comes last. Which file of the keyboard layer
// does what, and the way an event goes through them: KVXKeyboardLayer.h.
#include "KVXKeyboardLayer.h"
#include "KVXStacking.h"
#include <X11/keysym.h>

using namespace KV::keyboard_layer;

namespace
{
    /// A field's name for the log.
    std::string field_name(const juce::Component* field)
    {
        if (field == nullptr)
            return "nothing";
        const auto name = field->getName().toStdString();
        return name.empty() ? std::string("a field without a name") : "\"" + name + "\"";
    }

    /// Whether `c` is a field of the window `top` that can take the focus now.
    bool takes_focus_in(const juce::Component& top, juce::Component* c)
    {
        return c != nullptr && c != &top && top.isParentOf(c) && c->isShowing() && c->isEnabled()
               && !c->isCurrentlyBlockedByAnotherModalComponent();
    }

    /// The field the program last had the focus on in `top`, when it can take it again; else null.
    juce::Component* remembered_field(juce::Component& top)
    {
        auto* const field = KV::FocusOwner::remembered_in(top);
        return takes_focus_in(top, field) ? field : nullptr;
    }

    /// The program's window that holds the modal component (a row editor's dialog, a box) keeping the
    /// program's window `top` from its input, when that is another window a user sees; else null.
    juce::Component* window_over(juce::Component& top)
    {
        auto* const modal = juce::Component::getCurrentlyModalComponent();
        if (modal == nullptr || !top.isCurrentlyBlockedByAnotherModalComponent())
            return nullptr;
        auto* const other = modal->getTopLevelComponent();
        auto* const peer = other != nullptr && other != &top && other->isShowing() ? other->getPeer() : nullptr;
        return peer != nullptr && own_window(KV::X::window_of(*peer)) != nullptr ? other : nullptr;
    }

    /// A field whose open editor `left` held the focus before it moved to another field of the same
    /// window closes now, taking what was typed, as it would once its editor heard of the loss. The
    /// framework tells the editor by a message, which runs only after every key it has read: until
    /// then the open field holds the window's keys (a field being edited is modal), and the keys typed
    /// ahead after the key that moved the focus would go to it, not to the field they were typed for.
    void close_left_editor(juce::Component* left)
    {
        auto* const editor = dynamic_cast<juce::TextEditor*>(left);
        auto* const field = editor != nullptr ? dynamic_cast<juce::Label*>(editor->getParentComponent()) : nullptr;
        auto* const now = juce::Component::getCurrentlyFocusedComponent();
        if (field == nullptr || field->getCurrentTextEditor() != editor || now == nullptr || now == editor
            || field->isParentOf(now) || now->getPeer() == nullptr || now->getPeer() != field->getPeer())
            return;
        KV_LOG_TRACE << "\"" << field->getName() << "\" has lost the focus to another field: its editor closes";
        // What the framework does for a field being edited when input goes elsewhere.
        static_cast<juce::Component*>(field)->inputAttemptWhenModal();
    }

    /// The one place where the program's focus moves: the focus owner's decisions and the layer's.
    void move_focus(juce::Component& target, const juce::String& why)
    {
        auto* const before = juce::Component::getCurrentlyFocusedComponent();
        if (before == &target)
            return;
        KV_LOG_TRACE << why;
        const juce::Component::SafePointer<juce::Component> left(before);
        target.grabKeyboardFocus();
        close_left_editor(left.getComponent());
    }

    /// A window of the program held by its window `over` (a row editor's dialog, a box) has got the
    /// keyboard or a key (`what`): the field `over` had takes the focus, else `over` itself.
    void focus_to_holder(juce::Component& over, const juce::String& what)
    {
        auto* const field = remembered_field(over);
        move_focus(field != nullptr ? *field : over, what + ", which " + name_of(over.getPeer())
                                                         + " over it holds: the focus goes to "
                                                         + field_name(field != nullptr ? field : &over));
    }
}

namespace KV::keyboard_layer
{
    /// The one answer to a window of the program getting the keyboard. The framework hands the focus
    /// to the field the window had when it lost the keyboard, or to the bare window when it knows
    /// none; the program may have moved the focus to another field of the window meanwhile (the X
    /// server gives the window the keyboard as soon as a box over it closes, and the program puts the
    /// focus where it goes next before the framework reads that report). So: the field the program
    /// had chosen when the report came takes the focus; failing that, the field the program last had
    /// in the window (the framework's own memory is only of the moment the window last lost the
    /// keyboard itself). Decided once, before any key typed after the
    /// report is handled; run from the message loop once the framework has handled the report, never
    /// while it reads its events.
    ///
    /// A window manager may hand the keyboard round as a box closes: the report is read when the
    /// window has already lost the keyboard again, and the framework, which asks the display, focuses
    /// nothing. The program's choice is then not lost: the field takes the focus at once when the
    /// window has the keyboard back by now (its report still unread), else when it gets it.
    void focus_after_focus_in()
    {
        const Window window = std::exchange(layer().focus_owner.focus_in_window, 0);
        auto* const peer = window != 0 ? own_window(window) : nullptr;
        // What the window's record held for the report: read once, then cleared.
        auto* const record = peer != nullptr ? find_record(&peer->getComponent()) : nullptr;
        juce::Component* const chosen = record != nullptr ? record->chosen_at_report.get() : nullptr;
        juce::Component* const had = record != nullptr ? record->had_at_report.get() : nullptr;
        if (record != nullptr)
        {
            record->chosen_at_report = nullptr;
            record->had_at_report = nullptr;
        }
        auto* const over = peer != nullptr ? window_over(peer->getComponent()) : nullptr;
        if (over != nullptr)
        {
            // The window is held by another of the program's windows (the user came back to kv-admin's
            // main window with a row editor open): that window comes in front of it with the keyboard,
            // its field takes the focus, and the keys typed meanwhile go on to that field.
            KV::bring_to_front(*over, true);
            focus_to_holder(*over, name_of(peer) + " has got the keyboard");
        }
        else if (peer != nullptr)
        {
            auto& top = peer->getComponent();
            auto* const now = juce::Component::getCurrentlyFocusedComponent();
            // The field the window had last: as noted when the report came, else as the owner knows it.
            juce::Component* const last = takes_focus_in(top, had) ? had : remembered_field(top);
            juce::Component* target = nullptr;
            const char* why = "";
            // Only while the focus is still in the window: another window may have taken it since.
            if (now != nullptr && (now == &top || top.isParentOf(now)))
            {
                if (layer().reports.clicked_since_loss == window && now != &top)
                    KV_LOG_TRACE << name_of(peer) << " has got the keyboard: the focus stays where the click put it";
                else if (takes_focus_in(top, chosen))
                {
                    target = chosen;
                    why = "where the program had put it meanwhile";
                }
                else if (last != nullptr && now != last && !last->isParentOf(now))
                {
                    // The framework hands the focus back to what held it when the window last lost the
                    // keyboard itself; since then the focus may have gone to another field and from
                    // there straight to another window of the program (F3's chat), which the framework
                    // does not note. The field the window had last wins.
                    target = last;
                    why = now == &top ? "to the field it had" : "to the field it had last, not to what the framework knew";
                }
            }
            else if (now == nullptr)
            {
                // The framework knew no field of the window to hand the focus to (another window of the
                // program had taken it straight from the field): the program's choice, else the field
                // the window had.
                const bool by_the_program = takes_focus_in(top, chosen);
                juce::Component* const field = by_the_program ? chosen : last;
                if (field == nullptr)
                    ;
                else if (peer->isFocused())
                {
                    target = field;
                    why = by_the_program ? "where the program had put it, the keyboard having gone round"
                                         : "to the field it had";
                }
                else
                {
                    KV_LOG_TRACE << name_of(peer) << " has lost the keyboard again: the focus goes back when it has it";
                    wait_for_keyboard(*field);
                }
            }
            if (target != nullptr)
                move_focus(*target, name_of(peer) + " has got the keyboard: the focus goes " + why);
            else
                KV_LOG_TRACE << name_of(peer) << " has got the keyboard: the focus stays on " << field_name(now)
                             << " (the program's choice: " << field_name(chosen) << ")";
        }
        release_waiting_keys();
    }

    /// A key typed into the program's window `window` while nothing has the focus or the bare window
    /// itself has it: the framework would hand the key to the window, which takes no text. The field
    /// the key was typed for takes the focus first, as the decisions for the window's report of getting
    /// the keyboard and for the window taking the focus itself would give it, and the key reaches it:
    /// - another of the program's windows holds `window` (the keys go to the window under the pointer,
    ///   the focus at PointerRoot, and the window behind a row editor lies there for a moment): the
    ///   field of the window over it;
    /// - else the field the window had. The framework put the focus on the bare window as it brought
    ///   a box or a row editor forward for the window behind it, or on nothing as it heard that the
    ///   window lost the keyboard while the keys follow the pointer; it hands the focus on to the field
    ///   only once the events read with the key have been handled. A decision still to come for the
    ///   window's report of getting the keyboard decides instead (the keys into it wait for it).
    void key_into_window(Window window)
    {
        auto* const peer = own_window(window);
        if (peer == nullptr)
            return;
        auto& top = peer->getComponent();
        auto* const now = juce::Component::getCurrentlyFocusedComponent();
        if (now != nullptr && now != &top)
            return;
        if (auto* const over = window_over(top))
            focus_to_holder(*over, "a key typed into " + name_of(peer));
        else if (layer().focus_owner.focus_in_window != window)
            if (auto* const field = remembered_field(top))
                move_focus(*field, "a key typed into " + name_of(peer)
                                       + (now == nullptr ? ", where nothing has the focus" : ", which has the focus itself")
                                       + ": the focus goes to the field it had, " + field_name(field));
    }

    /// The program's window `closing` holds the display's keyboard and is about to be destroyed or
    /// hidden: the window the focus goes back to takes the keyboard first, when it is shown. The framework's lock
    /// is held: nothing of the program's runs here.
    void keyboard_on_from_closing(Display* d, Window closing)
    {
        auto* const back = KV::FocusOwner::window_to_go_back_to();
        auto* const peer = back != nullptr ? back->getPeer() : nullptr;
        if (peer == nullptr)
            return;
        const Window window = KV::X::window_of(*peer);
        if (window == closing || !KV::X::shown(d, window))
            return;
        Trace() << "the window that has the keyboard is closing: " << name_of(peer) << " takes it first";
        set_input_focus(d, window, RevertToParent, CurrentTime);
    }

    /// The framework is about to hide the program's window `window` (a side window closed: the chat on
    /// Escape; unmap_window) or to destroy it (destroy_window).
    /// While it holds the display's keyboard, the window the focus goes back to takes it first, as
    /// before a window is destroyed: without a window manager the display would hand it to the hidden
    /// window's parent, the root, where the keys go to whatever window lies under the pointer, and
    /// the framework, asked whether the window the focus goes back to has the keyboard, would hear yes
    /// while the pointer is on it and never ask for it. A window of the program shown there next (the
    /// chat coming up for a message) would take the keys typed for the field the focus went back to.
    /// The framework's lock is held: nothing of the program's runs here.
    void keyboard_on_from_hidden(Display* d, Window window)
    {
        Window focus = 0;
        int revert = 0;
        layer().framework.get_input_focus(d, &focus, &revert);
        if (focus == window)
            keyboard_on_from_closing(d, window);
    }

    /// Notes the field that holds the focus in `window` as the framework is told that the window got
    /// the keyboard: the framework may hand the focus on to the field it knew before. The keys into
    /// the window wait until the program has decided where the focus goes (focus_after_focus_in).
    void note_focus_in(Window window, juce::ComponentPeer& peer)
    {
        juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
        auto& record = record_of(peer.getComponent());
        // A field the program gave the focus back to while another program had the keyboard is the
        // program's choice: the latest it made for the window.
        const bool chosen_by_the_program = record.waiting != nullptr;
        if (chosen_by_the_program)
            focused = record.waiting.get();
        record.waiting = nullptr;
        // A window manager may hand the keyboard round again before the decision for the window's
        // last report has run: the framework has answered that report with the field it knew
        // before, which is no choice of the program's. The field noted then stays.
        if (!chosen_by_the_program && layer().focus_owner.focus_in_window == window
            && record.chosen_at_report != nullptr)
            return;
        // A window held by another of the program's windows: the decision hands the keyboard on.
        // Nothing focused: the window lost the keyboard before, and the framework hands the focus
        // back as it handles this report; the decision still comes before the keys after it, unless
        // another window's decision is pending (the keyboard passes on as that one hands it on).
        const bool held = window_over(peer.getComponent()) != nullptr;
        if (held)
            focused = nullptr;
        else if (focused == nullptr ? layer().focus_owner.focus_in_window != 0
                                    : focused == &peer.getComponent() || !peer.getComponent().isParentOf(focused))
            return;
        const bool posted = layer().focus_owner.focus_in_window != 0;
        // One report waits for its decision: another window's, not decided yet, is this one's now.
        for (auto& other : layer().focus_owner.windows)
            other.chosen_at_report = other.had_at_report = nullptr;
        layer().focus_owner.focus_in_window = window;
        record.chosen_at_report = focused;
        record.had_at_report = KV::FocusOwner::remembered_in(peer.getComponent());
        // Decided once the report has been handled, out of the framework's reading of its events.
        if (!posted)
            juce::MessageManager::callAsync([] { focus_after_focus_in(); });
    }
}

void KV::FocusOwner::window_took_focus(juce::Component& window)
{
    auto* const peer = window.getPeer();
    if (peer == nullptr || juce::Component::getCurrentlyFocusedComponent() != &window)
        return;
    // The window is getting the keyboard: the focus is decided once that report has been handled.
    if (layer().focus_owner.focus_in_window != 0 && layer().focus_owner.focus_in_window == X::window_of(*peer))
        return;
    if (auto* const field = remembered_field(window))
        move_focus(*field, name_of(peer) + " has the focus itself: it goes to the field it had");
}

bool KV::FocusOwner::move_to(juce::Component& field, const juce::String& why)
{
    // A field being typed in takes the focus in its open editor, where the typing goes on.
    if (auto* const label = dynamic_cast<juce::Label*>(&field))
        if (auto* const editor = label->getCurrentTextEditor())
            return move_to(*editor, why);
    auto* const peer = field.getPeer();
    if (peer == nullptr)
        return false;
    const Window window = X::window_of(*peer);
    if (!field.isShowing())
    {
        // Shown but for its window, which is minimised or on another desktop: the field takes the
        // focus when its window gets the keyboard back.
        if (KV::shown_but_for_its_window(field))
        {
            KV_LOG_TRACE << why << ": the focus goes there once " << name_of(peer) << " is shown again";
            keyboard_layer::wait_for_keyboard(field);
        }
        return false;
    }
    // The user has turned to another window of the program since the program last asked the keyboard
    // for this one: the keyboard stays there, and the field takes the focus when its window has it
    // again.
    if (layer().policy.asked_keyboard_for != window && keyboard_layer::keyboard_with_another_window(peer->getComponent()))
    {
        KV_LOG_TRACE << why << ": the focus goes there once " << name_of(peer)
                     << " has the keyboard again (another of the program's windows has it)";
        keyboard_layer::wait_for_keyboard(field);
        return false;
    }
    // The decision for the window getting the keyboard, still to come, keeps this choice.
    if (layer().focus_owner.focus_in_window == window)
        keyboard_layer::record_of(peer->getComponent()).chosen_at_report = &field;
    const auto refused_before = layer().policy.refusals;
    move_focus(field, why + ": the focus goes there");
    auto* const now = juce::Component::getCurrentlyFocusedComponent();
    if (now != nullptr && (now == &field || field.isParentOf(now)))
    {
        // The memory learns of the move to a field now, not only from the framework's report, which
        // comes later.
        if (layer().focus_owner.memory != nullptr && now != now->getTopLevelComponent())
            remember(*now);
        if (auto* const record = keyboard_layer::find_record(&peer->getComponent()))
            record->waiting = nullptr;
        return true;
    }
    // The window was kept from the keyboard (another program has it), or is only getting it (a window
    // just shown, which the window manager has not handed the keyboard yet): nothing is taken from
    // anyone, and the field takes the focus when its window gets the keyboard.
    if (layer().policy.refusals != refused_before || !peer->isFocused())
    {
        KV_LOG_TRACE << why << ": the focus goes there once " << name_of(peer) << " has the keyboard again ("
                     << kept_from_keyboard(window) << ")";
        keyboard_layer::wait_for_keyboard(field);
    }
    return false;
}

bool KV::shown_but_for_its_window(const juce::Component& field)
{
    for (const juce::Component* c = &field; c != nullptr; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return field.getTopLevelComponent()->isOnDesktop();
}

