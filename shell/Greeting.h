#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "KVLookupRecords.h"

namespace juce
{
    class Component;
    class String;
}

// The greeting of the main window (at start-up when ShowGreetingMessage is on, and on F8): the time of
// day and the user's first name, the last logout and login with the orders created and changed since,
// today's orders and pieces on the shop floor, the late orders and, when ShowGreetingJoke is on, a
// joke. The text is put together from plain facts so that it can be checked without a database.
namespace KV
{
    class DatabaseAccess;

    /// The joke table: setup to punch line, in byte-wise order of the setups; a one-liner has an empty
    /// punch line. Fixed at 464 entries, 395 of them with a punch line.
    extern const std::map<std::string, std::string> greeting_jokes;

    /// Fills `setup` and `punch_line` from one entry of greeting_jokes chosen with the C library's
    /// random generator (seeded once at start-up).
    void get_random_joke(std::string& setup, std::string& punch_line);

    /// "Good morning" from 5 to 10 o'clock, "Hello" from 11 to 12 and from 0 to 4, "Good afternoon"
    /// from 13 to 17, "Good evening" from 18 to 20, "Good night" from 21 to 23.
    std::string greeting_for_hour(int hour);

    /// The first name by which to greet `user` (the logon name and host): that of the first employee in
    /// id order whose first or last name is contained in `user`, ignoring case. An empty name is
    /// contained in nothing, so a half-filled staff row cannot take everyone's greeting. Empty when no
    /// employee matches or the matching one has no first name.
    std::string greeting_name(const std::map<std::uint64_t, EmployeeRec>& staff, const std::string& user);

    /// Everything the greeting tells.
    struct WelcomeFacts
    {
        int hour = 0;
        /// Empty: greeted without a name.
        std::string first_name;
        /// The user has a normal stopping row; the next three members are only used then.
        bool has_last_logout = false;
        /// How long ago the last normal stop was, e.g. "3 hours ago".
        std::string last_logout;
        /// How long ago the last start was, when it lies more than a minute back; else empty.
        std::string last_login;
        /// Orders created and orders changed since the last logout (the new ones are among the changed).
        long long new_orders = 0;
        long long updated_orders = 0;
        /// Orders on the shop floor, and created and changed in the past 48 hours.
        long long on_floor = 0;
        long long created_48h = 0;
        long long updated_48h = 0;
        /// Pieces of the orders on the shop floor: doors, drawers, solids, plywood, dovetail boxes,
        /// butcher blocks.
        std::array<long long, 6> pieces{};
        long long late_orders = 0;
        /// Empty setup: no joke.
        std::string joke_setup;
        std::string joke_punch_line;
    };

    /// The greeting's text, line by line.
    std::string compose_welcome_message(const WelcomeFacts& facts);

    /// Reads the facts for `user` at `hour` from the database through one-shot statements; with
    /// `with_joke` a random joke is added. A failed statement is reported by the database layer and
    /// thrown.
    WelcomeFacts gather_welcome_facts(DatabaseAccess& db, const std::map<std::uint64_t, EmployeeRec>& staff,
                                      const std::string& user, int hour, bool with_joke);

    /// The greeting of this user at this hour of the local clock, as the main window shows it (a joke
    /// when ShowGreetingJoke is on), logged at info level.
    std::string make_welcome_message(DatabaseAccess& db);

    /// Shows `text` for a minute in a bubble that points at a 5-pixel strip along the top of `target`'s
    /// screen area; a click closes it earlier, and it deletes itself. Message thread only.
    void show_bubble(juce::Component& target, const std::string& text);
}
