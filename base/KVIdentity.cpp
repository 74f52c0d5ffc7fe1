/*
 * Supplies the program's fixed texts and schema number, and asks the system for user and host at
 * each call of get_user_and_host, where either part can fall back to "unknown" on its own.
 */
#include "KVIdentity.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace KV
{
    std::string get_product_title() { return "Ostravik Kelvane"; }

    std::string get_version() { return "7.0.1-2382"; }

    std::string get_title_and_version() { return get_product_title() + " v" + get_version(); }

    // Both macros are filled in when this source file is compiled, so a build that reuses its
    // object file keeps the earlier stamp.
    std::string get_build_timestamp() { return std::string(__DATE__) + " " + __TIME__; }

    int get_database_revision() { return 99; }

    namespace
    {
        std::string login_name()
        {
            // The session's login name first, as the logon name of a desktop user; programs started
            // without a terminal (or through su) have none, and the account of the process stands in.
            char name[LOGIN_NAME_MAX + 1] = {};
            if (getlogin_r(name, sizeof name) == 0 && name[0] != '\0')
                return name;

            long size = sysconf(_SC_GETPW_R_SIZE_MAX);
            // sysconf gives -1 when it knows no limit, hence the 16384. pw_name points into this
            // buffer, which must live until the name is copied.
            std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
            passwd entry{};
            passwd* found = nullptr;
            if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
                && found->pw_name != nullptr && found->pw_name[0] != '\0')
                return found->pw_name;
            return "unknown";
        }

        std::string host_name()
        {
            // The call is told one byte less than the array holds, so a cut-off name still ends in
            // zero.
            char name[HOST_NAME_MAX + 1] = {};
            if (gethostname(name, sizeof name - 1) == 0 && name[0] != '\0')
                return name;
            return "unknown";
        }
    }

    std::string get_user_and_host() { return login_name() + "@" + host_name(); }

    std::string get_dash_text() { return "-"; }

    std::string get_times_text() { return "x"; }
}
