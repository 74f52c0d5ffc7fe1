/*
 * Holds the keyboard help as one table of text rows and turns it into two outputs: positioned
 * lines that paint() draws, and a plain text that the copy button puts on the clipboard and into a
 * file. Both walk the same list and start a heading whenever the section name differs from that of
 * the row before, so the rows of a section must stay next to each other or its heading appears
 * twice. The layout makes no drawing calls and is computed again on every paint from the font
 * heights.
 */
#include "ShortcutsWnd.h"

#include "KVChildProcess.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVPictures.h"
#include "KVXKeyboard.h"
#include "WindowPlace.h"

namespace
{
    // Both widths include the blank after the key, and the second also the indent of two.
    // Descriptions line up only while the key fits and the font is monospaced.
    constexpr int window_line_width = 21;
    constexpr int copy_line_width = 25;

    // The blank is added before measuring, so even a text that fills the width ends in one. At
    // width 21, "F1" grows to 3 characters and gets 18 dots, while "CTRL + 1, 2, 3, etc" with its
    // 19 characters leaves room for one. Longer texts are not cut. Sizes are bytes, so a key
    // outside ASCII would get too few dots.
    std::string padded_with_dots(std::string text, std::size_t width)
    {
        text += ' ';
        // The subtraction is unsigned; the test keeps it from wrapping round on a long text.
        if (text.size() < width)
            text.append(width - text.size(), '.');
        return text;
    }

    // Gives every pair the same section name. The strings are copied, so the result does not
    // depend on the initializer list after the call.
    std::vector<KV::Shortcut> rows(const char* section, std::initializer_list<std::pair<const char*, const char*>> keys)
    {
        std::vector<KV::Shortcut> result;
        for (const auto& [key, description] : keys)
            result.push_back({section, key, description});
        return result;
    }

    /// A new file name in the user's private folder of the temporary directory, named by the framework;
    /// throws when that folder may not be used (see KV::get_private_folder).
    juce::File new_text_file()
    {
        const juce::File folder(juce::String::fromUTF8(KV::get_private_folder().c_str()));
        // Only a free name is chosen here; the file comes into being when it is written. Should
        // the random name be taken, the framework appends a number, without brackets because of
        // the last argument.
        return folder.getNonexistentChildFile("temp_" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()),
                                              ".txt", false);
    }
}

// Filled during dynamic initialisation. The initialiser of a namespace-scope object in another
// translation unit could run earlier and find the list still empty, so it is for use from main on.
const std::vector<KV::Shortcut> KV::keyboard_shortcuts = KV::ShortcutsWnd::get_shortcuts();

std::vector<KV::Shortcut> KV::ShortcutsWnd::get_shortcuts()
{
    std::vector<Shortcut> list;
    // Appends at the end, so the order of the calls below is the order on screen and in the copied
    // text.
    auto add = [&list](std::vector<Shortcut> section) { list.insert(list.end(), section.begin(), section.end()); };
    add(rows("Kelvane", {{"F1", "About Kelvane."},
                         {"F2", "Configuration settings."},
                         {"F3", "Open the chat window."},
                         {"F4", "Open log file."},
                         {"F6", "Check for problems."},
                         {"F7", "Information on recent users."},
                         {"F8", "Welcome message."},
                         {"F9", "Database statistics."},
                         {"F10", "Keyboard shortcuts."},
                         {"CTRL + M", "Show Munin charts."},
                         {"CTRL + N", "Create a new work order."},
                         {"CTRL + O", "Open an existing work order."},
                         {"CTRL + R", "Production Schedule."},
                         {"CTRL + T", "List all work orders."},
                         {"CTRL + Y", "View recent order history."}}));
    add(rows("Orders", {{"CTRL + 1, 2, 3, etc", "Switch to a specific order."},
                        {"CTRL + L", "Lock/unlock the work order."},
                        {"CTRL + P", "Print the work order."},
                        {"CTRL + S", "Save the work order."},
                        {"CTRL + F4", "Close the work order."}}));
    add(rows("All Tabs", {{"CTRL + J", "Switch to the previous tab."},
                          {"CTRL + SHIFT + TAB", "Switch to the previous tab."},
                          {"CTRL + K", "Switch to the next tab."},
                          {"CTRL + TAB", "Switch to the next tab."}}));
    add(rows("Most Tabs", {{"CTRL + E", "Erase empty rows."},
                           {"CTRL + F", "Move focus to the next group."},
                           {"CTRL + H", "Create a new group (height)."},
                           {"CTRL + W", "Create a new row (width)."},
                           {"CTRL + ENTER", "Special attributes (details)."}}));
    // The four sections above hold 15 + 5 + 4 + 5 = 29 rows, so this one opens the second column
    // of the window. With one row fewer above, the break would move to the next section and leave
    // 39 rows in the first column.
    add(rows("Doors & Drawers", {{"1L, 2L, 1W, 2W", "Profile 1 or 2 long/wide."},
                                 {"F", "No charge (free)."},
                                 {"G", "Glass panels."},
                                 {"H1, H2, etc", "Number of panels high (vertical)."},
                                 {"HG, VG", "Horizontal or vertical grain."},
                                 {"N", "No profile 1 long."},
                                 {"PO", "Plant-On."},
                                 {"R", "Remake (free)."},
                                 {"RF", "Reframe (similar to glass)."},
                                 {"S", "Sample (10% discount)."},
                                 {"W1, W2, etc", "Number of panels wide (horizontal)."}}));
    add(rows("Solids", {{"PN", "Profile none."},
                        {"PA, 2L2W", "Profile all."},
                        {"1L, 2L, 1W, 2W", "Profile 1 or 2 long/wide."},
                        {"1L1W, 1L2W, 2L1W", "Profile 1L 1W, etc."},
                        {"SN", "Spray none."},
                        {"S1, S1S, S2, S2S", "S1S or S2S."},
                        {"S11, S1S1", "S1S + wrap 1\"."},
                        {"S12, S1S2, etc", "S1S + wrap 2\", ..."}}));
    add(rows("Plywood", {{"TN", "Tape none."},
                         {"TA, 2L2W", "Tape all."},
                         {"1L, 2L, 1W, 2W", "Tape 1 or 2 long/wide."},
                         {"1L1W, 1L2W, 2L1W", "Tape 1L 1W, etc."},
                         {"SN", "Spray none."},
                         {"S1, S1S, S2, S2S", "S1S or S2S."},
                         {"S11, S1S1", "S1S + wrap 1\"."},
                         {"S12, S1S2, etc", "S1S + wrap 2\", ..."}}));
    return list;
}

std::string KV::shortcut_window_line(const Shortcut& shortcut)
{
    return padded_with_dots(shortcut.key, window_line_width) + " " + shortcut.description;
}

std::string KV::shortcut_copy_line(const Shortcut& shortcut)
{
    // The indent is added before padding and counts towards the 25: with "F1" the text is 5
    // characters long and gets 20 dots.
    return padded_with_dots("  " + shortcut.key, copy_line_width) + " " + shortcut.description;
}

std::string KV::shortcuts_text(const std::vector<Shortcut>& shortcuts)
{
    std::string text = "Keyboard shortcuts for " + get_title_and_version() + "\n";
    // Points into the caller's vector instead of copying the name; null marks the start, so that
    // the first row gets its heading too.
    const std::string* previous_section = nullptr;
    for (const auto& shortcut : shortcuts)
    {
        if (previous_section == nullptr || *previous_section != shortcut.section)
            text += "\n" + shortcut.section + "\n";
        previous_section = &shortcut.section;
        text += shortcut_copy_line(shortcut) + "\n";
    }
    return text;
}

// With steps of 13 and 11 the first title sits at (15, 23) and its rows at x 25 and y 36, 47 and
// so on. After 15 rows y is 201, which puts the next title at 214 and its first row at 227.
std::vector<KV::ShortcutLine> KV::lay_out_shortcuts(const std::vector<Shortcut>& shortcuts, int section_step,
                                                    int row_step)
{
    constexpr int left = 15;
    constexpr int top = 10;
    constexpr int column_width = 370;
    constexpr int rows_per_column = 30;

    std::vector<ShortcutLine> lines;
    int x = left;
    int y = top;
    int row_count = 0;
    const std::string* previous_section = nullptr;
    for (const auto& shortcut : shortcuts)
    {
        // Includes the current row but no titles, so 30 at the test below means that 29 rows stand
        // above.
        ++row_count;
        if (previous_section == nullptr || *previous_section != shortcut.section)
        {
            // Tested only at a title, so a section is not split between columns; a long one runs
            // on past 30 rows. The current row becomes the first of the new column, hence a count
            // of 1 and not 0.
            if (row_count >= rows_per_column)
            {
                x += column_width;
                y = top;
                row_count = 1;
            }
            y += section_step;
            lines.push_back({true, shortcut.section, x, y});
            // The second step makes room between the title and its first row; the rows after that
            // use row_step.
            y += section_step;
        }
        previous_section = &shortcut.section;
        lines.push_back({false, shortcut_window_line(shortcut), x + 10, y});
        y += row_step;
    }
    return lines;
}

KV::ShortcutsWnd::ShortcutsWnd()
    : juce::DialogWindow(get_title_and_version(), get_background_colour(), true, true)
{
    // Beside the content, on the window itself.
    Component::addAndMakeVisible(copy_button);
    copy_button.setComponentID("export");
    copy_button.setButtonText("copy");
    // Expressions instead of fixed bounds keep the button in the bottom right corner when the
    // window is resized. The four parts are left, top, right and bottom: at 800 by 450 they give
    // 720, 410, 790 and 440.
    juce::RelativeRectangle("parent.width - 80, parent.height - 40, left + 70, top + 30").applyToComponent(copy_button);

    setResizable(true, true);
    setUsingNativeTitleBar(true);
    setDropShadowEnabled(true);
    centre_on_screen(*this, 800, 450);
    setIcon(get_logo_image());
    // The native window has an icon of its own. It is set after the title bar style, because
    // changing that style can replace the peer.
    if (auto* peer = getPeer())
        peer->setIcon(get_logo_image());
    copy_button.addListener(this);
}

KV::ShortcutsWnd::~ShortcutsWnd()
{
    // Runs before the button member and the listener base are destroyed, so the button is not left
    // with a pointer to a half-destroyed listener.
    copy_button.removeListener(this);
}

void KV::ShortcutsWnd::paint(juce::Graphics& g)
{
    g.fillAll(get_background_colour());
    g.setColour(juce::Colours::black);

    const juce::Font section_font(13.0f, juce::Font::bold);
    const juce::Font row_font(juce::Font::getDefaultMonospacedFontName(), 11.0f, juce::Font::plain);
    // The font heights become the line steps, 13 and 11, so a change of font size moves the lines
    // along with it.
    const auto lines = lay_out_shortcuts(keyboard_shortcuts, static_cast<int>(section_font.getHeight()),
                                         static_cast<int>(row_font.getHeight()));
    for (const auto& line : lines)
    {
        g.setFont(line.is_section ? section_font : row_font);
        g.drawSingleLineText(juce::String::fromUTF8(line.text.c_str()), line.x, line.y, juce::Justification::left);
    }
}

void KV::ShortcutsWnd::closeButtonPressed()
{
    // Must not delete the window, which is a local variable of show_shortcuts_window().
    setVisible(false);
}

void KV::ShortcutsWnd::buttonClicked(juce::Button* button)
{
    if (button != &copy_button)
        return;

    auto text = shortcuts_text(keyboard_shortcuts);
    KV_LOG_DEBUG << text;
    text += "\n";
    const auto juce_text = juce::String::fromUTF8(text.c_str());
    // Done before any file work, so a failure further down still leaves the user with the copied
    // text.
    juce::SystemClipboard::copyTextToClipboard(juce_text);

    juce::File file;
    // Without the catch, an unusable folder would send an exception out through the framework's
    // button callback.
    try
    {
        file = new_text_file();
    }
    catch (const std::exception& e)
    {
        KV_LOG_WARNING << "could not write the keyboard shortcuts to a file: " << e.what();
        return;
    }
    // The two false arguments select UTF-8 without a byte order mark. Line ends become "\r\n" in
    // the file, while the clipboard text keeps "\n".
    if (!file.replaceWithText(juce_text, false, false, "\r\n"))
    {
        KV_LOG_WARNING << "could not write the keyboard shortcuts to " << file.getFullPathName();
        return;
    }
    open_with_desktop(file.getFullPathName().toStdString());
}

void KV::show_shortcuts_window()
{
    ShortcutsWnd window;
    KV::run_modal_loop(window);
}
