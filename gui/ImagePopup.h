#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "LabelPopup.h"

namespace KV
{
    class LabelPopup;

    /// "SELECT id, name FROM kelvane.<table> WHERE type='<type>' ORDER BY name", the type's quotes
    /// doubled so that it stays one SQL literal whatever it holds.
    std::string profile_names_sql(const std::string& table, const std::string& type);

    /// An image button that shows the full-size picture of one profile and lets the user choose
    /// another profile of the same type from a menu of names with thumbnails (opened by a mouse press,
    /// Return, space or cursor-down). It keeps no saved id and shows no change glow: the linked
    /// LabelPopup carries those and the value the tab saves. After a choice its click listeners are
    /// told (asynchronously), so that the tab can mark itself modified. Message thread only.
    class ImagePopup : public juce::ImageButton, public juce::KeyListener
    {
    public:
        /// Reads "SELECT id, name FROM kelvane.<table> WHERE type='<type>' ORDER BY name" through
        /// KV::database_access and takes each profile's thumbnail from the profile cache, then shows
        /// `initial_id`, which need not be one of the rows. `table` is spliced into the statement as it
        /// is and must be a constant of the program. A failing statement is thrown as the database
        /// layer reported it.
        ImagePopup(std::uint64_t initial_id, const std::string& table, const std::string& type, bool allow_none);
        ~ImagePopup() override;

        /// Opens the menu unless the component holding the picker is disabled; a choice becomes the
        /// current id (0 for "<none>") of this picker and of the linked label. Returns at once: the
        /// choice arrives when the menu closes.
        virtual void show_popup_menu(MenuStart start = MenuStart::current);
        /// "<none>" first when allowed, then every profile of the type in name order with its
        /// thumbnail, in 42-pixel rows; the current entry ticked and slate blue, the others black.
        virtual juce::PopupMenu build_popup_menu();

        /// Makes `id` the current id and shows that profile's picture from the profile cache (no
        /// picture when the cache has no such profile).
        virtual void set_id(std::uint64_t id);
        /// The linked label picker (not owned); set by LabelPopup::link_image_popup.
        virtual void set_label_popup(LabelPopup* label);

        std::uint64_t get_current_id() const { return current_id; }

        void mouseDown(const juce::MouseEvent& e) override;
        void focusGained(FocusChangeType cause) override;
        void focusLost(FocusChangeType cause) override;
        /// Return, space and cursor-down on this picker open the menu.
        bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
        using juce::ImageButton::keyPressed;

    protected:
        /// Shows `menu` attached to the button and calls `chosen` with the chosen item id once it
        /// closes (0 when it was dismissed). Tests replace it to answer in the user's place.
        virtual void open_menu(juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                               std::function<void(int)> chosen);

        std::uint64_t current_id = 0;
        /// Profile id to name, read at construction.
        std::map<std::uint64_t, std::string> names;
        /// Profile id to its 36-pixel thumbnail (a null image when the cache has none).
        std::map<std::uint64_t, juce::Image> thumbnails;
        /// The profile ids in name order.
        std::vector<std::uint64_t> ids;
        int menu_minimum_width = 0;
        int menu_maximum_columns = 0;
        int menu_item_height = 0;
        bool allow_none = false;
        LabelPopup* label_popup = nullptr;

    private:
        void menu_closed(int result);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ImagePopup)
    };
}
