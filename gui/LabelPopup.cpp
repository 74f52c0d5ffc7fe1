/*
 * Shows one row of a lookup table as a label and changes it through a pop-up menu. The constructor
 * reads the rows once; after that show_popup_menu builds a menu, open_menu shows it, and
 * menu_closed passes the answer to set_id and to the linked image picker. current_id follows the
 * choice while saved_id waits for commit, and textWasChanged turns the difference between them
 * into the glow. The free functions at the end decide which keys open a menu and on which item it
 * starts, for the date picker as well.
 */
#include "LabelPopup.h"

#include "ImagePopup.h"
#include "KVDatabaseAccess.h"
#include "KVLogging.h"
#include "KVLookAndFeel.h"
#include "VtlException.h"

namespace KV
{
    LabelPopup::LabelPopup(std::uint64_t initial_id, const std::string& table, bool allow_none)
        : juce::Label(juce::String(), juce::String()),
          saved_id(initial_id),
          current_id(initial_id),
          allow_none(allow_none)
    {
        setEditable(false, false);
        setWantsKeyboardFocus(true);

        const auto rows = database_access->exec("SELECT id, name FROM kelvane." + table + " ORDER BY name", "get labels");
        for (const auto& row : rows)
        {
            const auto id = row["id"].as<std::uint64_t>();
            names[id] = row["name"].as<std::string>();
            ids.push_back(id);
        }

        if (initial_id >= 2 && names.count(initial_id) == 0)
        {
            Vtl::Exception e(VTL_HERE,
                             "Cannot create a label using ID #" + std::to_string(initial_id) + " since database table \""
                                 + table + "\" does not contain that ID.");
            log_and_show_exception(&e, __FILE__, __LINE__);
            // Cleared before the throw, which copies the exception.
            e.needs_reporting = false;
            throw e;
        }

        addKeyListener(this);
        setColour(juce::Label::outlineColourId, juce::Colours::black);
        // A virtual call in a constructor runs this class's own version, so an override in a
        // derived picker is not reached here.
        set_id(initial_id);
    }

    LabelPopup::~LabelPopup()
    {
        removeKeyListener(this);
        setComponentEffect(nullptr);
    }

    void LabelPopup::show_popup_menu(MenuStart start)
    {
        if (!isEnabled())
            return;

        // Reset on each opening, so that sizes set by an earlier build do not linger. The options
        // are made after the build in order to pick up what it set.
        menu_minimum_width = 0;
        menu_maximum_columns = 0;
        menu_item_height = 0;
        const auto menu = build_popup_menu();
        const auto options =
            picker_menu_options(*this, menu, start, menu_minimum_width, menu_maximum_columns, menu_item_height);
        // The label may be deleted while the menu is open; the pointer then turns null and the
        // answer is dropped.
        juce::Component::SafePointer<LabelPopup> self(this);
        open_menu(menu, options, [self](int result) {
            if (auto* label = self.getComponent())
                label->menu_closed(result);
        });
    }

    juce::PopupMenu LabelPopup::build_popup_menu()
    {
        juce::PopupMenu menu;
        if (allow_none)
            menu.addItem(none_item_id, "<none>", true, current_id < 2 && names.count(current_id) == 0);
        // Goes through ids because names is ordered by id, not by name.
        for (const auto id : ids)
            menu.addItem(static_cast<int>(id), names[id], true, id == current_id);
        return menu;
    }

    void LabelPopup::set_id(std::uint64_t id)
    {
        // Set before the text, since listeners and textWasChanged run inside setText and read the
        // new id.
        current_id = id;
        const auto it = names.find(id);
        const juce::String text = it == names.end() ? juce::String("<none>") : juce::String(it->second);
        // A label calls its listeners before setText returns, whatever notification it is given.
        setText(text, juce::sendNotificationAsync);
    }

    void LabelPopup::commit()
    {
        if (current_id == saved_id)
            return;
        saved_id = current_id;
        set_id(current_id);
        // The text is the same as before, so setText does not trigger this by itself and the
        // change glow would stay.
        textWasChanged();
    }

    // menu_closed calls through this pointer, so the image picker has to outlive the pairing or be
    // unlinked first.
    void LabelPopup::link_image_popup(ImagePopup* image)
    {
        image_popup = image;
        if (image_popup != nullptr)
            image_popup->set_label_popup(this);
    }

    void LabelPopup::mouseDown(const juce::MouseEvent&)
    {
        show_popup_menu();
    }

    void LabelPopup::focusGained(FocusChangeType)
    {
        // A component has one effect at a time, so the focus glow hides the change glow until
        // focusLost works out the appearance again.
        setComponentEffect(&glow_focus);
    }

    void LabelPopup::focusLost(FocusChangeType)
    {
        textWasChanged();
    }

    void LabelPopup::textWasChanged()
    {
        if (current_id != saved_id)
        {
            removeColour(juce::Label::textColourId);
            setComponentEffect(&glow_changed);
        }
        else
        {
            setComponentEffect(nullptr);
        }

        if (getText().isEmpty())
            removeColour(juce::Label::backgroundColourId);
        else
            setColour(juce::Label::backgroundColourId, juce::Colours::white.withAlpha(0.5f));
    }

    bool LabelPopup::keyPressed(const juce::KeyPress& key, juce::Component* origin)
    {
        if (origin != this || !isEnabled())
            return false;
        if (!opens_picker_menu(key))
            return false;
        show_popup_menu(picker_menu_start(key));
        return true;
    }

    bool opens_picker_menu(const juce::KeyPress& key)
    {
        return key == juce::KeyPress::returnKey || key == juce::KeyPress::spaceKey
               || key == juce::KeyPress::downKey;
    }

    MenuStart picker_menu_start(const juce::KeyPress& key)
    {
        return key == juce::KeyPress::downKey ? MenuStart::next : MenuStart::current;
    }

    // With enabled items 5, 7 and 9 and 7 ticked, current gives 7 and next gives 9; with 9 ticked
    // both give 9.
    int picker_menu_start_item(const juce::PopupMenu& menu, MenuStart start)
    {
        // Section headers and separators have the id 0 and are never chosen.
        std::vector<int> items;
        int ticked = -1;
        // The iterator does not enter submenus, and entries added by addSubMenu without a result
        // id have the id 0, so a menu made up of such submenus yields 0.
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.itemID == 0 || !item.isEnabled)
                continue;
            // Taken before the push, the size is the index this item is about to get; a second
            // ticked item is ignored.
            if (item.isTicked && ticked < 0)
                ticked = static_cast<int>(items.size());
            items.push_back(item.itemID);
        }
        if (items.empty())
            return 0;
        if (ticked < 0)
            return items.front();
        if (start == MenuStart::next && ticked + 1 < static_cast<int>(items.size()))
            ++ticked;
        return items[static_cast<std::size_t>(ticked)];
    }

    juce::PopupMenu::Options picker_menu_options(juce::Component& picker, const juce::PopupMenu& menu,
                                                 MenuStart start, int minimum_width, int maximum_columns,
                                                 int item_height)
    {
        // Without an item to start on, the menu would put the first item under the keyboard.
        const int first = picker_menu_start_item(menu, start);
        return juce::PopupMenu::Options()
            .withTargetComponent(&picker)
            .withMinimumWidth(minimum_width)
            .withMaximumNumColumns(maximum_columns)
            .withStandardItemHeight(item_height)
            .withItemThatMustBeVisible(first)
            .withInitiallySelectedItem(first);
    }

    void LabelPopup::open_menu(juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                               std::function<void(int)> chosen)
    {
        menu.showMenuAsync(options, std::move(chosen));
    }

    void LabelPopup::menu_closed(int result)
    {
        if (result == 0)
            return;
        set_id(result == none_item_id ? 0 : static_cast<std::uint64_t>(result));
        if (image_popup != nullptr)
            image_popup->set_id(current_id);
    }
}
