/*
 * A picture button doubles as a picker: construction queries the profiles of one type and fills
 * the names, thumbnails and name order that later menus are built from. A mouse press or an
 * opening key leads to show_popup_menu, which builds the menu and opens it without waiting. The
 * result comes back through menu_closed, which sets the id here and in the linked label before it
 * triggers the button's click. The full-size picture is looked up in the shared profile cache at
 * each change of id.
 */
#include "ImagePopup.h"

#include "KVDatabaseAccess.h"
#include "KVLookAndFeel.h"
#include "KVLookupCaches.h"
#include "LabelPopup.h"
#include "KVPictures.h"

namespace KV
{
    namespace
    {
        /// The picture of a profile from the profile cache; a null image when there is none.
        juce::Image cached_picture(std::uint64_t id, bool thumbnail)
        {
            const auto it = profiles.find(id);
            if (it == profiles.end())
                return {};
            return thumbnail ? it->second.thumb_36 : it->second.image;
        }
    }

    std::string profile_names_sql(const std::string& table, const std::string& type)
    {
        std::string literal;
        for (const char c : type)
        {
            // A quote is written twice, which SQL reads as one quote inside a literal: the type
            // a'b gives 'a''b'. Left single, it would end the literal early.
            literal += c;
            if (c == '\'')
                literal += c;
        }
        return "SELECT id, name FROM kelvane." + table + " WHERE type='" + literal + "' ORDER BY name";
    }

    ImagePopup::ImagePopup(std::uint64_t initial_id, const std::string& table, const std::string& type,
                           bool allow_none)
        : juce::ImageButton(juce::String()),
          current_id(initial_id),
          allow_none(allow_none)
    {
        const auto rows = database_access->exec(profile_names_sql(table, type), "get " + type + " images");
        for (const auto& row : rows)
        {
            const auto id = row["id"].as<std::uint64_t>();
            names[id] = row["name"].as<std::string>();
            thumbnails[id] = cached_picture(id, true);
            // Both maps sort by id, so this vector alone keeps the ORDER BY name sequence that the
            // menu shows.
            ids.push_back(id);
        }

        set_id(current_id);
        setWantsKeyboardFocus(true);
        addKeyListener(this);
    }

    ImagePopup::~ImagePopup()
    {
        removeKeyListener(this);
        setComponentEffect(nullptr);
    }

    void ImagePopup::show_popup_menu(MenuStart start)
    {
        const auto* holder = getParentComponent();
        if (holder != nullptr && !holder->isEnabled())
            return;

        // The menu must be built before the options are made, because build_popup_menu sets the
        // menu_item_height that they take.
        const auto menu = build_popup_menu();
        const auto options =
            picker_menu_options(*this, menu, start, menu_minimum_width, menu_maximum_columns, menu_item_height);
        // The menu closes after this method has returned, and the picker may be gone by then; the
        // safe pointer then yields null and the result is dropped.
        juce::Component::SafePointer<ImagePopup> self(this);
        open_menu(menu, options, [self](int result) {
            if (auto* picker = self.getComponent())
                picker->menu_closed(result);
        });
    }

    juce::PopupMenu ImagePopup::build_popup_menu()
    {
        menu_item_height = 42;
        const auto current_colour = juce::Colours::slateblue.darker(0.4f);
        const auto other_colour = juce::Colours::black;

        juce::PopupMenu menu;
        if (allow_none)
        {
            // Ids 0 and 1 count as no choice unless a profile row has that id; with a row of id 1
            // current, that row is ticked instead of the none entry.
            const bool none = current_id < 2 && names.count(current_id) == 0;
            menu.addColouredItem(LabelPopup::none_item_id, "<none>", none ? current_colour : other_colour, true, none,
                                 juce::Image());
        }
        for (const auto id : ids)
        {
            const bool current = id == current_id;
            menu.addColouredItem(static_cast<int>(id), names[id], current ? current_colour : other_colour, true,
                                 current, thumbnails[id]);
        }
        return menu;
    }

    void ImagePopup::set_id(std::uint64_t id)
    {
        current_id = id;
        const auto picture = cached_picture(id, false);
        // The button keeps its size and the picture is scaled into it in proportion. Only the
        // pressed state gets a tint, and pixels with less than a tenth of full opacity do not take
        // the mouse.
        setImages(false, true, true,
                  picture, 1.0f, juce::Colours::transparentBlack,
                  picture, 1.0f, juce::Colours::transparentBlack,
                  picture, 1.0f, get_logo_corner_colour().withAlpha(0.6f),
                  0.1f);
    }

    void ImagePopup::set_label_popup(LabelPopup* label)
    {
        label_popup = label;
    }

    void ImagePopup::mouseDown(const juce::MouseEvent&)
    {
        show_popup_menu();
    }

    void ImagePopup::focusGained(FocusChangeType cause)
    {
        juce::ImageButton::focusGained(cause);
        setComponentEffect(&glow_focus);
    }

    void ImagePopup::focusLost(FocusChangeType cause)
    {
        juce::ImageButton::focusLost(cause);
        setComponentEffect(nullptr);
    }

    bool ImagePopup::keyPressed(const juce::KeyPress& key, juce::Component* origin)
    {
        if (origin != this)
            return false;
        if (!opens_picker_menu(key))
            return false;
        show_popup_menu(picker_menu_start(key));
        return true;
    }

    void ImagePopup::open_menu(juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                               std::function<void(int)> chosen)
    {
        menu.showMenuAsync(options, std::move(chosen));
    }

    void ImagePopup::menu_closed(int result)
    {
        if (result == 0)
            return;
        const std::uint64_t chosen = result == LabelPopup::none_item_id ? 0 : static_cast<std::uint64_t>(result);
        set_id(chosen);
        if (label_popup != nullptr)
            label_popup->set_id(chosen);
        triggerClick();
    }
}
