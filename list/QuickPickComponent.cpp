/*
 * Fills a row of buttons with recent customers from the order history and copies a picked name
 * into the list's search field. Construction and size changes start a one-shot timer whose
 * callback rebuilds the row; the mode button rebuilds it at once. Mode and day range are members
 * that the rebuilding itself may change while it looks for a non-empty result. Clicks and CTRL +
 * digit meet in buttonClicked, where the button's tooltip supplies the full name.
 */
#include "QuickPickComponent.h"

#include "KVConfig.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "ListComponent.h"
#include "QuickPickRules.h"

namespace
{
    constexpr const char* mode_key = "ListWndQuickPickMode";
    constexpr int refresh_delay = 500;
    constexpr unsigned first_range_days = 7;
    constexpr unsigned range_step_days = 7;
    /// Ranges up to this many days are widened once more before the mode changes.
    constexpr unsigned widened_up_to_days = 20;
}

/// The search field's editor takes the keys typed while it is open before anyone else, and would
/// write the digit of a CTRL + digit into the field: this hands every editor it opens the quick
/// picks as key listener, which sees the keys first.
class KV::QuickPickComponent::EditorKeys : public juce::Label::Listener
{
public:
    EditorKeys(QuickPickComponent& picks, juce::Label& field) : picks(picks), field(field)
    {
        field.addListener(this);
        // An editor that is already open sends no further editorShown, so it is registered here;
        // later ones are registered in editorShown.
        if (auto* editor = field.getCurrentTextEditor())
            editor->addKeyListener(&picks);
    }
    ~EditorKeys() override
    {
        field.removeListener(this);
        // An editor still open would otherwise keep a pointer to the quick picks after they are
        // gone.
        if (auto* editor = field.getCurrentTextEditor())
            editor->removeKeyListener(&picks);
    }

    void labelTextChanged(juce::Label*) override {}
    void editorShown(juce::Label*, juce::TextEditor& editor) override { editor.addKeyListener(&picks); }

private:
    QuickPickComponent& picks;
    juce::Label& field;
};

KV::QuickPickComponent::QuickPickComponent(ListComponent& owner, const std::string& database)
    : juce::Component("quick picks"), owner(owner), db(database, "list window quick picks")
{
    // The value passes through the rule for requests, so a stored 0 would move on from the initial
    // mode 1 to mode 2.
    set_mode(config->get_int(mode_key, quick_pick_mine));
    mode_button.setTooltip("Click to switch between recently used customers.\n\nM = customers I've used.\n"
                           "O = customers that others have used.\nB = customers that have had barcode scans.");
    mode_button.addListener(this);
    for (auto& button : customer_buttons)
    {
        button.setVisible(false);
        button.addListener(this);
    }
    owner.addKeyListener(this);
    editor_keys = std::make_unique<EditorKeys>(*this, owner.get_search_field());
    startTimer(refresh_delay);
}

KV::QuickPickComponent::~QuickPickComponent()
{
    // Undoes the constructor's registrations while all members still exist; the owner lives on and
    // must not keep a pointer to this object.
    stopTimer();
    config->set_int(mode_key, mode);
    editor_keys.reset();
    owner.removeKeyListener(this);
    mode_button.removeListener(this);
    for (auto& button : customer_buttons)
        button.removeListener(this);
}

void KV::QuickPickComponent::set_mode(int requested)
{
    mode = quick_pick_mode_after(mode, requested);
    mode_button.setButtonText(quick_pick_mode_text(mode));
}

void KV::QuickPickComponent::refresh()
{
    // Clearing comes before the query, so an early return or an exception leaves no old customer
    // on show. The emptied tooltip also makes a button without a customer do nothing when CTRL +
    // digit triggers it.
    for (auto& button : customer_buttons)
    {
        removeChildComponent(&button);
        button.setVisible(false);
        button.setTooltip({});
    }
    const int fit = quick_pick_button_count(getWidth());
    if (fit == 0)
    {
        removeChildComponent(&mode_button);
        return;
    }

    const auto user = get_user_and_host();
    const auto quote = [this](const std::string& text) { return db.quote(text); };
    pqxx::result found;
    // Ends with the first non-empty result. An empty one widens 7 days to 14 and 14 to 21; as 21
    // exceeds the limit of 20, the next mode then starts again at 7. Mode 3 has no successor here,
    // so the loop cannot go round the modes for ever.
    for (;;)
    {
        KV_LOG_INFO << quick_pick_query_log(mode, user);
        found = db.exec(quick_pick_query(mode, range_days, fit, user, quote), "");
        if (!found.empty())
            break;
        if (range_days <= widened_up_to_days)
        {
            range_days += range_step_days;
            KV_LOG_INFO << "no orders found, increasing the range to " << range_days << " days";
            continue;
        }
        if (mode == quick_pick_barcodes)
            return;
        // The new mode stays in force after this refresh and is the one the destructor stores.
        set_mode(0);
        KV_LOG_INFO << "no orders found, switching to mode " << mode;
        range_days = first_range_days;
    }

    addAndMakeVisible(mode_button);
    juce::RelativeRectangle(quick_pick_mode_position()).applyToComponent(mode_button);
    // Counts filled buttons, not rows, so a skipped row leaves no gap. It stays inside the array
    // because the query returns at most `fit` rows, which is at most 10.
    int index = 0;
    for (const auto& row : found)
    {
        // History of orders without a customer names nobody to pick.
        if (row[0].is_null())
            continue;
        const auto id = row[0].as<std::uint32_t>();
        // An id the cache does not know gives an empty name: the button appears blank and clicking
        // it changes nothing.
        const auto customer = customers.find(id);
        const std::string full_name = customer == customers.end() ? "" : customer->second.name;
        auto& button = customer_buttons[static_cast<std::size_t>(index)];
        button.setButtonText(juce::String::fromUTF8(quick_pick_button_text(full_name).c_str()));
        button.setTooltip(juce::String::fromUTF8(full_name.c_str()));
        juce::RelativeRectangle(quick_pick_button_position(index)).applyToComponent(button);
        addAndMakeVisible(button);
        ++index;
    }
}

void KV::QuickPickComponent::parentSizeChanged()
{
    // Starting a running timer restarts its interval, so a series of size changes leads to one
    // query after the last of them.
    startTimer(refresh_delay);
}

void KV::QuickPickComponent::timerCallback()
{
    // A JUCE timer repeats until stopped; stopping it first keeps it to one refresh, even when
    // refresh throws.
    stopTimer();
    refresh();
}

void KV::QuickPickComponent::buttonClicked(juce::Button* button)
{
    if (button == &mode_button)
    {
        set_mode(0);
        refresh();
        return;
    }
    // The button's text may be shortened, so the name comes from the tooltip.
    const auto name = button->getTooltip();
    if (name.isNotEmpty())
        owner.get_search_field().setText(name, juce::sendNotification);
}

bool KV::QuickPickComponent::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    const int code = key.getKeyCode();
    if (!key.getModifiers().isCtrlDown() || code < '0' || code > '9')
        return false;
    // Maps '1' to index 0, '9' to index 8 and '0' to index 9, following the digits' order on the
    // keyboard.
    const int index = code == '0' ? quick_pick_button_limit - 1 : code - '1';
    customer_buttons[static_cast<std::size_t>(index)].triggerClick();
    return true;
}
