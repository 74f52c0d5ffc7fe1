#pragma once
#include <string>

// Who the program is and who runs it: the texts every window title, history row and the version
// check use. Plain texts, safe on any thread.
namespace KV
{
    /// "Ostravik Kelvane".
    std::string get_product_title();
    /// The program's version, "7.0.1-2382".
    std::string get_version();
    /// The product title, " v" and the version: "Ostravik Kelvane v7.0.1-2382".
    std::string get_title_and_version();
    /// The compiler's build date and time joined by one blank, e.g. "Sep 27 2017 20:15:50".
    std::string get_build_timestamp();
    /// The revision of the database schema this program expects: 99.
    int get_database_revision();
    /// The user's login name, "@" and the computer's host name, e.g. "anna@office-2". The parts read
    /// "unknown" when the system cannot tell them.
    std::string get_user_and_host();
    /// "-", the bullet put before listed lines.
    std::string get_dash_text();
    /// "x", the sign between a count and a size.
    std::string get_times_text();
}
