// The focus owner's one record of each of the program's windows (the field the focus last had there,
// the field the program chose while the window was kept from the keyboard, the field it had when the
// window's report of getting the keyboard came, the fields lent to call-outs and boxes with the typing
// in them), kept in the layer's state, and its decisions for boxes, call-outs, pages and fields; its
// moves under the keyboard layer's rules (move_to, window_took_focus) and its decision for a window
// getting the keyboard are in KVXFocusDecisions.cpp.
// The framework's table of Xlib functions comes with its X headers: asked for before its header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "KVXKeyboard.h"

#include <algorithm>

// Xlib's macros clash with the framework's names: it comes last.
#include "KVXKeyboardLayer.h"

namespace
{
    using KV::keyboard_layer::WindowRecord;
    using Chain = std::vector<juce::WeakReference<juce::Component>>;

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
    Chain chain_of(juce::Component* field, bool with_window)
    {
        Chain chain;
        for (auto* c = field; c != nullptr && (with_window || c->getParentComponent() != nullptr);
             c = c->getParentComponent())
            chain.emplace_back(c);
        return chain;
    }

    /// The label whose open editor `c` is; null when it is none.
    juce::Label* label_of_editor(juce::Component* c)
    {
        auto* const editor = dynamic_cast<juce::TextEditor*>(c);
        auto* const label = editor != nullptr ? dynamic_cast<juce::Label*>(editor->getParentComponent()) : nullptr;
        return label != nullptr && label->getCurrentTextEditor() == editor ? label : nullptr;
    }

    /// The first component of `chain` that shows and takes the focus, not the window itself while
    /// the first field of a component of the chain that still shows can take it; null when none.
    juce::Component* showing_field(const Chain& chain)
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

    bool closed(const WindowRecord& record)
    {
        return record.window == nullptr || !record.window->isVisible()
               || !record.window->getTopLevelComponent()->isOnDesktop();
    }

    /// The record whose window's field had the focus last; null when none has a field.
    WindowRecord* last_place()
    {
        auto& windows = state().windows;
        for (auto record = windows.rbegin(); record != windows.rend(); ++record)
            if (!record->chain.empty())
                return &*record;
        return nullptr;
    }

    /// The owner forgets the field of `record`'s window; a record left with nothing to keep goes (the
    /// records after it move up one).
    void forget_place(WindowRecord& record)
    {
        record.chain.clear();
        record.label_editor = false;
        if (record.lent.empty() && record.waiting == nullptr && record.chosen_at_report == nullptr)
        {
            auto& windows = state().windows;
            windows.erase(windows.begin() + (&record - windows.data()));
        }
    }

    /// Every window's field forgotten (a focus owner begins or ends): what waits for the keyboard and
    /// what is lent stays.
    void forget_places()
    {
        for (std::size_t i = state().windows.size(); i-- > 0;)
            if (!state().windows[i].chain.empty())
                forget_place(state().windows[i]);
    }

    const KV::keyboard_layer::LayerState::FocusOwnerState::Loan* loan_of(const juce::Component* window, unsigned long id)
    {
        auto* const record = KV::keyboard_layer::find_record(window);
        if (record == nullptr)
            return nullptr;
        for (const auto& loan : record->lent)
            if (loan.id == id)
                return &loan;
        return nullptr;
    }
}

namespace KV::keyboard_layer
{
    WindowRecord& record_of(juce::Component& window)
    {
        if (auto* const known = find_record(&window))
            return *known;
        auto& windows = state().windows;
        // Dead windows' records go as a new one comes.
        windows.erase(std::remove_if(windows.begin(), windows.end(),
                                     [](const WindowRecord& record) { return record.window == nullptr; }),
                      windows.end());
        WindowRecord record;
        record.window = &window;
        record.top_level_window = dynamic_cast<juce::TopLevelWindow*>(&window) != nullptr;
        return *windows.insert(windows.begin(), std::move(record));
    }

    WindowRecord* find_record(const juce::Component* window)
    {
        if (window == nullptr)
            return nullptr;
        for (auto& record : state().windows)
            if (record.window.getComponent() == window)
                return &record;
        return nullptr;
    }

    void wait_for_keyboard(juce::Component& field)
    {
        for (auto& record : state().windows)
            record.waiting = nullptr;
        if (auto* const window = field.getTopLevelComponent())
            record_of(*window).waiting = &field;
    }
}

KV::EditorState KV::EditorState::of(juce::TextEditor& editor)
{
    return {editor.getText(), editor.getCaretPosition(), editor.getHighlightedRegion()};
}

void KV::EditorState::restore(juce::TextEditor& editor) const
{
    editor.setText(text, false);
    if (selection.isEmpty())
        editor.setCaretPosition(caret);
    else
        editor.setHighlightedRegion(selection);
}

KV::FocusOwner::FocusOwner()
{
    juce::Desktop::getInstance().addFocusChangeListener(this);
    juce::Desktop::getInstance().addGlobalMouseListener(this);
    forget_places();
    state().memory = this;
}

KV::FocusOwner::~FocusOwner()
{
    if (state().memory == this)
    {
        state().memory = nullptr;
        forget_places();
    }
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
    const auto* record = state().memory != nullptr ? keyboard_layer::find_record(&window) : nullptr;
    return record != nullptr ? showing_field(record->chain) : nullptr;
}

juce::Component* KV::FocusOwner::window_to_go_back_to()
{
    auto* const modal = juce::Component::getCurrentlyModalComponent();
    if (modal != nullptr && modal->isShowing())
        return modal->getTopLevelComponent();
    if (state().memory == nullptr)
        return nullptr;
    const auto& windows = state().windows;
    for (auto record = windows.rbegin(); record != windows.rend(); ++record)
        if (!record->chain.empty() && !closed(*record) && record->window->isShowing())
            return record->window.getComponent();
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
    // field was stays known, as the last place.
    if (focused == window)
        if (auto* known = keyboard_layer::find_record(window); known != nullptr && showing_field(known->chain) != nullptr)
        {
            auto& windows = state().windows;
            const auto at = windows.begin() + (known - windows.data());
            std::rotate(at, at + 1, windows.end());
            window_took_focus(*window);
            return;
        }
    remember(*focused);
}

void KV::FocusOwner::remember(juce::Component& focused)
{
    auto* const window = focused.getTopLevelComponent();
    auto& record = keyboard_layer::record_of(*window);
    record.chain = chain_of(&focused, true);
    record.label_editor = label_of_editor(&focused) != nullptr;
    auto& windows = state().windows;
    const auto at = windows.begin() + (&record - windows.data());
    std::rotate(at, at + 1, windows.end());
}

void KV::FocusOwner::note_focus_now()
{
    auto* const focused = juce::Component::getCurrentlyFocusedComponent();
    if (state().memory == nullptr || focused == nullptr || focused == focused->getTopLevelComponent())
        return;
    if (const auto* last = last_place(); last != nullptr && last->chain.front() == focused)
        return;
    remember(*focused);
}

void KV::FocusOwner::keep_field_of_closed_editor()
{
    // The framework's own text boxes (a slider's, a plain label) close their editor on Return or
    // Escape, and the closing editor gives the focus away to nothing, where TAB and the window's keys
    // do nothing: the text box keeps it, as the program's own fields do. A click elsewhere has put
    // the focus where it landed by now; a box or window closed with the editor is give_back's.
    const auto* last = last_place();
    if (last == nullptr || !last->label_editor || last->chain.size() < 2 || last->chain.front() != nullptr)
        return;
    auto* const label = dynamic_cast<juce::Label*>(last->chain[1].get());
    if (label == nullptr || label->getCurrentTextEditor() != nullptr || !label->getWantsKeyboardFocus()
        || !usable(*label))
        return;
    take_if_left(*label, "the editor of \"" + label->getName() + "\" has closed: the text box keeps the focus");
}

void KV::FocusOwner::give_back()
{
    // Only when the window that had the focus last has closed: a field that lets go of the focus in a
    // window that still shows, or a window left for another program's, is no matter of ours. Whether
    // the focus stays on nothing is seen once the messages that came with the change have been
    // handled: a window that is being put together lets go of it for a moment.
    const auto* last = last_place();
    if (last == nullptr || !last->top_level_window || !closed(*last))
        return;
    juce::MessageManager::callAsync([alive = std::weak_ptr<bool>(alive), this] {
        if (!alive.expired())
            hand_back();
    });
}

void KV::FocusOwner::hand_back()
{
    auto* last = last_place();
    if (juce::Component::getCurrentlyFocusedComponent() != nullptr || last == nullptr || !closed(*last))
        return;
    const auto name = last->window != nullptr ? last->window->getName() : juce::String();
    forget_place(*last);
    for (std::size_t i = state().windows.size(); i-- > 0;)
        if (!state().windows[i].chain.empty() && closed(state().windows[i]))
            forget_place(state().windows[i]);
    // A box or window still open in front takes the focus; else the window that had it before.
    auto* modal = juce::Component::getCurrentlyModalComponent();
    const WindowRecord* target = nullptr;
    const auto& windows = state().windows;
    for (auto record = windows.rbegin(); record != windows.rend() && target == nullptr; ++record)
        if (!record->chain.empty() && (modal == nullptr || record->window.getComponent() == modal->getTopLevelComponent()))
            target = &*record;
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
{
    auto* const lent = field != nullptr ? field : juce::Component::getCurrentlyFocusedComponent();
    if (lent == nullptr)
        return;
    keyboard_layer::LayerState::FocusOwnerState::Loan loan;
    loan.id = id = ++state().last_loan;
    loan.chain = chain_of(lent, false);
    loan.clicks = state().clicks_heard;
    if (auto* const label = label_of_editor(lent))
        loan.editor = EditorState::of(*label->getCurrentTextEditor());
    window = lent->getTopLevelComponent();
    keyboard_layer::record_of(*window).lent.push_back(std::move(loan));
}

KV::FocusOwner::Lent::~Lent()
{
    if (auto* const record = keyboard_layer::find_record(window.getComponent()))
    {
        auto& lent = record->lent;
        lent.erase(std::remove_if(lent.begin(), lent.end(), [this](const auto& loan) { return loan.id == id; }),
                   lent.end());
    }
}

void KV::FocusOwner::Lent::give_back(bool always) const
{
    const auto* loan = loan_of(window.getComponent(), id);
    if (loan == nullptr)
        return;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const bool lost = focused == nullptr || !focused->isShowing() || focused == focused->getTopLevelComponent();
    // A click outside the call-out closes it and goes on to what it landed on: the user's choice.
    if (!lost && (!always || focus_clicked_since(loan->clicks)))
        return;
    auto* field = showing_field(loan->chain);
    if (field == nullptr || field == focused)
        return;
    // The user may have gone on in another window of the program meanwhile: move_to leaves the
    // keyboard there, and the field takes the focus when its window gets the keyboard back.
    move_to(*field, "a call-out has closed");
}

bool KV::FocusOwner::Lent::resume(const juce::String& why) const
{
    const auto* loan = loan_of(window.getComponent(), id);
    if (loan == nullptr || !loan->editor || loan->chain.size() < 2)
        return false;
    auto* const field = dynamic_cast<juce::Label*>(loan->chain[1].get());
    if (field == nullptr || !field->isShowing() || !field->isEnabled())
        return false;
    field->showEditor();
    auto* const editor = field->getCurrentTextEditor();
    if (editor == nullptr)
        return false;
    loan->editor->restore(*editor);
    return move_to(*field, why + ": the typing goes on in \"" + field->getComponentID() + "\"");
}
