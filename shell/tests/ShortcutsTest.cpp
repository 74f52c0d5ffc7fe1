// The shortcut list and its two text layouts, and the key-press constants the handlers compare with.
#include <gtest/gtest.h>

#include <set>

#include "KVKeyPresses.h"
#include "ShortcutsWnd.h"

TEST(Shortcuts, ListHasItsSectionsInOrderAndFitsTheLayouts)
{
    const auto& list = KV::keyboard_shortcuts;
    ASSERT_EQ(list.size(), 56u);
    std::vector<std::string> sections;
    for (const auto& row : list)
    {
        // A title is added only when it differs from the one before, so rows of one section must
        // stand together: a section that came back later would be listed twice and fail the
        // comparison below.
        if (sections.empty() || sections.back() != row.section)
            sections.push_back(row.section);
        // In the window layout the key is followed by a space, dots up to column 20, a space, and
        // the description at column 22. A key of 19 characters puts its space at column 19 and
        // leaves exactly one dot; a longer one would push the description out of line.
        EXPECT_LE(row.key.size(), 19u) << row.key;
    }
    EXPECT_EQ(sections, (std::vector<std::string>{"Kelvane", "Orders", "All Tabs", "Most Tabs", "Doors & Drawers",
                                                  "Solids", "Plywood"}));
    EXPECT_EQ(list.front().key, "F1");
    EXPECT_EQ(list.front().description, "About Kelvane.");
    EXPECT_EQ(list.back().key, "S12, S1S2, etc");
    EXPECT_EQ(list.back().description, "S1S + wrap 2\", ...");
}

TEST(Shortcuts, EveryDescriptionStartsInItsColumn)
{
    EXPECT_EQ(KV::shortcut_window_line(KV::keyboard_shortcuts.front()), "F1 .................. About Kelvane.");
    EXPECT_EQ(KV::shortcut_copy_line(KV::keyboard_shortcuts.front()), "  F1 .................... About Kelvane.");
    for (const auto& row : KV::keyboard_shortcuts)
    {
        const auto window = KV::shortcut_window_line(row);
        const auto copy = KV::shortcut_copy_line(row);
        EXPECT_EQ(window.substr(22), row.description) << window;
        EXPECT_EQ(window.substr(0, row.key.size() + 1), row.key + " ") << window;
        // Column 20 holds the last dot whatever the key's length. For "F1" the dots run from
        // column 3 to 20, which makes 18 of them.
        EXPECT_EQ(window[20], '.') << window;
        // The copy layout indents the key by two and has its last dot at column 24, so even a key
        // of 19 characters keeps three dots.
        EXPECT_EQ(copy.substr(26), row.description) << copy;
        EXPECT_EQ(copy.substr(0, row.key.size() + 3), "  " + row.key + " ") << copy;
        EXPECT_EQ(copy[24], '.') << copy;
    }
}

TEST(Shortcuts, CopiedTextHasATitleAndAnEmptyLineBeforeEachSection)
{
    const auto text = KV::shortcuts_text(KV::keyboard_shortcuts);
    // Searching backwards from position 0 can only match at the very start, so this checks a
    // prefix.
    EXPECT_EQ(text.rfind("Keyboard shortcuts for Ostravik Kelvane v7.0.1-2382\n\nKelvane\n  F1 ", 0), 0u) << text;
    for (const char* section : {"Kelvane", "Orders", "All Tabs", "Most Tabs", "Doors & Drawers", "Solids", "Plywood"})
        EXPECT_NE(text.find(std::string("\n\n") + section + "\n"), std::string::npos) << section;
    // One line end for the title, two for each of the 7 sections (the empty line and the section's
    // name) and one for each of the 56 rows: 71 in all.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 7 * 2 + 56);
    // The last row ends in a single line end, with no empty line after it.
    EXPECT_EQ(text.substr(text.size() - 6), ", ...\n");
}

TEST(Shortcuts, LayoutStartsTheSecondColumnAtTheFifthSection)
{
    // The two steps differ, so a layout that used one in place of the other would give wrong
    // heights below.
    const int section_step = 15;
    const int row_step = 12;
    const auto lines = KV::lay_out_shortcuts(KV::keyboard_shortcuts, section_step, row_step);
    ASSERT_EQ(lines.size(), 56u + 7u);

    std::vector<std::string> first_column_sections;
    int first_column_rows = 0;
    // Titles stand at x 15 or 385 and rows at 25 or 395, so 300 parts the columns cleanly.
    for (const auto& line : lines)
        if (line.x < 300)
        {
            first_column_rows += line.is_section ? 0 : 1;
            if (line.is_section)
                first_column_sections.push_back(line.text);
        }
    // The other 27 of the 56 rows fall to the second column.
    EXPECT_EQ(first_column_rows, 29);
    EXPECT_EQ(first_column_sections, (std::vector<std::string>{"Kelvane", "Orders", "All Tabs", "Most Tabs"}));

    // The first title one section step below the top, its first row another step down, then row steps.
    EXPECT_TRUE(lines[0].is_section);
    EXPECT_EQ(lines[0].x, 15);
    EXPECT_EQ(lines[0].y, 10 + section_step);
    EXPECT_EQ(lines[1].x, 25);
    EXPECT_EQ(lines[1].y, 10 + 2 * section_step);
    EXPECT_EQ(lines[2].y, 10 + 2 * section_step + row_step);

    const auto second = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.text == "Doors & Drawers"; });
    // This has to stop the test, because the iterator is dereferenced below.
    ASSERT_NE(second, lines.end());
    EXPECT_EQ(second->x, 385);
    // The second column starts again at the height of the first, 10 + 15 = 25, and does not go on
    // from where that one ended.
    EXPECT_EQ(second->y, 10 + section_step);
    EXPECT_EQ((second + 1)->x, 395);
}

TEST(KeyPresses, ConstantsAreTheKeysTheirDescriptionsName)
{
    const auto& k = KV::key_presses();
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    struct
    {
        const char* name;
        // The constant comes before the expected key, in the order the rows below fill them.
        juce::KeyPress constant;
        juce::KeyPress expected;
    } cases[] = {
        {"F1", k.f1, juce::KeyPress(juce::KeyPress::F1Key)},
        {"F4", k.f4, juce::KeyPress(juce::KeyPress::F4Key)},
        {"F10", k.f10, juce::KeyPress(juce::KeyPress::F10Key)},
        {"CTRL + M", k.ctrl_m, juce::KeyPress('M', ctrl, 0)},
        {"CTRL + N", k.ctrl_n, juce::KeyPress('N', ctrl, 0)},
        {"CTRL + Y", k.ctrl_y, juce::KeyPress('Y', ctrl, 0)},
        {"CTRL + 0", k.ctrl_digit[0], juce::KeyPress('0', ctrl, 0)},
        {"CTRL + 9", k.ctrl_digit[9], juce::KeyPress('9', ctrl, 0)},
        {"CTRL + F4", k.ctrl_f4, juce::KeyPress(juce::KeyPress::F4Key, ctrl, 0)},
        {"CTRL + W", k.ctrl_w, juce::KeyPress('W', ctrl, 0)},
        {"CTRL + H", k.ctrl_h, juce::KeyPress('H', ctrl, 0)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.constant == c.expected) << c.name << " came out as " << c.constant.getTextDescription();

    EXPECT_FALSE(k.ctrl_n == juce::KeyPress('N')) << "the modifier counts";
    EXPECT_FALSE(k.f4 == k.ctrl_f4);

    // No two constants of the main window share a key.
    std::set<juce::String> descriptions;
    // The set refuses a description it already holds, so the second key of a clashing pair fails
    // and is named. Modifiers are part of the description, so a plain key and the same key with
    // CTRL count as different.
    for (const auto* key : {&k.f1, &k.f2, &k.f3, &k.f4, &k.f6, &k.f7, &k.f8, &k.f9, &k.f10, &k.ctrl_m, &k.ctrl_n,
                            &k.ctrl_o, &k.ctrl_r, &k.ctrl_t, &k.ctrl_y})
        EXPECT_TRUE(descriptions.insert(key->getTextDescription()).second) << key->getTextDescription();
}
