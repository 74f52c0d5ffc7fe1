// kv driven as a clerk drives it: on an X server of the test's own (with or without a window manager),
// keys and clicks go through the server to kv's window, and the lines each script must leave are read
// from the database after CTRL+S. Where it matters, the field that holds the focus is read from the
// trace line kv writes on every focus change. Keys posted to a component inside a program skip what
// the X server, the window manager and the call-out boxes do with the keyboard focus: here they do not.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <ostream>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>
#include <unistd.h>

#include <juce_core/juce_core.h>
#include <pqxx/pqxx>

#include "BothSetUps.h"
#include "KVChildProcess.h"
#include "KvProcessSupport.h"
#include "OwnDisplay.h"
#include "PrivateCluster.h"

namespace
{
    using namespace std::chrono_literals;

    /// One short script: on a new order (CTRL+N), the product tab `tab` steps (CTRL+K) from the first
    /// tab (or on the order shown), then the lines of keys, then CTRL+S. In a line, text is typed; "{...}" holds key names
    /// (xdotool's, separated by spaces), "{=field}" waits until the field holds the focus (as the
    /// focus trace names it), "{refused}" presses CTRL+S and waits for the box that refuses the save
    /// (on the drawer tab; "{refused PLACE}": the box's text starts with PLACE),
    /// "{click X Y}" clicks at X, Y inside kv's window, "{press X Y}" presses the mouse button there and
    /// lets it go off what it pressed (a click given up), and "{open N}" opens the
    /// order saved by the N-th script before this one (1 = the last) through the find field;
    /// "{xfocus}" waits until the display's keyboard is with kv's main window ("{xfocus chat}": with its
    /// chat window, whether kv has read that yet or not), "{bounds}" checks that
    /// the main window has the place and size it had when the script's keys began, "{chat X Y}"
    /// puts the chat window (opened by F3 before) over the main window, at X, Y inside it,
    /// "{other}" maps another program's window, hands it the keyboard focus, types into it, closes it
    /// and hands the focus back to kv's window (the field typed in takes it again); "{other WAY X Y}"
    /// does the same but comes back to kv as a user does, the other program's window staying open (at
    /// 200, 200 on the screen, 240 × 120) until the script's end: WAY "alttab" goes there with alt+Tab
    /// from kv too (the pointer resting off kv's windows) and presses alt+Tab to come back, "title"
    /// clicks kv's title bar, "click" clicks at X, Y inside kv's window, "rclick" clicks there with
    /// the right button and "dclick" double-clicks there; without a window manager (no alt+Tab, no
    /// title bar) "alttab" and "title" click at X, Y as well; "{menu}" waits for a menu to show and
    /// closes it with Escape;
    /// "{message}" has another user write a chat row and waits until kv shows its chat window;
    /// "{chat-front}" waits until kv's chat window holds the display's keyboard in front of kv's other
    /// windows, "{said TEXT}" until the chat's table in the database holds a row TEXT written by kv;
    /// "{seen}" checks that no other window of kv's lies over its main window (where a call-out is open);
    /// "{activate}" makes kv's main window the active one through the window manager;
    /// "{ahead KEYS}" types the key names KEYS one right after the other (typed ahead);
    /// "{leave WAY}" leaves kv's main window and comes back to it by WAY (under the window manager:
    /// "minimise", "desktop-key", "desktop-pager"; see leave_and_come_back);
    /// "{stopped WAY KEYS}" stops kv for a moment while the key names KEYS are typed and kv's main
    /// window is left by WAY ("alttab", "minimise", "desktop"; without a window manager another
    /// program takes the keyboard), then lets kv go on and comes back (see
    /// stopped_while_typing_and_left);
    /// "{stop}" stops kv (SIGSTOP) as a loaded machine keeps it from reading its input, and
    /// "{continue}" lets it go on; "{away WAY}" puts kv's main window away under the window manager
    /// ("minimise", or "desktop": the next desktop is shown) without waiting for kv, and "{back}"
    /// brings it back the same way and waits until it has the keyboard; "{gone TITLE}" waits until
    /// kv's window titled TITLE has gone;
    /// "{minimise TITLE}" minimises kv's window titled TITLE (a pattern) through the window manager
    /// and waits until it is;
    /// "{pause MS}" waits MS milliseconds, as a clerk reads a box before answering it or glances at
    /// the paper order between two lines (never inside a typed line);
    /// "{saved}" waits until a save begun by the keys before it is over (the script's CTRL+S then
    /// saves that order again);
    /// "{lose connection}" ends kv's connection to the database and waits until the failure's box is
    /// on the screen; "{box WAY}" turns to the failure's box: WAY "click" clicks its text, "alttab"
    /// presses alt+Tab (without a window manager it clicks as well); the pointer then rests off kv;
    /// "{pointerroot X Y}" (without a window manager) rests the pointer at X, Y inside kv's window and
    /// puts the display's keyboard focus at PointerRoot, where the keys go to the window under the
    /// pointer; "{wm end X Y}" and "{wm replace X Y}" (under the window manager) rest the pointer there
    /// and end openbox, or start another one that takes its place (--replace): the one that goes
    /// leaves the focus at PointerRoot. The typing goes on in the field that had the focus.
    /// "{pointerroot other}" and "{wm end other}" do the same with the pointer resting on another
    /// program's window (started then, left open until the script's end), which the keys go to
    /// (openbox, when a script before ended it, is started again first);
    /// "{elsewhere TEXT}" types TEXT there and waits until that program has it, the focus still at
    /// PointerRoot; "{pointer X Y}" then rests the pointer at X, Y inside kv's window (the display
    /// reports no focus change as it comes).
    /// Which kv a script runs in: each is a test (and a CTest entry) of its own, so that they run side
    /// by side, each on its own display.
    enum class Session
    {
        doors,
        products,
        window_manager,
        /// Run twice: on the plain display and under the window manager.
        clerk,
        /// Every box is shown and answered with keys as a clerk does; with and without a window manager.
        shown_boxes,
        /// Lengths and group sizes: half typed while another program takes the keyboard, or left as
        /// stored; with and without a window manager.
        lengths,
        /// The order's shortcuts pressed while a field is being typed into; with and without a window
        /// manager. Its first two orders are the first two document tabs.
        shortcuts,
        /// As a clerk types, boxes shown: after an action that takes away or closes what held the
        /// keyboard, the keys go on; with and without a window manager.
        focus_kept,
        /// Where the focus goes after a box, a click or a window left and found again: the typing
        /// goes on where the clerk left it or clicked; with and without a window manager.
        focus_owner,
        /// The same while kv's main window is minimised or on another desktop: under a window manager
        /// only, boxes shown.
        focus_owner_away,
        /// Back from another program by a right-click or a double-click: what it does happens; with and
        /// without a window manager, boxes shown.
        click_back,
        /// A window of kv's opened with a key while a field is being typed in: the window takes the
        /// keyboard and its field the keys; closed, it gives them back to the field. With and without a
        /// window manager.
        opened_windows,
        /// Keys typed on a field that holds the focus with its editor closed (CTRL+F put it there):
        /// they open the field and go into it; with and without a window manager.
        unopened,
        /// Side windows of kv minimised over the main window on a screen of 800 × 600, under a window
        /// manager: they take no click meant for the main window.
        minimised
    };

    struct Script
    {
        Session session;
        const char* name;
        int tab;
        std::vector<std::string> keys;
        /// Every line of the order in the database after CTRL+S (see order_lines).
        std::vector<std::string> lines;
        /// The field holding the focus after the keys, before CTRL+S; empty when it does not matter.
        std::string focus;
        /// SQL run on the order "{open N}" opens, before it opens ($1 its id): lines stored as no key
        /// could type them, as an import or an older version leaves them.
        const char* stored = nullptr;
    };

    /// Four groups typed on as a clerk types them: CTRL+H, a wait for its editor's field `editor`, the
    /// group's size from `sizes` and Return, then its lines from `lines` (their fields, Tab between
    /// them). The first group's line ends with Tab, the second group's two lines with CTRL+W and with
    /// Return, the third's line with CTRL+W and the fourth's with Tab: each new group comes after a
    /// group whose last line ended with Tab, with CTRL+W (an empty row waits in both) or with Return.
    std::vector<std::string> four_groups(const std::string& editor, const std::array<std::string, 4>& sizes,
                                         const std::array<std::string, 5>& lines)
    {
        const auto group = [&](std::size_t i) { return "{ctrl+h}{=" + editor + "}" + sizes[i] + "{Return}"; };
        return {group(0), lines[0] + "{Tab}", group(1), lines[1] + "{ctrl+w}", lines[2] + "{Return}",
                group(2), lines[3] + "{ctrl+w}", group(3), lines[4] + "{Tab}"};
    }

    constexpr int doors = 5, drawers = 6, solids = 7, plywood = 8, dtdb = 9, blocks = 10, misc = 11;
    /// No new order: the script starts on the order shown.
    constexpr int shown_order = -1;

    // The door and drawer groups; the product groups (one height or width, rows below); the
    // width-and-type editor of plywood and solids; the misc item editor; and the plain path of an
    // order of each product line. The quarter-inch rule makes a dtdb of 6" high 6 1/4"; the
    // width-and-type editor takes a width typed as "24" with one Return, as 24".
    const Script scripts[] = {
        {Session::doors, "a code typed after a width stays on its own line when CTRL+W adds the next",
         doors,
         {"{ctrl+h}{=length}30{Return}", "1{Tab}20 G{ctrl+w}", "5{Tab}8{Tab}"},
         {"door 1 x 30 x 20 glass", "door 5 x 30 x 8"}, ""},
        {Session::doors, "CTRL+E keeps the line being typed, with its code, and erases a half-typed one, so that "
                         "the save goes through",
         doors,
         {"{ctrl+h}{=length}30{Return}", "3{Tab}{ctrl+w}{=quantity}{Tab}{Tab}2{Tab}15 G{ctrl+e}"},
         {"door 2 x 30 x 15 glass"}, ""},
        {Session::doors, "Tab in a new group stays in that group",
         drawers,
         {"{ctrl+h}{=length}6{Return}", "2{Tab}10{Tab}", "{ctrl+h}{=length}8{Return}", "3{Tab}9 1/2{Tab}"},
         {"drawer 2 x 6 x 10", "drawer 3 x 8 x 9.5"}, ""},
        {Session::doors, "a line out of range stops the save, which puts the keyboard on it to be mended",
         drawers,
         {"{ctrl+h}{=length}6{Return}", "99999{Tab}10{Tab}", "{refused}{=quantity}2{Tab}"},
         {"drawer 2 x 6 x 10"}, ""},
        {Session::doors, "Return in a width keeps the focus there and the keys working",
         doors,
         {"{ctrl+h}{=length}30{Return}", "1{Tab}12 1/4{Return}"},
         {"door 1 x 30 x 12.25"},
         "width, row 1 of \"30\"\""},
        {Session::doors, "after Return in a width CTRL+W adds the next line",
         drawers,
         {"{ctrl+h}{=length}5{Return}", "1{Tab}12 1/4{Return}{ctrl+w}", "4{Tab}11{Tab}"},
         {"drawer 1 x 5 x 12.25", "drawer 4 x 5 x 11"}, ""},
        {Session::products, "the width-and-type editor takes the keys, Tab reaches the type and Return accepts both",
         plywood,
         {"{ctrl+h}{=A}24{Tab}{=C}{Down}{Return}", "{=quantity}2{Tab}30{Tab}"},
         {"plywood 2 x 24 x 30 @ 3/4\""}, ""},
        {Session::products, "Escape in the width-and-type editor leaves the group's width and type as they were",
         solids,
         {"{ctrl+h}{=A}12{Return}", "{=quantity}1{Tab}40{Tab}", "{click 91 170}{=A}9{Tab}{Down}{Escape}"},
         {"solid 1 x 12 x 40 @ 3/4\""}, ""},
        {Session::products, "a click on a group's title edits its width and type",
         plywood,
         {"{ctrl+h}{=A}20{Return}", "{=quantity}3{Tab}16{Tab}", "{click 92 195}{=A}22{Return}"},
         {"plywood 3 x 22 x 16 @ 5/8\""}, ""},
        {Session::products, "the dtdb height editor takes the keys and keeps the quarter-inch rule",
         dtdb,
         {"{ctrl+h}{=length}6{Return}", "2{Tab}20{Tab}15{Tab}"},
         {"dtdb 2 x 6.25 x 20 x 15"}, ""},
        {Session::products, "Escape in the dtdb height editor leaves the height as it was",
         dtdb,
         {"{ctrl+h}{=length}4{Return}", "1{Tab}18{Tab}12{Tab}", "{click 159 195}{=length}7{Escape}"},
         {"dtdb 1 x 4.25 x 18 x 12"}, ""},
        {Session::products, "the butcher-block width editor takes the keys; Return in a length keeps the keys working",
         blocks,
         {"{ctrl+h}{=length}25{Return}", "1{Tab}60{Return}{ctrl+w}", "2{Tab}30{Tab}"},
         {"block 1 x 25 x 60", "block 2 x 25 x 30"}, ""},
        {Session::window_manager, "doors under a window manager: a code stays on its line when CTRL+W adds the next",
         doors,
         {"{ctrl+h}{=length}30{Return}", "1{Tab}20 G{ctrl+w}", "5{Tab}8{Tab}"},
         {"door 1 x 30 x 20 glass", "door 5 x 30 x 8"}, ""},
        {Session::window_manager, "drawers under a window manager: Tab in a new group stays in that group",
         drawers,
         {"{ctrl+h}{=length}6{Return}", "2{Tab}10{Tab}", "{ctrl+h}{=length}8{Return}", "3{Tab}9 1/2{Tab}"},
         {"drawer 2 x 6 x 10", "drawer 3 x 8 x 9.5"}, ""},
        {Session::window_manager, "solids under a window manager: the width-and-type editor takes the keys",
         solids,
         {"{ctrl+h}{=A}12{Tab}{=C}{Down}{Return}", "{=quantity}4{Tab}36{Tab}"},
         {"solid 4 x 12 x 36 @ 1\""}, ""},
        {Session::window_manager, "a misc item: the quantity takes the typing and Return presses ok; CTRL+S works then",
         misc,
         {"{click 481 165}{=J}3{Return}"},
         {"misc 3 x Soft-close hinge"}, ""},
        {Session::window_manager, "an order opened from the find field takes the order's and the tab's keys",
         shown_order,
         {"{click 979 86}{open 1}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}", "{ctrl+h}{=length}14{Return}", "2{Tab}7{Tab}"},
         {"door 2 x 14 x 7", "misc 3 x Soft-close hinge"}, ""},
        // Lines stored outside the typing limits, or in a group whose stored size no line may be typed
        // in, stay as they were: the keys typed after CTRL+W go to the new line, CTRL+E leaves them, and
        // the save writes them back; Tab after the last line opens a new one. Each is added by SQL to the order the script before saved, which is
        // closed (CTRL+F4) and opened again. The clicks go to the 15" and the 8" width of the order
        // shown; 4000 mm is 157.48", 5 mm 0.197".
        {Session::doors, "a door line that the next scripts find beside stored lines",
         doors,
         {"{ctrl+h}{=length}30{Return}", "4{Tab}15{Tab}"},
         {"door 4 x 30 x 15"}, ""},
        {Session::doors, "CTRL+W in a group with stored doors too wide sends the next line to the new row",
         shown_order,
         {"{ctrl+F4}{open 1}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}", "{click 118 300}{=width}{ctrl+w}{=quantity}5{Tab}8{Tab}"},
         {"door 2 x 30 x 157.48", "door 4 x 30 x 15", "door 5 x 30 x 8"}, "",
         "INSERT INTO kelvane.doors (door_orders_id, quantity, height_mm, width_mm) SELECT o.id, 1, 762, 4000 "
         "FROM kelvane.door_orders o, generate_series(1, 2) WHERE o.orders_id = $1"},
        {Session::doors, "CTRL+E in a group with stored doors too wide keeps them",
         shown_order,
         {"{ctrl+F4}{open 1}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}", "{click 118 300}{=width}{ctrl+e}"},
         {"door 2 x 30 x 157.48", "door 4 x 30 x 15", "door 5 x 30 x 8"}, ""},
        {Session::doors, "Tab after the last line of a group with stored doors too wide opens the next line",
         shown_order,
         {"{ctrl+F4}{open 1}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}", "{click 118 322}{=width}{Tab}{=quantity}6{Tab}9{Tab}"},
         {"door 2 x 30 x 157.48", "door 4 x 30 x 15", "door 5 x 30 x 8", "door 6 x 30 x 9"}, ""},
        {Session::products, "a dtdb line that the next script finds beside a group stored 5 mm high",
         dtdb,
         {"{ctrl+h}{=length}4{Return}", "1{Tab}18{Tab}12{Tab}"},
         {"dtdb 1 x 4.25 x 18 x 12"}, ""},
        {Session::products, "an order with a dtdb group stored 5 mm high takes a new group and saves",
         shown_order,
         {"{ctrl+F4}{open 1}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}",
          "{ctrl+h}{=length}6{Return}", "2{Tab}20{Tab}15{Tab}"},
         {"dtdb 1 x 4.25 x 18 x 12", "dtdb 2 x 0.197 x 11.811 x 15.748", "dtdb 2 x 6.25 x 20 x 15"}, "",
         "INSERT INTO kelvane.boxes (box_orders_id, quantity, height_mm, depth_mm, width_mm) SELECT o.id, 2, 5, 300, "
         "400 FROM kelvane.box_orders o WHERE o.orders_id = $1"},
        {Session::window_manager, "alt+Tab to another program and back: the CTRL shortcuts act again",
         doors,
         {"{ctrl+h}{=length}30{Return}", "2{Tab}12{other alttab}{ctrl+w}5{Tab}8{Tab}"},
         {"door 2 x 30 x 12", "door 5 x 30 x 8"}, ""},
        // Leaving kv mid-line and coming back: the field keeps what was typed and takes the next keys,
        // and the modifier keys are those of each key (the window manager keeps the releases of the
        // ctrl+alt it switches desktops with).
        {Session::window_manager, "a door width half typed goes on after kv is minimised and brought back",
         doors,
         {"{ctrl+h}{=length}30{Return}", "2{Tab}{=width}1{leave minimise}{=width}5{Tab}"},
         {"door 2 x 30 x 15"}, ""},
        {Session::window_manager, "a drawer quantity half typed goes on after ctrl+alt+Right and ctrl+alt+Left; Tab "
                                  "is no CTRL+Tab then",
         drawers,
         {"{ctrl+h}{=length}6{Return}", "{=quantity}4{leave desktop-key}{=quantity}1{Tab}10{Tab}"},
         {"drawer 41 x 6 x 10"}, ""},
        {Session::window_manager, "a solid length half typed goes on after a pager switches the desktop away and back",
         solids,
         {"{ctrl+h}{=A}6\"{Return}", "1{Tab}{=length}4{leave desktop-pager}{=length}0 1/2{Tab}"},
         {"solid 1 x 6 x 40.5 @ 3/4\""}, ""},
        // A call-out opens in the window of what it points at, and kv's main window keeps the keyboard,
        // its place and its size. The chat window stays open (always on top): these scripts come last.
        {Session::window_manager, "\"add item\" again and again, the chat window over the table: the item's editor "
                                  "opens in the main window, which keeps the keyboard, its place and its size",
         misc,
         {"{F3}{chat 250 195}{click 900 500}{xfocus}",
          "{click 481 165}{=J}{xfocus}3{Return}{bounds}", "{click 481 165}{=J}{xfocus}2{Return}{bounds}",
          "{click 481 165}{=J}{xfocus}5{Return}{bounds}", "{click 481 165}{=J}{xfocus}1{Return}{bounds}"},
         {"misc 1 x Soft-close hinge", "misc 2 x Soft-close hinge", "misc 3 x Soft-close hinge",
          "misc 5 x Soft-close hinge"},
         ""},
        {Session::window_manager, "the chat window over the order: CTRL+H's height editor opens in the main window, "
                                  "which keeps the keyboard",
         doors,
         {"{F3}{chat 10 130}{click 900 500}{xfocus}{click 900 500}{=viewport for Square}", "{ctrl+h}{=length}{xfocus}{seen}30{Return}",
          "2{Tab}15{Tab}{xfocus}{bounds}"},
         {"door 2 x 30 x 15"}, ""},
        {Session::doors, "the chat window over the order without a window manager: CTRL+H's height editor opens in the "
                         "main window, which keeps the keyboard",
         drawers,
         {"{F3}{chat 10 130}{click 900 500}{xfocus}{click 900 500}{=viewport for Flat Panel}", "{ctrl+h}{=length}{xfocus}{seen}7{Return}",
          "3{Tab}12{Tab}{xfocus}"},
         {"drawer 3 x 7 x 12"}, ""},

        // As a clerk types: keys at a steady pace, with no wait inside a line, only after CTRL+H's
        // editor has opened.
        {Session::clerk, "solids typed on: Tab in each new group goes to the next field of its line", solids,
         four_groups("A", {"6\"", "8\"", "10\"", "4\""}, {"5{Tab}30", "2{Tab}40", "4{Tab}12", "1{Tab}20", "3{Tab}16"}),
         {"solid 1 x 10 x 20 @ 3/4\"", "solid 2 x 8 x 40 @ 3/4\"", "solid 3 x 4 x 16 @ 3/4\"",
          "solid 4 x 8 x 12 @ 3/4\"", "solid 5 x 6 x 30 @ 3/4\""},
         ""},
        {Session::clerk, "plywood typed on: Tab in each new group goes to the next field of its line", plywood,
         four_groups("A", {"6\"", "8\"", "10\"", "4\""}, {"5{Tab}30", "2{Tab}40", "4{Tab}12", "1{Tab}20", "3{Tab}16"}),
         {"plywood 1 x 10 x 20 @ 5/8\"", "plywood 2 x 8 x 40 @ 5/8\"", "plywood 3 x 4 x 16 @ 5/8\"",
          "plywood 4 x 8 x 12 @ 5/8\"", "plywood 5 x 6 x 30 @ 5/8\""},
         ""},
        // A width typed in another form than the one it is shown in is taken with the one Return: the
        // keys typed right after it go into the new line, none into the width.
        {Session::clerk, "a solid width with a fraction takes one Return; the line typed on at once is stored", solids,
         {"{ctrl+h}{=A}3 1/2{Return}", "4{Tab}96{Tab}"}, {"solid 4 x 3.5 x 96 @ 3/4\""}, ""},
        {Session::clerk, "a plywood width with a fraction takes one Return; the line typed on at once is stored",
         plywood, {"{ctrl+h}{=A}3 1/2{Return}", "4{Tab}96{Tab}"}, {"plywood 4 x 3.5 x 96 @ 5/8\""}, ""},
        {Session::clerk, "dtdb typed on: Tab in each new group goes to the next field of its line", dtdb,
         four_groups("length", {"6", "8", "4", "3"},
                     {"5{Tab}20{Tab}14", "2{Tab}18{Tab}12", "4{Tab}16{Tab}10", "1{Tab}20{Tab}14", "3{Tab}12{Tab}9"}),
         {"dtdb 1 x 4.25 x 20 x 14", "dtdb 2 x 8.25 x 18 x 12", "dtdb 3 x 3.25 x 12 x 9", "dtdb 4 x 8.25 x 16 x 10",
          "dtdb 5 x 6.25 x 20 x 14"},
         ""},
        // The size and the group's first line typed ahead of the size editor closing: the keys after
        // Return go to the new line.
        {Session::clerk, "door heights and lines typed ahead: the keys after the size editor's Return reach the new line",
         doors,
         {"{ctrl+h}{=length}{ahead 3 0 Return 2 Tab 1 5 Tab}", "{ctrl+h}{=length}{ahead 2 4 Return 3 Tab 1 1 Tab}"},
         {"door 2 x 30 x 15", "door 3 x 24 x 11"}, ""},
        {Session::clerk, "dtdb sizes and lines typed ahead: the keys after the size editor's Return reach the new line",
         dtdb,
         {"{ctrl+h}{=length}{ahead 4 Return 1 Tab 1 8 Tab 1 2 Tab}", "{ctrl+h}{=length}{ahead 6 Return 2 Tab 2 0 Tab 1 5 Tab}"},
         {"dtdb 1 x 4.25 x 18 x 12", "dtdb 2 x 6.25 x 20 x 15"}, ""},
        {Session::clerk, "a box height the quarter-inch rule would make taller than 144\" is refused in its call-out, "
                         "to be mended there",
         dtdb,
         {"{ctrl+h}{=length}144\"{Return}", "{=length}143 3/4\"{Return}", "1{Tab}18{Tab}12{Tab}"},
         {"dtdb 1 x 143.25 x 18 x 12"}, ""},
        {Session::clerk, "a default notch longer than a foot stays red and stops the save, to be mended", dtdb,
         {"{ctrl+h}{=length}4{Return}", "1{Tab}18{Tab}12{Tab}", "{click 241 162}{Down}{Down}{Return}",
          "{click 377 162}{=E}13{Return}", "{refused dtdb: The back notch \"13\"}{=E}1 1/2{Return}"},
         {"dtdb 1 x 4.25 x 18 x 12", "dtdb back notch 1.5\""}, ""},
        {Session::clerk, "a width followed by words that are no codes stays as typed and stops the save, to be mended",
         drawers,
         {"{ctrl+h}{=length}6{Return}", "2{Tab}10 1/2 1/4{Tab}",
          "{refused}{=width}10{Tab}"},
         {"drawer 2 x 6 x 10"}, ""},
        {Session::clerk, "a butcher-block thickness that is no length stays red and stops the save, to be mended",
         blocks,
         {"{ctrl+h}{=length}25{Return}", "1{Tab}60{Tab}", "{click 137 162}{=B}1,5{Return}",
          "{refused b. blocks: The thickness \"1,5\"}{=B}1 1/2{Return}"},
         {"block 1 x 25 x 60", "blocks 1.5\" thick"}, ""},
        {Session::clerk, "butcher blocks typed on: Tab in each new group goes to the next field of its line", blocks,
         four_groups("length", {"25", "20", "15", "12"}, {"5{Tab}30", "2{Tab}40", "4{Tab}12", "1{Tab}20", "3{Tab}16"}),
         {"block 1 x 15 x 20", "block 2 x 20 x 40", "block 3 x 12 x 16", "block 4 x 20 x 12", "block 5 x 25 x 30"},
         ""},
        {Session::clerk, "doors typed on: Tab in each new group goes to the next field of its line", doors,
         four_groups("length", {"30", "24", "20", "18"}, {"5{Tab}12", "2{Tab}14", "4{Tab}11", "1{Tab}16", "3{Tab}15"}),
         {"door 1 x 20 x 16", "door 2 x 24 x 14", "door 3 x 18 x 15", "door 4 x 24 x 11", "door 5 x 30 x 12"},
         ""},
        {Session::clerk, "Escape in a field keeps the focus there with the old value; the keys typed next replace it",
         doors,
         {"{ctrl+h}{=length}30{Return}", "5{Escape}2{Tab}99{Escape}18{Tab}", "7{Tab}9{Escape}{Escape}13{Tab}"},
         {"door 2 x 30 x 18", "door 7 x 30 x 13"}, ""},
        {Session::clerk, "Escape in a solid length keeps the focus there", solids,
         {"{ctrl+h}{=A}6\"{Return}", "1{Tab}50{Escape}40{Tab}"}, {"solid 1 x 6 x 40 @ 3/4\""}, ""},
        {Session::clerk, "Escape in a dtdb quantity keeps the focus there", dtdb,
         {"{ctrl+h}{=length}4{Return}", "9{Escape}1{Tab}18{Tab}12{Tab}"}, {"dtdb 1 x 4.25 x 18 x 12"}, ""},
        {Session::clerk, "another program's window keeps the keyboard focus it was given while a field was being "
                         "typed; back in kv, the typing goes on in that field",
         doors,
         {"{ctrl+h}{=length}30{Return}", "{=quantity}3{other}{=quantity}5{Tab}12{Tab}"},
         {"door 35 x 30 x 12"}, ""},
        {Session::clerk, "back in kv from another program with a click on the empty order area, the typing goes on "
                         "in the field it left",
         doors,
         {"{ctrl+h}{=length}30{Return}", "{=quantity}3{other click 900 500}5{Tab}12{Tab}"},
         {"door 35 x 30 x 12"}, ""},
        {Session::clerk, "back in kv from another program with a click on the toolbar, the typing goes on in the "
                         "field it left",
         doors,
         {"{ctrl+h}{=length}24{Return}", "{=quantity}4{other click 600 20}2{Tab}11{Tab}"},
         {"door 42 x 24 x 11"}, ""},
        // The chat window stays open from here on.
        {Session::clerk, "a chat message written by another user while a line is typed shows the chat; the keys "
                         "go on into the line",
         solids,
         {"{ctrl+h}{=A}6\"{Return}", "3{Tab}2{message}4{Tab}{xfocus}"},
         {"solid 3 x 6 x 24 @ 3/4\""}, ""},

        // CTRL+1 to CTRL+0 while a field is being typed into bring that document tab forward, as they
        // do while no field is open, and type nothing into the field: only two orders are open, so
        // CTRL+8, CTRL+9 and CTRL+0 bring the last one (the one being typed) forward, and CTRL+1 the
        // first. The X server hands CTRL+8 over as the control character DEL. An order brought forward
        // gives the keyboard to its save button: after CTRL+1 and CTRL+2, CTRL+S saves the second order.
        {Session::shortcuts, "the first order, a door, brought forward by CTRL+1 from the next one", doors,
         {"{ctrl+h}{=length}30{Return}", "1{Tab}20{Tab}"}, {"door 1 x 30 x 20"}, ""},
        {Session::shortcuts, "CTRL+digit in a quantity and in a width being typed brings an order forward and types "
                             "nothing", drawers,
         {"{ctrl+h}{=length}6{Return}", "2{ctrl+9}{ctrl+0}{ctrl+8}{Tab}9{Tab}", "3{Tab}1{ctrl+8}2{ctrl+0}{ctrl+9}{Tab}",
          "4{Tab}5{ctrl+1}{=pbsave}{ctrl+2}{=pbsave}"},
         {"drawer 2 x 6 x 9", "drawer 3 x 6 x 12", "drawer 4 x 6 x 5"}, ""},

        // A clerk reaches for the settings button on the main window's toolbar, thinks better of it and
        // lets go off the button: the focus stays on the button, outside the order, and the script's
        // CTRL+S from there saves the order in front.
        {Session::shortcuts, "CTRL+S with the focus on the main window's toolbar saves the order in front", doors,
         {"{ctrl+h}{=length}30{Return}", "1{Tab}20{Tab}", "{press 810 18}{=settings}"},
         {"door 1 x 30 x 20"}, "settings"},
        // The order's shortcuts wait while a call-out takes the keys: CTRL+S in a new group's height
        // saves nothing, and Return then gives the group the height typed, its first line taking the keys.
        {Session::shortcuts, "CTRL+S in a new group's height call-out saves nothing; Return gives the group its height",
         doors,
         {"{ctrl+h}{=length}30{Return}", "2{Tab}15{Tab}", "{ctrl+h}{=length}24{ctrl+s}{Return}", "{=quantity}3{Tab}12{Tab}"},
         {"door 2 x 30 x 15", "door 3 x 24 x 12"}, ""},

        // Boxes and windows closed with keys on a display without a window manager: the keys typed
        // next go on into the order.
        {Session::shown_boxes, "the save's schedule question answered with Return; the keys go on into the order",
         dtdb,
         {"{ctrl+h}{=length}6{Return}", "2{Tab}20{Tab}15{Return}", "{ctrl+s}{=Make This Change}{Return}{saved}{=canvas for dtdb}",
          "{ctrl+h}{=length}4{Return}", "1{Tab}18{Tab}12{Tab}"},
         {"dtdb 1 x 4.25 x 18 x 12", "dtdb 2 x 6.25 x 20 x 15"}, ""},
        {Session::shown_boxes, "the warnings box of an empty order's save closed with Return; a door typed then is saved",
         doors,
         {"{ctrl+s}{saved}{=OK}{Return}{=canvas for Square}", "{ctrl+h}{=length}30{Return}", "1{Tab}20{Tab}"},
         {"door 1 x 30 x 20"}, ""},
        {Session::shown_boxes, "F10 then Escape in the middle of a group: the next line goes on where the focus was",
         drawers,
         {"{ctrl+h}{=length}6{Return}", "2{Tab}10{Tab}{F10}{=Ostravik Kelvane v7.0.1-2382}{Escape}", "3{Tab}9{Tab}"},
         {"drawer 2 x 6 x 10", "drawer 3 x 6 x 9"}, ""},
        // An order saved with warnings asks before it is printed, once for its own warnings and once
        // for its invoice's; the print dialog that follows the answers has the keyboard, also when each
        // answer comes a while after its question: Return presses "Print all", whose run finds no
        // printer and says so in a box.
        {Session::shown_boxes, "the questions before printing an order with warnings answered with Return after a "
                               "pause; Return then presses \"Print all\"",
         doors,
         {"{ctrl+s}{saved}{=OK}{Return}{=canvas for Square}",
          "{ctrl+p}{=Print Anyway}{pause 1000}{Return}{pause 1000}{Return}{=A}{Return}{=OK}{Return}{=A}{Escape}{=canvas for Square}",
          "{ctrl+h}{=length}30{Return}", "1{Tab}20{Tab}"},
         {"door 1 x 30 x 20"}, ""},

        // CTRL+F4 on an order with a changed line asks before it forgets the changes: Return answers
        // "Continue Editing Order", and the order stays open with its typing.
        {Session::shown_boxes, "Return in the question about closing an order with a changed line keeps the typing",
         doors,
         {"{ctrl+h}{=length}30{Return}", "1{Tab}20{Tab}{ctrl+F4}{=Continue Editing Order}{Return}"},
         {"door 1 x 30 x 20"}, ""},

        // The box's buttons take Tab and Space as on every desktop: Space presses the button Tab
        // reached, here "Continue Editing Order" again after "Forget Changes And Close Order".
        {Session::shown_boxes, "Tab, Tab and Space in the question about closing an order with a changed line keep the typing",
         doors,
         {"{ctrl+h}{=length}30{Return}", "1{Tab}20{Tab}{ctrl+F4}{=Continue Editing Order}{Tab}"
                                          "{=Forget Changes And Close Order}{Tab}{=Continue Editing Order}{space}{=quantity}"},
         {"door 1 x 30 x 20"}, ""},

        // A length, width or depth half typed when another program takes the keyboard: back in kv, the
        // field still holds what was typed and the next keys go on into it. Without a window manager
        // the way back is a click on the field.
        {Session::lengths, "a door width half typed goes on after alt+Tab back from another program",
         doors,
         {"{ctrl+h}{=length}30{Return}", "2{Tab}{=width}1{other alttab 118 263}{=width}5{Tab}"},
         {"door 2 x 30 x 15"}, ""},
        {Session::lengths, "a solid length half typed goes on after a click on kv's title bar",
         solids,
         {"{ctrl+h}{=A}6\"{Return}", "1{Tab}40{Tab}", "2{Tab}{=length}3{other title 120 224}{=length}2{Tab}"},
         {"solid 1 x 6 x 40 @ 3/4\"", "solid 2 x 6 x 32 @ 3/4\""}, ""},
        {Session::lengths, "a dtdb depth half typed goes on after a click back on the field",
         dtdb,
         {"{ctrl+h}{=length}4{Return}", "1{Tab}{=D}1{other click 150 224}{=D}8{Tab}12{Tab}"},
         {"dtdb 1 x 4.25 x 18 x 12"}, ""},
        {Session::lengths, "a plywood length half typed goes on after alt+Tab back from another program",
         plywood,
         {"{ctrl+h}{=A}24{Tab}{=C}{Down}{Return}", "{=quantity}2{Tab}{=length}3{other alttab 120 224}{=length}0{Tab}"},
         {"plywood 2 x 24 x 30 @ 3/4\""}, ""},
        {Session::lengths, "F10 then Escape with a drawer width half typed: the width goes on",
         drawers,
         {"{ctrl+h}{=length}6{Return}", "2{Tab}1{F10}{=Ostravik Kelvane v7.0.1-2382}{Escape}{=width}0{Tab}"},
         {"drawer 2 x 6 x 10"}, ""},
        // A stored length passed through with Tab in an order shown in inches, and a group's height
        // left with Return as it was shown, stay as stored: 300 mm shows as 11 13/16" (300.0375 mm),
        // 24" read back is 609.5999999999999 mm, and a group whose height changed would refuse its
        // stored doors too wide. Each stored state is set by SQL on the order the script before saved.
        {Session::lengths, "a door line that the next script finds in inches with a width of 300 mm",
         doors,
         {"{ctrl+h}{=length}30{Return}", "4{Tab}15{Tab}"},
         {"door 4 x 30 x 15"}, ""},
        {Session::lengths, "Tab through a stored width shown in inches keeps its millimetres",
         shown_order,
         {"{ctrl+F4}{open 1}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}", "{click 118 263}{=width}{Tab}{Tab}"},
         {"door 4 x 30 x 11.811"}, "",
         "WITH m AS (UPDATE kelvane.orders SET measurements = 'display imperial' WHERE id = $1) UPDATE kelvane.doors d "
         "SET width_mm = 300 FROM kelvane.door_orders o WHERE d.door_orders_id = o.id AND o.orders_id = $1"},
        {Session::lengths, "a door line that the next script finds beside stored doors too wide",
         doors,
         {"{ctrl+h}{=length}24{Return}", "4{Tab}15{Tab}"},
         {"door 4 x 24 x 15"}, ""},
        {Session::lengths, "a door group's height left with Return keeps its stored doors too wide",
         shown_order,
         {"{ctrl+F4}{open 1}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}",
          "{click 60 246}{=length}{Return}{=quantity}{ctrl+w}{=quantity}5{Tab}8{Tab}"},
         {"door 2 x 24 x 157.48", "door 4 x 24 x 15", "door 5 x 24 x 8"}, "",
         "WITH u AS (UPDATE kelvane.doors d SET height_mm = 609.6 FROM kelvane.door_orders o WHERE "
         "d.door_orders_id = o.id AND o.orders_id = $1) INSERT INTO kelvane.doors (door_orders_id, quantity, height_mm, "
         "width_mm) SELECT o.id, 1, 609.6, 4000 FROM kelvane.door_orders o, generate_series(1, 2) WHERE o.orders_id = $1"},
        // A group size within 1/48 inch of a group of the tab: the load would put its lines into that
        // group, so CTRL+H takes the clerk there (762.4 mm is 30 1/64"), and the line typed next is one
        // of that group's, at its height.
        {Session::lengths, "CTRL+H to a size within 1/48 inch of a door group goes on in that group",
         doors,
         {"{ctrl+h}{=length}30{Return}", "3{Tab}15{Tab}", "{ctrl+h}{=length}762.4{Return}", "1{Tab}10{Tab}"},
         {"door 1 x 30 x 10", "door 3 x 30 x 15"}, ""},
        {Session::lengths, "CTRL+H to a size within 1/48 inch of a drawer group goes on in that group",
         drawers,
         {"{ctrl+h}{=length}6{Return}", "2{Tab}10{Tab}", "{ctrl+h}{=length}6 1/64{Return}", "1{Tab}12{Tab}"},
         {"drawer 1 x 6 x 12", "drawer 2 x 6 x 10"}, ""},
        {Session::lengths, "CTRL+H to a width within 1/48 inch of a butcher-block group goes on in that group",
         blocks,
         {"{ctrl+h}{=length}25{Return}", "1{Tab}60{Tab}", "{ctrl+h}{=length}25 1/64{Return}", "2{Tab}30{Tab}"},
         {"block 1 x 25 x 60", "block 2 x 25 x 30"}, ""},
        // The misc item editor opened on a stored line and closed with "ok" (Return, Return) without
        // typing: the line's quantity text stays as stored, not made singular once more.
        {Session::lengths, "a misc line that the next script finds with the quantity text \"glass\"",
         misc,
         {"{click 481 165}{=J}1{Return}"},
         {"misc 1 x Soft-close hinge"}, ""},
        {Session::lengths, "Return on a stored misc line, then Return (ok) keeps its quantity text",
         shown_order,
         {"{ctrl+F4}{open 1}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}",
          "{click 200 222}{Return}{=J}{Return}"},
         {"misc 1 x Soft-close hinge (glass)"}, "",
         "UPDATE kelvane.misc_orders SET quantity_text = 'glass' WHERE orders_id = $1"},
        // CTRL+E erases the empty row that holds the focus, or closes the line being typed: the keys
        // typed next go on in the group, on its last row (CTRL+W adds the next one).
        {Session::focus_kept, "CTRL+E in a solid's empty row; CTRL+W and the next line follow", solids,
         {"{ctrl+h}{=A}6{Return}", "2{Tab}20{Tab}{ctrl+e}{ctrl+w}3{Tab}10{Tab}"},
         {"solid 2 x 6 x 20 @ 3/4\"", "solid 3 x 6 x 10 @ 3/4\""}, ""},
        {Session::focus_kept, "CTRL+E in a plywood line being typed; CTRL+W and the next line follow", plywood,
         {"{ctrl+h}{=A}6{Return}", "2{Tab}20{ctrl+e}{ctrl+w}3{Tab}10{Tab}", "{ctrl+s}{=Make This Change}{Return}{saved}"},
         {"plywood 2 x 6 x 20 @ 5/8\"", "plywood 3 x 6 x 10 @ 5/8\""}, ""},
        // The plywood order above opened again: CTRL+E on one of its stored lines erases nothing and
        // leaves the keys on the group's last row.
        {Session::focus_kept, "CTRL+E alone on a stored plywood line; CTRL+W and the next line follow", shown_order,
         {"{ctrl+F4}{open 1}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}",
          "{click 120 224}{=length}{ctrl+e}{=quantity}{ctrl+w}{=quantity}4{Tab}12{Tab}"},
         {"plywood 2 x 6 x 20 @ 5/8\"", "plywood 3 x 6 x 10 @ 5/8\"", "plywood 4 x 6 x 12 @ 5/8\""}, ""},
        // A save refused for a line out of range: after OK the keyboard is on that line, and CTRL+E
        // erases it with the empty row below; no row is left, and the keys go on from the tab.
        {Session::focus_kept, "CTRL+E after OK on the box that refuses a plywood line; the keys go on from the tab",
         plywood,
         {"{ctrl+h}{=A}6{Return}", "99999{Tab}20{Tab}",
          "{ctrl+s}{=OK}{Return}{=quantity}{ctrl+e}{=canvas for plywood}{ctrl+h}{=A}8{Return}",
          "2{Tab}20{Tab}", "{ctrl+s}{=Make This Change}{Return}{saved}"},
         {"plywood 2 x 8 x 20 @ 5/8\""}, ""},
        {Session::focus_kept, "CTRL+E in a dtdb's empty row; CTRL+W and the next line follow", dtdb,
         {"{ctrl+h}{=length}6{Return}", "2{Tab}20{Tab}15{Tab}{ctrl+e}{ctrl+w}1{Tab}18{Tab}12{Tab}", "{ctrl+s}{=Make This Change}{Return}{saved}"},
         {"dtdb 1 x 6.25 x 18 x 12", "dtdb 2 x 6.25 x 20 x 15"}, ""},
        {Session::focus_kept, "CTRL+E in a butcher block's empty row; CTRL+W and the next line follow", blocks,
         {"{ctrl+h}{=length}25{Return}", "1{Tab}60{Tab}{ctrl+e}{ctrl+w}2{Tab}30{Tab}", "{ctrl+s}{=Make This Change}{Return}{saved}"},
         {"block 1 x 25 x 60", "block 2 x 25 x 30"}, ""},
        {Session::focus_kept, "CTRL+E in a drawer line being typed; CTRL+W and the next line follow", drawers,
         {"{ctrl+h}{=length}6{Return}", "2{Tab}10{ctrl+e}{ctrl+w}3{Tab}9{Tab}"},
         {"drawer 2 x 6 x 10", "drawer 3 x 6 x 9"}, ""},
        {Session::focus_kept, "CTRL+E in a door's empty row; CTRL+W and the next line follow", doors,
         {"{ctrl+h}{=length}30{Return}", "1{Tab}20{Tab}{ctrl+e}{ctrl+w}5{Tab}8{Tab}"},
         {"door 1 x 30 x 20", "door 5 x 30 x 8"}, ""},
        // The print dialog closed with Escape: the field typed in before CTRL+P (the purchase order of
        // the door order above) has the keyboard again, and CTRL+P, CTRL+K and the next line follow.
        {Session::focus_kept, "the print dialog closed with Escape gives the keyboard back to the field typed in",
         shown_order,
         {"{ctrl+F4}{open 1}{click 120 225}{=po}{ctrl+p}{=A}{Escape}{ctrl+p}{=A}{Escape}{=po}",
          "{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+h}{=length}24{Return}", "2{Tab}15{Tab}"},
         {"door 1 x 30 x 20", "door 2 x 24 x 15", "door 5 x 30 x 8"}, ""},
        // The same order opened again: Tab in its print dialog goes down the left column of buttons, then
        // down the page toggles the order can fill.
        {Session::focus_kept, "Tab in the print dialog goes down its left column, then down the page toggles",
         shown_order,
         {"{ctrl+F4}{open 1}{ctrl+p}{=A}{Tab}{=B}{Tab}{=C}{Tab}{=T}{Tab}{=E}{Tab}{=F}{Escape}"},
         {"door 1 x 30 x 20", "door 2 x 24 x 15", "door 5 x 30 x 8"}, ""},
        // The schedule question that CTRL+K brings up on its way past the schedule tab of an order
        // opened again: once it is answered, the keys go on where they were. The order is closed
        // after its save (the script's own CTRL+S then saves the order shown, unchanged).
        {Session::focus_kept, "a dtdb order whose schedule is left as it is", dtdb,
         {"{ctrl+h}{=length}6{Return}", "2{Tab}20{Tab}15{Tab}",
          "{ctrl+s}{=Make This Change}{Tab}{=Don't Modify This Schedule}{Return}{saved}{ctrl+F4}"},
         {"dtdb 2 x 6.25 x 20 x 15"}, ""},
        {Session::focus_kept, "the schedule question on the way of CTRL+K answered with Escape; CTRL+K goes on",
         shown_order,
         {"{open 1}{ctrl+k}{ctrl+k}{=Make This Change}{Escape}",
          "{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}", "{ctrl+h}{=length}4{Return}", "1{Tab}18{Tab}12{Tab}"},
         {"dtdb 1 x 4.25 x 18 x 12", "dtdb 2 x 6.25 x 20 x 15"}, ""},
        // Escape in a call-out's field throws the typing away, and closes the call-out once nothing
        // typed is left: the item stays as it was added, and the next "add item" opens a new editor. Last: the
        // save of an item left at 0 shows a box of warnings.
        {Session::focus_kept, "Escape in the misc item editor's quantity, then Escape again, closes the editor",
         misc,
         {"{click 481 165}{=J}3{Escape}{Escape}{=C}", "{click 481 165}{=J}2{Return}"},
         {"misc 0 x Soft-close hinge", "misc 2 x Soft-close hinge"}, ""},
        // "Continue Editing Order" on the question that CTRL+F4 asks in the middle of a width: the
        // typing goes on in the width, with what was typed of it.
        // A width typed as no length into the shape's rails and stiles, or into a line's own, refuses
        // the save: Return on the box opens them on that width (not on their first), which takes
        // what is typed at once.
        {Session::focus_owner, "Return on \"Order not saved\" for the shape's bottom rail typed as no length, and "
                               "the rail typed at once",
         doors,
         {"{ctrl+h}{=length}30{Return}", "2{Tab}12{Tab}",
          "{click 150 212}{=eftop}{Tab}{=tbcopy}{Tab}{=efbot}x{Return}{Escape}{=label}",
          "{ctrl+s}{=OK}{ahead Return 3 Return}{=efbot}{click 900 500}{pause 1000}"},
         {"door 2 x 30 x 12"}, ""},
        {Session::focus_owner, "Return on \"Order not saved\" for a line's own bottom rail typed as no length, and "
                               "the rail typed at once",
         doors,
         {"{ctrl+h}{=length}30{Return}", "2{Tab}12{Tab}{shift+Tab}{=width}{ctrl+Return}{pause 500}{Down}{Return}"
                                         "{=eftop}{Tab}{=tbcopy}{Tab}{=efbot}x{Return}{Escape}{=width}",
          "{ctrl+s}{=OK}{ahead Return 3 Return}{=efbot}{Escape}{=width}"},
         {"door 2 x 30 x 12"}, ""},
        {Session::focus_owner, "\"Continue Editing Order\" in the middle of a width gives the typing back to it",
         doors,
         {"{ctrl+h}{=length}30{Return}", "2{Tab}{=width}1{ctrl+F4}{=Continue Editing Order}{Return}{=width}5{Tab}"},
         {"door 2 x 30 x 15"}, ""},
        // A field left with its text selected comes back selected, after a question or a box: the next
        // key replaces the text, as it would have without the box.
        {Session::focus_owner, "\"Continue Editing Order\" on a width gone back to with shift+Tab: the key typed "
                               "next replaces its selected text",
         doors,
         {"{ctrl+h}{=length}30{Return}", "3{Tab}9{Tab}{=quantity}{shift+Tab}{=width}{ctrl+F4}{=Continue Editing Order}"
                                         "{Return}{=width}12{Tab}"},
         {"door 3 x 30 x 12"}, ""},
        {Session::focus_owner, "F10's box closed on a width gone back to with shift+Tab: the key typed next replaces "
                               "its selected text",
         doors,
         {"{ctrl+h}{=length}30{Return}", "3{Tab}9{Tab}{=quantity}{shift+Tab}{=width}{F10}"
                                         "{=Ostravik Kelvane v7.0.1-2382}{Escape}{=width}12{Tab}"},
         {"door 3 x 30 x 12"}, ""},
        // Return on the box that refuses a save, and the mended quantity typed at once after it: every
        // key reaches the refused line's quantity, which the box gives the keyboard to.
        {Session::focus_owner, "Return on \"Order not saved\" and the quantity typed at once", drawers,
         {"{ctrl+h}{=length}6{Return}", "99999{Tab}10{Tab}", "{ctrl+s}{=OK}{ahead Return 2 Tab}"},
         {"drawer 2 x 6 x 10"}, ""},
        // A click on an empty place of the page while kv is stopped after keys typed before it: the
        // click decides from where those keys left the focus, the new empty line, not an older one.
        {Session::focus_owner, "a click on an empty place of the page after keys typed while kv is stopped", doors,
         {"{ctrl+h}{=length}30{Return}", "2{Tab}11{Tab}{=quantity}{stop}{ahead 3 Tab 1 2 Tab}{click 900 500}{pause 600}"
                                         "{continue}{pause 500}4{Tab}13{Tab}"},
         {"door 2 x 30 x 11", "door 3 x 30 x 12", "door 4 x 30 x 13"}, ""},
        // The box that refuses a save names the field to mend; Return on it puts the keyboard there, and
        // what is typed at once goes into that field, not into another of the line.
        {Session::focus_owner, "Return on \"Order not saved\" for a door without a width, and the width typed at once",
         doors,
         {"{ctrl+h}{=length}30{Return}", "3{Tab}{=width}{ctrl+s}{=OK}{ahead Return 1 2 Tab}"},
         {"door 3 x 30 x 12"}, ""},
        {Session::focus_owner, "Return on \"Order not saved\" for a solid length out of range, and the length typed "
                               "at once",
         solids,
         {"{ctrl+h}{=A}6\"{Return}", "2{Tab}200\"{Tab}", "{ctrl+s}{=OK}{ahead Return 4 0 Tab}"},
         {"solid 2 x 6 x 40 @ 3/4\""}, ""},
        // Back from another program by a click on another field than the one being typed: the click
        // wins, and the keys go on there; the field left keeps what was typed into it.
        {Session::focus_owner, "a click back from another program on the width of the row being typed", doors,
         {"{ctrl+h}{=length}30{Return}", "{=quantity}2{other click 118 263}{=width}24{Tab}"},
         {"door 2 x 30 x 24"}, ""},
        // With the keyboard focus at PointerRoot (nobody hands it out: no window manager, or one that
        // ended or was replaced mid-order) the keys go to the window under the pointer: kv's, whose
        // field goes on taking them from the first.
        {Session::doors, "the focus at PointerRoot with the pointer on kv's window: the typing goes on", doors,
         {"{ctrl+h}{=length}30{Return}", "{=quantity}{pointerroot 600 500}2{Tab}15{Tab}"},
         {"door 2 x 30 x 15"}, ""},
        // The pointer on another program's window, which takes the keys, and only then onto kv's: the
        // display reports no focus change as it comes, and kv's field takes the keys from the first.
        {Session::doors, "the focus at PointerRoot on another program, then the pointer onto kv: the typing goes on",
         doors,
         {"{ctrl+h}{=length}30{Return}", "{=quantity}2{Tab}{=width}{pointerroot other}{elsewhere 77}{pointer 600 500}16{Tab}"},
         {"door 2 x 30 x 16"}, ""},
        // The main window left once with the focus on the order's page (clicked beside the rows, then
        // another program): the framework keeps the page as what to hand the focus back to. The chat
        // later takes the keyboard straight from a width half typed, and alt+Tab back gives the keys
        // to the width, not to the page.
        {Session::window_manager, "alt+Tab from the chat window back to a width half typed, the main window once "
                                  "left from the order's page",
         doors,
         {"{click 900 500}{=viewport for Square}{other}{=viewport for Square}", "{ctrl+h}{=length}30{Return}",
          "{=quantity}5{Tab}{=width}2{F3}{=B}back soon{Return}{said back soon}{chat-front}", "{alt+Tab}{=width}5{Tab}"},
         {"door 5 x 30 x 25"}, ""},
        // Back from the chat window to the main window by alt+Tab, a field's editor open there: the
        // typing goes on in it, and CTRL+Y's history window closed with Escape gives it back again.
        // The same by alt+Tab: the call-out lies in the main window, so alt+Tab goes to the chat.
        {Session::window_manager, "Return in CTRL+H's height call-out and alt+Tab to the chat at once: the message "
                                  "typed there is the chat's",
         doors,
         {"{F3}{chat 10 130}{click 900 500}{xfocus}",
          "{ctrl+h}{=length}30{stop}{ahead Return alt+Tab}{xfocus chat}{ahead g o n e Return}{continue}{said gone}{chat-front}",
          "{alt+Tab}{=quantity}4{Tab}16{Tab}"},
         {"door 4 x 30 x 16"}, ""},
        {Session::window_manager, "alt+Tab from the chat window back to a door's quantity half typed, then CTRL+Y and Escape",
         doors,
         {"{ctrl+h}{=length}8{Return}{=quantity}", "{F3}{=B}see the list{Return}{said see the list}{chat-front}",
          "{alt+Tab}{=quantity}5{ctrl+y}{pause 1500}{Escape}{gone History.*}{Tab}9{Tab}"},
         {"door 5 x 8 x 9"}, ""},
        {Session::window_manager, "the window manager replaced mid-order, the pointer on kv's window", doors,
         {"{ctrl+h}{=length}30{Return}", "{=quantity}{wm replace 600 500}3{Tab}12{Tab}"},
         {"door 3 x 30 x 12"}, ""},
        {Session::window_manager, "the window manager ended mid-line, the pointer on kv's window", doors,
         {"{ctrl+h}{=length}30{Return}", "{=quantity}2{Tab}{=width}{wm end 600 500}14{Tab}"},
         {"door 2 x 30 x 14"}, ""},
        {Session::window_manager, "the window manager ended with the pointer on another program, then onto kv", doors,
         {"{ctrl+h}{=length}30{Return}", "{=quantity}2{Tab}{=width}{wm end other}{elsewhere 77}{pointer 600 500}16{Tab}"},
         {"door 2 x 30 x 16"}, ""},
        // kv behind on its input while the clerk types a quantity, Tab and half a width, and leaves:
        // every key the display gave kv reaches the field it was typed for, in the order typed, and
        // the typing goes on in the width on coming back.
        {Session::focus_owner, "keys typed while kv is stopped, then alt+Tab away and back", doors,
         {"{ctrl+h}{=length}30{Return}", "{=quantity}{stopped alttab 2 Tab 1}{=width}5{Tab}"},
         {"door 2 x 30 x 15"}, ""},
        {Session::focus_owner, "keys typed while kv is stopped, then kv minimised and brought back", drawers,
         {"{ctrl+h}{=length}6{Return}", "{=quantity}{stopped minimise 4 Tab 1}{=width}0{Tab}"},
         {"drawer 4 x 6 x 10"}, ""},
        {Session::focus_owner, "keys typed while kv is stopped, then to another desktop and back", doors,
         {"{ctrl+h}{=length}24{Return}", "{=quantity}{stopped desktop 3 Tab 2}{=width}0{Tab}"},
         {"door 3 x 24 x 20"}, ""},
        // The same on a field of the row above the one being typed: the quantity typed below stays,
        // and Tab goes on from the field clicked.
        {Session::focus_owner, "a click back from another program on the width of the row above", doors,
         {"{ctrl+h}{=length}30{Return}", "2{Tab}15{Tab}",
          "{=quantity}3{other click 118 263}{=width}24{Tab}{=quantity}{Tab}{=width}12{Tab}"},
         {"door 2 x 30 x 24", "door 3 x 30 x 12"}, ""},
        // The same on the title of a group, which opens the group's size.
        {Session::focus_owner, "a click back from another program on a door group's title opens its height", doors,
         {"{ctrl+h}{=length}30{Return}", "2{Tab}{=width}15{other click 60 246}{=length}24{Return}"},
         {"door 2 x 24 x 15"}, ""},
        // The plywood group's title is clicked at its left end: further right, the other program's
        // window lies over it without a window manager.
        {Session::focus_owner, "a click back from another program on a plywood group's title opens its width",
         plywood,
         {"{ctrl+h}{=A}20{Return}", "{=quantity}3{Tab}16{other click 45 195}{=A}22{Return}",
          "{ctrl+s}{=Make This Change}{Return}{saved}"},
         {"plywood 3 x 22 x 16 @ 5/8\""}, ""},
        // Back from another program by a click on a button: the width being typed is taken, and the
        // button does what it is for: the order's save button saves, the toolbar's find button opens
        // the find field.
        {Session::focus_owner, "a click back from another program on the order's save button saves", doors,
         {"{ctrl+h}{=length}30{Return}", "2{Tab}{=width}15{other click 950 52}{saved}"},
         {"door 2 x 30 x 15"}, ""},
        {Session::focus_owner, "a click back from another program on the toolbar's find button opens the find field",
         doors,
         {"{ctrl+h}{=length}30{Return}", "2{Tab}{=width}15{other click 947 17}{=orderid}{Escape}"},
         {"door 2 x 30 x 15"}, ""},
        // CTRL+F twice (to the add-height button, then to the first group) puts the focus on the first
        // row's quantity with its editor closed: the digit typed there opens it, replaces the 6 and is
        // saved; the next row's quantity, reached with Tab, is typed as always.
        {Session::unopened, "a quantity reached by CTRL+F takes the digit typed on it", doors,
         {"{ctrl+h}{=length}30{Return}", "6{Tab}15{Tab}", "{ctrl+f}{=(unnamed)}{ctrl+f}{=quantity}8{Tab}{=width}{Tab}2{Tab}9{Tab}"},
         {"door 2 x 30 x 9", "door 8 x 30 x 15"}, ""},
        {Session::unopened, "a width reached by CTRL+F and Tab keeps its text until a key is typed on it", drawers,
         {"{ctrl+h}{=length}6{Return}", "3{Tab}10{Tab}", "{ctrl+f}{=(unnamed)}{ctrl+f}{=quantity}{Tab}{=width}12 1/2{Return}"},
         {"drawer 3 x 6 x 12.5"}, ""},
        // The keys that move the focus typed ahead with the keys after them, faster than a busy kv
        // handles them: each key after reaches the field the one before moved the focus to.
        {Session::unopened, "CTRL+F twice onto row 1's quantity, then 8 and Tab, typed ahead", doors,
         {"{ctrl+h}{=length}30{Return}", "6{Tab}15{Tab}", "{ahead ctrl+f ctrl+f 8 Tab}{=width}{Tab}2{Tab}9{Tab}"},
         {"door 2 x 30 x 9", "door 8 x 30 x 15"}, ""},
        {Session::unopened, "CTRL+H, the height and a line typed ahead", doors,
         {"{ahead ctrl+h 3 0 Return 2 Tab 1 5 Tab}"},
         {"door 2 x 30 x 15"}, ""},
        {Session::unopened, "a line ended by CTRL+W and the next typed ahead", drawers,
         {"{ctrl+h}{=length}6{Return}", "{ahead 3 Tab 1 2 ctrl+w 4 Tab 1 1 Tab}"},
         {"drawer 3 x 6 x 12", "drawer 4 x 6 x 11"}, ""},
        {Session::unopened, "CTRL+E on an empty line, then CTRL+W and a line typed ahead", doors,
         {"{ctrl+h}{=length}30{Return}", "{ahead 3 Tab 1 2 Tab ctrl+e ctrl+w 4 Tab 5 Tab}"},
         {"door 3 x 30 x 12", "door 4 x 30 x 5"}, ""},
        // A box answered while kv is busy, and kv put away by the clerk before it has handled the
        // answer: the field the box gives the keyboard to takes it when kv is shown again.
        {Session::focus_owner_away, "\"Order not saved\" answered as kv is minimised", drawers,
         {"{ctrl+h}{=length}6{Return}", "99999{Tab}10{Tab}",
          "{ctrl+s}{=OK}{stop}{Return}{away minimise}{continue}{gone Order not saved}{back}{=quantity}2{Tab}"},
         {"drawer 2 x 6 x 10"}, ""},
        {Session::focus_owner_away, "\"Order not saved\" answered as kv is left on its desktop", drawers,
         {"{ctrl+h}{=length}6{Return}", "99999{Tab}10{Tab}",
          "{ctrl+s}{=OK}{stop}{Return}{away desktop}{continue}{gone Order not saved}{back}{=quantity}2{Tab}"},
         {"drawer 2 x 6 x 10"}, ""},
        // A right-click back on a door row beside its fields opens the row's menu; the width typed is
        // taken.
        {Session::click_back, "a right-click back from another program beside a door row's fields opens its menu",
         doors,
         {"{ctrl+h}{=length}30{Return}", "2{Tab}{=width}15{other rclick 156 263}{menu}"},
         {"door 2 x 30 x 15"}, ""},

        // F3 opens the chat window as a field is being typed in: the message typed there at once is the
        // chat's, and Escape off its input line closes the window, giving the keys back to the field.
        {Session::opened_windows, "F3 in a door's quantity: the message goes to the chat, the next keys to the quantity",
         doors,
         {"{ctrl+h}{=length}30{Return}{=quantity}", "{F3}{=B}hi all{Return}{said hi all}{chat-front}",
          "{Tab}{Escape}{=quantity}2{Tab}15{Tab}"},
         {"door 2 x 30 x 15"}, ""},
        {Session::opened_windows, "F3 again in a door's width half typed: the chat window comes back with the keyboard",
         doors,
         {"{ctrl+h}{=length}24{Return}{=quantity}3{Tab}1", "{F3}{=B}see the doors{Return}{said see the doors}{chat-front}",
          "{Tab}{Escape}{=width}2{Tab}"},
         {"door 3 x 24 x 12"}, ""},
        {Session::opened_windows, "CTRL+Y in a door's width half typed: the history window closed with Escape gives the width back",
         doors,
         {"{ctrl+h}{=length}24{Return}{=quantity}3{Tab}1", "{ctrl+y}{pause 1500}{Escape}{gone History.*}{=width}2{Tab}"},
         {"door 3 x 24 x 12"}, ""},
        {Session::opened_windows, "CTRL+T in a door's width half typed: Down in the list's search field reaches its rows, "
                                  "Escape there closes the list and gives the width back",
         doors,
         {"{ctrl+h}{=length}24{Return}{=quantity}3{Tab}1", "{ctrl+t}{=search_field}{Down}{=table}{Escape}{gone List - .*}{=width}2{Tab}"},
         {"door 3 x 24 x 12"}, ""},
        {Session::opened_windows, "CTRL+T in a door's width half typed: Escape in the list's search field closes the list",
         doors,
         {"{ctrl+h}{=length}24{Return}{=quantity}3{Tab}1", "{ctrl+t}{=search_field}{Escape}{gone List - .*}{=width}2{Tab}"},
         {"door 3 x 24 x 12"}, ""},
        {Session::opened_windows, "F2 in a door's width half typed: Escape closes the settings window and gives the width back",
         doors,
         {"{ctrl+h}{=length}24{Return}{=quantity}3{Tab}1",
          "{F2}{=Ostravik Kelvane v7.0.1-2382}{Escape}{gone Ostravik Kelvane v7.0.1-2382}{=width}2{Tab}"},
         {"door 3 x 24 x 12"}, ""},

        // A side window of kv opened while a door's width is being typed, then minimised over the main
        // window (at 800 × 600 the history window covers it whole): a click on another field of the
        // main window, where the side window lay, takes what was typed and goes to that field; the
        // side window stays minimised. The order list first: the windows minimised before stay so.
        {Session::minimised, "the order list minimised: a click on the main window where it lay reaches the field",
         doors,
         {"{ctrl+h}{=length}30{Return}", "1{Tab}20{Tab}3{Tab}1{ctrl+t}{=search_field}{minimise List.* - .*}",
          "{click 118 263}5{Tab}"},
         {"door 1 x 30 x 5", "door 3 x 30 x 1"}, ""},
        {Session::minimised, "the chat window minimised: a click on the main window where it lay reaches the field",
         doors,
         {"{ctrl+h}{=length}30{Return}", "1{Tab}20{Tab}3{Tab}1{F3}{=B}{minimise Chat - .*}",
          "{click 118 263}5{Tab}"},
         {"door 1 x 30 x 5", "door 3 x 30 x 1"}, ""},
        {Session::minimised, "the history window minimised: a click on the main window where it lay reaches the field",
         doors,
         {"{ctrl+h}{=length}30{Return}", "1{Tab}20{Tab}3{Tab}1{ctrl+y}{pause 1500}{minimise History - .*}",
          "{click 118 263}5{Tab}"},
         {"door 1 x 30 x 5", "door 3 x 30 x 1"}, ""},
        {Session::minimised, "the history window minimised: a click on a tab of the main window where it lay shows it",
         doors,
         {"{ctrl+h}{=length}30{Return}", "1{Tab}20{Tab}3{Tab}1{ctrl+y}{pause 1500}{minimise History - .*}",
          "{click 399 130}{ctrl+h}{=length}10{Return}{=quantity}2{Tab}7{Tab}"},
         {"door 1 x 30 x 20", "door 3 x 30 x 1", "drawer 2 x 10 x 7"}, ""},
        // The toolbar's chat button where the history window lay: it opens the chat, and keeps the
        // focus once the chat has closed.
        {Session::minimised, "the history window minimised: the chat button of the main window where it lay opens "
                             "the chat",
         doors,
         {"{ctrl+h}{=length}30{Return}", "1{Tab}20{Tab}{ctrl+y}{pause 1500}{minimise History - .*}",
          "{click 628 18}{=B}{chat-front}{Tab}{Escape}{=chat}"},
         {"door 1 x 30 x 20"}, ""},
    };

    /// Every line of order `order_id` as "<product> <quantity> x <sizes in inches>[ extra]", sorted; a
    /// misc line's extra is its quantity text in brackets, when it has one.
    std::vector<std::string> order_lines(const KVTest::PrivateCluster& cluster, long long order_id)
    {
        // Sizes in inches without trailing zeros; pieces of one size and kind add up.
        static const char* const sql = R"SQL(
SELECT line FROM (
  SELECT 'door ' || sum(p.quantity) || ' x ' || trim_scale(round((p.height_mm / 25.4)::numeric, 3)) || ' x '
         || trim_scale(round((p.width_mm / 25.4)::numeric, 3))
         || CASE WHEN d.glass_panels = 'all' THEN ' glass' ELSE '' END AS line
    FROM kelvane.door_orders o JOIN kelvane.doors p ON p.door_orders_id = o.id
    LEFT JOIN kelvane.door_details d ON d.doors_id = p.id
   WHERE o.orders_id = $1 GROUP BY p.height_mm, p.width_mm, d.glass_panels
  UNION ALL
  SELECT 'drawer ' || sum(p.quantity) || ' x ' || trim_scale(round((p.height_mm / 25.4)::numeric, 3)) || ' x '
         || trim_scale(round((p.width_mm / 25.4)::numeric, 3))
    FROM kelvane.drawer_orders o JOIN kelvane.drawers p ON p.drawer_orders_id = o.id
   WHERE o.orders_id = $1 GROUP BY p.height_mm, p.width_mm
  UNION ALL
  SELECT 'plywood ' || sum(p.quantity) || ' x ' || trim_scale(round((p.width_mm / 25.4)::numeric, 3)) || ' x '
         || trim_scale(round((p.length_mm / 25.4)::numeric, 3)) || ' @ ' || p.plywood_type
    FROM kelvane.plywood_orders o JOIN kelvane.plywood p ON p.plywood_orders_id = o.id
   WHERE o.orders_id = $1 GROUP BY p.width_mm, p.length_mm, p.plywood_type
  UNION ALL
  SELECT 'solid ' || sum(p.quantity) || ' x ' || trim_scale(round((p.width_mm / 25.4)::numeric, 3)) || ' x '
         || trim_scale(round((p.length_mm / 25.4)::numeric, 3)) || ' @ ' || p.solid_type
    FROM kelvane.solid_orders o JOIN kelvane.solid p ON p.solid_orders_id = o.id
   WHERE o.orders_id = $1 GROUP BY p.width_mm, p.length_mm, p.solid_type
  UNION ALL
  SELECT 'dtdb ' || sum(p.quantity) || ' x ' || trim_scale(round((p.height_mm / 25.4)::numeric, 3)) || ' x '
         || trim_scale(round((p.depth_mm / 25.4)::numeric, 3)) || ' x '
         || trim_scale(round((p.width_mm / 25.4)::numeric, 3))
    FROM kelvane.box_orders o JOIN kelvane.boxes p ON p.box_orders_id = o.id
   WHERE o.orders_id = $1 GROUP BY p.height_mm, p.depth_mm, p.width_mm
  UNION ALL
  SELECT 'block ' || sum(p.quantity) || ' x ' || trim_scale(round((p.width_mm / 25.4)::numeric, 3)) || ' x '
         || trim_scale(round((p.length_mm / 25.4)::numeric, 3))
    FROM kelvane.butcher_block_orders o JOIN kelvane.butcher_blocks p ON p.butcher_block_orders_id = o.id
   WHERE o.orders_id = $1 GROUP BY p.width_mm, p.length_mm
  UNION ALL
  -- The boxes' default back notch, when it is not a new order's 1 1/4".
  SELECT 'dtdb back notch ' || trim_scale(round((o.default_back_notch_mm / 25.4)::numeric, 3)) || '"'
    FROM kelvane.box_orders o WHERE o.orders_id = $1 AND o.default_back_notch_mm <> 31.75
  UNION ALL
  -- The butcher blocks' thickness, when it is not a new order's 1 1/4".
  SELECT 'blocks ' || trim_scale(round((o.thickness_mm / 25.4)::numeric, 3)) || '" thick'
    FROM kelvane.butcher_block_orders o WHERE o.orders_id = $1 AND o.thickness_mm <> 31.75
  UNION ALL
  SELECT 'misc ' || p.quantity || ' x ' || m.name
         || CASE WHEN p.quantity_text <> '' THEN ' (' || p.quantity_text || ')' ELSE '' END
    FROM kelvane.misc_orders p JOIN kelvane.misc_items m ON m.id = p.misc_items_id
   WHERE p.orders_id = $1
) lines ORDER BY line
)SQL";
        pqxx::connection c(cluster.get("CONNINFO"));
        pqxx::nontransaction t(c);
        std::vector<std::string> lines;
        for (const auto& row : t.exec_params(sql, order_id))
            lines.push_back(row[0].as<std::string>());
        return lines;
    }

    long long newest_order(const KVTest::PrivateCluster& cluster)
    {
        pqxx::connection c(cluster.get("CONNINFO"));
        pqxx::nontransaction t(c);
        return t.exec1("SELECT COALESCE(max(id), 0) FROM kelvane.orders")[0].as<long long>();
    }

    std::vector<unsigned long> stacked_windows_of(int process);
    /// Ends kv's connection to the database as an administrator (or a server restart) does.
    void end_kvs_connection(const KVTest::PrivateCluster& cluster);
    /// Gives the display's keyboard a key for each character of `text` it has none for, as a keyboard
    /// of the user's language has them.
    bool keyboard_has_keys_for(const std::string& text);
    /// Every mapped top-level window of the display, bottom first (see stacked_windows_of).
    std::vector<unsigned long> display_stacking();
    /// Whether the window manager's state of `window` (_NET_WM_STATE) holds `state`.
    bool window_state_holds(unsigned long window, const char* state);
    /// Puts the display's keyboard focus at PointerRoot.
    bool focus_to_pointer_root();
    /// Whether the display's keyboard focus is at PointerRoot.
    bool focus_at_pointer_root();

    /// Whether `result` holds; a failure of the test when it does not.
    bool expected(const ::testing::AssertionResult& result)
    {
        EXPECT_TRUE(result);
        return static_cast<bool>(result);
    }


    /// kv on a display of its own against a cluster of its own, its main window shown.
    class KeyboardSession
    {
    public:
        KeyboardSession(bool under_window_manager, bool boxes_shown, const std::string& screen = "1280x800")
            : display(under_window_manager, screen), window_manager(under_window_manager), show_boxes(boxes_shown)
        {
        }

        /// Settings written into kv's settings file before it starts, beside the usual ones.
        std::vector<std::pair<std::string, std::string>> extra_settings;
        /// Programs that stand in for the system's (name, shell script), found first on kv's PATH.
        std::vector<std::pair<std::string, std::string>> stand_ins;

        /// Starts kv and waits for its window; false (with the log) when it does not come.
        ::testing::AssertionResult start()
        {
            KVTest::set_up_kv_home("kvkeys", cluster, home);
            if (show_boxes)
                unsetenv("KV_BOX_ANSWERS");
            if (!extra_settings.empty())
            {
                const auto file = home.getChildFile("config/Kelvane/Ostravik.xml");
                auto root = juce::parseXML(file);
                if (root == nullptr)
                    return ::testing::AssertionFailure() << "no settings file";
                for (const auto& [name, value] : extra_settings)
                {
                    auto* v = root->createNewChildElement("VALUE");
                    v->setAttribute("name", juce::String(name));
                    v->setAttribute("val", juce::String(value));
                }
                if (!root->writeTo(file))
                    return ::testing::AssertionFailure() << "settings not written";
            }
            if (!stand_ins.empty())
            {
                const auto folder = home.getChildFile("stand-ins");
                folder.createDirectory();
                for (const auto& [name, script] : stand_ins)
                {
                    const auto program = folder.getChildFile(juce::String(name));
                    program.replaceWithText("#!/bin/sh\n" + juce::String(script) + "\n");
                    program.setExecutePermission(true);
                }
                const char* path = std::getenv("PATH");
                setenv("PATH", (folder.getFullPathName().toStdString() + ":" + (path != nullptr ? path : "")).c_str(), 1);
            }
            if (kv.start(KV_BINARY) != 0)
                return ::testing::AssertionFailure() << "kv did not start";
            title = "Ostravik Kelvane v7.0.1-2382 - " + cluster.get("HOST");
            const bool shown = KVTest::wait_for(
                [&] { return log().find("main window shown") != std::string::npos && window_id().size() > 0; },
                120s);
            if (!shown)
                return ::testing::AssertionFailure() << "no main window\n" << log();
            // The start-up picture stays over the main window for two seconds; a call-out opened under
            // it would be shown inside it.
            if (!KVTest::wait_for([] { return first_window("^Ostravik Kelvane$").empty(); }, 60s))
                return ::testing::AssertionFailure() << "the start-up picture stayed";
            return ::testing::AssertionSuccess();
        }

        ~KeyboardSession()
        {
            if (kv.is_running())
            {
                // A script that failed while kv was stopped left it so.
                ::kill(kv.process_id(), SIGCONT);
                ::kill(kv.process_id(), SIGTERM);
                const auto deadline = std::chrono::steady_clock::now() + 60s;
                const int pid = kv.process_id();
                kv.wait([deadline, pid] {
                    if (std::chrono::steady_clock::now() <= deadline)
                        return false;
                    ::kill(pid, SIGKILL);
                    return true;
                });
            }
            home.deleteRecursively();
        }

        std::string log() const
        {
            return home.getChildFile("tmp/kelvane-" + juce::String(geteuid()) + "/kv.log")
                .loadFileAsString()
                .toStdString();
        }

        /// Plays one line of keys as a script does (see Script), on whatever kv shows.
        bool act(const std::string& line) { return play(line, {}); }

        /// kv's windows as they are stacked, bottom first: as the window manager lists them, or, without
        /// one, as the X server keeps them.
        std::vector<unsigned long> stacked_windows() const { return stacked_windows_of(kv.process_id()); }

        /// The title of X window `window`.
        static std::string window_name(unsigned long window)
        {
            juce::ChildProcess name;
            if (!name.start(juce::StringArray{"xdotool", "getwindowname", juce::String(window)}))
                return {};
            return name.readAllProcessOutput().trim().toStdString();
        }

        /// The window that holds the X input focus.
        /// The mapped window titled `title`; empty when there is none.
        static std::string mapped_window(const std::string& title) { return first_window("^" + title + "$", true); }

        static unsigned long input_focus()
        {
            juce::ChildProcess focus;
            if (!focus.start(juce::StringArray{"xdotool", "getwindowfocus"}))
                return 0;
            return static_cast<unsigned long>(focus.readAllProcessOutput().trim().getLargeIntValue());
        }

        /// Runs `script` on a new order; the id of the order it saved, 0 when it saved none.
        long long run(const Script& script, const std::vector<long long>& saved)
        {
            const long long id = run_keys(script, saved);
            close_other();
            return id;
        }

        /// Plays a script and reads what it saved (run, without closing what it left open).
        long long run_keys(const Script& script, const std::vector<long long>& saved)
        {
            const long long before = newest_order(cluster);
            newest_before = before;
            stored = script.stored;
            opened = 0;
            mark = log().size();
            if (script.tab != shown_order)
            {
                keys("ctrl+n");
                if (!wait_for_log(": creating the order editor") || !wait_for_focus("pbsave"))
                    return 0;
            }
            for (int i = 0; i < script.tab; ++i)
                keys("ctrl+k");
            bounds_before = window_bounds();
            for (const auto& line : script.keys)
                if (!play(line, saved))
                    return 0;
            if (!script.focus.empty())
            {
                EXPECT_TRUE(KVTest::wait_for([&] { return last_focus() == script.focus; }, 60s))
                    << "the focus is on " << last_focus() << ", not on " << script.focus;
            }
            keys("ctrl+s");
            if (opened != 0)
            {
                // An order opened again is saved in place.
                const bool stored =
                    KVTest::wait_for([&] { return order_lines(cluster, opened) == script.lines; }, 60s);
                EXPECT_EQ(order_lines(cluster, opened), script.lines) << "order " << opened;
                return stored ? opened : 0;
            }
            long long saved_id = 0;
            const bool stored = KVTest::wait_for(
                [&] {
                    saved_id = newest_order(cluster);
                    return saved_id > before;
                },
                60s);
            EXPECT_TRUE(stored) << "nothing was saved";
            if (!stored)
                return 0;
            // The whole order is written in one transaction: what is there now is all there is.
            EXPECT_EQ(order_lines(cluster, saved_id), script.lines);
            return saved_id;
        }

        /// Under the window manager, kv's main window put away as a user leaves it: minimised
        /// ("minimise") or left on its desktop while the next one is shown ("desktop"). True once the
        /// window manager has done so.
        bool put_away(const std::string& way)
        {
            const std::string main = window_id();
            if (way == "minimise")
            {
                EXPECT_EQ(KVTest::run_program("xdotool", {"windowminimize", "--sync", main}), 0);
                const bool hidden = KVTest::wait_for(
                    [&] { return window_state_holds(std::stoul(main), "_NET_WM_STATE_HIDDEN"); }, 10s);
                EXPECT_TRUE(hidden) << "kv's main window was not minimised";
                return hidden;
            }
            EXPECT_EQ(KVTest::run_program("xdotool", {"set_desktop", "1"}), 0);
            const bool away = KVTest::wait_for([] { return current_desktop() == 1; }, 10s);
            EXPECT_TRUE(away) << "the window manager shows desktop " << current_desktop();
            return away;
        }

        /// Whether kv's main window is shown on the desktop shown, not minimised.
        bool main_window_shown() const
        {
            const std::string main = window_id();
            return current_desktop() == 0 && !window_state_holds(std::stoul(main), "_NET_WM_STATE_HIDDEN");
        }

        int process_id() const { return kv.process_id(); }

        KVTest::PrivateCluster cluster;

    private:
        /// kv's main window. `xdotool search` fails now and then while windows come and go under it: it
        /// is asked again.
        std::string window_id() const
        {
            std::string id;
            KVTest::wait_for(
                [&] {
                    id = first_window("^" + title + "$");
                    return !id.empty();
                },
                10s);
            return id;
        }

        /// What a program writes, its last line end taken away; empty when it cannot start.
        static std::string program_output(const juce::StringArray& command, bool with_errors = true)
        {
            juce::ChildProcess program;
            if (!program.start(command, with_errors ? juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr
                                                    : juce::ChildProcess::wantStdOut))
                return {};
            return program.readAllProcessOutput().trim().toStdString();
        }

        /// The first window whose name matches `pattern` (only a mapped one when `mapped`); empty when
        /// there is none, or when xdotool stopped on an X error (a window that went away while it
        /// looked).
        static std::string first_window(const std::string& pattern, bool mapped = false)
        {
            juce::StringArray command{"xdotool", "search"};
            if (mapped)
                command.add("--onlyvisible");
            command.addArray(juce::StringArray{"--name", juce::String(pattern)});
            const auto first = juce::String(program_output(command, false)).upToFirstOccurrenceOf("\n", false, false);
            return first.containsOnly("0123456789") ? first.toStdString() : std::string();
        }

        /// Where a window is and how large, as the X server has it.
        struct Geometry
        {
            int x, y, width, height;
            std::string text() const
            {
                return std::to_string(x) + ", " + std::to_string(y) + " " + std::to_string(width) + " × "
                       + std::to_string(height);
            }
        };
        static Geometry window_geometry(const std::string& window)
        {
            juce::StringArray lines;
            lines.addLines(program_output({"xdotool", "getwindowgeometry", "--shell", juce::String(window)}));
            const auto value = [&lines](const char* key) {
                for (const auto& l : lines)
                    if (l.startsWith(key))
                        return l.fromFirstOccurrenceOf("=", false, false).getIntValue();
                return -1;
            };
            return {value("X="), value("Y="), value("WIDTH="), value("HEIGHT=")};
        }

        /// Where kv's main window is and how large, as the X server has it.
        std::string window_bounds() const { return window_geometry(window_id()).text(); }

        static void keys(const std::string& names, int delay_ms = 40)
        {
            std::vector<std::string> args{"key", "--clearmodifiers", "--delay", std::to_string(delay_ms)};
            std::istringstream in(names);
            for (std::string name; in >> name;)
                args.push_back(name);
            EXPECT_EQ(KVTest::run_program("xdotool", args), 0) << names;
        }

        static void type(const std::string& text)
        {
            EXPECT_EQ(KVTest::run_program("xdotool", {"type", "--delay", "40", text}), 0) << text;
        }

        /// Waits for `text` in the log after the last one waited for; with `ends`, only where one of
        /// its characters follows.
        bool wait_for_log(const std::string& text, const std::string& ends = "",
                          std::chrono::seconds limit = std::chrono::seconds(60), bool must = true)
        {
            std::size_t at = std::string::npos;
            const bool found = KVTest::wait_for(
                [&] {
                    const std::string now = log();
                    for (at = now.find(text, mark); at != std::string::npos; at = now.find(text, at + 1))
                        if (ends.empty()
                            || (at + text.size() < now.size() && ends.find(now[at + text.size()]) != std::string::npos))
                            return true;
                    return false;
                },
                limit);
            if (must)
            {
                EXPECT_TRUE(found) << "no \"" << text << "\" in the log; the keyboard is with "
                                   << window_name(input_focus());
            }
            if (found)
                mark = at + text.size();
            return found;
        }

        /// Waits for a trace line saying that `field` took the focus (in any line of any group), after
        /// the last one waited for.
        bool wait_for_focus(const std::string& field) { return wait_for_log("focus: " + field, "\n,"); }

        /// The field named by the last focus line.
        std::string last_focus() const
        {
            const std::string text = log();
            const auto at = text.rfind("focus: ");
            if (at == std::string::npos)
                return {};
            const auto end = text.find('\n', at);
            return text.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7);
        }

        bool play(const std::string& line, const std::vector<long long>& saved)
        {
            std::size_t at = 0;
            while (at < line.size())
            {
                if (line[at] != '{')
                {
                    const auto end = line.find('{', at);
                    type(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
                    at = end == std::string::npos ? line.size() : end;
                    continue;
                }
                const auto end = line.find('}', at);
                const std::string token = line.substr(at + 1, end - at - 1);
                at = end + 1;
                if (token.rfind('=', 0) == 0)
                {
                    if (!wait_for_focus(token.substr(1)))
                        return false;
                }
                else if (token.rfind("click ", 0) == 0)
                {
                    std::istringstream in(token.substr(6));
                    int x = 0, y = 0;
                    in >> x >> y;
                    const auto click = [&] {
                        EXPECT_EQ(KVTest::run_program("xdotool", {"mousemove", "--window", window_id(),
                                                                  std::to_string(x), std::to_string(y), "click", "1"}),
                                  0);
                    };
                    click();
                    // A click followed by a wait for the field it leads to is sent again when that field
                    // has not taken the focus: a click that reaches kv while the window manager is still
                    // handing it the focus can be lost.
                    if (line.compare(at, 2, "{=") == 0)
                    {
                        const auto close = line.find('}', at);
                        const std::string field = "focus: " + line.substr(at + 2, close - at - 2);
                        bool found = wait_for_log(field, "\n,", 10s, false);
                        for (int attempt = 1; attempt < 4 && !found; ++attempt)
                        {
                            click();
                            found = wait_for_log(field, "\n,", 10s, false);
                        }
                        if (!found)
                        {
                            ADD_FAILURE() << "no \"" << field << "\" in the log after the click";
                            return false;
                        }
                        at = close + 1;
                    }
                }
                else if (token.rfind("press ", 0) == 0)
                {
                    // The button goes down at X, Y and comes up 200 pixels below, off what it pressed.
                    std::istringstream in(token.substr(6));
                    int x = 0, y = 0;
                    in >> x >> y;
                    EXPECT_EQ(KVTest::run_program("xdotool", {"mousemove", "--window", window_id(), std::to_string(x),
                                                              std::to_string(y), "mousedown", "1"}),
                              0);
                    EXPECT_EQ(KVTest::run_program("xdotool", {"mousemove", "--window", window_id(), std::to_string(x),
                                                              std::to_string(y + 200), "mouseup", "1"}),
                              0);
                }
                else if (token.rfind("chat ", 0) == 0)
                {
                    // The chat window (opened by F3 before) is put over kv's main window, at X, Y inside it.
                    std::istringstream in(token.substr(5));
                    int x = 0, y = 0;
                    in >> x >> y;
                    std::string chat;
                    const bool shown = KVTest::wait_for(
                        [&] {
                            chat = first_window("^Chat - ");
                            return !chat.empty();
                        },
                        60s);
                    if (!shown)
                    {
                        ADD_FAILURE() << "the chat window did not open";
                        return false;
                    }
                    // A window manager may put the window off the place asked for by its frame: the
                    // second move makes up for what the first one missed.
                    const auto main = window_geometry(window_id());
                    int to_x = main.x + x, to_y = main.y + y;
                    const auto is_there = [&] {
                        const auto now = window_geometry(chat);
                        return now.x == main.x + x && now.y == main.y + y;
                    };
                    for (int attempt = 0; attempt < 2 && !is_there(); ++attempt)
                    {
                        EXPECT_EQ(KVTest::run_program("xdotool", {"windowmove", "--sync", chat, std::to_string(to_x),
                                                                  std::to_string(to_y)}),
                                  0);
                        const auto now = window_geometry(chat);
                        to_x += main.x + x - now.x;
                        to_y += main.y + y - now.y;
                    }
                    EXPECT_TRUE(is_there()) << "the chat window is at " << window_geometry(chat).text()
                                            << ", not over kv's main window at " << main.text();
                }
                else if (token.rfind("ahead ", 0) == 0)
                {
                    // A clerk who knows the next keys types them ahead, faster than a busy machine
                    // handles the ones before.
                    keys(token.substr(6), 0);
                }
                else if (token.rfind("pause ", 0) == 0)
                {
                    // The clerk reads a box or the paper order: never inside a line.
                    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(token.substr(6))));
                }
                else if (token.rfind("said ", 0) == 0)
                {
                    // What kv wrote is in the chat's table once its Return has been handled.
                    const std::string said = token.substr(5);
                    const bool written = KVTest::wait_for(
                        [&] {
                            pqxx::connection reader(cluster.get("CONNINFO"));
                            pqxx::nontransaction work(reader);
                            return work.exec_params("SELECT 1 FROM kelvane.chat WHERE message = $1 AND username <> 'bob@shop'",
                                                    said)
                                       .size()
                                   == 1;
                        },
                        30s);
                    EXPECT_TRUE(written) << "the chat's table holds no message \"" << said << "\" of kv's";
                    if (!written)
                        return false;
                }
                else if (token == "chat-front")
                {
                    // The chat window has the display's keyboard and lies over kv's other windows.
                    unsigned long focus = 0;
                    std::string top;
                    const bool front = KVTest::wait_for(
                        [&] {
                            const auto stacked = stacked_windows();
                            focus = input_focus();
                            top = stacked.empty() ? std::string() : window_name(stacked.back());
                            return top.rfind("Chat - ", 0) == 0 && focus == stacked.back();
                        },
                        10s);
                    EXPECT_TRUE(front) << "kv's front window is \"" << top << "\", the keyboard with " << focus;
                    if (!front)
                        return false;
                }
                else if (token == "xfocus chat")
                {
                    // The keyboard of the display is with kv's chat window, whatever kv has read yet.
                    const std::string chat = first_window("^Chat - ");
                    std::string focused;
                    const bool there = !chat.empty() && KVTest::wait_for(
                        [&] {
                            focused = program_output({"xdotool", "getwindowfocus"});
                            return focused == chat;
                        },
                        10s);
                    EXPECT_TRUE(there) << "the keyboard is with window " << focused << ", not with kv's chat window "
                                       << chat;
                }
                else if (token == "xfocus")
                {
                    // The keyboard of the display is with kv's main window (not with another of its windows).
                    std::string focused;
                    const bool main = KVTest::wait_for(
                        [&] {
                            focused = program_output({"xdotool", "getwindowfocus"});
                            return focused == window_id();
                        },
                        10s);
                    EXPECT_TRUE(main) << "the keyboard is with window " << focused << ", not with kv's main window "
                                      << window_id();
                }
                else if (token == "message")
                {
                    // Another user writes a chat row; kv hears of it and shows its chat window.
                    {
                        pqxx::connection other(cluster.get("CONNINFO"));
                        pqxx::nontransaction(other).exec(
                            "INSERT INTO kelvane.chat (username, message) VALUES ('bob@shop', 'are the doors ready')");
                    }
                    if (!wait_for_log("ChatComponent: reloading most recent chats"))
                        return false;
                    EXPECT_TRUE(KVTest::wait_for(
                        [&] {
                            for (const auto window : stacked_windows())
                                if (window_name(window).rfind("Chat - ", 0) == 0)
                                    return true;
                            return false;
                        },
                        30s))
                        << "the chat window did not show";
                }
                else if (token == "seen")
                {
                    // No window of kv's lies over its main window, where the call-out is open.
                    std::string over;
                    const bool seen = KVTest::wait_for(
                        [&] {
                            over.clear();
                            const auto stacked = stacked_windows();
                            const std::string main = window_id();
                            const auto at = std::find_if(stacked.begin(), stacked.end(),
                                                         [&](unsigned long w) { return std::to_string(w) == main; });
                            if (at == stacked.end())
                            {
                                over = "kv's main window is not on the screen";
                                return false;
                            }
                            const auto area = window_geometry(main);
                            for (auto above = at + 1; above < stacked.end(); ++above)
                            {
                                const auto other = window_geometry(std::to_string(*above));
                                if (other.x < area.x + area.width && area.x < other.x + other.width
                                    && other.y < area.y + area.height && area.y < other.y + other.height)
                                    over += "\"" + window_name(*above) + "\" at " + other.text()
                                            + " lies over kv's main window at " + area.text() + "\n";
                            }
                            return over.empty();
                        },
                        10s);
                    EXPECT_TRUE(seen) << over;
                }
                else if (token == "lose connection")
                {
                    // Found by kv on its own while the clerk pauses: the failure's box comes up.
                    end_kvs_connection(cluster);
                    if (!wait_for_log("box \"Connection to the database lost\" shown"))
                        return false;
                    const bool shown =
                        KVTest::wait_for([] { return !first_window("^Connection to the database lost$", true).empty(); }, 60s);
                    EXPECT_TRUE(shown) << "the failure's box did not come up";
                    if (!shown)
                        return false;
                }
                else if (token.rfind("box ", 0) == 0)
                {
                    const std::string box = first_window("^Connection to the database lost$", true);
                    if (box.empty())
                    {
                        ADD_FAILURE() << "the failure's box is not on the screen";
                        return false;
                    }
                    if (token == "box alttab" && window_manager)
                        keys("alt+Tab");
                    else
                    {
                        // Its text, near its top, off its button.
                        const auto area = window_geometry(box);
                        EXPECT_EQ(KVTest::run_program("xdotool", {"mousemove", "--window", box,
                                                                  std::to_string(area.width / 2), "12", "click", "1"}),
                                  0);
                    }
                    // The clerk's hand goes back to the keyboard: the pointer rests off kv's windows.
                    EXPECT_EQ(KVTest::run_program("xdotool", {"mousemove", "1279", "799"}), 0);
                }
                else if (token == "bounds")
                {
                    EXPECT_EQ(window_bounds(), bounds_before) << "kv's main window moved or changed its size";
                }
                else if (token == "activate")
                {
                    // The window manager is asked to make kv's main window the active one.
                    EXPECT_EQ(KVTest::run_program("xdotool", {"windowactivate", "--sync", window_id()}), 0);
                }
                else if (token == "saved")
                {
                    // Committed, then reloaded and told: the save is over.
                    if (!wait_for_log("has been committed to the database") || !wait_for_log("bubble: Order #"))
                        return false;
                    if (opened == 0)
                        opened = newest_order(cluster);
                }
                else if (token == "refused" || token.rfind("refused ", 0) == 0)
                {
                    // CTRL+S refused with one box naming the line (on the drawer tab, or on the place
                    // after the word: "{refused b. blocks: The thickness \"1,5\"}"); nothing is written.
                    keys("ctrl+s");
                    const std::string place = token == "refused" ? "drawers, " : token.substr(8);
                    if (!wait_for_log("box \"Order not saved\": " + place))
                        return false;
                    EXPECT_EQ(newest_order(cluster), newest_before) << "a refused save wrote an order";
                }
                else if (token.rfind("pointerroot ", 0) == 0 || token.rfind("wm ", 0) == 0)
                {
                    if (!pointer_root(token))
                        return false;
                }
                else if (token.rfind("elsewhere ", 0) == 0)
                {
                    if (!typed_into_other_program(token.substr(10)))
                        return false;
                }
                else if (token.rfind("pointer ", 0) == 0)
                {
                    std::istringstream in(token.substr(8));
                    int x = -1, y = -1;
                    in >> x >> y;
                    pointer_onto_kv(x, y);
                }
                else if (token.rfind("stopped ", 0) == 0)
                {
                    std::istringstream in(token.substr(8));
                    std::string way, names;
                    in >> way;
                    std::getline(in, names);
                    if (!stopped_while_typing_and_left(way, names))
                        return false;
                }
                else if (token == "stop" || token == "continue")
                {
                    // kv stops reading its input for a while, as on a loaded machine, and goes on.
                    EXPECT_EQ(::kill(kv.process_id(), token == "stop" ? SIGSTOP : SIGCONT), 0);
                }
                else if (token.rfind("away ", 0) == 0)
                {
                    if (!window_manager)
                    {
                        ADD_FAILURE() << "\"" << token << "\" needs a window manager";
                        return false;
                    }
                    away = token.substr(5);
                    if (!put_away(away))
                        return false;
                }
                else if (token == "back")
                {
                    // Brought back as a task bar or a pager does it.
                    if (away == "minimise")
                        focus_window(window_id());
                    else
                        EXPECT_EQ(KVTest::run_program("xdotool", {"set_desktop", "0"}), 0);
                    away.clear();
                    if (!expected(keyboard_with(window_id())))
                        return false;
                }
                else if (token.rfind("minimise ", 0) == 0)
                {
                    // The window may take the focus before the display has mapped it (on a busy
                    // machine, a while before): minimised is what a user does to a window shown.
                    std::string window;
                    KVTest::wait_for(
                        [&] {
                            window = first_window("^" + token.substr(9) + "$", true);
                            return !window.empty();
                        },
                        20s);
                    EXPECT_FALSE(window.empty()) << "no window " << token.substr(9);
                    if (window.empty())
                        return false;
                    EXPECT_EQ(KVTest::run_program("xdotool", {"windowminimize", "--sync", window}), 0);
                    const bool hidden = KVTest::wait_for(
                        [&] { return window_state_holds(std::stoul(window), "_NET_WM_STATE_HIDDEN"); }, 10s);
                    EXPECT_TRUE(hidden) << token.substr(9) << " was not minimised";
                    if (!hidden)
                        return false;
                }
                else if (token.rfind("gone ", 0) == 0)
                {
                    // kv has closed its window titled so.
                    const std::string title = token.substr(5);
                    EXPECT_TRUE(KVTest::wait_for([&] { return first_window("^" + title + "$").empty(); }, 60s))
                        << "\"" << title << "\" is still there";
                }
                else if (token.rfind("leave ", 0) == 0)
                {
                    if (!leave_and_come_back(token.substr(6)))
                        return false;
                }
                else if (token == "other" || token.rfind("other ", 0) == 0)
                {
                    if (!other_program_types(token == "other" ? std::string() : token.substr(6)))
                        return false;
                }
                else if (token == "menu")
                {
                    std::string menu;
                    const bool shown = KVTest::wait_for(
                        [&] {
                            menu = first_window("^menu$", true);
                            return !menu.empty();
                        },
                        20s);
                    EXPECT_TRUE(shown) << "no menu showed";
                    if (!shown)
                        return false;
                    keys("Escape");
                    const bool gone = KVTest::wait_for([&] { return first_window("^menu$", true).empty(); }, 10s);
                    EXPECT_TRUE(gone) << "the menu stayed open after Escape";
                    if (!gone)
                        return false;
                }
                else if (token.rfind("open ", 0) == 0)
                {
                    const auto back = static_cast<std::size_t>(std::stoi(token.substr(5)));
                    if (back == 0 || back > saved.size())
                    {
                        ADD_FAILURE() << "no order saved " << back << " scripts before";
                        return false;
                    }
                    // The find field opens on CTRL+O, the order on Return; the order's editor then
                    // holds the focus on the page it shows first, the customer tab.
                    // A key sent while the window manager hands the focus back to kv's window (after
                    // the save's boxes) can reach no window at all: the find field is asked for again.
                    bool found = false;
                    for (int attempt = 0; attempt < 5 && !found; ++attempt)
                    {
                        keys("ctrl+o");
                        found = wait_for_log("focus: orderid", "\n,", 10s, false);
                    }
                    EXPECT_TRUE(found) << "the find field did not open on CTRL+O";
                    if (!found)
                        return false;
                    opened = saved[saved.size() - back];
                    if (stored != nullptr)
                    {
                        pqxx::connection c(cluster.get("CONNINFO"));
                        pqxx::work w(c);
                        w.exec_params(stored, opened);
                        w.commit();
                    }
                    type(std::to_string(opened));
                    keys("Return");
                    if (!wait_for_log(": creating the order editor") || !wait_for_focus("canvas for customer"))
                        return false;
                }
                else
                    keys(token);
            }
            return true;
        }

        /// Hands the keyboard focus of the display to `window` as the window manager (if any) does it.
        void focus_window(const std::string& window)
        {
            // xdotool's wait for the window manager's answer gives up when it reads the active window
            // while the window manager rewrites it: it is asked again.
            // (A script may have ended the window manager.)
            const bool manager = window_manager && display.window_manager_running();
            int status = 1;
            for (int attempt = 0; attempt < 3 && status != 0; ++attempt)
                status = KVTest::run_program("xdotool", {manager ? "windowactivate" : "windowfocus", "--sync", window});
            EXPECT_EQ(status, 0) << "xdotool could not hand the keyboard to window " << window;
        }

        /// Waits until the display's keyboard is with `window`; says where it is when it is not.
        ::testing::AssertionResult keyboard_with(const std::string& window)
        {
            std::string focused;
            if (KVTest::wait_for(
                    [&] {
                        focused = program_output({"xdotool", "getwindowfocus"});
                        return focused == window;
                    },
                    10s))
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "the keyboard is with window " << focused << " \""
                                                 << window_name(std::strtoul(focused.c_str(), nullptr, 10))
                                                 << "\", not with " << window;
        }

        /// Another program's window is mapped and given the keyboard focus while kv's field is being
        /// typed in: kv lets it go and takes none back, the keys typed next reach that window. With no
        /// `way`, it is closed and kv's window gets the focus back as the test hands it over; else the
        /// user comes back to kv by `way` ("alttab", "title" or "click", then X, Y: see Script) while
        /// the other window stays open until the script ends.
        /// Starts another program (left open until the script's end) whose window catches the keys
        /// it gets into `caught`; its window, empty when it did not come.
        std::string open_other_program(const juce::File& caught)
        {
            caught.deleteFile();
            other_open = std::make_unique<juce::ChildProcess>();
            if (!other_open->start(
                    juce::StringArray{KEY_CATCHER_BINARY, "kvtest other program", caught.getFullPathName()}))
            {
                ADD_FAILURE() << "the other program did not start";
                return {};
            }
            std::string other_window;
            KVTest::wait_for(
                [&] {
                    other_window = first_window("^kvtest other program$", true);
                    return !other_window.empty();
                },
                30s);
            if (other_window.empty())
            {
                ADD_FAILURE() << "the other program's window did not appear";
                return {};
            }
            // A window manager gives a new window the keyboard once it has put its frame round it: kv
            // is handed the keyboard after that, not before (the window manager would take it away
            // again in the middle of what comes next).
            if (window_manager)
                KVTest::wait_for([&] { return program_output({"xdotool", "getwindowfocus"}, false) == other_window; },
                                 10s);
            return other_window;
        }

        bool other_program_types(const std::string& way)
        {
            const juce::File caught = home.getChildFile("caught.txt");
            const std::string other_window = open_other_program(caught);
            if (other_window.empty())
                return false;
            auto& other = *other_open;
            std::istringstream in(way);
            std::string how;
            int x = -1, y = -1;
            in >> how >> x >> y;
            if (how == "alttab" && window_manager)
            {
                // alt+Tab both ways: the clerk is in kv when it is pressed, and kv sees Alt go down but
                // not up (the window manager keeps the release).
                const bool kv_had_it = program_output({"xdotool", "getwindowfocus"}, false) == window_id();
                const std::size_t before = log().size();
                focus_window(window_id());
                if (!expected(keyboard_with(window_id())))
                    return false;
                // A window manager that gave the new window the keyboard has given it back now: kv has
                // heard of it, and a field of it has the focus again, before the clerk goes on.
                if (!kv_had_it)
                    KVTest::wait_for([&] { return log().find("\" got the keyboard", before) != std::string::npos; },
                                     10s);
                if (log().find("focus: (none)", before) != std::string::npos || !kv_had_it)
                    KVTest::wait_for([&] { return last_focus() != "(none)"; }, 10s);
                // The clerk's hands are on the keyboard: the pointer rests off kv's windows and off the
                // window manager's list of windows, where nothing shown or hidden passes over it.
                EXPECT_EQ(KVTest::run_program("xdotool", {"mousemove", "1279", "799"}), 0);
                mark = log().size();
                keys("alt+Tab");
            }
            else
                focus_window(other_window);
            if (!expected(keyboard_with(other_window)))
                return false;
            // kv sees its window lose the keyboard; whatever it does about that, it does right away.
            if (!wait_for_log("focus: (none)", "\n"))
                return false;
            type("other keys");
            const bool reached = KVTest::wait_for(
                [&] { return caught.loadFileAsString() == "other keys"; }, 10s);
            EXPECT_TRUE(reached) << "the other program got \"" << caught.loadFileAsString() << "\"";
            std::string focused;
            juce::ChildProcess ask;
            if (ask.start(juce::StringArray{"xdotool", "getwindowfocus"}))
                focused = ask.readAllProcessOutput().trim().toStdString();
            EXPECT_EQ(focused, other_window) << "the other program lost the keyboard focus";
            // The framework may say more than once that nothing in kv holds the focus.
            std::string after = log().substr(mark);
            for (auto at = after.find("focus: (none)"); at != std::string::npos; at = after.find("focus: (none)"))
                after.erase(at, 13);
            EXPECT_EQ(after.find("focus: "), std::string::npos) << "kv took the focus back:\n" << after;
            if (way.empty())
            {
                other.kill();
                other_open.reset();
                focus_window(window_id());
                return reached;
            }
            if (how == "alttab" && window_manager)
                keys("alt+Tab");
            else if (how == "title" && window_manager)
            {
                // The middle of the title bar, just above the window's top edge. Placed relative to the
                // window: under a window manager, the position xdotool reports counts the frame's
                // offset once more.
                const auto main = window_geometry(window_id());
                EXPECT_EQ(KVTest::run_program("xdotool", {"mousemove", "--window", window_id(), "--",
                                                          std::to_string(main.width / 2), "-8", "click", "1"}),
                          0);
            }
            else if ((how == "alttab" || how == "title" || how == "click") && x >= 0 && y >= 0)
            {
                EXPECT_EQ(KVTest::run_program("xdotool", {"mousemove", "--window", window_id(), std::to_string(x),
                                                          std::to_string(y), "click", "1"}),
                          0);
            }
            else if ((how == "rclick" || how == "dclick") && x >= 0 && y >= 0)
            {
                EXPECT_EQ(KVTest::run_program("xdotool", {"mousemove", "--window", window_id(), std::to_string(x),
                                                          std::to_string(y), "click", "--repeat",
                                                          how == "dclick" ? "2" : "1", how == "dclick" ? "1" : "3"}),
                          0);
            }
            else
            {
                ADD_FAILURE() << "no way back to kv in \"other " << way << "\"";
                return false;
            }
            return reached;
        }

        /// The desktop the window manager shows (as a pager reads it); -1 when it says none.
        static int current_desktop()
        {
            const auto text = juce::String(program_output({"xdotool", "get_desktop"}, false));
            return text.containsOnly("0123456789") && text.isNotEmpty() ? text.getIntValue() : -1;
        }

        /// Under the window manager, kv's main window is left as a user leaves it mid-line, by `way`
        /// ("minimise": minimised then activated from outside, as a task bar does; "desktop-key":
        /// ctrl+alt+Right then ctrl+alt+Left; "desktop-pager": the same desktop switch asked of the
        /// window manager from outside, as a pager does). kv has handled the loss of the keyboard
        /// while away, and has the keyboard back when this returns.
        bool leave_and_come_back(const std::string& way)
        {
            if (!window_manager)
            {
                ADD_FAILURE() << "\"leave " << way << "\" needs a window manager";
                return false;
            }
            const std::string main = window_id();
            const auto on_desktop = [&](int desktop) {
                const bool there = KVTest::wait_for([&] { return current_desktop() == desktop; }, 10s);
                EXPECT_TRUE(there) << "the window manager shows desktop " << current_desktop() << ", not " << desktop;
                return there;
            };
            if (way == "minimise")
                EXPECT_EQ(KVTest::run_program("xdotool", {"windowminimize", "--sync", main}), 0);
            else if (way == "desktop-key")
                keys("ctrl+alt+Right");
            else if (way == "desktop-pager")
                EXPECT_EQ(KVTest::run_program("xdotool", {"set_desktop", "1"}), 0);
            else
            {
                ADD_FAILURE() << "no way \"" << way << "\" to leave kv";
                return false;
            }
            if (way != "minimise" && !on_desktop(1))
                return false;
            // The field's editor has been told that the keyboard went. On a loaded machine the window
            // manager may have handed the keyboard back already, before kv told the editor: kv's report
            // of getting it back is looked for from the leaving on.
            const std::size_t left = mark;
            if (!wait_for_log("the field's editor lost the keyboard"))
                return false;
            const std::size_t told = mark;
            if (way == "minimise")
                focus_window(main);
            else if (way == "desktop-key")
                keys("ctrl+alt+Left");
            else
                EXPECT_EQ(KVTest::run_program("xdotool", {"set_desktop", "0"}), 0);
            if (way != "minimise" && !on_desktop(0))
                return false;
            mark = left;
            const bool back = expected(keyboard_with(main)) && wait_for_log("\" got the keyboard");
            mark = std::max(mark, told);
            return back;
        }

        /// The display's keyboard focus put at PointerRoot with the pointer resting on kv's window, by
        /// "{pointerroot X Y}", "{pointerroot then X Y}" or "{wm end X Y}" / "{wm replace X Y}" (see
        /// Script).
        bool pointer_root(const std::string& token)
        {
            std::istringstream in(token);
            std::string how, what;
            int x = -1, y = -1;
            in >> how;
            if (how == "wm")
                in >> what;
            const bool on_other = token == "pointerroot other" || token == "wm end other";
            if (!on_other)
                in >> x >> y;
            if ((!on_other && (x < 0 || y < 0)) || (how == "wm") != window_manager
                || (how == "wm" && what != "end" && what != "replace"))
            {
                ADD_FAILURE() << "no way to \"" << token << "\"" << (window_manager ? " under" : " without")
                              << " a window manager";
                return false;
            }
            // A script before this one may have ended the window manager.
            if (how == "wm" && !display.window_manager_running())
                display.start_window_manager({});
            std::string other_window;
            if (on_other)
            {
                typed_elsewhere.clear();
                other_window = open_other_program(home.getChildFile("caught.txt"));
                if (other_window.empty())
                    return false;
                // kv's window has the keyboard, handed to it (a script before may have left the focus
                // at PointerRoot with the pointer on kv), and hears that it loses it as the focus goes
                // where the keys follow the pointer, off kv: its coming back is the pointer's alone.
                focus_window(window_id());
                if (!expected(keyboard_with(window_id())))
                    return false;
                mark = log().size();
            }
            const auto rest_on_kv = [&] {
                if (on_other)
                    EXPECT_EQ(KVTest::run_program("xdotool", {"mousemove", "--window", other_window, "120", "60"}), 0);
                else
                    pointer_onto_kv(x, y);
            };
            if (how == "pointerroot")
            {
                // kv's window hears that the keys go to it as the focus moves.
                rest_on_kv();
                EXPECT_TRUE(focus_to_pointer_root());
            }
            else
            {
                rest_on_kv();
                if (what == "replace")
                {
                    // The one that goes leaves the focus at PointerRoot; the new one may hand it back to
                    // kv's window, or leave it there: the keys typed at once take either way.
                    display.replace_window_manager();
                    return true;
                }
                display.end_window_manager();
            }
            const bool there = KVTest::wait_for(focus_at_pointer_root, 10s);
            EXPECT_TRUE(there) << "the keyboard is with window " << input_focus() << ", not at PointerRoot";
            return there && (!on_other || wait_for_log("focus: (none)", "\n"));
        }

        /// Rests the pointer at `x`, `y` inside kv's main window.
        void pointer_onto_kv(int x, int y)
        {
            EXPECT_EQ(KVTest::run_program("xdotool",
                                          {"mousemove", "--window", window_id(), std::to_string(x), std::to_string(y)}),
                      0);
        }

        /// "{elsewhere TEXT}": TEXT typed with the focus at PointerRoot and the pointer on another
        /// program's window reaches that program, and the focus stays at PointerRoot: kv took no
        /// keyboard meanwhile.
        bool typed_into_other_program(const std::string& text)
        {
            const juce::File caught = home.getChildFile("caught.txt");
            type(text);
            typed_elsewhere += text;
            const bool reached = KVTest::wait_for([&] { return caught.loadFileAsString().toStdString() == typed_elsewhere; }, 10s);
            EXPECT_TRUE(reached) << "the other program got \"" << caught.loadFileAsString() << "\", not \""
                                 << typed_elsewhere << "\"";
            const bool at_pointer_root = focus_at_pointer_root();
            EXPECT_TRUE(at_pointer_root) << "the keyboard is with window " << input_focus() << " ("
                                         << window_name(input_focus()) << "), not at PointerRoot";
            return reached && at_pointer_root;
        }

        /// kv stops reading its input for a moment (a busy machine) while the clerk types the key names
        /// `names` (40 ms apart) into its main window and leaves it by `way`: "alttab" (alt+Tab to
        /// another program's window), "minimise" or "desktop" (ctrl+alt+Right); without a window
        /// manager by every way another program takes the keyboard. kv goes on, handles what came,
        /// and the clerk comes back the way they left (alt+Tab, the task bar, ctrl+alt+Left; another
        /// program handing the keyboard back). The waits for fields go on from kv's loss of the
        /// keyboard.
        bool stopped_while_typing_and_left(const std::string& way, const std::string& names)
        {
            const std::string main = window_id();
            const bool other = !window_manager || way == "alttab";
            std::string other_window;
            if (other)
            {
                other_window = open_other_program(home.getChildFile("caught.txt"));
                if (other_window.empty())
                    return false;
                const bool kv_had_it = program_output({"xdotool", "getwindowfocus"}, false) == main;
                const std::size_t asked = log().size();
                focus_window(main);
                if (!expected(keyboard_with(main)))
                    return false;
                // kv has heard that it has the keyboard back, and a field of it has the focus, before
                // the clerk goes on.
                if (!kv_had_it)
                    KVTest::wait_for([&] { return log().find("\" got the keyboard", asked) != std::string::npos; },
                                     10s);
                if (!KVTest::wait_for([&] { return last_focus() != "(none)"; }, 10s))
                    return expected(::testing::AssertionFailure() << "no field took the focus back");
                EXPECT_EQ(KVTest::run_program("xdotool", {"mousemove", "1279", "799"}), 0);
            }
            else if (way != "minimise" && way != "desktop")
            {
                ADD_FAILURE() << "no way \"" << way << "\" to leave kv";
                return false;
            }
            const int pid = kv.process_id();
            const std::size_t before = log().size();
            EXPECT_EQ(::kill(pid, SIGSTOP), 0);
            keys(names);
            if (!window_manager)
                focus_window(other_window);
            else if (way == "alttab")
                keys("alt+Tab");
            else if (way == "minimise")
                EXPECT_EQ(KVTest::run_program("xdotool", {"windowminimize", "--sync", main}), 0);
            else
                keys("ctrl+alt+Right");
            const bool left = other ? static_cast<bool>(keyboard_with(other_window))
                                    : KVTest::wait_for([&] { return !main_window_shown(); }, 10s);
            ::kill(pid, SIGCONT);
            EXPECT_TRUE(left) << "kv's main window was not left by " << way;
            mark = before;
            if (!left || !wait_for_log("\" lost the keyboard (mode ") || !wait_for_log("focus: (none)", "\n"))
                return false;
            const std::size_t lost = mark;
            if (!window_manager || way == "minimise")
                focus_window(main);
            else if (way == "alttab")
                keys("alt+Tab");
            else
                keys("ctrl+alt+Left");
            const bool back = expected(keyboard_with(main)) && wait_for_log("\" got the keyboard");
            mark = lost;
            return back;
        }

        /// Closes the other program's window left open by "{other WAY X Y}"; the keyboard goes back to
        /// kv's main window for the next script.
        void close_other()
        {
            if (other_open == nullptr)
                return;
            other_open->kill();
            other_open.reset();
            focus_window(window_id());
        }

        KVTest::OwnDisplay display;
        /// The other program's window while a script left it open (see other_program_types).
        std::unique_ptr<juce::ChildProcess> other_open;
        const bool window_manager;
        bool show_boxes = false;
        juce::File home;
        KV::ChildProcess kv;
        std::string title;
        /// Where the waits for log lines go on from.
        std::size_t mark = 0;
        /// Where kv's main window was when the running script's keys began (window_bounds).
        std::string bounds_before;
        /// The newest order in the database when the running script began.
        long long newest_before = 0;
        /// The order the running script opened through the find field, 0 for a new one.
        long long opened = 0;
        /// The running script's stored lines (Script::stored).
        const char* stored = nullptr;
        /// How "{away WAY}" put kv's main window away, until "{back}".
        std::string away;
        /// What "{elsewhere TEXT}" typed into the other program since it started.
        std::string typed_elsewhere;
    };

    /// Runs the scripts of `which` in table order in one kv: under openbox for the window manager's
    /// and, with `window_manager`, for the clerk's and the boxes'.
    void run_scripts(Session which, bool window_manager = false)
    {
        KeyboardSession session(which == Session::window_manager || which == Session::minimised || window_manager,
                                which == Session::shown_boxes || which == Session::focus_kept
                                    || which == Session::focus_owner || which == Session::focus_owner_away
                                    || which == Session::click_back,
                                which == Session::minimised ? "800x600" : "1280x800");
        // The boxes' scripts print with no printer anywhere: "Print all" ends in a box saying so.
        if (which == Session::shown_boxes)
        {
            session.extra_settings = {{"PrintMethod", "print"}, {"Printer", ""}};
            session.stand_ins = {{"lpstat", "echo 'no system default destination'"}, {"xdg-open", "exit 0"}};
        }
        ASSERT_TRUE(session.start());
        std::vector<long long> saved;
        for (const auto& script : scripts)
        {
            if (script.session != which)
                continue;
            SCOPED_TRACE(script.name);
            const long long id = session.run(script, saved);
            if (id != 0)
                saved.push_back(id);
            if (::testing::Test::HasFailure())
            {
                // What kv did is in its log; the rest of the table would only fail after this one.
                ADD_FAILURE() << session.log().substr(session.log().size() > 20000 ? session.log().size() - 20000 : 0);
                return;
            }
        }
    }
}

TEST(KeyboardEntry, DoorAndDrawerGroups)
{
    run_scripts(Session::doors, false);
}

TEST(KeyboardEntry, ProductGroupsAndTheirEditors)
{
    run_scripts(Session::products, false);
}

TEST(KeyboardEntry, UnderAWindowManager)
{
    run_scripts(Session::window_manager, true);
}

namespace
{
    /// A session of scripts that runs in both set-ups, and the name its tests go by.
    struct ScriptsInBothSetUps
    {
        const char* name;
        Session session;
    };

    std::ostream& operator<<(std::ostream& out, const ScriptsInBothSetUps& s) { return out << s.name; }

    class Scripts : public ::testing::TestWithParam<std::tuple<ScriptsInBothSetUps, bool>>
    {
    };

    /// A test that runs once on a display without a window manager and once under openbox.
    class BothSetUps : public ::testing::TestWithParam<bool>
    {
    };
}

// Each session's scripts in one kv, once without a window manager and once under one.
TEST_P(Scripts, Typed)
{
    run_scripts(std::get<0>(GetParam()).session, std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(
    KeyboardEntry, Scripts,
    ::testing::Combine(::testing::Values(ScriptsInBothSetUps{"AsAClerkTypes", Session::clerk},
                                         ScriptsInBothSetUps{"OrderShortcutsInAFieldBeingTyped", Session::shortcuts},
                                         ScriptsInBothSetUps{"BoxesAnswered", Session::shown_boxes},
                                         ScriptsInBothSetUps{"LengthsHalfTypedOrStored", Session::lengths},
                                         ScriptsInBothSetUps{"FocusKept", Session::focus_kept},
                                         ScriptsInBothSetUps{"FocusOwned", Session::focus_owner},
                                         ScriptsInBothSetUps{"WindowsOpenedWithAKey", Session::opened_windows},
                                         ScriptsInBothSetUps{"KeysOpenTheFocusedField", Session::unopened},
                                         ScriptsInBothSetUps{"ClickedBack", Session::click_back}),
                       KVTest::both_set_ups()),
    [](const ::testing::TestParamInfo<std::tuple<ScriptsInBothSetUps, bool>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + KVTest::set_up_name(std::get<1>(info.param));
    });

INSTANTIATE_TEST_SUITE_P(KeyboardEntry, BothSetUps, KVTest::both_set_ups(), KVTest::set_up_test_name);

TEST(KeyboardEntry, MinimisedWindowsTakeNoClickMeantForTheMainWindow)
{
    run_scripts(Session::minimised);
}

// kv shows the orders with potential problems it finds as it starts in a window of its own, which comes
// up beside the main window without the keyboard: CTRL+N right after the start opens a new order. A
// click turns to it, Escape closes it, and the keys go on into the main window.
namespace
{
void problems_window_at_start(bool window_manager)
{
    KeyboardSession session(window_manager, false);
    {
        // Released without a date: a potential problem.
        pqxx::connection c(session.cluster.get("CONNINFO"));
        pqxx::work w(c);
        w.exec("INSERT INTO kelvane.orders (status, invoice_number) VALUES ('released', 9002)");
        w.commit();
    }
    ASSERT_TRUE(session.start());
    // The pointer rests on the main window: without a window manager the keys go to the window under
    // it.
    ASSERT_TRUE(session.act("{pointer 10 10}"));
    const std::string problems = "Ostravik Kelvane v7.0.1-2382";
    ASSERT_TRUE(KVTest::wait_for([&] { return !KeyboardSession::mapped_window(problems).empty(); }, 60s))
        << session.log();
    const Script first{Session::doors, "a door typed right after the start", doors,
                       {"{ctrl+h}{=length}30{Return}", "1{Tab}20{Tab}"}, {"door 1 x 30 x 20"}, ""};
    ASSERT_NE(session.run(first, {}), 0) << session.log();

    const auto window = KeyboardSession::mapped_window(problems);
    ASSERT_FALSE(window.empty()) << "the window of orders with problems has gone";
    EXPECT_EQ(KVTest::run_program("xdotool", {"mousemove", "--window", window, "100", "100", "click", "1"}), 0);
    ASSERT_TRUE(session.act("{=" + problems + "}{Escape}{gone " + problems + "}")) << session.log();
    const Script next{Session::doors, "a door typed after the window closed", doors,
                      {"{ctrl+h}{=length}24{Return}", "2{Tab}12{Tab}"}, {"door 2 x 24 x 12"}, ""};
    EXPECT_NE(session.run(next, {}), 0) << session.log();
}
}

TEST_P(BothSetUps, TheStartUpWindowOfOrdersWithProblemsLeavesTheKeysToTheMainWindow)
{
    problems_window_at_start(GetParam());
}

TEST(KeyboardEntry, FocusOwnedWhileAway)
{
    run_scripts(Session::focus_owner_away, true);
}

namespace
{
    /// Whether a box titled `title` is kv's front window, as the window manager stacks them, and holds
    /// the keyboard (or, without `keyboard`, leaves it where it is); waits up to 20 s for both. Says
    /// what it found when it is not so.
    ::testing::AssertionResult box_in_front(const KeyboardSession& session, const std::string& title,
                                            bool keyboard = true)
    {
        std::vector<unsigned long> stacked;
        unsigned long focus = 0;
        const bool in_front = KVTest::wait_for(
            [&] {
                stacked = session.stacked_windows();
                focus = KeyboardSession::input_focus();
                return !stacked.empty() && KeyboardSession::window_name(stacked.back()) == title
                       && (focus == stacked.back()) == keyboard;
            },
            20s);
        if (in_front)
            return ::testing::AssertionSuccess();
        std::ostringstream found;
        found << "kv's windows bottom to top:";
        for (const auto window : stacked)
            found << " " << window << " \"" << KeyboardSession::window_name(window) << "\"";
        found << "; the keyboard is with " << focus;
        return ::testing::AssertionFailure() << found.str();
    }
}

namespace
{
    /// Starts kv with printing set up and no printer anywhere, saves a door in a new order (so that
    /// the chop-saw page has parts) and presses "Print all" in the print dialog: the chop-saw bubble
    /// shows, and the one box saying that there is no printer, which must be in front. The print
    /// dialog and the box both wait then: a click on the main window, which the box holds, must not
    /// bring the main window over the box.
    void print_all_without_a_printer(KeyboardSession& session)
    {
        session.extra_settings = {{"PrintMethod", "print"}, {"Printer", ""}};
        session.stand_ins = {{"lpstat", "echo 'no system default destination'"}, {"xdg-open", "exit 0"}};
        ASSERT_TRUE(session.start());
        ASSERT_TRUE(session.act("{ctrl+n}{=pbsave}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}"));
        ASSERT_TRUE(session.act("{ctrl+h}{=length}30{Return}1{Tab}20{Tab}{ctrl+s}{saved}"));
        ASSERT_TRUE(session.act("{ctrl+p}{=A}{Return}"));
        EXPECT_TRUE(box_in_front(session, "No printer for order #1")) << session.log();
        ASSERT_TRUE(session.act("{click 100 500}"));
        EXPECT_TRUE(box_in_front(session, "No printer for order #1")) << session.log();
    }
}

TEST(KeyboardEntry, BoxesComeUpInFrontOfKvsWindowsUnderAWindowManager)
{
    KeyboardSession session(true, true);
    print_all_without_a_printer(session);
    if (::testing::Test::HasFatalFailure())
        return;
    // A chat message shows the chat window, which stays on top of kv's windows: not of the box.
    {
        pqxx::connection other(session.cluster.get("CONNINFO"));
        pqxx::nontransaction(other).exec(
            "INSERT INTO kelvane.chat (username, message) VALUES ('bob@shop', 'are the doors ready')");
    }
    EXPECT_TRUE(KVTest::wait_for(
        [&] {
            for (const auto window : session.stacked_windows())
                if (KeyboardSession::window_name(window).rfind("Chat - ", 0) == 0)
                    return true;
            return false;
        },
        30s))
        << "the chat window did not show";
    EXPECT_TRUE(box_in_front(session, "No printer for order #1")) << session.log();
    ASSERT_TRUE(session.act("{Return}"));

    // With the order list in front, the connection ends: the failure's box comes up before the list,
    // and leaves the keyboard with the list the user is at. A click on the main window leaves it in
    // front; a click on it gives it the keyboard.
    ASSERT_TRUE(session.act("{ctrl+t}"));
    EXPECT_TRUE(KVTest::wait_for([&] { return session.stacked_windows().size() >= 2; }, 20s));
    {
        pqxx::connection admin(session.cluster.get("CONNINFO"));
        pqxx::nontransaction(admin).exec(
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = 'kv'");
    }
    EXPECT_TRUE(box_in_front(session, "Connection to the database lost", false)) << session.log();
    ASSERT_TRUE(session.act("{click 100 500}"));
    EXPECT_TRUE(box_in_front(session, "Connection to the database lost", false)) << session.log();
    ASSERT_TRUE(session.act("{box click}"));
    EXPECT_TRUE(box_in_front(session, "Connection to the database lost")) << session.log();
}

namespace
{
    /// kv's mapped windows titled `title`.
    std::vector<unsigned long> windows_titled(const KeyboardSession& session, const std::string& title)
    {
        std::vector<unsigned long> found;
        for (const auto window : session.stacked_windows())
            if (KeyboardSession::window_name(window) == title)
                found.push_back(window);
        return found;
    }

    void end_kvs_connection(const KVTest::PrivateCluster& cluster)
    {
        pqxx::connection admin(cluster.get("CONNINFO"));
        pqxx::nontransaction(admin).exec(
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = 'kv'");
    }

    /// Another program's window, started and given the keyboard; it records the keys it gets.
    struct OtherProgram
    {
        juce::TemporaryFile caught;
        juce::ChildProcess process;
        unsigned long window = 0;

        ::testing::AssertionResult start(bool window_manager)
        {
            if (!process.start(juce::StringArray{KEY_CATCHER_BINARY, "kvtest other program",
                                                 caught.getFile().getFullPathName()}))
                return ::testing::AssertionFailure() << "the other program did not start";
            std::string id;
            KVTest::wait_for(
                [&] {
                    juce::ChildProcess search;
                    if (search.start(juce::StringArray{"xdotool", "search", "--onlyvisible", "--name", "^kvtest other program$"}))
                        id = search.readAllProcessOutput().upToFirstOccurrenceOf("\n", false, false).trim().toStdString();
                    return !id.empty() && juce::String(id).containsOnly("0123456789");
                },
                30s);
            if (id.empty())
                return ::testing::AssertionFailure() << "the other program's window did not appear";
            window = std::stoul(id);
            KVTest::run_program("xdotool", {window_manager ? "windowactivate" : "windowfocus", "--sync", id});
            if (!KVTest::wait_for([&] { return KeyboardSession::input_focus() == window; }, 10s))
                return ::testing::AssertionFailure() << "the other program did not get the keyboard";
            return ::testing::AssertionSuccess();
        }

        ~OtherProgram() { process.kill(); }
    };

}

namespace
{
    /// Another program has the keyboard when kv loses its connection: the failure's box comes up in
    /// front of kv's windows but leaves the keyboard, and the keys typed, with the other program, and
    /// kv's main window stays behind it (under a window manager the box asks for attention). A click
    /// on kv's main window brings the user back: the box has the keyboard then.
    void a_box_while_another_program_has_the_keyboard(bool window_manager)
    {
        KeyboardSession session(window_manager, true);
        ASSERT_TRUE(session.start());
        ASSERT_TRUE(session.act("{ctrl+n}{=pbsave}"));
        OtherProgram other;
        ASSERT_TRUE(other.start(window_manager));
        const unsigned long other_id = other.window;
        end_kvs_connection(session.cluster);
        unsigned long box = 0;
        ASSERT_TRUE(KVTest::wait_for(
            [&] {
                const auto boxes = windows_titled(session, "Connection to the database lost");
                box = boxes.empty() ? 0 : boxes.back();
                return box != 0;
            },
            30s))
            << "no box came\n" << session.log();
        // The keys typed on as the box shows reach the other program.
        EXPECT_EQ(KVTest::run_program("xdotool", {"type", "--delay", "40", "still here"}), 0);
        EXPECT_TRUE(KVTest::wait_for([&] { return other.caught.getFile().loadFileAsString() == "still here"; }, 10s))
            << "the other program got \"" << other.caught.getFile().loadFileAsString() << "\"\n" << session.log();
        EXPECT_EQ(KeyboardSession::input_focus(), other_id) << "the box took the keyboard\n" << session.log();
        const auto stacking = display_stacking();
        const auto place = [&](unsigned long window) {
            return std::find(stacking.begin(), stacking.end(), window) - stacking.begin();
        };
        const auto kv_windows = session.stacked_windows();
        for (const auto window : kv_windows)
        {
            if (window == box)
                continue;
            EXPECT_LT(place(window), place(other_id))
                << "kv's window \"" << KeyboardSession::window_name(window) << "\" came over the other program";
        }
        if (window_manager)
        {
            EXPECT_TRUE(window_state_holds(box, "_NET_WM_STATE_DEMANDS_ATTENTION"))
                << "the box does not ask for attention";
        }
        ASSERT_TRUE(session.act("{click 100 500}"));
        EXPECT_TRUE(box_in_front(session, "Connection to the database lost")) << session.log();
        other.process.kill();
    }
}

TEST_P(BothSetUps, ABoxLeavesTheKeyboardWithAnotherProgram)
{
    a_box_while_another_program_has_the_keyboard(GetParam());
}

TEST(KeyboardEntry, ABoxStaysInFrontOfTheWindowItHoldsWithoutAWindowManager)
{
    KeyboardSession session(false, true);
    print_all_without_a_printer(session);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(session.act("{Return}"));
}

namespace
{
    /// The number of times `text` is in `log`.
    std::size_t count_in(const std::string& log, const std::string& text)
    {
        std::size_t count = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
            ++count;
        return count;
    }

    /// The clerk types the order's comments while kv's connection ends: the failure's box comes up
    /// without taking a key, and says that the connection was lost. Two more losses while the box is
    /// open bring no second box. Tab and CTRL+S then act on the order, which is saved with every
    /// character typed.
    void a_lost_connection_while_typing(bool window_manager)
    {
        KeyboardSession session(window_manager, true);
        ASSERT_TRUE(session.start());
        const std::string before = "Deliver to the back door, ";
        ASSERT_TRUE(session.act("{ctrl+n}{=pbsave}{click 700 40}{=comment}" + before));
        const std::size_t lost_at = session.log().size();
        end_kvs_connection(session.cluster);
        // The clerk types on, a character at a time, while the box comes up, and on after it.
        const std::string filler = "ring twice ";
        std::string typed = before;
        for (std::size_t i = 0; i < 200 && windows_titled(session, "Connection to the database lost").empty(); ++i)
        {
            const std::string key(1, filler[i % filler.size()]);
            ASSERT_TRUE(session.act(key == " " ? "{space}" : key));
            typed += key;
        }
        ASSERT_FALSE(windows_titled(session, "Connection to the database lost").empty()) << "no box came\n" << session.log();
        // Two more losses, each found and mended by the notifications' polling, while the box is open
        // and the comments' editor too: no second box.
        for (int loss = 0; loss < 2; ++loss)
        {
            const std::size_t mark = session.log().size();
            end_kvs_connection(session.cluster);
            ASSERT_TRUE(KVTest::wait_for(
                [&] { return session.log().find("database notifications are received again", mark) != std::string::npos; },
                60s))
                << session.log().substr(mark);
        }
        EXPECT_EQ(count_in(session.log().substr(lost_at), "box \"Connection to the database lost\" shown"), 1u)
            << session.log().substr(lost_at);
        EXPECT_EQ(windows_titled(session, "Connection to the database lost").size(), 1u) << session.log().substr(lost_at);
        const std::string told = "box \"Connection to the database lost\" shown: The connection to the database was "
                                 "found lost while nothing was being written, so nothing was cut off";
        EXPECT_NE(session.log().find(told, lost_at), std::string::npos) << session.log().substr(lost_at);

        const std::string after = "and wait.";
        typed += after;
        ASSERT_TRUE(session.act(after + "{Tab}{ctrl+s}{saved}"));
        const auto id = newest_order(session.cluster);
        pqxx::connection c(session.cluster.get("CONNINFO"));
        pqxx::nontransaction t(c);
        EXPECT_EQ(t.exec1("SELECT comments FROM kelvane.orders WHERE id = " + std::to_string(id))[0].as<std::string>(),
                  typed)
            << "keys were lost\n" << session.log().substr(lost_at);
    }
}

TEST_P(BothSetUps, ALostConnectionWhileTypingLosesNoKeyAndIsToldOnce)
{
    a_lost_connection_while_typing(GetParam());
}

namespace
{
    /// The clerk types a door, glances at the paper order between two lines for longer than a second,
    /// and kv finds its connection lost meanwhile: the failure's box comes up in front and asks for
    /// attention, and the next line's keys and CTRL+S go on into the order, which is saved whole. The
    /// box is still there, without the keyboard, until the clerk turns to it by each of `ways` in turn
    /// ("click" on its text, "alttab", see the script's "{box WAY}"; "back" to kv from another
    /// program): it has the keyboard then, and Return answers it. The next line typed at once after
    /// that, and CTRL+S, go into the order.
    void a_failures_box_while_the_clerk_pauses(bool window_manager, const std::vector<std::string>& ways)
    {
        KeyboardSession session(window_manager, true);
        ASSERT_TRUE(session.start());
        const std::string title = "Connection to the database lost";
        int quantity = 1;
        for (const auto& way : ways)
        {
            SCOPED_TRACE(way);
            const std::string first = std::to_string(quantity), second = std::to_string(quantity + 1),
                              third = std::to_string(quantity + 2);
            quantity += 3;
            ASSERT_TRUE(session.act("{ctrl+n}{=pbsave}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}"));
            ASSERT_TRUE(session.act("{ctrl+h}{=length}30{Return}" + first + "{Tab}12 1/4{Return}{=width}"));
            ASSERT_TRUE(session.act("{pause 1500}{lose connection}{ctrl+w}" + second + "{Tab}8{Tab}{ctrl+s}{saved}"));
            const auto id = newest_order(session.cluster);
            EXPECT_EQ(order_lines(session.cluster, id),
                      (std::vector<std::string>{"door " + first + " x 30 x 12.25", "door " + second + " x 30 x 8"}))
                << "keys went into the box\n" << session.log();
            const auto boxes = windows_titled(session, title);
            ASSERT_EQ(boxes.size(), 1u) << "the box was answered before the clerk turned to it\n" << session.log();
            EXPECT_NE(KeyboardSession::input_focus(), boxes.front()) << "the box took the keyboard";
            if (window_manager)
            {
                EXPECT_TRUE(window_state_holds(boxes.front(), "_NET_WM_STATE_DEMANDS_ATTENTION"))
                    << "the box does not ask for attention";
            }
            if (way == "back")
            {
                // The clerk goes to another program and comes back with a click on kv's main window.
                OtherProgram other;
                ASSERT_TRUE(other.start(window_manager));
                ASSERT_TRUE(session.act("{click 100 500}"));
                EXPECT_TRUE(box_in_front(session, title)) << session.log();
            }
            else
            {
                ASSERT_TRUE(session.act("{box " + way + "}"));
                EXPECT_TRUE(box_in_front(session, title)) << session.log();
            }
            ASSERT_TRUE(session.act("{Return}"));
            ASSERT_TRUE(KVTest::wait_for([&] { return windows_titled(session, title).empty(); }, 20s))
                << "Return did not answer the box";
            // The clerk types on in the order: every key reaches it.
            ASSERT_TRUE(session.act("{ctrl+h}{=length}40{Return}" + third + "{Tab}15{Tab}{ctrl+s}{saved}"));
            EXPECT_EQ(order_lines(session.cluster, id),
                      (std::vector<std::string>{"door " + first + " x 30 x 12.25", "door " + second + " x 30 x 8",
                                                "door " + third + " x 40 x 15"}))
                << "keys typed after the box were lost\n" << session.log();
        }
    }
}

TEST_P(BothSetUps, AFailuresBoxWhileTheClerkPausesTakesNoKey)
{
    // Alt+Tab switches windows only where a window manager runs.
    if (GetParam())
        a_failures_box_while_the_clerk_pauses(true, {"click", "alttab", "back"});
    else
        a_failures_box_while_the_clerk_pauses(false, {"click", "back"});
}

namespace
{
    /// With the keyboard focus at PointerRoot and the pointer on another program's window, the user
    /// types into that program: the failure's box that kv shows on its own meanwhile (its connection
    /// found lost) takes no keyboard, and every key reaches the other program. The pointer back on
    /// kv's main window turns the user to kv: the box has the keyboard then, Return answers it, and
    /// the next line goes into the order beside the one typed before.
    void a_box_with_the_keys_on_another_program_under_the_pointer(bool window_manager)
    {
        KeyboardSession session(window_manager, true);
        ASSERT_TRUE(session.start());
        const std::string title = "Connection to the database lost";
        ASSERT_TRUE(session.act("{ctrl+n}{=pbsave}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}{ctrl+k}"));
        ASSERT_TRUE(session.act("{ctrl+h}{=length}30{Return}2{Tab}12{Return}{=width}"));
        ASSERT_TRUE(session.act(window_manager ? "{wm end other}" : "{pointerroot other}"));
        ASSERT_TRUE(session.act("{elsewhere 77}{pause 1500}{lose connection}{elsewhere 99}")) << session.log();
        // (Without a window manager, the display's list of windows.)
        const std::string box = KeyboardSession::mapped_window(title);
        ASSERT_FALSE(box.empty()) << session.log();
        ASSERT_TRUE(session.act("{pointer 100 500}"));
        EXPECT_TRUE(KVTest::wait_for([&] { return KeyboardSession::input_focus() == std::stoul(box); }, 20s))
            << "the box has not the keyboard with the pointer on kv\n" << session.log();
        ASSERT_TRUE(session.act("{Return}"));
        ASSERT_TRUE(KVTest::wait_for([&] { return KeyboardSession::mapped_window(title).empty(); }, 20s))
            << "Return did not answer the box\n" << session.log();
        ASSERT_TRUE(session.act("{ctrl+h}{=length}40{Return}3{Tab}15{Tab}{ctrl+s}{saved}"));
        EXPECT_EQ(order_lines(session.cluster, newest_order(session.cluster)),
                  (std::vector<std::string>{"door 2 x 30 x 12", "door 3 x 40 x 15"}))
            << session.log();
    }

    /// The keyboard left at PointerRoot: put there without a window manager, or by the window manager
    /// ending.
    class KeysAtPointerRoot : public ::testing::TestWithParam<bool>
    {
    };
}

TEST_P(KeysAtPointerRoot, ABoxWithTheKeysOnAnotherProgramUnderThePointerTakesNoKey)
{
    a_box_with_the_keys_on_another_program_under_the_pointer(GetParam());
}

INSTANTIATE_TEST_SUITE_P(KeyboardEntry, KeysAtPointerRoot, KVTest::both_set_ups(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AfterTheWindowManagerEnded" : "WithoutAWindowManager");
                         });

namespace
{
    /// A new order's frame profile picker shows the shop's default frame, "Shaker": cursor-down then
    /// Return picks the profile after it in the picker's list ("Slim Shaker"), which the save stores.
    void cursor_down_in_a_profile_picker_picks_the_next_profile(bool window_manager)
    {
        KeyboardSession session(window_manager, false);
        ASSERT_TRUE(session.start());
        const Script script{Session::clerk, "Down then Return on the frame profile", doors - 1,
                            {"{=viewport for profile}{Tab}{=canvas for profile}{Tab}{=outside_profile}{Tab}"
                             "{=frame_profile}{Down}{Return}{=frame_profile}"}, {}, ""};
        const long long id = session.run(script, {});
        ASSERT_NE(id, 0) << session.log();
        pqxx::connection c(session.cluster.get("CONNINFO"));
        pqxx::nontransaction t(c);
        EXPECT_EQ(t.exec_params1("SELECT COALESCE(p.name, '<none>') FROM kelvane.orders o LEFT JOIN kelvane.profiles p "
                                 "ON p.id = o.frame_profiles_id WHERE o.id = $1",
                                 id)[0]
                      .as<std::string>(),
                  "Slim Shaker");
    }
}

TEST_P(BothSetUps, CursorDownInAProfilePickerPicksTheNextProfile)
{
    cursor_down_in_a_profile_picker_picks_the_next_profile(GetParam());
}

namespace
{
    /// kv started while another program has the keyboard: the user has just started it, its main
    /// window takes the keyboard, and the keys typed go to kv.
    void a_kv_just_started_takes_the_keyboard(bool window_manager)
    {
        KeyboardSession session(window_manager, false);
        OtherProgram other;
        ASSERT_TRUE(other.start(window_manager));
        ASSERT_TRUE(session.start());
        ASSERT_TRUE(session.act("{xfocus}"));
        if (::testing::Test::HasFailure())
            return;
        ASSERT_TRUE(session.act("{ctrl+n}{=pbsave}"));
        EXPECT_EQ(other.caught.getFile().loadFileAsString(), "") << "kv's keys reached the other program";
    }

    /// kv started again by the same user on the same display while another program has the keyboard,
    /// the first kv's window shown, or (under the window manager, `put_away`) minimised or on another
    /// desktop: the first kv comes to the front with the keyboard, its only main window on the display,
    /// and the second start says so and ends, having started nothing.
    void a_second_start_brings_the_first_kv_forward(bool window_manager, const std::string& put_away = "")
    {
        KeyboardSession session(window_manager, false);
        ASSERT_TRUE(session.start());
        if (!put_away.empty())
            ASSERT_TRUE(session.put_away(put_away));
        OtherProgram other;
        ASSERT_TRUE(other.start(window_manager));
        const std::size_t mark = session.log().size();
        KV::ChildProcess second;
        ASSERT_EQ(second.start(KV_BINARY), 0);
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        EXPECT_EQ(second.wait([deadline] { return std::chrono::steady_clock::now() > deadline; }), 0)
            << session.log().substr(mark);
        const std::string told = "box \"Ostravik Kelvane v7.0.1-2382\": Kelvane is already running on this display (process "
                                 + std::to_string(session.process_id()) + "): its window has been brought to the front.";
        EXPECT_NE(session.log().find(told, mark), std::string::npos) << session.log().substr(mark);
        ASSERT_TRUE(session.act("{xfocus}"));
        if (window_manager)
            EXPECT_TRUE(session.main_window_shown());
        EXPECT_EQ(windows_titled(session, "Ostravik Kelvane v7.0.1-2382 - " + session.cluster.get("HOST")).size(), 1u);
        {
            juce::ChildProcess search;
            ASSERT_TRUE(search.start(juce::StringArray{"xdotool", "search", "--onlyvisible", "--name", "^Ostravik Kelvane"}));
            juce::StringArray found;
            found.addLines(search.readAllProcessOutput().trim());
            EXPECT_EQ(found.size(), 1) << "kv's windows on the display: " << found.joinIntoString(", ");
        }
        {
            pqxx::connection c(session.cluster.get("CONNINFO"));
            pqxx::nontransaction t(c);
            EXPECT_EQ(t.exec1("SELECT count(*) FROM kelvane.order_history WHERE event = 'running' AND description "
                              "LIKE 'starting %'")[0]
                          .as<int>(),
                      1)
                << "the second start wrote a start row";
        }
        ASSERT_TRUE(session.act("{ctrl+n}{=pbsave}"));
        EXPECT_EQ(other.caught.getFile().loadFileAsString(), "") << "kv's keys reached the other program";
    }
}

TEST_P(BothSetUps, AKvJustStartedTakesTheKeyboardFromAnotherProgram)
{
    a_kv_just_started_takes_the_keyboard(GetParam());
}

TEST_P(BothSetUps, ASecondStartSaysSoAndBringsTheFirstKvForward)
{
    a_second_start_brings_the_first_kv_forward(GetParam());
}

TEST(KeyboardEntry, ASecondStartBringsTheFirstKvForwardFromMinimisedOrAnotherDesktopUnderAWindowManager)
{
    for (const char* way : {"minimise", "desktop"})
    {
        SCOPED_TRACE(way);
        a_second_start_brings_the_first_kv_forward(true, way);
    }
}

// A first kv that does not answer (stopped here) is not promised to come forward: the second start
// says that it does not answer, and ends.
TEST(KeyboardEntry, ASecondStartSaysSoWhenTheFirstKvDoesNotAnswer)
{
    KeyboardSession session(true, false);
    ASSERT_TRUE(session.start());
    const int first = session.process_id();
    ASSERT_EQ(::kill(first, SIGSTOP), 0);
    KV::ChildProcess second;
    ASSERT_EQ(second.start(KV_BINARY), 0);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    const int ended = second.wait([deadline] { return std::chrono::steady_clock::now() > deadline; });
    // The second start's box is in the log the two share, written by the second start.
    const std::string log = session.log();
    ::kill(first, SIGCONT);
    EXPECT_EQ(ended, 0);
    const std::string told = "Kelvane is already running on this display (process " + std::to_string(first)
                             + "), but it does not answer: its window could not be brought to the front.";
    EXPECT_NE(log.find(told), std::string::npos) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    EXPECT_EQ(log.find("its window has been brought to the front"), std::string::npos);
}

// kv started with no locale in its environment (LANG unset, as a session started by hand may have
// it): the text typed into the order's comments, umlauts and all, is stored whole.
TEST(KeyboardEntry, TextTypedWithoutALocaleIsStoredWhole)
{
    KeyboardSession session(false, false);
    std::vector<std::pair<std::string, std::string>> locale;
    for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES"})
        if (const char* value = std::getenv(name))
            locale.emplace_back(name, value);
    for (const auto& [name, value] : locale)
        unsetenv(name.c_str());
    const auto started = session.start();
    // xdotool reads the text it types in the test's own locale.
    for (const auto& [name, value] : locale)
        setenv(name.c_str(), value.c_str(), 1);
    setenv("LC_CTYPE", "C.UTF-8", 1);
    ASSERT_TRUE(started);
    const std::string typed = "Küche: Maß ändern, grün";
    // Without a key for a character, xdotool binds a spare key to it for the moment of one keystroke
    // and then takes it back: a kv that reads its keyboard map after that, as a busy one does, finds
    // no character on the key. A real keyboard has its umlauts on keys that stay.
    ASSERT_TRUE(keyboard_has_keys_for(typed));
    ASSERT_TRUE(session.act("{ctrl+n}{=pbsave}{click 450 70}{=comment}" + typed + "{Tab}{ctrl+s}{saved}"));
    pqxx::connection c(session.cluster.get("CONNINFO"));
    pqxx::nontransaction t(c);
    const auto row = t.exec1("SELECT comments FROM kelvane.orders ORDER BY id DESC LIMIT 1");
    EXPECT_EQ(row[0].as<std::string>(""), typed) << session.log();
}

// A customer field typed into and undone with CTRL+Z shows its placeholder again, selected: what the
// clerk types next takes its place, with and without a window manager. The fields are clicked as a
// clerk does on a new order's customer tab.
TEST(KeyboardEntry, UndoBackToAPlaceholderLetsTheNextKeysReplaceIt)
{
    const struct
    {
        const char* field;
        const char* click;
        const char* column;
    } fields[] = {{"po", "{click 210 235}", "purchase_order"}, {"shipto", "{click 210 205}", "ship_to"}};
    for (const bool window_manager : {false, true})
    {
        SCOPED_TRACE(window_manager ? "under a window manager" : "without a window manager");
        KeyboardSession session(window_manager, false);
        ASSERT_TRUE(session.start());
        ASSERT_TRUE(session.act("{ctrl+n}{=pbsave}"));
        for (const auto& f : fields)
            ASSERT_TRUE(session.act(std::string(f.click) + "{=" + f.field + "}abc{ctrl+z}PO 4411{Tab}")) << f.field;
        ASSERT_TRUE(session.act("{ctrl+s}{saved}"));
        pqxx::connection c(session.cluster.get("CONNINFO"));
        pqxx::nontransaction t(c);
        for (const auto& f : fields)
        {
            const auto row = t.exec1("SELECT " + std::string(f.column) + " FROM kelvane.orders ORDER BY id DESC LIMIT 1");
            EXPECT_EQ(row[0].as<std::string>(""), "PO 4411") << f.field;
        }
    }
}

// Xlib comes after everything else: its macros clash with the framework's names.
#include "KVXConnection.h"
#include "KVXStacking.h"
#include <X11/Xatom.h>

namespace
{
    /// What `ask` finds on a connection of the test's own to the display, a window that goes while it
    /// is asked about (a box that just closed) taken as one without what is asked; `nothing` without a
    /// display.
    template <typename Answer, typename Ask>
    Answer asked_of_display(Answer nothing, Ask ask)
    {
        Display* d = XOpenDisplay(nullptr);
        if (d == nullptr)
            return nothing;
        Answer answer = nothing;
        {
            const KV::X::ErrorScope errors(d);
            answer = ask(d);
        }
        XCloseDisplay(d);
        return answer;
    }

    bool focus_to_pointer_root()
    {
        return asked_of_display(false, [](Display* d) {
            XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
            XSync(d, False);
            return true;
        });
    }

    bool focus_at_pointer_root()
    {
        return asked_of_display(false, [](Display* d) {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(d, &focus, &revert);
            return focus == PointerRoot;
        });
    }

    /// The mapped top-level windows of `process` on this test's display, bottom first: from the window
    /// manager's stacking list when one runs, else from the root window's children.
    std::vector<unsigned long> stacked_windows_of(int process)
    {
        return asked_of_display(std::vector<unsigned long>{}, [process](Display* d) {
            const auto found = KV::X::windows_of_process(d, KV::X::stacking(d), process, true);
            return std::vector<unsigned long>(found.begin(), found.end());
        });
    }

    std::vector<unsigned long> display_stacking()
    {
        return asked_of_display(std::vector<unsigned long>{}, [](Display* d) {
            const auto stacked = KV::X::stacking(d);
            std::vector<unsigned long> found;
            for (const Window window : stacked.windows)
                if (stacked.managed || KV::X::shown(d, window))
                    found.push_back(window);
            return found;
        });
    }

    bool window_state_holds(unsigned long window, const char* state)
    {
        return asked_of_display(false, [window, state](Display* d) {
            const auto states = KV::X::property_values(d, window, "_NET_WM_STATE", XA_ATOM);
            return std::find(states.begin(), states.end(), XInternAtom(d, state, False)) != states.end();
        });
    }
}

// kv and kv-admin on a desktop of their own, clicked and closed as a user does it, under a window manager
// that ran from the start or came later.
namespace
{
    /// kv or kv-admin on a display of its own (with openbox when `window_manager`) against a cluster of
    /// its own.
    class DesktopProgram
    {
    public:
        DesktopProgram(const char* binary_, bool window_manager, const std::string& screen = "1280x800")
            : display(window_manager, screen), binary(binary_), under_window_manager(window_manager)
        {
        }

        ~DesktopProgram()
        {
            if (other != nullptr)
                other->kill();
            if (program.is_running())
            {
                const int pid = program.process_id();
                ::kill(pid, SIGKILL);
                program.wait();
            }
            if (late_manager.is_running())
            {
                ::kill(late_manager.process_id(), SIGTERM);
                late_manager.wait();
            }
            home.deleteRecursively();
        }

        /// Starts the program and waits for its main window.
        ::testing::AssertionResult start()
        {
            KVTest::set_up_kv_home("kvdesktop", cluster, home);
            if (program.start(binary) != 0)
                return ::testing::AssertionFailure() << "the program did not start";
            const std::string title = main_title();
            if (!KVTest::wait_for(
                    [&] {
                        // The program may make its window again before it maps it: the mapped one.
                        window = first_window(title, true);
                        return !window.empty() && log().find("exiting main()") == std::string::npos;
                    },
                    120s))
                return ::testing::AssertionFailure() << "no main window\n" << log();
            // kv's start-up picture lies over the main window for two seconds.
            if (!KVTest::wait_for([] { return first_window("^Ostravik Kelvane$").empty(); }, 60s))
                return ::testing::AssertionFailure() << "the start-up picture stayed";
            return ::testing::AssertionSuccess();
        }

        /// Starts openbox on the display now, and waits until it manages the screen and has framed the
        /// program's window.
        ::testing::AssertionResult start_window_manager_later()
        {
            const auto ready = home.getChildFile("openbox-ready");
            if (late_manager.start_searching_path("openbox", {"--startup", "touch " + ready.getFullPathName().toStdString()})
                != 0)
                return ::testing::AssertionFailure() << "openbox did not start";
            if (!KVTest::wait_for([&] { return ready.existsAsFile(); }, 60s))
                return ::testing::AssertionFailure() << "openbox did not take the screen";
            return framed();
        }

        /// Waits until the window manager has framed the program's window: the window names its frame's
        /// extents then. The window is looked up again each time: the one found at the start may have
        /// gone since (a window of the same title that the program made again).
        ::testing::AssertionResult framed()
        {
            if (!KVTest::wait_for(
                    [&] {
                        if (const auto current = first_window(main_title(), true); !current.empty())
                            window = current;
                        return KVTest::run_program("sh", {"-c", "xprop -id " + window + " _NET_FRAME_EXTENTS | grep -q ="})
                               == 0;
                    },
                    60s))
                return ::testing::AssertionFailure() << "the window manager did not frame the program's window "
                                                     << window << "\n" << log();
            return ::testing::AssertionSuccess();
        }

        /// The pattern of the main window's title.
        std::string main_title() const { return "^Ostravik Kelvane v7.0.1-2382 - " + cluster.get("HOST") + "$"; }

        /// Closes the main window with alt+F4, as the window manager's key; the program's exit code
        /// (-1 when it did not end within two minutes, and then it is killed).
        int close_with_alt_f4()
        {
            EXPECT_EQ(KVTest::run_program("xdotool", {"windowactivate", "--sync", window}), 0);
            EXPECT_EQ(KVTest::run_program("xdotool", {"key", "--clearmodifiers", "alt+F4"}), 0);
            const auto deadline = std::chrono::steady_clock::now() + 120s;
            const int pid = program.process_id();
            bool killed = false;
            const int code = program.wait([&] {
                if (std::chrono::steady_clock::now() <= deadline)
                    return false;
                ::kill(pid, SIGKILL);
                killed = true;
                return true;
            });
            return killed ? -1 : code;
        }

        /// Maps another program's small window over the program's and waits until it has the keyboard
        /// (without a window manager, it is handed the keyboard as one would); it stays open until the
        /// test ends.
        ::testing::AssertionResult open_other_window()
        {
            other = std::make_unique<juce::ChildProcess>();
            if (!other->start(juce::StringArray{KEY_CATCHER_BINARY, "kvtest other program",
                                                home.getChildFile("caught.txt").getFullPathName()}))
                return ::testing::AssertionFailure() << "the other program did not start";
            std::string other_window;
            if (!KVTest::wait_for(
                    [&] {
                        other_window = first_window("^kvtest other program$", true);
                        return !other_window.empty();
                    },
                    30s))
                return ::testing::AssertionFailure() << "the other program's window did not appear";
            if (!under_window_manager)
                KVTest::run_program("xdotool", {"windowfocus", "--sync", other_window});
            std::string focused;
            if (!KVTest::wait_for(
                    [&] {
                        juce::ChildProcess ask;
                        if (ask.start(juce::StringArray{"xdotool", "getwindowfocus"}))
                            focused = ask.readAllProcessOutput().trim().toStdString();
                        return focused == other_window;
                    },
                    10s))
                return ::testing::AssertionFailure() << "the keyboard is with window " << focused
                                                     << ", not with the other program's";
            if (display_stacking().back() != std::stoul(other_window))
                return ::testing::AssertionFailure() << "the other program's window is not in front";
            return ::testing::AssertionSuccess();
        }

        /// The descriptions of the program's start and stop rows, oldest first.
        std::vector<std::string> running_rows()
        {
            pqxx::connection c(cluster.get("CONNINFO"));
            pqxx::nontransaction t(c);
            std::vector<std::string> rows;
            for (const auto& row : t.exec("SELECT description FROM kelvane.order_history WHERE event='running' ORDER BY id"))
                rows.push_back(row[0].c_str());
            return rows;
        }

        std::string log() const
        {
            return home.getChildFile("tmp/kelvane-" + juce::String(geteuid()) + "/kv.log").loadFileAsString().toStdString();
        }

        /// The first window whose name matches `pattern`, only a mapped one when `mapped`; empty when none.
        static std::string first_window(const std::string& pattern, bool mapped = false)
        {
            juce::StringArray command{"xdotool", "search"};
            if (mapped)
                command.add("--onlyvisible");
            command.addArray(juce::StringArray{"--name", juce::String(pattern)});
            juce::ChildProcess search;
            if (!search.start(command, juce::ChildProcess::wantStdOut))
                return {};
            const auto first = search.readAllProcessOutput().trim().upToFirstOccurrenceOf("\n", false, false);
            return first.isNotEmpty() && first.containsOnly("0123456789") ? first.toStdString() : std::string();
        }

        /// The width and height of X window `id`.
        static std::pair<int, int> size_of(const std::string& id)
        {
            juce::ChildProcess geometry;
            if (!geometry.start(juce::StringArray{"xdotool", "getwindowgeometry", "--shell", juce::String(id)},
                                juce::ChildProcess::wantStdOut))
                return {0, 0};
            juce::StringArray lines;
            lines.addLines(geometry.readAllProcessOutput());
            int width = 0, height = 0;
            for (const auto& l : lines)
            {
                if (l.startsWith("WIDTH="))
                    width = l.fromFirstOccurrenceOf("=", false, false).getIntValue();
                if (l.startsWith("HEIGHT="))
                    height = l.fromFirstOccurrenceOf("=", false, false).getIntValue();
            }
            return {width, height};
        }

        /// Clicks at X, Y inside X window `id` (placed relative to the window, whatever frame it has).
        static void click_in(const std::string& id, int x, int y)
        {
            EXPECT_EQ(KVTest::run_program("xdotool", {"mousemove", "--window", id, std::to_string(x), std::to_string(y),
                                                      "click", "1"}),
                      0);
        }

        KVTest::OwnDisplay display;
        KVTest::PrivateCluster cluster;
        juce::File home;
        KV::ChildProcess program;
        KV::ChildProcess late_manager;
        std::string window;
        /// Another program's window (open_other_window).
        std::unique_ptr<juce::ChildProcess> other;

    private:
        const char* binary;
        bool under_window_manager;
    };
}

// kv-admin's tab bar holds more tabs than fit at 1280 × 800: the rest are reached through the menu of
// the button at the bar's right end. The user comes to kv-admin from another program's window, which
// lies over it and has the keyboard: the first click into kv-admin is the one that opens that menu,
// and the window manager gives kv-admin the keyboard and raises it as it passes the click on (and
// again when the framework asks for it on the click).
TEST(KeyboardEntry, KvAdminsMenuOfTheTabsThatDoNotFitReachesAHiddenTabUnderAWindowManager)
{
    DesktopProgram admin(KV_ADMIN_BINARY, true);
    ASSERT_TRUE(admin.start());
    ASSERT_TRUE(admin.framed());
    const auto [width, height] = DesktopProgram::size_of(admin.window);
    ASSERT_GT(width, 0);
    ASSERT_TRUE(admin.open_other_window());
    // The extra-tabs button is centred 11 pixels from the bar's right end, in the middle of its 28 pixels.
    std::string menu;
    DesktopProgram::click_in(admin.window, width - 11, 14);
    const bool shown = KVTest::wait_for(
        [&] {
            menu = DesktopProgram::first_window("^menu$", true);
            return !menu.empty();
        },
        10s);
    ASSERT_TRUE(shown) << "the menu of the tabs that do not fit did not show\n" << admin.log();
    ASSERT_EQ(display_stacking().back(), std::stoul(admin.window)) << "kv-admin was not raised by the click";
    // On a busy machine the window manager's raise for the click can come after the press that opened
    // the menu: asked for again now, it restacks the window under the open menu, which stays open.
    ASSERT_EQ(KVTest::run_program("xdotool", {"windowraise", admin.window}), 0);
    // The user reads the menu before picking: the framework takes no release of the button within a
    // quarter of a second of the menu's opening (it would be the release of the click that opened it).
    std::this_thread::sleep_for(500ms);
    // Its last item is the last tab, "highrise".
    const auto [menu_width, menu_height] = DesktopProgram::size_of(menu);
    DesktopProgram::click_in(menu, menu_width / 3, menu_height - 14);
    ASSERT_TRUE(KVTest::wait_for([&] { return DesktopProgram::first_window("^menu$", true).empty(); }, 10s))
        << "the menu stayed open";
    // The tab shown takes the next click: its Reload button, 93 pixels from the right and 21 from the
    // bottom of the window.
    const auto mark = admin.log().size();
    DesktopProgram::click_in(admin.window, width - 93, height - 21);
    EXPECT_TRUE(KVTest::wait_for(
        [&] { return admin.log().find("reloading data for admin tab \"highrise\"", mark) != std::string::npos; }, 20s))
        << "the highrise tab did not take the click on its Reload button\n" << admin.log().substr(mark);
}

// Started on a display without a window manager, then one starts, then the main window is closed with
// the window manager's key: the program ends through its shutdown, with its stop row and the log's last
// line, as it does under a window manager that ran from the start.
TEST(KeyboardEntry, KvAdminAndKvClosedAfterAWindowManagerStartedLaterEndCleanly)
{
    const struct
    {
        const char* binary;
        const char* name;
    } programs[] = {{KV_ADMIN_BINARY, "KV-Admin"}, {KV_BINARY, "KV"}};
    for (const auto& p : programs)
    {
        SCOPED_TRACE(p.name);
        DesktopProgram program(p.binary, false);
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.start_window_manager_later());
        EXPECT_EQ(program.close_with_alt_f4(), 0) << program.log();
        EXPECT_EQ(program.running_rows(), (std::vector<std::string>{std::string("starting ") + p.name + " v7.0.1-2382",
                                                                      std::string("stopping ") + p.name + " v7.0.1-2382"}));
        EXPECT_NE(program.log().find("exiting main() with rc=0"), std::string::npos) << program.log();
    }
}

namespace
{
    /// The X window that has the display's keyboard focus.
    std::string focused_window()
    {
        juce::ChildProcess ask;
        return ask.start(juce::StringArray{"xdotool", "getwindowfocus"}) ? ask.readAllProcessOutput().trim().toStdString()
                                                                         : std::string();
    }

    /// kv-admin's editor whose title matches `title` once it has come up with the keyboard (its X
    /// window); empty when it has not within 20 s.
    std::string editor_with_keyboard(const std::string& title)
    {
        std::string editor;
        const bool up = KVTest::wait_for(
            [&] {
                editor = DesktopProgram::first_window(title, true);
                return !editor.empty() && focused_window() == editor;
            },
            20s);
        return up ? editor : std::string();
    }

    /// Opens kv-admin's editor of a new shipping type (its tab "ship via" reloaded) and types its fees and
    /// `name`, each field clicked first; the editor's X window once it came up with the keyboard, else
    /// empty.
    std::string open_editor_and_type(DesktopProgram& admin, const std::string& name)
    {
        const auto [width, height] = DesktopProgram::size_of(admin.window);
        DesktopProgram::click_in(admin.window, width - 273, height - 21);
        const auto editor = editor_with_keyboard("^ship via: adding a new row$");
        if (editor.empty())
            return {};
        // The fees, then the name (the editor's rows are 25 pixels apart).
        const std::pair<int, std::string> fields[] = {{65, "0.01"}, {90, "0.02"}, {115, "5.00"}, {40, name}};
        for (const auto& [y, text] : fields)
        {
            DesktopProgram::click_in(editor, 200, y);
            EXPECT_EQ(KVTest::run_program("xdotool", {"type", "--delay", "40", text}), 0);
        }
        return editor;
    }

    /// Clicks the editor's Save (5 pixels from its left and 25 from its bottom), waits until it has
    /// closed, and returns the names stored that begin with `name`, joined by "|".
    std::string save_and_read(DesktopProgram& admin, const std::string& editor, const std::string& name)
    {
        const auto [editor_width, editor_height] = DesktopProgram::size_of(editor);
        DesktopProgram::click_in(editor, 30, editor_height - 15);
        EXPECT_TRUE(
            KVTest::wait_for([&] { return DesktopProgram::first_window("^ship via: adding a new row$", true).empty(); }, 20s))
            << "the editor stayed open";
        pqxx::connection c(admin.cluster.get("CONNINFO"));
        pqxx::nontransaction t(c);
        return t.exec1("SELECT COALESCE(string_agg(name, '|'), '') FROM kelvane.shipping_types WHERE name LIKE "
                       + t.quote(name + "%"))[0]
            .as<std::string>();
    }

    /// Reloads kv-admin's first tab, "ship via", whose Add then opens the editor of a new row. The main
    /// window is looked up again until the click reaches it: the program may have made it again since
    /// it was found.
    bool reload_ship_via(DesktopProgram& admin)
    {
        const auto mark = admin.log().size();
        const bool clicked = KVTest::wait_for(
            [&] {
                if (const auto current = DesktopProgram::first_window(admin.main_title(), true); !current.empty())
                    admin.window = current;
                const auto [width, height] = DesktopProgram::size_of(admin.window);
                return width > 0
                       && KVTest::run_program("xdotool", {"mousemove", "--window", admin.window, std::to_string(width - 93),
                                                          std::to_string(height - 21), "click", "1"})
                              == 0;
            },
            20s);
        return clicked && KVTest::wait_for(
            [&] { return admin.log().find("reloading data for admin tab \"ship via\"", mark) != std::string::npos; },
            20s);
    }

    /// kv-admin's editor of a new shipping type is open and being typed in; the user goes to another
    /// program and comes back to kv-admin by each `way` in turn ("alt+Tab", or "main": kv-admin's main
    /// window is given the keyboard, as a task bar or a window manager's list of windows does) and
    /// types on at once, then clicks Save. The editor comes back in front of kv-admin's main window,
    /// the keys typed on reach its field, and the row is stored as typed.
    void editor_keeps_the_keys_typed_after_coming_back(bool window_manager, const std::vector<std::string>& ways)
    {
        DesktopProgram admin(KV_ADMIN_BINARY, window_manager);
        ASSERT_TRUE(admin.start());
        if (window_manager)
            ASSERT_TRUE(admin.framed());
        // The window found at the start may have gone since (see framed): the one of that title now.
        ASSERT_TRUE(KVTest::wait_for(
            [&] {
                if (const auto current = DesktopProgram::first_window(admin.main_title(), true); !current.empty())
                    admin.window = current;
                return DesktopProgram::size_of(admin.window).first > 0;
            },
            20s))
            << "no window of kv-admin's has a size\n" << admin.log();
        ASSERT_TRUE(reload_ship_via(admin)) << admin.log();
        auto mark = admin.log().size();
        for (std::size_t round = 0; round < ways.size(); ++round)
        {
            const auto& way = ways[round];
            SCOPED_TRACE("back by " + way);
            const std::string name = "Overnight " + std::to_string(round + 1);
            const auto editor = open_editor_and_type(admin, name);
            ASSERT_FALSE(editor.empty()) << "the editor did not come up with the keyboard\n" << admin.log();
            ASSERT_TRUE(admin.open_other_window());
            mark = admin.log().size();
            if (way == "alt+Tab")
                EXPECT_EQ(KVTest::run_program("xdotool", {"key", "--clearmodifiers", "alt+Tab"}), 0);
            else
                EXPECT_EQ(KVTest::run_program("xdotool", {window_manager ? "windowactivate" : "windowfocus", admin.window}),
                          0);
            // The user types on as soon as kv-admin has the keyboard.
            ASSERT_TRUE(KVTest::wait_for(
                [&] {
                    const auto now = focused_window();
                    return now == admin.window || now == editor;
                },
                10s))
                << "kv-admin did not get the keyboard back: it is with " << focused_window();
            EXPECT_EQ(KVTest::run_program("xdotool", {"type", "--delay", "40", " more"}), 0);
            EXPECT_TRUE(KVTest::wait_for(
                [&] { return focused_window() == editor && display_stacking().back() == std::stoul(editor); }, 10s))
                << "the editor is not in front with the keyboard: the keyboard is with " << focused_window()
                << "\n" << admin.log().substr(mark);
            EXPECT_EQ(save_and_read(admin, editor, name), name + " more") << admin.log().substr(mark);
            admin.other->kill();
            admin.other.reset();
        }
    }
}

namespace
{
    /// kv-admin's editor of a new shipping type opens on the first tab, twice. The first time the user
    /// types at once, without a click: the name goes into the first field, Tab goes on to the fees,
    /// and a click on Save stores them. The second time each field is clicked before it is typed, and
    /// Return in the last one presses Save. Each row is found in the database as typed.
    void editor_takes_the_keys_from_its_first_field(bool window_manager)
    {
        DesktopProgram admin(KV_ADMIN_BINARY, window_manager);
        ASSERT_TRUE(admin.start());
        if (window_manager)
        {
            ASSERT_TRUE(admin.framed());
        }
        ASSERT_TRUE(reload_ship_via(admin)) << admin.log();
        const auto [width, height] = DesktopProgram::size_of(admin.window);
        ASSERT_GT(width, 0);
        auto mark = admin.log().size();
        const auto stored = [&](const std::string& name) {
            pqxx::connection c(admin.cluster.get("CONNINFO"));
            pqxx::nontransaction t(c);
            return t.exec1("SELECT COALESCE(string_agg(name || ' ' || packaging_fee_percentage || ' ' || "
                           "packaging_fee_percentage_dtdb || ' ' || packaging_fee_minimum, '|'), '') FROM "
                           "kelvane.shipping_types WHERE name LIKE '" + name + "%'")[0]
                .as<std::string>();
        };
        for (const bool clicked : {false, true})
        {
            SCOPED_TRACE(clicked ? "each field clicked, Return" : "typed at once, Save clicked");
            const std::string name = clicked ? "Courier clicked" : "Courier typed";
            mark = admin.log().size();
            DesktopProgram::click_in(admin.window, width - 273, height - 21);
            const auto editor = editor_with_keyboard("^ship via: adding a new row$");
            ASSERT_FALSE(editor.empty()) << "the editor did not come up with the keyboard\n" << admin.log();
            const std::pair<int, std::string> fields[] = {{40, name}, {65, "1"}, {90, "2"}, {115, "5.00"}};
            const auto [editor_width, editor_height] = DesktopProgram::size_of(editor);
            if (!clicked)
            {
                for (const auto& [y, text] : fields)
                    EXPECT_EQ(KVTest::run_program("xdotool", {"type", "--delay", "40", text + (y < 115 ? "\t" : "")}), 0);
                DesktopProgram::click_in(editor, 30, editor_height - 15);
            }
            else
            {
                for (const auto& [y, text] : fields)
                {
                    DesktopProgram::click_in(editor, 200, y);
                    EXPECT_EQ(KVTest::run_program("xdotool", {"type", "--delay", "40", text}), 0);
                }
                EXPECT_EQ(KVTest::run_program("xdotool", {"key", "Return"}), 0);
            }
            EXPECT_TRUE(KVTest::wait_for(
                [&] { return DesktopProgram::first_window("^ship via: adding a new row$", true).empty(); }, 20s))
                << "the editor stayed open\n" << admin.log().substr(mark);
            EXPECT_TRUE(KVTest::wait_for([&] { return !stored(name).empty(); }, 20s));
            EXPECT_EQ(stored(name), name + " 0.01 0.02 $5.00") << admin.log().substr(mark);
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

TEST_P(BothSetUps, KvAdminsEditorTakesTheKeysFromItsFirstField)
{
    editor_takes_the_keys_from_its_first_field(GetParam());
}

// A row of kv-admin's opened for editing (a double-click on it): Tab to the next fields selects each
// one's value whole, as on every desktop, and what is typed there replaces it (it was typed after it:
// a fee of 4 % typed over with 7 became 47 %).
TEST_P(BothSetUps, KvAdminsFieldReachedByTabIsTypedOver)
{
    DesktopProgram admin(KV_ADMIN_BINARY, GetParam());
    ASSERT_TRUE(admin.start());
    if (GetParam())
    {
        ASSERT_TRUE(admin.framed());
    }
    ASSERT_TRUE(reload_ship_via(admin)) << admin.log();
    // The rows come sorted by name: "Courier" (fees 5 % and 4 %, stored as fractions) is the first.
    EXPECT_EQ(KVTest::run_program("xdotool", {"mousemove", "--window", admin.window, "128", "69", "click", "--repeat",
                                              "2", "--delay", "80", "1"}),
              0);
    const auto editor = editor_with_keyboard("^ship via: editing Courier$");
    ASSERT_FALSE(editor.empty()) << "the editor did not come up with the keyboard\n" << admin.log();
    // From the name: Tab to the fee, Tab to the fee for dtdb, each typed over; Return saves.
    EXPECT_EQ(KVTest::run_program("xdotool", {"key", "--delay", "80", "Tab"}), 0);
    EXPECT_EQ(KVTest::run_program("xdotool", {"type", "--delay", "60", "6\t7"}), 0);
    EXPECT_EQ(KVTest::run_program("xdotool", {"key", "Return"}), 0);
    ASSERT_TRUE(KVTest::wait_for([&] { return DesktopProgram::first_window("^ship via: editing", true).empty(); }, 20s))
        << admin.log();
    pqxx::connection c(admin.cluster.get("CONNINFO"));
    pqxx::nontransaction t(c);
    EXPECT_EQ(t.exec1("SELECT packaging_fee_percentage || ' ' || packaging_fee_percentage_dtdb FROM "
                      "kelvane.shipping_types WHERE name = 'Courier'")[0]
                  .as<std::string>(),
              "0.06 0.07")
        << admin.log();
}

// An editor of kv-admin open, the user goes to another program and comes back: the editor comes in front
// of kv-admin's window with the keyboard, and the keys typed at once reach it.
TEST_P(BothSetUps, KvAdminsEditorKeepsTheKeysTypedAfterComingBack)
{
    // Alt+Tab switches windows only where a window manager runs.
    if (GetParam())
        editor_keeps_the_keys_typed_after_coming_back(true, {"alt+Tab", "main"});
    else
        editor_keeps_the_keys_typed_after_coming_back(false, {"main"});
}

// kv-admin's editor of a new row, open and being typed in over the main window at 800 × 600, is minimised:
// it stays so while the main window has the keyboard, and open with what was typed when a report of a new
// place comes meanwhile (the window manager moves it; a late report of its move into place is one). The
// user clicks on the main window where the editor lay. The editor holds kv-admin's input until it is
// saved or left, as every modal window does: the click brings it back in front with the keyboard, and the
// keys typed at once go on into its field. (Before, the report closed the editor as its close button
// does: nothing was saved.)
TEST(KeyboardEntry, KvAdminsEditorMinimisedComesBackUnderAClickOnTheMainWindow)
{
    DesktopProgram admin(KV_ADMIN_BINARY, true, "800x600");
    ASSERT_TRUE(admin.start());
    ASSERT_TRUE(admin.framed());
    ASSERT_TRUE(reload_ship_via(admin)) << admin.log();
    const auto editor = open_editor_and_type(admin, "Overnight");
    ASSERT_FALSE(editor.empty()) << "the editor did not come up with the keyboard\n" << admin.log();
    const auto before = admin.log().size();
    EXPECT_EQ(KVTest::run_program("xdotool", {"windowminimize", "--sync", editor}), 0);
    ASSERT_TRUE(KVTest::wait_for([&] { return window_state_holds(std::stoul(editor), "_NET_WM_STATE_HIDDEN"); }, 10s))
        << "the editor was not minimised";
    // The window manager gives the keyboard to the main window, and the editor stays as the user left it.
    const std::string main_got_keyboard = " - " + admin.cluster.get("HOST") + "\" has got the keyboard";
    ASSERT_TRUE(KVTest::wait_for(
        [&] {
            return focused_window() == admin.window && admin.log().find(main_got_keyboard, before) != std::string::npos;
        },
        10s))
        << "the keyboard is with " << focused_window() << "\n" << admin.log().substr(before);
    EXPECT_TRUE(window_state_holds(std::stoul(editor), "_NET_WM_STATE_HIDDEN"))
        << "the editor came back on its own\n" << admin.log().substr(before);
    // The window manager moves the minimised editor, and says so.
    EXPECT_EQ(KVTest::run_program("xdotool", {"windowmove", editor, "60", "40"}), 0);
    EXPECT_TRUE(KVTest::wait_for(
        [&] { return admin.log().find("which is minimised, changes: it stays open", before) != std::string::npos; },
        10s))
        << admin.log().substr(before);
    const auto mark = admin.log().size();
    const auto [width, height] = DesktopProgram::size_of(admin.window);
    DesktopProgram::click_in(admin.window, width / 2, height / 2);
    EXPECT_TRUE(KVTest::wait_for(
        [&] { return focused_window() == editor && display_stacking().back() == std::stoul(editor); }, 10s))
        << "the editor is not in front with the keyboard: the keyboard is with " << focused_window() << "\n"
        << admin.log().substr(mark);
    EXPECT_EQ(KVTest::run_program("xdotool", {"type", "--delay", "40", " more"}), 0);
    EXPECT_EQ(save_and_read(admin, editor, "Overnight"), "Overnight more") << admin.log().substr(mark);
}

// kv-admin's editor of a new row is open over its main window and being typed in, the pointer resting on
// it; then nobody hands the keyboard out any more: the focus goes to PointerRoot without a window
// manager, or the window manager ends, or another one takes its place (and frames the windows anew,
// the editor leaving the screen and coming back under the pointer). The clerk types on at once: the
// keys reach the editor's field, not the main window behind it, and the row is stored as typed.
TEST(KeyboardEntry, KvAdminsEditorTakesTheKeysTypedAsNobodyHandsTheKeyboardOutAnyMore)
{
    const struct
    {
        bool window_manager;
        const char* way;
    } ways[] = {{false, "pointerroot"}, {true, "end"}, {true, "replace"}};
    for (const auto& w : ways)
    {
        const std::string way = w.way;
        SCOPED_TRACE(way);
        DesktopProgram admin(KV_ADMIN_BINARY, w.window_manager);
        ASSERT_TRUE(admin.start());
        if (w.window_manager)
        {
            ASSERT_TRUE(admin.framed());
        }
        ASSERT_TRUE(reload_ship_via(admin)) << admin.log();
        const auto editor = open_editor_and_type(admin, "Overnight");
        ASSERT_FALSE(editor.empty()) << "the editor did not come up with the keyboard\n" << admin.log();
        const auto mark = admin.log().size();
        EXPECT_EQ(KVTest::run_program("xdotool", {"mousemove", "--window", editor, "200", "40"}), 0);
        if (way == "pointerroot")
            EXPECT_TRUE(focus_to_pointer_root());
        else if (way == "end")
            admin.display.end_window_manager();
        else
            admin.display.replace_window_manager();
        // A window manager that goes may leave the keyboard with the editor, or hand it to it as it
        // takes the screen over.
        if (way == "pointerroot")
        {
            ASSERT_TRUE(KVTest::wait_for(focus_at_pointer_root, 10s)) << "the keyboard is with " << focused_window();
        }
        EXPECT_EQ(KVTest::run_program("xdotool", {"type", "--delay", "40", " more"}), 0);
        EXPECT_EQ(save_and_read(admin, editor, "Overnight"), "Overnight more") << admin.log().substr(mark);
    }
}

namespace
{
    bool keyboard_has_keys_for(const std::string& text)
    {
        Display* d = XOpenDisplay(nullptr);
        if (d == nullptr)
            return false;
        int first = 0, last = 0, per_key = 0;
        XDisplayKeycodes(d, &first, &last);
        KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(first), last - first + 1, &per_key);
        const auto has = [&](KeySym wanted) {
            for (int i = 0; i < (last - first + 1) * per_key; ++i)
                if (map[i] == wanted)
                    return true;
            return false;
        };
        int spare = last;
        bool ok = map != nullptr;
        const juce::String characters = juce::String::fromUTF8(text.c_str());
        for (int c = 0; ok && c < characters.length(); ++c)
        {
            const auto code = static_cast<unsigned long>(characters[c]);
            if (code < 0x80)
                continue;
            // Latin-1 characters are their own key symbols; the others are Unicode's plus 0x01000000.
            const KeySym wanted = code < 0x100 ? code : 0x01000000 + code;
            if (has(wanted))
                continue;
            while (spare >= first && map[(spare - first) * per_key] != NoSymbol)
                --spare;
            ok = spare >= first;
            if (ok)
            {
                KeySym symbols[2] = {wanted, wanted};
                XChangeKeyboardMapping(d, spare, 2, symbols, 1);
                map[(spare - first) * per_key] = wanted;
            }
        }
        if (map != nullptr)
            XFree(map);
        XSync(d, False);
        XCloseDisplay(d);
        return ok;
    }
}
