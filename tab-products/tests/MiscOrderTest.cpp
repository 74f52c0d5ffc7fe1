// The miscellaneous items tab and its line editor inside a real order editor over a sample database of
// the test's own: the editor's rules as the user types with keys, the search field, "add item" with
// its editor in a call-out, Return on a row, "delete item", "remove all", a read-only order, the save
// with its warnings and the load, and pictures of the tab and of the editor (kept in the build folder).
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "DoorOrderFixture.h"
#include "KVLookAndFeel.h"
#include "MiscItemEditor.h"
#include "MiscTab.h"
#include "ProductTestSupport.h"

using namespace KV;

namespace
{
    using product_test::find_child;
    using product_test::key;
    using product_test::modal_call_out;
    using product_test::run_messages;

    // Functions, as the framework's key codes are constants of its own that may be set up after ours.
    juce::KeyPress return_key() { return juce::KeyPress(juce::KeyPress::returnKey); }
    juce::KeyPress tab_key() { return juce::KeyPress(juce::KeyPress::tabKey); }

    /// Delivers a key to the component with the focus in `component`'s window, as the window system
    /// does; to `component` itself when its window does not have the focus.
    void press_in(juce::Component& component, const juce::KeyPress& k)
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (auto* peer = component.getPeer(); peer != nullptr && focused != nullptr && focused->getPeer() == peer)
            peer->handleKeyPress(k);
        else if (focused != nullptr)
            focused->keyPressed(k);
        run_messages();
    }

    /// Opens the field's editor, types `text` over its text and ends with `end`.
    void type_into(TextLabel& field, const std::string& text, const juce::KeyPress& end)
    {
        field.showEditor();
        run_messages();
        for (char c : text)
            press_in(field, key(c));
        press_in(field, end);
    }

    const char* glow_name(const juce::ImageEffectFilter* effect)
    {
        if (effect == nullptr) return "none";
        if (effect == &glow_focus) return "focus";
        if (effect == &glow_changed) return "changed";
        if (effect == &glow_invalid) return "invalid";
        return "?";
    }

    void write_picture(juce::Component& c, const char* name)
    {
        const auto shot = c.createComponentSnapshot(c.getLocalBounds());
        auto file = juce::File(MISC_SHOT_DIR).getChildFile(name);
        file.deleteFile();
        juce::FileOutputStream out(file);
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, out));
    }

    class MiscOrder : public KVTest::DoorOrderTest
    {
    protected:
        std::uint64_t item_id(const std::string& name)
        {
            return std::stoull(value("SELECT id FROM kelvane.misc_items WHERE name='" + name + "'"));
        }

        OrderComponent& open_misc_tab()
        {
            auto& editor = open();
            editor.notebook.setCurrentTabIndex(editor.notebook.getTabNames().indexOf("misc"));
            run_messages();
            return editor;
        }

        MiscOrderRec line_of(const std::string& item, double quantity, const char* unit_price, const char* cost,
                             const char* quantity_text = "")
        {
            MiscOrderRec line;
            line.misc_items_id = item_id(item);
            line.quantity = quantity;
            line.unit_price = Vtl::Money(unit_price);
            line.subtotal = Vtl::Money(cost);
            line.quantity_text = quantity_text;
            return line;
        }

        /// The editor of `line` on its own in the test's window.
        std::unique_ptr<MiscItemEditor> show_editor(MiscOrderRec& line)
        {
            auto editor = std::make_unique<MiscItemEditor>(line);
            window.setSize(400, 300);
            window.addAndMakeVisible(*editor);
            run_messages();
            return editor;
        }

        /// Runs `inside` once a call-out box is modal (looking again for a while, as a click arrives as
        /// a message of its own), then closes it if `inside` left it open; `shown` tells whether one was.
        static void when_call_out_shown(std::function<void(MiscItemEditor&)> inside, bool& shown)
        {
            shown = false;
            const int watch = ++current_watch;
            juce::MessageManager::callAsync([inside, &shown, watch] { answer_call_out(inside, shown, watch, 500); });
        }

        void TearDown() override
        {
            // Ends the last watch, so that nothing looks for a box (or at `shown`) after the test.
            ++current_watch;
            run_messages();
            KVTest::DoorOrderTest::TearDown();
        }

    private:
        /// The watch that may still answer; a newer one (or the test's end) ends the one before.
        static inline int current_watch = 0;

        // Looks for the box every 10 ms, `tries` times at most: on a loaded machine it can take a while
        // to become modal, and a box nobody answers would wait for ever.
        static void answer_call_out(std::function<void(MiscItemEditor&)> inside, bool& shown, int watch, int tries)
        {
            if (watch != current_watch)
                return;
            auto* box = modal_call_out();
            if (box == nullptr)
            {
                if (tries > 0)
                    juce::Timer::callAfterDelay(10, [inside, &shown, watch, tries] {
                        answer_call_out(inside, shown, watch, tries - 1);
                    });
                return;
            }
            shown = true;
            if (auto* editor = find_child<MiscItemEditor>(*box))
                inside(*editor);
            if (modal_call_out() == box)
                box->exitModalState(0);
        }
    };
}

TEST_F(MiscOrder, TheEditorKeepsTheCostAndMakesTheQuantityTextFitTheQuantityAsTheUserTypes)
{
    // Opening a line of 3 at $2.50 stored without cost shows the cost at once, as a change.
    auto line = line_of("Soft-close hinge", 3, "2.50", "0", "box");
    auto editor = show_editor(line);
    EXPECT_EQ(editor->category.getText(), "Hardware");
    EXPECT_EQ(editor->cost.getText(), "$7.50");
    EXPECT_STREQ(glow_name(editor->cost.getComponentEffect()), "changed");
    write_picture(*editor, "misc-item-editor.png");

    // The quantity text follows a changed quantity; at 1 it loses one trailing "s" at most. The same
    // quantity typed again is no change: a text typed meanwhile stays as typed.
    const struct
    {
        const char* text;
        const char* quantity;
        const char* becomes;
    } cases[] = {
        {"box", "2", "boxs"},   {"pieces", "1", "piece"}, {"sq ft", "2", "sq ft"},
        {"glass", "1", "glas"}, {"glass", "1", "glass"},  {"hinges", "4", "hinges"},
    };
    for (const auto& c : cases)
    {
        type_into(editor->quantity_text, c.text, return_key());
        type_into(editor->quantity, c.quantity, tab_key());
        EXPECT_EQ(editor->quantity_text.get_shown_text(), c.becomes) << c.text << " at " << c.quantity;
    }

    // TAB has opened the next field's editor; Return closes it.
    press_in(editor->quantity_text, return_key());

    // Quantity 2 at $5.00: a cost typed as 12 stays, red, and "ok" (Return on it) stores it.
    type_into(editor->quantity, "2", return_key());
    type_into(editor->unit_price, "5", return_key());
    EXPECT_EQ(Vtl::Money(editor->cost.get_shown_text().toStdString()).to_string(), "$10.00");
    EXPECT_FALSE(editor->cost.get_disagrees());
    type_into(editor->cost, "12", return_key());
    EXPECT_EQ(Vtl::Money(editor->cost.get_shown_text().toStdString()).to_string(), "$12.00");
    EXPECT_STREQ(glow_name(editor->cost.getComponentEffect()), "invalid");
    editor->pbok.grabKeyboardFocus();
    run_messages();
    press_in(editor->pbok, return_key());
    EXPECT_EQ(line.subtotal.to_string(), "$12.00");
    EXPECT_EQ(line.quantity, 2.0);
    EXPECT_EQ(line.unit_price.to_string(), "$5.00");
    EXPECT_EQ(line.quantity_text, "hinges");
    EXPECT_TRUE(boxes->requests().empty());
}

// The quantity's editor opened and left without typing (Return presses "ok" at once; TAB goes on to
// the quantity text, whose Return presses "ok") tells of the quantity the line already has: "ok" then
// writes the stored quantity text back as it was, not made singular or plural once more.
TEST_F(MiscOrder, OkOnALineNobodyChangedKeepsItsStoredQuantityText)
{
    const struct
    {
        double quantity;
        const char* text;
        bool tab_first;
    } cases[] = {
        {1, "glass", false}, {1, "glass", true}, {1, "pieces", false}, {3, "box", true}, {2, "sheet", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.quantity) + (c.tab_first ? ", TAB" : ""));
        auto line = line_of("Soft-close hinge", c.quantity, "6.50", "6.50", c.text);
        line.subtotal = line.unit_price * c.quantity;
        auto editor = show_editor(line);
        if (c.tab_first)
        {
            type_into(editor->quantity, "", tab_key());
            EXPECT_EQ(editor->quantity_text.get_shown_text(), c.text);
            press_in(editor->quantity_text, return_key());
        }
        else
            type_into(editor->quantity, "", return_key());
        EXPECT_EQ(line.quantity_text, c.text);
        EXPECT_EQ(line.quantity, c.quantity);
    }
}

TEST_F(MiscOrder, TheEditorMarksACostWithoutQuantityRefusesALineWithoutAnItemAndKeepsTheItemsPrices)
{
    // No quantity and a cost of $10.00: the cost stays, red.
    auto amount = line_of("Rush order surcharge", 0, "0", "10.00");
    auto editor = show_editor(amount);
    EXPECT_EQ(editor->cost.getText(), "$10.00");
    EXPECT_STREQ(glow_name(editor->cost.getComponentEffect()), "invalid");

    // Another item shows its category, but the line keeps its unit price and unit text.
    editor->unit_text.set_default_text("each");
    editor->item.set_id(item_id("Lazy susan 28\""));
    run_messages();
    EXPECT_EQ(editor->category.getText(), "Accessories");
    EXPECT_EQ(editor->unit_price.getText(), "$0.00");
    EXPECT_EQ(editor->unit_text.getText(), "each");
    EXPECT_TRUE(editor->accept());
    EXPECT_EQ(amount.misc_items_id, item_id("Lazy susan 28\""));
    EXPECT_EQ(amount.subtotal.to_string(), "$10.00");
    editor.reset();

    // A line without an item cannot be stored: "ok" (here Return in the quantity, which presses it)
    // tells the user and changes nothing.
    auto none = line_of("Soft-close hinge", 2, "6.50", "13.00");
    none.misc_items_id = 0;
    editor = show_editor(none);
    EXPECT_EQ(editor->item.getText(), "<none>");
    type_into(editor->quantity, "5", return_key());
    ASSERT_EQ(boxes->requests().size(), 1u);
    EXPECT_EQ(boxes->requests()[0].title, "No item chosen");
    EXPECT_EQ(none.quantity, 2.0) << "the line is left alone";
    EXPECT_EQ(none.misc_items_id, 0u);
}

// The unit price, typed and then Return (which presses "ok"), is taken only when the whole text is an
// amount: "1.234,56" is not $1.23. Otherwise the user is told which field holds what, the field keeps
// it and the line stays as it was.
TEST_F(MiscOrder, TheEditorTakesAUnitPriceOnlyWhenTheWholeTextIsAnAmount)
{
    const struct
    {
        const char* typed;
        const char* unit_price; // nullptr: refused
        const char* cost;
    } cases[] = {
        {"1.234,56", nullptr, nullptr}, {"12abc", nullptr, nullptr},   {"abc", nullptr, nullptr},
        {"7 dollars", nullptr, nullptr}, {"1,5", nullptr, nullptr},    {"$27junk.5", nullptr, nullptr},
        {"$1,234.56", "$1,234.56", "$2,469.12"}, {"12.34", "$12.34", "$24.68"}, {"-5", "-$5.00", "-$10.00"},
        // An amount is whole cents: a fraction of a cent is refused, never rounded.
        {"12.345", nullptr, nullptr},    {"-2.675", nullptr, nullptr}, {"12.340", "$12.34", "$24.68"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        boxes->clear();
        auto line = line_of("Soft-close hinge", 2, "6.50", "13.00");
        auto editor = show_editor(line);
        type_into(editor->unit_price, c.typed, return_key());
        if (c.unit_price == nullptr)
        {
            ASSERT_EQ(boxes->requests().size(), 1u);
            EXPECT_EQ(boxes->requests()[0].title, "Line not changed");
            const bool whole = std::string(c.typed) != "12.345" && std::string(c.typed) != "-2.675";
            EXPECT_EQ(boxes->requests()[0].text.toStdString(),
                      std::string("The unit price \"") + c.typed
                          + (whole ? "\" is not an amount: type it as 1234.56 or $1,234.56."
                                   : "\" is not whole cents: type at most two decimals, as 1234.56."));
            EXPECT_EQ(editor->unit_price.getText(), c.typed) << "the field keeps what was typed";
            EXPECT_EQ(editor->cost.getText(), "$13.00") << "no cost is made of a text that is no amount";
            EXPECT_EQ(line.unit_price.to_string(), "$6.50");
            EXPECT_EQ(line.subtotal.to_string(), "$13.00");
        }
        else
        {
            EXPECT_TRUE(boxes->requests().empty());
            EXPECT_EQ(line.unit_price.to_string(), c.unit_price);
            EXPECT_EQ(line.subtotal.to_string(), c.cost);
        }
    }
}

// The quantity, typed and then Return (which presses "ok"), is taken only when the whole text is a
// number: "1,5" is neither 1 nor 15, and "1234567" is not cut to its first six digits. A quantity of 0
// makes the cost $0.00 rather than keep the old one.
TEST_F(MiscOrder, TheEditorTakesAQuantityOnlyWhenTheWholeTextIsANumber)
{
    const struct
    {
        const char* typed;
        double quantity; // -1: refused
        const char* cost;
    } cases[] = {
        {"1,5", -1, nullptr},       {"1e2", -1, nullptr},     {"2x", -1, nullptr},      {"abc", -1, nullptr},
        {"inf", -1, nullptr},       {"(5)", -1, nullptr},     {"95%", -1, nullptr},     {"1.5.", -1, nullptr},
        {"1234567", 1234567, "$8,024,685.50"},                {" 12 ", 12, "$78.00"},   {"0.5", 0.5, "$3.25"},
        {"0", 0, "$0.00"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        boxes->clear();
        auto line = line_of("Soft-close hinge", 2, "6.50", "13.00");
        auto editor = show_editor(line);
        type_into(editor->quantity, c.typed, return_key());
        if (c.quantity < 0)
        {
            ASSERT_EQ(boxes->requests().size(), 1u);
            EXPECT_EQ(boxes->requests()[0].title, "Line not changed");
            EXPECT_EQ(boxes->requests()[0].text.toStdString(),
                      std::string("The quantity \"") + c.typed
                          + "\" is not a number from -1000000000 to 1000000000: type it as 12 or 12.5.");
            EXPECT_EQ(editor->quantity.getText(), c.typed) << "the field keeps what was typed";
            EXPECT_STREQ(glow_name(editor->quantity.getComponentEffect()), "invalid");
            EXPECT_EQ(editor->cost.getText(), "$13.00") << "no cost is made of a text that is no number";
            EXPECT_EQ(line.quantity, 2.0);
            EXPECT_EQ(line.subtotal.to_string(), "$13.00");
        }
        else
        {
            EXPECT_TRUE(boxes->requests().empty());
            EXPECT_EQ(line.quantity, c.quantity);
            EXPECT_EQ(line.subtotal.to_string(), c.cost);
        }
    }
}

TEST_F(MiscOrder, ItemsAreFoundAddedEditedSavedWithTheirWarningsAndLoadedAgain)
{
    auto& editor = open_misc_tab();
    auto& tab = editor.misc_tab;
    EXPECT_FALSE(tab.has_items());
    EXPECT_TRUE(tab.is_needing_attention());

    // Typing part of a name into the search field picks the best-matching item; leaving clears it.
    tab.search.grabKeyboardFocus();
    for (char c : std::string("lazy su"))
        window.press(key(c));
    run_messages();
    EXPECT_EQ(tab.picker.get_current_id(), item_id("Lazy susan 28\""));

    // "add item" opens the new line's editor at once; the user types the quantity and presses ok.
    bool shown = false;
    when_call_out_shown(
        [](MiscItemEditor& e) {
            type_into(e.quantity, "2", return_key());
            e.pbok.grabKeyboardFocus();
            press_in(e.pbok, return_key());
        },
        shown);
    tab.pbadd.grabKeyboardFocus();
    window.press(return_key());
    run_messages();
    EXPECT_TRUE(shown);
    EXPECT_EQ(tab.search.getText(), "") << "the search text goes with the focus";
    ASSERT_EQ(tab.get_lines().size(), 1u);
    EXPECT_EQ(tab.get_lines()[0].quantity, 2.0);
    EXPECT_EQ(tab.get_lines()[0].subtotal.to_string(), "$170.00");
    EXPECT_EQ(tab.get_lines()[0].unit_text, "each");
    EXPECT_TRUE(tab.has_modifications());

    // A second line, cancelled at once: stored without cost, it warns the order.
    tab.picker.set_id(item_id("Hardware installation"));
    when_call_out_shown([](MiscItemEditor& e) { e.pbcancel.triggerClick(); }, shown);
    tab.pbadd.triggerClick();
    run_messages();
    EXPECT_TRUE(shown);
    ASSERT_EQ(tab.get_lines().size(), 2u);
    EXPECT_EQ(tab.get_misc_item_ids(), (std::vector<std::uint64_t>{item_id("Lazy susan 28\""),
                                                                   item_id("Hardware installation")}));

    ASSERT_TRUE(editor.save());
    EXPECT_EQ(value("SELECT array_to_string(messages, '|') FROM kelvane.orders WHERE id=" + std::to_string(order)),
              "Miscellaneous item (Services) is empty.");
    EXPECT_EQ(value("SELECT string_agg(i.name || ':' || m.quantity || ':' || m.subtotal, ',' ORDER BY m.id) FROM "
                    "kelvane.misc_orders m JOIN kelvane.misc_items i ON i.id=m.misc_items_id WHERE m.orders_id="
                    + std::to_string(order)),
              "Lazy susan 28\":2:$170.00,Hardware installation:0:$0.00");
    ASSERT_EQ(tab.get_lines().size(), 2u) << "loaded again after the save";
    EXPECT_FALSE(tab.has_modifications());
    EXPECT_FALSE(tab.is_needing_attention());
    write_picture(editor, "misc-tab.png");

    // Return on a selected row opens its editor; a cancel still marks the tab modified.
    tab.table.selectRow(1);
    tab.table.grabKeyboardFocus();
    when_call_out_shown([](MiscItemEditor& e) { e.close(); }, shown);
    window.press(return_key());
    run_messages();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(tab.has_modifications());

    // "delete item" removes the first selected line without asking.
    tab.table.selectRow(0);
    run_messages();
    ASSERT_TRUE(tab.pbdelete.isEnabled());
    tab.pbdelete.triggerClick();
    run_messages();
    ASSERT_EQ(tab.get_lines().size(), 1u);
    EXPECT_EQ(tab.get_lines()[0].misc_items_id, item_id("Hardware installation"));

    // A read-only order opens no editor.
    editor.set_read_only(true);
    tab.table.selectRow(0);
    when_call_out_shown([](MiscItemEditor&) {}, shown);
    tab.returnKeyPressed(0);
    run_messages();
    EXPECT_FALSE(shown);
    editor.set_read_only(false);

    // "remove all misc" on the tab's name.
    std::string offered;
    MiscTab::menu_answer = [&offered](const juce::PopupMenu& menu) {
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            offered = it.getItem().text.toStdString();
        return 1;
    };
    tab.tab_name_right_clicked();
    MiscTab::menu_answer = nullptr;
    EXPECT_EQ(offered, "remove all misc");
    EXPECT_FALSE(tab.has_items());
}

TEST_F(MiscOrder, ThePagesListTheMarkedItemsAndAStainTakesTheOrdersFinish)
{
    run("INSERT INTO kelvane.misc_categories (name) VALUES ('Stain')");
    run("INSERT INTO kelvane.misc_items (misc_categories_id, name, unit_price, unit_text) SELECT id, 'Stain sample', "
        "'$12.00', 'per sample' FROM kelvane.misc_categories WHERE name='Stain'");
    run("INSERT INTO kelvane.misc_orders (orders_id, misc_items_id, comments, quantity, quantity_text, unit_price, "
        "unit_text, subtotal) VALUES (" + std::to_string(order) + ", " + std::to_string(item_id("Soft-close hinge"))
        + ", 'left side', 2, 'boxes', '$6.50', 'each', '$13.00'), (" + std::to_string(order) + ", "
        + std::to_string(item_id("Rush order surcharge")) + ", '', 0, '', '$150.00', '', '$150.00')");
    db->load_all_lookup_tables();
    auto& editor = open_misc_tab();
    auto& tab = editor.misc_tab;
    ASSERT_EQ(tab.get_lines().size(), 2u);

    std::string text;
    tab.append_misc_items_html(text);
    EXPECT_EQ(text, "\r\n<ul>\r\n<li>2 boxes &times; Soft-close hinge: left side</li>\r\n</ul>\r\n");
    std::ostringstream page;
    tab.write_html(page);
    EXPECT_EQ(page.str(), text);

    // An item of a stain category: its quantity text from the unit, the order's finish as notes.
    editor.finishtype.setText("Golden Oak", juce::dontSendNotification);
    tab.picker.set_id(item_id("Stain sample"));
    bool shown = false;
    when_call_out_shown([](MiscItemEditor& e) { e.close(); }, shown);
    tab.pbadd.triggerClick();
    run_messages();
    ASSERT_EQ(tab.get_lines().size(), 3u);
    EXPECT_EQ(tab.get_lines()[2].quantity_text, "sample");
    EXPECT_EQ(tab.get_lines()[2].comments, "Golden Oak");
    EXPECT_EQ(tab.get_lines()[2].unit_price.to_string(), "$12.00");
}

// The shop's default item may be unset: a line added then has no item, and the user cancels its editor.
// The save cannot store it; its box names the line and the field to mend, the line's editor opens with
// that field focused, and nothing is written, the line kept for a fix.
TEST_F(MiscOrder, ALineLeftWithoutAnItemFailsTheWholeSaveWithAMessageThatSaysSo)
{
    run("INSERT INTO kelvane.misc_orders (orders_id, misc_items_id, quantity, unit_price, subtotal) VALUES ("
        + std::to_string(order) + ", " + std::to_string(item_id("Soft-close hinge")) + ", 2, '$6.50', '$13.00')");
    auto& editor = open_misc_tab();
    auto& tab = editor.misc_tab;
    ASSERT_EQ(tab.get_lines().size(), 1u);
    tab.picker.set_id(0);
    bool shown = false;
    when_call_out_shown([](MiscItemEditor& e) { e.close(); }, shown);
    tab.pbadd.triggerClick();
    run_messages();
    ASSERT_TRUE(shown);
    ASSERT_EQ(tab.get_lines().size(), 2u);
    EXPECT_EQ(tab.get_lines()[1].misc_items_id, 0u);

    boxes->clear();
    bool item_focused = false;
    when_call_out_shown([&item_focused](MiscItemEditor& e) {
        item_focused = e.item.hasKeyboardFocus(false);
        e.close();
    }, shown);
    editor.save();
    run_messages();
    bool told = false;
    for (const auto& box : boxes->requests())
        told = told
               || (box.title == "Order not saved" && box.text.contains("line 2 has no item")
                   && box.text.contains("\"description\""));
    EXPECT_TRUE(told) << "the failed save names the line without an item and the field to mend";
    EXPECT_TRUE(shown) << "the line's editor opens";
    EXPECT_TRUE(item_focused) << "the item under \"description\" has the keyboard focus";
    EXPECT_EQ(value("SELECT string_agg(quantity::text, ',') FROM kelvane.misc_orders WHERE orders_id="
                    + std::to_string(order)),
              "2")
        << "the stored lines are as they were";
    EXPECT_EQ(tab.get_lines().size(), 2u);
    EXPECT_TRUE(tab.has_modifications());
}
