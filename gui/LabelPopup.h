#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace KV
{
    class ImagePopup;

    /// Where a picker's menu opens: on the current item (opened by the mouse, Return or space), or on
    /// the item after it (opened by cursor-down, which moves from the current item as in every
    /// drop-down list).
    enum class MenuStart
    {
        current,
        next
    };

    /// A label that shows the name of one row of a lookup table and lets the user choose another row
    /// from a pop-up menu (opened by a mouse press, Return, space or cursor-down). It keeps the saved
    /// id beside the current one and glows green while they differ; the owning tab reads the current
    /// id when it saves and calls commit after the save. Ids 0 and 1 stand for "no row" unless the
    /// table has a row with that id. Message thread only.
    ///
    /// Derived pickers replace only build_popup_menu. A picker may be linked with an ImagePopup that
    /// shows the same row as a picture, so that a choice in either shows in both.
    class LabelPopup : public juce::Label, public juce::KeyListener
    {
    public:
        /// The menu item id of "<none>". No row can have it (row ids are positive), so every row,
        /// the one with id 1 included, can be chosen.
        static constexpr int none_item_id = -1;

        /// Reads "SELECT id, name FROM kelvane.<table> ORDER BY name" through KV::database_access and
        /// shows `initial_id`. `table` is spliced into the statement as it is, so it may carry a
        /// condition ("moulding WHERE onlay=TRUE"); it must be a constant of the program, never a
        /// text a user typed. An initial id of 2 or more that is no row is reported through the
        /// failure sink and thrown as a Vtl::Exception that no longer needs reporting; a failing
        /// statement is thrown as the database layer reported it.
        LabelPopup(std::uint64_t initial_id, const std::string& table, bool allow_none);
        ~LabelPopup() override;

        /// Opens the menu unless the label is disabled; a choice becomes the current id (0 for
        /// "<none>") and is passed on to the linked image picker. Returns at once: the choice arrives
        /// when the menu closes. A failing statement while the menu is built is thrown, and no menu
        /// opens.
        virtual void show_popup_menu(MenuStart start = MenuStart::current);
        /// The menu of the rows: "<none>" first when allowed, then every row in name order, the
        /// current one ticked.
        virtual juce::PopupMenu build_popup_menu();

        /// Makes `id` the current id and shows its name, or "<none>" when it is no row. The label's
        /// listeners hear of a changed text before this returns.
        virtual void set_id(std::uint64_t id);
        /// Makes the current id the saved one (the change glow goes); nothing when they are equal.
        virtual void commit();
        /// Pairs the picker with an image picker (not owned; null unpairs).
        virtual void link_image_popup(ImagePopup* image);

        /// The id shown: what the owner saves; 0 after "<none>" was chosen.
        std::uint64_t get_current_id() const { return current_id; }
        /// The committed id.
        std::uint64_t get_saved_id() const { return saved_id; }

        void mouseDown(const juce::MouseEvent& e) override;
        void focusGained(FocusChangeType cause) override;
        void focusLost(FocusChangeType cause) override;
        /// The appearance rule: the change glow while the current id differs from the saved one, a
        /// half-transparent white background behind a non-empty text.
        void textWasChanged() override;
        /// Return, space and cursor-down on this enabled label open the menu (see MenuStart).
        bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
        using juce::Label::keyPressed;

    protected:
        /// Shows `menu` attached to the label and calls `chosen` with the chosen item id once it
        /// closes (0 when it was dismissed). Tests replace it to answer in the user's place.
        virtual void open_menu(juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                               std::function<void(int)> chosen);

        /// Row id to name, read at construction.
        std::map<std::uint64_t, std::string> names;
        /// The row ids in name order.
        std::vector<std::uint64_t> ids;
        std::uint64_t saved_id = 0;
        std::uint64_t current_id = 0;
        /// Options of the next menu; 0 (the framework's default) before every build, which may set them.
        int menu_minimum_width = 0;
        int menu_maximum_columns = 0;
        int menu_item_height = 0;
        bool allow_none = false;
        ImagePopup* image_popup = nullptr;

    private:
        void menu_closed(int result);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LabelPopup)
    };

    /// Return, space and cursor-down open a picker's menu from the keyboard.
    bool opens_picker_menu(const juce::KeyPress& key);
    /// Where a key that opens a picker's menu opens it: cursor-down on the item after the current one.
    MenuStart picker_menu_start(const juce::KeyPress& key);

    /// The id of the item a picker's `menu` opens on: its ticked item (the current one), or for
    /// MenuStart::next the enabled item after it (the last stays the last); the first enabled item
    /// when none is ticked; 0 when no item can be chosen.
    int picker_menu_start_item(const juce::PopupMenu& menu, MenuStart start);

    /// Where and how a picker's menu opens: below `picker`, at least `minimum_width` wide, in at most
    /// `maximum_columns` columns of items `item_height` high (0: the look-and-feel's own), on the item
    /// picker_menu_start_item chooses, which is shown and highlighted: cursor-down and Return go on
    /// from there.
    juce::PopupMenu::Options picker_menu_options(juce::Component& picker, const juce::PopupMenu& menu,
                                                 MenuStart start, int minimum_width, int maximum_columns,
                                                 int item_height);
}
