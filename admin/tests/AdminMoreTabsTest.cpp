// The later kv-admin tabs against sample databases of their own: defaults, misc categories and items,
// door and drawer shapes, production schedules, stations, employees, profile images and barcode
// sheets.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <juce_cryptography/juce_cryptography.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "AdminTabBarcode.h"
#include "AdminTabDefaultValues.h"
#include "AdminTabFixture.h"
#include "AdminTabImages.h"
#include "AdminTabsMisc.h"
#include "AdminTabsShapes.h"
#include "AdminTabsShopFloor.h"
#include "AdminTestSupport.h"
#include "CacheDatabaseFixture.h"
#include "KVConfig.h"
#include "KVLogging.h"
#include "VtlException.h"

namespace
{
    /// Reads the Code 39 images of one sheet back into the text they draw ("*" for start and stop,
    /// quiet zones left out).
    std::string read_sheet_barcode(const std::string& html)
    {
        // A symbol has five bars and four spaces. The bar pattern gives the place of a character
        // within its group of ten, and the position of the wide space tells which group it is. The
        // two tables together therefore cover 40 characters.
        const char* bars[] = {"WnnnW", "nWnnW", "WWnnn", "nnWnW", "WnWnn", "nWWnn", "nnnWW", "WnnWn", "nWnWn", "nnWWn"};
        const struct
        {
            const char* characters;
            const char* spaces;
        } groups[] = {{"1234567890", "nwnn"}, {"ABCDEFGHIJ", "nnwn"}, {"KLMNOPQRST", "nnnw"}, {"UVWXYZ-. *", "wnnn"}};
        std::map<std::string, char> symbols;
        for (const auto& group : groups)
            for (int i = 0; i < 10; ++i)
            {
                // Bars and spaces alternate, starting with a bar, so even elements come from the
                // bar pattern and odd ones from the space pattern. For "A", bars "WnnnW" and
                // spaces "nnwn" interleave to "WnnnnwnnW", which becomes the key in the map.
                std::string elements;
                for (int e = 0; e < 9; ++e)
                    elements += e % 2 == 0 ? bars[i][e / 2] : group.spaces[e / 2];
                symbols[elements] = group.characters[i];
            }

        std::string text;
        const std::string marker = "data:image/png;base64,";
        // Each image holds one symbol or a quiet zone, and they are read in document order, so the
        // text comes out in the order in which a scanner would pass over it.
        for (auto at = html.find(marker); at != std::string::npos; at = html.find(marker, at + 1))
        {
            const auto begin = at + marker.size();
            const auto base64 = html.substr(begin, html.find('"', begin) - begin);
            juce::MemoryOutputStream bytes;
            // A broken image ends the reading with a telling text instead of a partial result, so
            // the comparison in the test fails and shows the cause.
            if (!juce::Base64::convertFromBase64(bytes, base64))
                return "bad base64";
            const auto image = juce::ImageFileFormat::loadFrom(bytes.getData(), bytes.getDataSize());
            if (!image.isValid())
                return "bad png";
            std::string runs;   // one letter per element: W/n for bars, w/n for spaces
            int width = 0;
            bool black = false;
            // Ends the current run: more than 15 pixels is wide, 15 or fewer is narrow. Narrow
            // bars and narrow spaces both become "n", which matches the keys built above; the case
            // of the letter tells wide bars from wide spaces.
            const auto flush = [&] {
                if (width > 0)
                    runs += width > 15 ? (black ? 'W' : 'w') : 'n';
            };
            for (int x = 0; x < image.getWidth(); ++x)
            {
                // One pixel row at half height is enough because the bars run from top to bottom.
                // A transparent pixel counts as white whatever its colour value.
                const auto pixel = image.getPixelAt(x, image.getHeight() / 2);
                const bool is_black = pixel.getAlpha() > 128 && pixel.getBrightness() < 0.5f;
                // A run is written out when the colour changes, and at x = 0 there is none to
                // write yet. The run that reaches the right edge is not written at all: a white
                // gap after the ninth element drops out, and an image of a single colour leaves
                // `runs` empty.
                if (x == 0 || is_black != black)
                {
                    if (x > 0)
                        flush();
                    black = is_black;
                    width = 0;
                }
                ++width;
            }
            if (runs.size() <= 1)
                continue;   // quiet zone
            // The first nine elements identify the symbol. A pattern that matches nothing adds
            // "?", so a misdrawn symbol shows up in the comparison instead of vanishing from the
            // text.
            const auto it = symbols.find(runs.substr(0, 9));
            text += it == symbols.end() ? '?' : it->second;
        }
        return text;
    }

    using KVAdminTest::DialogDriver;
    using KVAdminTest::pump_until;
    using KVAdminTest::type_and_save;

    // Helpers shared by the tests below. A typical test reloads a tab, sets up a DialogDriver,
    // calls edit_id and then compares three things: the stored row, the history lines from
    // admin_rows and the message boxes. The driver has to exist before edit_id is called, because
    // its steps run while the editor is open.
    class AdminMoreTabsTest : public KVAdminTest::AdminTabFixture
    {
    protected:
        /// The index of the row whose column `column` is `text`, -1 when none.
        static int row_where(KVAdmin::AdminTabBase& tab, int column, const std::string& text)
        {
            // Null cells are passed over, so a search for an empty text does not hit them. With
            // several matches the first row wins.
            const auto& r = tab.get_result();
            for (int i = 0; i < static_cast<int>(r.size()); ++i)
                if (!r[i][column].is_null() && text == r[i][column].c_str())
                    return i;
            return -1;
        }

        // Throws when the id is missing or belongs to another kind of component, so a renamed
        // toggle ends the test with its id in the message instead of a null access.
        static juce::ToggleButton& toggle(KVAdmin::AdminEditBase& editor, const char* id)
        {
            auto* b = dynamic_cast<juce::ToggleButton*>(editor.findChildWithID(id));
            if (b == nullptr)
                throw std::runtime_error(std::string("no toggle ") + id);
            return *b;
        }

        /// The texts of the editor's fields while its dialog is open, then Cancel.
        std::map<std::string, std::string> shown_fields(KVAdmin::AdminTabBase& tab, int row, std::uint64_t db_id,
                                                        const std::vector<std::string>& ids)
        {
            std::map<std::string, std::string> shown;
            // The values are copied out while the editor exists, since they cannot be asked for
            // once edit_id has returned. Leaving through Cancel keeps the row as it was, which
            // lets a test save afterwards and compare with known values.
            DialogDriver driver([&](juce::DialogWindow&, KVAdmin::AdminEditBase& editor) {
                for (const auto& id : ids)
                    shown[id] = editor.text(id);
                editor.buttonClicked(&editor.get_cancel_button());
            });
            tab.edit_id(row, db_id);
            // Without this a dialog that never opened would show up merely as an empty map.
            EXPECT_TRUE(driver.acted);
            return shown;
        }
    };
}

// The table holds one settings row, so the tab offers no adding or deleting, and edit_id is called
// with id 0 although a row exists.
TEST_F(AdminMoreTabsTest, DefaultValuesShowTheOneRowAndSaveIt)
{
    KVAdmin::AdminTabDefaultValues tab;
    EXPECT_FALSE(tab.get_add_button().isVisible());
    EXPECT_FALSE(tab.get_delete_button().isVisible());
    EXPECT_FALSE(tab.get_extra_button().isVisible());
    press(tab, tab.get_reload_button());
    ASSERT_EQ(tab.getNumRows(), 1);
    EXPECT_FALSE(tab.get_add_button().isEnabled());
    EXPECT_EQ(tab.get_result().columns(), 14u);

    // The expected texts are asked from the database and not written down here, so the sample data
    // may change without breaking these checks.
    const auto customer = value("SELECT customers_id FROM kelvane.default_values");
    const auto shown = shown_fields(tab, 0, 0, {"B", "H", "V", "AB"});
    EXPECT_EQ(shown.at("B"), customer);
    EXPECT_EQ(shown.at("H"), value("SELECT finish_details_id FROM kelvane.default_values"));
    EXPECT_EQ(shown.at("V"), value("SELECT gst FROM kelvane.default_values"));
    EXPECT_EQ(shown.at("AB"), value("SELECT gst_number FROM kelvane.default_values"));

    const auto detail = value("SELECT MIN(id) FROM kelvane.finish_details");
    // Only four fields are typed. The customer id is compared as well, to show that a field left
    // alone is saved back with its old value. The quote in "R'123" must come through the SQL text
    // unharmed.
    DialogDriver driver(type_and_save({{"H", detail}, {"V", "13"}, {"X", "0"}, {"AB", "R'123"}}));
    tab.edit_id(0, 0);
    EXPECT_EQ(driver.title, "default values: editing the one row");
    EXPECT_EQ(value("SELECT finish_details_id || ' ' || gst || ' ' || hst || ' ' || gst_number || ' ' || "
                    "customers_id FROM kelvane.default_values"),
              detail + " 13 0 R'123 " + customer);
    EXPECT_EQ(admin_rows(), std::vector<std::string>{"save default values"});
    EXPECT_TRUE(KVAdmin::configuration_changed);

    // An id that is none writes nothing: one box names the field, the editor opens again.
    KVAdmin::configuration_changed = false;
    // Two steps are given: the first tries to save, the second cancels the editor that opens again
    // after the refusal. A count of two steps is therefore the proof that the user got another
    // chance, and the flag set by the earlier save was reset so that a new change would be seen.
    DialogDriver refused({type_and_save({{"B", ""}, {"AB", "changed"}}), KVAdminTest::cancel()});
    tab.edit_id(0, 0);
    EXPECT_EQ(refused.steps_taken, 2u);
    EXPECT_EQ(box_titles(), std::vector<std::string>{"Error detected!"});
    EXPECT_EQ(value("SELECT gst_number FROM kelvane.default_values"), "R'123");
    EXPECT_EQ(admin_rows().size(), 1u);
    EXPECT_FALSE(KVAdmin::configuration_changed);

    // Without a row the editor cannot open.
    boxes->clear();
    KVAdmin::configuration_changed = false;
    run("DELETE FROM kelvane.default_values");
    tab.edit_id(0, 0);
    // This must be an ASSERT, because the next line reads the second box and would run past the
    // end of the list if there were fewer.
    ASSERT_EQ(box_titles(), (std::vector<std::string>{"Kelvane problem detected!", "Error detected!"}));
    EXPECT_NE(boxes->requests()[1].text.indexOf("(stage=2)"), -1);
}

TEST_F(AdminMoreTabsTest, MiscItemsSaveTheirFlagsAndShiftsAndListOrphansLast)
{
    KVAdmin::AdminTabMiscItems items;
    press(items, items.get_reload_button());
    ASSERT_EQ(items.getNumRows(), 9);
    EXPECT_EQ(items.get_result()[0][2].c_str(), std::string("Accessories"));
    // Rows are looked up by item name, so these checks do not depend on where an item is sorted
    // within its category. The ASSERT guards the index used in the next lines.
    const int rush = row_where(items, 3, "Rush order surcharge");
    ASSERT_GE(rush, 0);
    EXPECT_EQ(items.get_result()[rush][6].c_str(), std::string("NO"));
    EXPECT_EQ(items.get_result()[rush][8].c_str(), std::string(""));
    const int lazy = row_where(items, 3, "Lazy susan 28\"");
    EXPECT_EQ(items.get_result()[lazy][8].c_str(), std::string("1"));
    EXPECT_EQ(items.get_result()[lazy][6].c_str(), std::string(""));

    // The editor shows the row; its title names the category id.
    const auto lazy_id = std::stoull(items.get_result()[lazy][0].c_str());
    // A copy of the text is kept because the result is replaced by the later reloads, while the
    // category is still needed for the title and for the new item.
    const std::string category = items.get_result()[lazy][1].c_str();
    // Takes the state out of the dialog: the toggle cannot be asked any more after edit_id
    // returns.
    bool comment = false;
    DialogDriver shown([&](juce::DialogWindow&, KVAdmin::AdminEditBase& editor) {
        EXPECT_EQ(editor.text("D"), category);
        EXPECT_EQ(editor.text("F"), "Lazy susan 28\"");
        EXPECT_EQ(editor.text("H"), "$85.00");
        EXPECT_EQ(editor.text("N"), "1");
        comment = toggle(editor, "K").getToggleState();
        editor.buttonClicked(&editor.get_cancel_button());
    });
    items.edit_id(lazy, lazy_id);
    EXPECT_EQ(shown.title, "misc items: editing " + category);
    EXPECT_TRUE(comment);

    // A new item with both flags off and its shifts.
    DialogDriver added([&](juce::DialogWindow&, KVAdmin::AdminEditBase& editor) {
        for (const auto& [id, text] : std::vector<std::pair<std::string, std::string>>{
                 {"D", category}, {"F", "Bob's knob"}, {"H", "$1.50"}, {"J", "each"}, {"N", "3"}, {"P", "0"}})
            editor.set_text(id, text);
        EXPECT_FALSE(toggle(editor, "K").getToggleState());
        EXPECT_FALSE(toggle(editor, "L").getToggleState());
        editor.buttonClicked(&editor.get_save_button());
    });
    // Row -1 together with id 0 opens the editor for a new row. The quote in the name and the "0"
    // for the second shift value are the cases to watch: the zero must be stored as a number and
    // not be taken for an empty field.
    items.edit_id(-1, 0);
    // Joined with || a boolean is written as "false" or "true", while a boolean column selected by
    // itself comes back as "t" or "f". That is why the later check of the same column expects "t".
    EXPECT_EQ(value("SELECT unit_price || ' ' || show_in_comment_box || ' ' || count_in_schedule || ' ' || "
                    "assembly_shifts || ' ' || custom_shifts FROM kelvane.misc_items WHERE name='Bob''s knob'"),
              "$1.50 false false 3 0");
    // The name stands in the history in its SQL-quoted form, with the quote doubled.
    EXPECT_EQ(admin_rows(), std::vector<std::string>{"save misc item 'Bob''s knob'"});

    // Turning a flag on in an existing row.
    DialogDriver flagged([&](juce::DialogWindow&, KVAdmin::AdminEditBase& editor) {
        toggle(editor, "L").setToggleState(true, juce::dontSendNotification);
        editor.buttonClicked(&editor.get_save_button());
    });
    const auto knob = std::stoull(value("SELECT id FROM kelvane.misc_items WHERE name='Bob''s knob'"));
    // The row is -1 here too, but the id is not 0, so the existing item is edited: the id decides
    // between changing and adding, not the row.
    items.edit_id(-1, knob);
    EXPECT_EQ(value("SELECT count_in_schedule FROM kelvane.misc_items WHERE id=" + std::to_string(knob)), "t");

    // An item whose category is gone is listed last with an empty category name.
    run("ALTER TABLE kelvane.misc_items DROP CONSTRAINT misc_items_misc_categories_id_fkey; "
        "INSERT INTO kelvane.misc_items (misc_categories_id, name) VALUES (9999, 'Orphan')");
    // The foreign key had to be dropped first, or the server would have refused an item with
    // category 9999. The reload then has to list the item although no category matches it.
    press(items, items.get_reload_button());
    // This refers into the current result, so it is good until the next reload.
    const auto& last = items.get_result()[items.getNumRows() - 1];
    EXPECT_EQ(last[3].c_str(), std::string("Orphan"));
    // A null, not an empty text, marks the missing category. PostgreSQL puts nulls last in an
    // ascending order, which agrees with the place of this row at the end.
    EXPECT_TRUE(last[2].is_null());

    // The delete names the item by its item name.
    const int orphan = items.getNumRows() - 1;
    // The selection has to come before the delete button is pressed: it enables the button and
    // picks the row to be deleted.
    items.get_table().selectRow(orphan);
    EXPECT_TRUE(items.get_delete_button().isEnabled());
    press(items, items.get_delete_button());
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.misc_items WHERE name='Orphan'"), "0");
    EXPECT_EQ(admin_rows().back(), "delete misc item Orphan");
    // No box may have come up in the whole test, so every save and the delete above went through
    // without an error.
    EXPECT_TRUE(boxes->requests().empty());
}

TEST_F(AdminMoreTabsTest, MiscCategoriesSaveAndRefuseToDeleteAUsedCategory)
{
    KVAdmin::AdminTabMiscCategories categories;
    press(categories, categories.get_reload_button());
    ASSERT_EQ(categories.getNumRows(), 3);
    EXPECT_EQ(categories.get_result()[0][1].c_str(), std::string("Accessories"));

    DialogDriver added(type_and_save({{"D", "Kid's stuff"}}));
    // The doubled quote in the query and in the history line stands for the single one that was
    // typed.
    categories.edit_id(-1, 0);
    EXPECT_EQ(added.title, "misc categories: adding a new row");
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.misc_categories WHERE name='Kid''s stuff'"), "1");
    EXPECT_EQ(admin_rows(), std::vector<std::string>{"save misc category 'Kid''s stuff'"});

    const int hardware = row_where(categories, 1, "Hardware");
    // Copied into a string because it is used again in the expected message after the delete
    // attempt.
    const auto id = std::string(categories.get_result()[hardware][0].c_str());
    EXPECT_EQ(shown_fields(categories, hardware, std::stoull(id), {"B", "D"}),
              (std::map<std::string, std::string>{{"B", id}, {"D", "Hardware"}}));
    categories.get_table().selectRow(hardware);
    press(categories, categories.get_delete_button());
    // The failing statement gives two boxes: a general one for the database problem and then one
    // that names the category and the likely cause. The text of the second is compared in full,
    // down to the name of the log file.
    ASSERT_EQ(box_titles(), (std::vector<std::string>{"Kelvane problem detected!", "Error detected!"}));
    EXPECT_EQ(boxes->requests()[1].text.toStdString(),
              "Failed to delete misc category id #" + id
                  + ", \"Hardware\".\r\n\r\n(Is this category still referenced by a misc item in the database?)"
                    "\r\n\r\nSee the log file "
                  + KV::get_log_filename() + " for details.");
    // A refused delete must leave both the category and the history alone, so the one history line
    // is still that of the save above.
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.misc_categories WHERE name='Hardware'"), "1");
    EXPECT_EQ(admin_rows().size(), 1u);
}

// A door shape's sort index is a whole number and its rail additions are millimetres (or a length
// with its unit): the whole text or a refusal that names the field, never the digits in front
// ("7 first" as 7, "1/8" as 1, "letters" as 0).
TEST_F(AdminMoreTabsTest, DoorShapesTakeTheirNumbersWholeOrRefuseThem)
{
    KVAdmin::AdminTabDoorShapes doors;
    // Arch has sort index 2 as well, which makes a tie that the second sort key has to settle.
    run("INSERT INTO kelvane.door_shapes (name, idx) VALUES ('Arch B', 2)");
    press(doors, doors.get_reload_button());
    EXPECT_EQ(doors.get_result()[1][1].c_str(), std::string("Arch"));
    EXPECT_EQ(doors.get_result()[2][1].c_str(), std::string("Arch B")) << "equal sort indexes go by name";

    // Accepted values are compared as stored: 1/8" is 25.4 / 8 = 3.175 mm, and a leading blank
    // before "12.5mm" does no harm. Refused are an empty index, trailing words, a fraction without
    // a unit and a decimal comma: "12,7" must not become 12.
    const struct
    {
        const char* idx;
        const char* top;
        const char* bottom;
        const char* stored; // nullptr: refused
    } cases[] = {
        {"-2", "3.175", "0", "-2 3.175 0"},
        {"7", "1/8\"", " 12.5mm", "7 3.175 12.5"},
        {"7 first", "3", "0", nullptr},
        {"", "3", "0", nullptr},
        {"1", "1/8", "0", nullptr},
        {"1", "3", "letters", nullptr},
        {"1", "12,7", "0", nullptr},
    };
    int n = 0;
    std::vector<std::string> histories;
    for (const auto& c : cases)
    {
        // Each case gets a name of its own, so a row stored by one case cannot be mistaken for the
        // result of another.
        const std::string name = "Gothic's " + std::to_string(++n);
        boxes->clear();
        // The cancel step is there for the refused cases, in which the editor comes back. The
        // number of steps is checked for those cases alone.
        DialogDriver driver({type_and_save({{"D", name}, {"F", c.idx}, {"H", c.top}, {"J", c.bottom}}),
                             KVAdminTest::cancel()});
        doors.edit_id(-1, 0);
        // The inner query finds no row after a refusal. COALESCE around it turns that into an
        // empty text, so there is one value to compare in both outcomes.
        const auto stored = value("SELECT COALESCE((SELECT idx || ' ' || add_to_top_rail_mm || ' ' || "
                                  "add_to_bottom_rail_mm FROM kelvane.door_shapes WHERE name='Gothic''s "
                                  + std::to_string(n) + "'), '')");
        if (c.stored != nullptr)
        {
            EXPECT_EQ(stored, c.stored) << c.idx << " / " << c.top << " / " << c.bottom;
            // Grows with the accepted cases alone. The comparison after the loop thus also shows
            // that a refused save leaves no history line.
            histories.push_back("save door shape 'Gothic''s " + std::to_string(n) + "'");
        }
        else
        {
            EXPECT_EQ(stored, "") << c.idx << " / " << c.top << " / " << c.bottom;
            EXPECT_EQ(driver.steps_taken, 2u) << "the editor opens again";
            ASSERT_EQ(box_titles(), std::vector<std::string>{"Error detected!"});
        }
    }
    EXPECT_EQ(admin_rows(), histories);
    boxes->clear();

    // Opened and saved unchanged: the numbers come back as the server wrote them.
    press(doors, doors.get_reload_button());
    const int arch = row_where(doors, 1, "Arch");
    const auto id = std::stoull(doors.get_result()[arch][0].c_str());
    // The addition must appear as "50.8", without rounding or a unit added, since saving sends the
    // shown text back. A changed spelling here could change the stored number although nobody
    // typed anything.
    DialogDriver unchanged([](juce::DialogWindow&, KVAdmin::AdminEditBase& editor) {
        EXPECT_EQ(editor.text("H"), "50.8");
        EXPECT_EQ(editor.text("F"), "2");
        editor.buttonClicked(&editor.get_save_button());
    });
    doors.edit_id(arch, id);
    EXPECT_EQ(unchanged.title, "door shapes: editing Arch");
    EXPECT_EQ(value("SELECT add_to_top_rail_mm FROM kelvane.door_shapes WHERE name='Arch'"), "50.8");
    EXPECT_EQ(admin_rows().back(), "save door shape 'Arch'");

    // The first-row rule and the delete of an unused shape.
    for (const auto& [row, enabled] : std::vector<std::pair<int, bool>>{{0, false}, {1, true}, {-1, false}})
    {
        // Row 0 may not be deleted, row 1 may, and -1 stands for no selection. The handler is
        // called directly, so the button state is tested without a real selection in the table.
        doors.selectedRowsChanged(row);
        EXPECT_EQ(doors.get_delete_button().isEnabled(), enabled) << "row " << row;
    }
    // Arch B was added by this test and is used by no door, so its delete can succeed without
    // meeting a reference.
    doors.get_table().selectRow(row_where(doors, 1, "Arch B"));
    press(doors, doors.get_delete_button());
    EXPECT_EQ(admin_rows().back(), "delete door shape Arch B");
    EXPECT_TRUE(boxes->requests().empty());
}

TEST_F(AdminMoreTabsTest, DrawerShapesSaveTheirFlags)
{
    KVAdmin::AdminTabDrawerShapes drawers;
    press(drawers, drawers.get_reload_button());
    ASSERT_EQ(drawers.getNumRows(), 5);
    const auto& three = drawers.get_result()[4];
    // Joins the name and the three flag columns into one text: the grid writes a flag that is on
    // as "TRUE" in capitals and one that is off as "false".
    EXPECT_EQ(std::string(three[1].c_str()) + three[3].c_str() + three[4].c_str() + three[5].c_str(),
              "Three PiecefalseTRUEfalse");

    // The editor shows the flags; all off writes FALSE three times.
    const auto id = std::stoull(three[0].c_str());
    // Checks the flags as loaded, then turns off the one that was on. This is the case where a
    // flag could be left out of the statement and keep its old value.
    DialogDriver driver([](juce::DialogWindow&, KVAdmin::AdminEditBase& editor) {
        EXPECT_FALSE(toggle(editor, "H").getToggleState());
        EXPECT_TRUE(toggle(editor, "J").getToggleState());
        EXPECT_FALSE(toggle(editor, "L").getToggleState());
        EXPECT_EQ(toggle(editor, "J").getBounds().getY(), 105);
        toggle(editor, "J").setToggleState(false, juce::dontSendNotification);
        editor.set_text("D", "O'Three");
        editor.buttonClicked(&editor.get_save_button());
    });
    drawers.edit_id(4, id);
    press(drawers, drawers.get_reload_button());
    // The row is read anew after the reload. It is still at index 4, so the new name did not move
    // it.
    const auto& saved = drawers.get_result()[4];
    EXPECT_EQ(std::string(saved[1].c_str()) + saved[3].c_str() + saved[4].c_str() + saved[5].c_str(),
              "O'Threefalsefalsefalse");
    EXPECT_EQ(admin_rows(), std::vector<std::string>{"save drawer shape 'O''Three'"});

    // A new shape starts with every flag off.
    DialogDriver added([](juce::DialogWindow&, KVAdmin::AdminEditBase& editor) {
        EXPECT_FALSE(toggle(editor, "H").getToggleState());
        toggle(editor, "L").setToggleState(true, juce::dontSendNotification);
        editor.set_text("D", "Slab");
        editor.set_text("F", "9");
        editor.buttonClicked(&editor.get_save_button());
    });
    drawers.edit_id(-1, 0);
    // The flag that was turned on must be stored in its own column and leave the other two false,
    // which would show a mix-up between toggles and columns.
    EXPECT_EQ(value("SELECT idx || ' ' || has_rails || ' ' || has_stiles || ' ' || may_be_mdf FROM "
                    "kelvane.drawer_shapes WHERE name='Slab'"),
              "9 false false true");
    EXPECT_TRUE(boxes->requests().empty());
}

TEST_F(AdminMoreTabsTest, ProductionSchedulesRoundTripTheirColumnArrays)
{
    KVAdmin::AdminTabProductionSchedules schedules;
    press(schedules, schedules.get_reload_button());
    ASSERT_EQ(schedules.getNumRows(), 3);
    EXPECT_EQ(schedules.get_result()[0][1].c_str(), std::string("Shipping"));
    EXPECT_FALSE(schedules.get_delete_button().isEnabled());
    // Unlike with door shapes, the first row may be deleted here. The button was off before merely
    // because nothing was selected.
    schedules.selectedRowsChanged(0);
    EXPECT_TRUE(schedules.get_delete_button().isEnabled());

    // {a,b,c} shows with blanks after the commas and is stored again unchanged; an entry with a blank
    // comes quoted and keeps its blank.
    run("INSERT INTO kelvane.production_schedules (name, basename, column_primary, column_names) VALUES "
        "('Alpha', 'alpha', 'Spray', '{a,b,\"Ship date:12\",c}')");
    press(schedules, schedules.get_reload_button());
    // The grid shows the array literal as the server writes it. Only the editor puts blanks after
    // the commas, so the two texts differ for the same row.
    EXPECT_EQ(schedules.get_result()[0][5].c_str(), std::string("{a,b,\"Ship date:12\",c}"));
    const auto id = std::stoull(schedules.get_result()[0][0].c_str());
    std::string shown;
    DialogDriver unchanged([&](juce::DialogWindow&, KVAdmin::AdminEditBase& editor) {
        shown = editor.text("L");
        EXPECT_EQ(editor.text("H"), "Spray");
        // Empties a field that had a value, to see whether an empty text or a null is stored.
        editor.set_text("H", "");
        editor.buttonClicked(&editor.get_save_button());
    });
    schedules.edit_id(0, id);
    EXPECT_EQ(unchanged.title, "production schedules: editing Alpha");
    EXPECT_EQ(shown, "{a, b, \"Ship date:12\", c}");
    // Four entries show that the display blanks did not change the array. PostgreSQL counts array
    // entries from 1, so column_names[3] is the quoted one. The "false []" at the end means that
    // the emptied field was stored as an empty text and not as null.
    EXPECT_EQ(value("SELECT array_length(column_names, 1) || ' ' || column_names[3] || ' ' || column_names::text || ' ' "
                    "|| (column_primary IS NULL) || ' [' || column_primary || ']' FROM kelvane.production_schedules "
                    "WHERE name='Alpha'"),
              "4 Ship date:12 {a,b,\"Ship date:12\",c} false []");
    EXPECT_EQ(admin_rows(), std::vector<std::string>{"save production schedule 'Alpha'"});

    // A new schedule; a text that is no array literal is refused and writes nothing.
    DialogDriver added(type_and_save({{"D", "Beta's"}, {"F", "beta"}, {"L", "{x, y}"}}));
    schedules.edit_id(-1, 0);
    // The blank at the end is the separator followed by an empty column_is_empty. Had that field
    // been stored as null, the whole joined text would have been null and the array missing with
    // it.
    EXPECT_EQ(value("SELECT column_names::text || ' ' || column_is_empty FROM kelvane.production_schedules WHERE "
                    "basename='beta'"),
              "{x,y} ");
    // The braces are what is missing: "x, y" is a list to a reader but no array literal to the
    // server.
    DialogDriver refused({type_and_save({{"D", "Gamma"}, {"F", "gamma"}, {"L", "x, y"}}), KVAdminTest::cancel()});
    schedules.edit_id(-1, 0);
    EXPECT_EQ(refused.steps_taken, 2u) << "the editor opens again";
    ASSERT_EQ(box_titles(), std::vector<std::string>{"Error detected!"});
    // Asking rfind for position 0 tests how the text begins. What follows is the server's own
    // message, which is not fixed here.
    EXPECT_EQ(boxes->requests()[0].text.toStdString().rfind("The report columns \"x, y\" is refused by the database: ", 0),
              0u)
        << boxes->requests()[0].text;
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.production_schedules WHERE name='Gamma'"), "0");
    EXPECT_EQ(admin_rows().size(), 2u);

    // The plain delete names the id.
    boxes->clear();
    // The reload brings in the rows saved since the last one and puts Alpha at row 0, where the
    // selection expects it.
    press(schedules, schedules.get_reload_button());
    schedules.get_table().selectRow(0);
    press(schedules, schedules.get_delete_button());
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.production_schedules WHERE name='Alpha'"), "0");
    EXPECT_EQ(admin_rows().back(), "delete production schedule #" + std::to_string(id));
    // The list refreshes after the delete, and the message loop may have to run for that. Three
    // sample schedules plus Alpha and Beta's make five, and without Alpha four remain.
    EXPECT_TRUE(pump_until([&] { return schedules.getNumRows() == 4; }));
    EXPECT_TRUE(boxes->requests().empty());
}

TEST_F(AdminMoreTabsTest, StationsListTheActiveOnesAlsoWithUnknownStations)
{
    KVAdmin::AdminTabStation stations;
    EXPECT_TRUE(stations.get_extra_button().isVisible());
    // The button for active stations is off until the tab has been loaded once.
    EXPECT_FALSE(stations.get_extra_button().isEnabled());
    EXPECT_FALSE(stations.get_delete_button().isVisible());
    press(stations, stations.get_reload_button());
    EXPECT_TRUE(stations.get_extra_button().isEnabled());
    EXPECT_EQ(stations.get_extra_button().getButtonText(), "List active stations");

    // Nothing scanned yet.
    press(stations, stations.get_extra_button());
    ASSERT_EQ(box_titles(), std::vector<std::string>{"Active Stations"});
    // The list is shown in a box that does not wait for an answer, so the tab stays usable behind
    // it.
    EXPECT_FALSE(boxes->requests()[0].waits);
    EXPECT_EQ(boxes->requests()[0].text, "0 active stations across 0 unique IP addresses over the last 7 days.\n");

    // One address as two stations, a station that no longer exists, a scan without address, an old scan.
    const auto first = value("SELECT MIN(id) FROM kelvane.stations");
    const auto last = value("SELECT MAX(id) FROM kelvane.stations");
    run("INSERT INTO kelvane.barcode_scans (station_id, ip_address) VALUES (" + first + ", '10.0.0.5'), (" + last
        + ", '10.0.0.5'), (" + first + ", '10.0.0.5'), (999, '10.0.0.7'), (NULL, '10.0.0.7'), (" + first
        + ", NULL); INSERT INTO kelvane.barcode_scans (station_id, ip_address, scan_time) VALUES (" + first
        + ", '10.9.9.9', NOW() - INTERVAL '8 days')");
    boxes->clear();
    press(stations, stations.get_extra_button());
    ASSERT_EQ(box_titles(), std::vector<std::string>{"Active Stations"});
    EXPECT_EQ(boxes->requests()[0].text.toStdString(),
              "5 active stations across 3 unique IP addresses over the last 7 days.\n\n10.0.0.5 -> " + first
                  + " -> breakout -> breakout and glue\n10.0.0.5 -> " + last
                  + " -> ready to ship -> ready to ship\n\n10.0.0.7 -> 999 ->  -> \n10.0.0.7 -> 0 ->  -> \n\n -> " + first
                  + " -> breakout -> breakout and glue\n");

    // Editing: the id label, the save and a status the server does not know.
    const int row = 0;
    const auto id = std::stoull(first);
    // The driver looks at the loaded values before it changes them, so a wrong row would be
    // noticed before anything is saved.
    DialogDriver edited([&](juce::DialogWindow&, KVAdmin::AdminEditBase& editor) {
        EXPECT_EQ(editor.text("B"), first);
        EXPECT_EQ(editor.text("D"), "breakout");
        editor.set_text("D", "break'out");
        editor.set_text("F", "assembly");
        editor.buttonClicked(&editor.get_save_button());
    });
    stations.edit_id(row, id);
    EXPECT_EQ(edited.title, "station: editing breakout");
    EXPECT_EQ(value("SELECT name || ' ' || status FROM kelvane.stations WHERE id=" + first), "break'out assembly");
    EXPECT_EQ(admin_rows(), std::vector<std::string>{"save station 'break''out'"});
    boxes->clear();
    // The status is checked by the server and not by a list in the editor. The refusal therefore
    // comes back as a database error, which the box ties to the field and the typed text.
    DialogDriver refused({type_and_save({{"D", "new"}, {"F", "no such status"}}), KVAdminTest::cancel()});
    stations.edit_id(-1, 0);
    EXPECT_EQ(refused.steps_taken, 2u) << "the editor opens again";
    ASSERT_EQ(box_titles(), std::vector<std::string>{"Error detected!"});
    EXPECT_EQ(boxes->requests()[0].text.toStdString().rfind("The status \"no such status\" is refused by the database: ", 0),
              0u)
        << boxes->requests()[0].text;
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.stations WHERE name='new'"), "0");
}

TEST_F(AdminMoreTabsTest, EmployeesAreSavedWithTheirLastNameInTheHistory)
{
    KVAdmin::AdminTabEmployee employees;
    EXPECT_FALSE(employees.get_extra_button().isVisible());
    EXPECT_FALSE(employees.get_delete_button().isVisible());
    press(employees, employees.get_reload_button());
    // The list starts with Brandt, the employee edited further down, whose first name is in the
    // next check of the title.
    ASSERT_EQ(employees.getNumRows(), 6);
    EXPECT_EQ(employees.get_result()[0][2].c_str(), std::string("Brandt"));

    DialogDriver added(type_and_save({{"D", "Sean"}, {"F", "O'Neil"}}));
    employees.edit_id(-1, 0);
    EXPECT_EQ(added.title, "employee: adding a new row");
    // The history names the employee by last name, while the title of the editor uses the first
    // name. Both are checked, so a swap of the two would be seen.
    EXPECT_EQ(admin_rows(), std::vector<std::string>{"save employee 'O''Neil'"});

    const auto id = std::stoull(employees.get_result()[0][0].c_str());
    DialogDriver edited([&](juce::DialogWindow&, KVAdmin::AdminEditBase& editor) {
        EXPECT_EQ(editor.text("B"), std::to_string(id));
        EXPECT_EQ(editor.text("D"), "Lukas");
        editor.set_text("D", "");
        editor.buttonClicked(&editor.get_save_button());
    });
    employees.edit_id(0, id);
    EXPECT_EQ(edited.title, "employee: editing Lukas");
    // Joining the null test with the bracketed name tells an empty text from a null: "false[]"
    // means that the cleared first name was stored as an empty text.
    EXPECT_EQ(value("SELECT (first_name IS NULL) || '[' || first_name || ']' FROM kelvane.employees WHERE id="
                    + std::to_string(id)),
              "false[]");
    EXPECT_TRUE(boxes->requests().empty());
}

TEST_F(AdminMoreTabsTest, BarcodeSheetsListEveryCodeAndWriteFilesThatScanBack)
{
    // The sample rows are replaced so that the whole list of codes is known. The ids have one and
    // two digits to show the sort order, and the names bring markup, a quote and a missing first
    // name.
    run("DELETE FROM kelvane.employees; DELETE FROM kelvane.stations; "
        "INSERT INTO kelvane.employees (id, first_name, last_name) VALUES (1, 'Ada', 'O''Kay & <Co>'), (12, NULL, 'Nil'); "
        "INSERT INTO kelvane.stations (id, name) VALUES (3, 'spray'), (10, 'ship')");
    // The database barcode is made from this setting, so it must be set before the first reload.
    KV::config->set_string(KV::key::DatabaseIpAddress, "10.1.2.3");
    KVAdmin::AdminTabBarcode tab;
    EXPECT_FALSE(tab.get_add_button().isVisible());
    EXPECT_FALSE(tab.get_delete_button().isVisible());
    EXPECT_FALSE(tab.get_extra_button().isVisible());
    // The second pass meets the files written by the first. It must give the same list and report
    // no failure for files that are there already.
    for (int pass = 0; pass < 2; ++pass)
    {
        press(tab, tab.get_reload_button());
        std::vector<std::string> barcodes;
        for (const auto& row : tab.get_result())
            barcodes.push_back(row[1].c_str());
        // The codes are sorted as text, not by number: "CS10" comes before "CS3" because "1" is
        // less than "3".
        EXPECT_EQ(barcodes, (std::vector<std::string>{"CD10.1.2.3", "CS10", "CS3", "E1", "E12", "REBOOT", "SHUTDOWN"}))
            << "pass " << pass;
    }
    // The grid shows the name as it is; escaping takes place when the sheet is written.
    EXPECT_EQ(tab.get_result()[3][2].c_str(), std::string("Ada O'Kay & <Co>"));
    // A missing first name leaves the blank between the names in place and does not make the whole
    // name null.
    EXPECT_EQ(tab.get_result()[4][2].c_str(), std::string(" Nil"));

    const juce::File folder(tab.get_barcode_folder());
    EXPECT_EQ(folder, KV::Config::get_default_file().getParentDirectory().getChildFile("barcodes"));
    for (const char* name : {"E1.html", "E12.html", "CS3.html", "CS10.html", "config_db.html", "command_reboot.html",
                             "command_shutdown.html", "all_barcodes.html"})
        EXPECT_TRUE(folder.getChildFile(name).existsAsFile()) << name;

    const auto one = folder.getChildFile("E1.html").loadFileAsString().toStdString();
    // The bars are decoded from the written file, so this checks what a scanner would see and not
    // just the caption.
    EXPECT_EQ(read_sheet_barcode(one), "*E1*");
    EXPECT_NE(one.find("\t<p>Ada O&#39;Kay &amp; &lt;Co&gt;</p>\r\n"), std::string::npos);
    EXPECT_EQ(read_sheet_barcode(folder.getChildFile("config_db.html").loadFileAsString().toStdString()),
              "*CD10.1.2.3*");
    const auto all = folder.getChildFile("all_barcodes.html").loadFileAsString().toStdString();
    // The common sheet holds the boxes in the order of the grid. Each "**" is the stop sign of one
    // code followed by the start sign of the next.
    EXPECT_EQ(read_sheet_barcode(all), "*CD10.1.2.3**CS10**CS3**E1**E12**REBOOT**SHUTDOWN*");
    const auto count = [](const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    // The common sheet is one document with a single head and tail around all boxes, not seven
    // documents in a row. The seven are two employees, two stations, two commands and the database
    // address.
    EXPECT_EQ(count(all, "<!DOCTYPE html>"), 1u);
    EXPECT_EQ(count(all, "<div class=\"box\">"), 7u);
    EXPECT_EQ(count(all, "</html>"), 1u);
    EXPECT_EQ(count(one, "<div class=\"box\">"), 1u);

    // Without an address the code is "CD"; a double-click edits nothing.
    KV::config->set_string(KV::key::DatabaseIpAddress, "");
    // The setting is read at each reload, so the change takes effect without making a new tab.
    press(tab, tab.get_reload_button());
    EXPECT_EQ(tab.get_result()[0][1].c_str(), std::string("CD"));
    // No driver is set up here, because no dialog may open.
    tab.edit_id(0, 0);
    EXPECT_FALSE(KVAdmin::configuration_changed);
    EXPECT_TRUE(admin_rows().empty());
    EXPECT_TRUE(boxes->requests().empty());
}

// The sheets are private files: a link planted in place of one is not followed (its target keeps its
// content), a sheet that cannot be written does not stop the others, and the failures come up in one
// box; a barcode folder that is a link is refused as a whole.
TEST_F(AdminMoreTabsTest, BarcodeSheetsAreNeverWrittenThroughALinkAndFailuresShowOnce)
{
    run("DELETE FROM kelvane.employees; DELETE FROM kelvane.stations; "
        "INSERT INTO kelvane.employees (id, first_name, last_name) VALUES (1, 'Ada', 'Lovel'); "
        "INSERT INTO kelvane.stations (id, name) VALUES (3, 'spray')");
    const auto folder = KV::Config::get_default_file().getParentDirectory().getChildFile("barcodes");
    // Sheets left by an earlier run would hide a failed write, so the folder is made anew.
    folder.deleteRecursively();
    // createTempFile merely gives an unused name. The directory itself is made in the next step.
    const auto elsewhere = juce::File::createTempFile("barcode-target");
    ASSERT_TRUE(elsewhere.createDirectory());
    const auto victim = elsewhere.getChildFile("victim.txt");
    ASSERT_TRUE(victim.replaceWithText("keep me"));
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_EQ(::symlink(victim.getFullPathName().toRawUTF8(), folder.getChildFile("E1.html").getFullPathName().toRawUTF8()), 0);
    // A directory under the name of a sheet stands for a file that cannot be written, a second
    // kind of failure beside the link.
    ASSERT_TRUE(folder.getChildFile("CS3.html").createDirectory());
    ::chmod(folder.getFullPathName().toRawUTF8(), 0755);

    KVAdmin::AdminTabBarcode tab;
    press(tab, tab.get_reload_button());
    // The reload must leave the target as it was, and the link stays in place too: the sheet is
    // counted as failed and does not replace the link.
    EXPECT_EQ(victim.loadFileAsString(), "keep me");
    EXPECT_TRUE(folder.getChildFile("E1.html").isSymbolicLink());
    ASSERT_EQ(boxes->requests().size(), 1u) << "one box for both failures";
    EXPECT_EQ(boxes->requests()[0].title, "Error detected!");
    // Six files are due: one employee, one station, the database address, the two commands and the
    // common sheet. E1 is a link and CS3 a directory, which gives "2 of 6".
    const auto text = boxes->requests()[0].text.toStdString();
    EXPECT_EQ(text.rfind("2 of 6 barcode sheets could not be written into " + tab.get_barcode_folder(), 0), 0u) << text;
    // lstat describes the entry itself and does not follow links, so a link in place of a sheet
    // could not borrow the mode of its target. The mask keeps the permission bits.
    const auto mode = [](const juce::File& file) {
        struct stat info {};
        ::lstat(file.getFullPathName().toRawUTF8(), &info);
        return info.st_mode & 0777;
    };
    // The folder was opened to 0755 beforehand, so 0700 shows that the tab tightens an existing
    // folder and not just one it makes itself.
    EXPECT_EQ(mode(folder), 0700u) << "the folder is closed to others";
    for (const char* name : {"config_db.html", "command_reboot.html", "command_shutdown.html", "all_barcodes.html"})
    {
        EXPECT_GT(folder.getChildFile(name).getSize(), 0) << name;
        EXPECT_EQ(mode(folder.getChildFile(name)), 0600u) << name;
    }

    // A barcode folder that is a link: nothing is written, into it or where it leads.
    boxes->clear();
    // By default deleteRecursively does not follow links, so the target behind E1.html outlives
    // this and can still be counted at the end.
    ASSERT_TRUE(folder.deleteRecursively());
    ASSERT_EQ(::symlink(elsewhere.getFullPathName().toRawUTF8(), folder.getFullPathName().toRawUTF8()), 0);
    press(tab, tab.get_reload_button());
    ASSERT_EQ(boxes->requests().size(), 1u);
    EXPECT_EQ(boxes->requests()[0].text.toStdString().rfind("The barcode sheets could not be written into ", 0), 0u)
        << boxes->requests()[0].text;
    // One file means that no sheet went through the linked folder into the directory behind it.
    EXPECT_EQ(elsewhere.getNumberOfChildFiles(juce::File::findFiles), 1) << "only the victim";
    ::unlink(folder.getFullPathName().toRawUTF8());
    elsewhere.deleteRecursively();
}

namespace
{
    /// A PNG file of the given size in the test's temporary folder.
    juce::File picture_file(const juce::String& name, int width, int height)
    {
        auto file = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(name);
        // An existing file has to go first, because a FileOutputStream opened on it would append
        // to the old bytes and not replace them.
        file.deleteFile();
        juce::Image picture(juce::Image::RGB, width, height, true);
        picture.clear(picture.getBounds(), juce::Colours::burlywood);
        // The stream is closed when the function returns, so the picture is complete on disk
        // before a test reads it.
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(picture, out);
        return file;
    }
}

TEST_F(AdminMoreTabsTest, ProfileImagesCheckTypeAndSizeAndStoreDigestsOfTheStoredBytes)
{
    // The three sizes are chosen for the checks: an exact frame, one that is a single pixel too
    // wide, and an odd size that fits neither frame nor panel.
    const auto frame_file = picture_file("i34-frame.png", 314, 150);
    const auto wide_file = picture_file("i34-wide.png", 315, 150);
    const auto outside_file = picture_file("i34-outside.png", 201, 99);
    juce::File next_pick;
    int picks = 0;
    // Answers the file chooser without showing one. It hands out whatever `next_pick` holds at
    // that moment and counts the calls, which tells whether a step got as far as the chooser.
    KVAdmin::AdminEditImages::pick_file = [&](const juce::String& title) {
        ++picks;
        EXPECT_EQ(title, "Select 314 x 150 Profile Image");
        return next_pick;
    };

    KVAdmin::AdminTabImages tab;
    EXPECT_TRUE(tab.get_extra_button().isEnabled());
    EXPECT_EQ(tab.get_extra_button().getButtonText(), "Open profile images");
    press(tab, tab.get_reload_button());
    ASSERT_GT(tab.getNumRows(), 1);

    // A new profile: the type is checked before any chooser, then the size; a refused file changes nothing.
    DialogDriver added([&](juce::DialogWindow&, KVAdmin::AdminEditBase& base) {
        // The cast to a reference throws if another editor was opened, so the steps below cannot
        // run on the wrong one.
        auto& editor = dynamic_cast<KVAdmin::AdminEditImages&>(base);
        editor.set_text("D", "Frame");
        editor.choose_picture();
        editor.set_text("D", "frame");
        // Offers the picture of 315 x 150 first. After the refusal the editor must hold no
        // picture, and the right one can then be chosen in the same dialog.
        next_pick = wide_file;
        editor.choose_picture();
        EXPECT_FALSE(editor.has_chosen_picture());
        next_pick = frame_file;
        editor.choose_picture();
        EXPECT_TRUE(editor.has_chosen_picture());
        EXPECT_EQ(editor.text("N"), frame_file.getFullPathName().toStdString());
        editor.set_text("F", "Ogee's");
        editor.set_text("H", "$1.25");
        editor.buttonClicked(&editor.get_save_button());
    });
    tab.edit_id(-1, 0);
    // Three attempts but two picks: the one with the type "Frame" ended before the chooser was
    // reached.
    EXPECT_EQ(picks, 2);
    ASSERT_EQ(box_titles(), (std::vector<std::string>{"Invalid Type!", "Invalid Image!"}));
    EXPECT_EQ(boxes->requests()[0].text, "The image type \"Frame\" is unknown.\r\n\r\nType must be 'frame', "
                                         "'panel', or 'outside'.");
    EXPECT_EQ(boxes->requests()[1].text, "The image must be 314 x 150 to be a valid frame image.");
    // The server computes the digests over the bytes it holds and compares them with the stored
    // ones, so a picture damaged on its way into the column would be found. The two null tests
    // cover the fields that were left empty.
    EXPECT_EQ(value("SELECT (md5(image) = md5_image) || ' ' || (md5(thumb_36) = md5_thumb_36) || ' ' || "
                    "(restrict_rails_and_stiles IS NULL) || ' ' || (related_mini_id IS NULL) || ' ' || length(md5_image) "
                    "FROM kelvane.profiles WHERE name='Ogee''s'"),
              "true true true true 32");
    EXPECT_EQ(admin_rows(), std::vector<std::string>{"save profile 'Ogee''s'"});
    {
        // The thumbnail is read over a connection of the test's own, as binary data. The block
        // ends the transaction before the next dialog works on the table. A width of 75 is 314 *
        // 36 / 150, rounded down.
        pqxx::nontransaction t(direct());
        const auto r = t.exec("SELECT thumb_36 FROM kelvane.profiles WHERE name='Ogee''s'");
        const pqxx::binarystring thumb(r[0][0]);
        const auto image = juce::ImageFileFormat::loadFrom(thumb.data(), thumb.size());
        EXPECT_EQ(image.getWidth(), 75);
        EXPECT_EQ(image.getHeight(), 36);
    }

    // Saving without a new picture keeps the picture; the type changed to outside after the choice
    // gives a half-size thumbnail.
    const auto id = std::stoull(value("SELECT id FROM kelvane.profiles WHERE name='Ogee''s'"));
    // Remembered so that the next two dialogs can be compared with it: once as the stored value
    // after a save without a picture, once as the text shown in the editor.
    const auto digest = value("SELECT md5_image FROM kelvane.profiles WHERE id=" + std::to_string(id));
    DialogDriver kept(type_and_save({{"F", "Ogee 2"}, {"L", ""}}));
    tab.edit_id(-1, id);
    EXPECT_EQ(value("SELECT md5_image || ' ' || name FROM kelvane.profiles WHERE id=" + std::to_string(id)),
              digest + " Ogee 2");
    DialogDriver outside([&](juce::DialogWindow&, KVAdmin::AdminEditBase& base) {
        auto& editor = dynamic_cast<KVAdmin::AdminEditImages&>(base);
        // With no new picture chosen, the field shows the digest of the stored one. After a choice
        // it shows the path of the file, as seen above.
        EXPECT_EQ(editor.text("N"), digest);
        // The picture is taken while the type is still "frame" and the type is changed afterwards.
        // The thumbnail must follow the type at the time of saving: 314 x 150 halved is 157 x 75,
        // where a frame would give 75 x 36.
        EXPECT_TRUE(editor.take_picture(frame_file));
        editor.set_text("D", "outside");
        editor.buttonClicked(&editor.get_save_button());
    });
    tab.edit_id(-1, id);
    {
        pqxx::nontransaction t(direct());
        const auto r = t.exec("SELECT thumb_36 FROM kelvane.profiles WHERE id=" + std::to_string(id));
        const pqxx::binarystring thumb(r[0][0]);
        const auto image = juce::ImageFileFormat::loadFrom(thumb.data(), thumb.size());
        EXPECT_EQ(image.getWidth(), 157);
        EXPECT_EQ(image.getHeight(), 75);
    }

    // An outside picture that no longer decodes at save time is refused and nothing is written.
    boxes->clear();
    const auto rows = admin_rows().size();
    DialogDriver broken([&](juce::DialogWindow&, KVAdmin::AdminEditBase& base) {
        auto& editor = dynamic_cast<KVAdmin::AdminEditImages&>(base);
        // The stored type is "outside" by now, which has no fixed size, so 201 x 99 is accepted.
        EXPECT_TRUE(editor.take_picture(outside_file));
        // The file is spoilt after it was accepted. Saving has to notice this, so the check made
        // at the choice is not enough by itself. The name typed next must not be stored either.
        outside_file.replaceWithText("no picture");
        editor.set_text("F", "Broken");
        editor.buttonClicked(&editor.get_save_button());
    });
    tab.edit_id(-1, id);
    ASSERT_EQ(box_titles(), std::vector<std::string>{"Invalid Image!"});
    EXPECT_EQ(value("SELECT name FROM kelvane.profiles WHERE id=" + std::to_string(id)), "Ogee 2");
    // Compared with the count taken before the dialog, as the earlier saves have already left
    // their lines.
    EXPECT_EQ(admin_rows().size(), rows);

    // A new row needs a picture.
    boxes->clear();
    // The type and the name are filled in, so the missing picture is the one reason left for the
    // refusal.
    DialogDriver empty(type_and_save({{"D", "panel"}, {"F", "No picture"}}));
    tab.edit_id(-1, 0);
    ASSERT_EQ(box_titles(), std::vector<std::string>{"Invalid Image!"});
    EXPECT_EQ(boxes->requests()[0].text, "A new image cannot be created without specifying an image file to use.");
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.profiles WHERE name='No picture'"), "0");

    // These files lie directly in the temporary directory and not in a folder of the test, so each
    // is removed by itself.
    for (const auto& f : {frame_file, wide_file, outside_file})
        f.deleteFile();
}
