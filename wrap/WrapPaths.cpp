/*
 * Works out, from plain strings, which program to start and the paths to try for it. The folder
 * list begins with the folder of the running executable, and joining it with the program name
 * gives the candidates in search order. Nothing here checks that a candidate exists; that shows
 * when it is started.
 */
#include "WrapPaths.h"

#include <algorithm>
#include <climits>
#include <unistd.h>

namespace KVWrap
{
    std::string program_file_name(const std::vector<std::string>& parameters)
    {
        const bool admin = std::any_of(parameters.begin(), parameters.end(), [](const std::string& p)
                                       { return p == "admin" || p == "kvadmin" || p == "kv-admin"; });
        return admin ? "kv-admin" : "kv";
    }

    std::vector<std::string> search_folders()
    {
        std::vector<std::string> folders;
        // An unknown own folder is left out: joined with "/kv" an empty entry would become a path
        // in the root folder.
        if (auto own = own_folder(); !own.empty())
            folders.push_back(std::move(own));
        for (const char* folder : {"/usr/local/bin", "/usr/bin", "/opt/kelvane/bin"})
            folders.emplace_back(folder);
        return folders;
    }

    std::vector<std::string> candidate_paths(const std::string& program, const std::vector<std::string>& folders)
    {
        std::vector<std::string> paths;
        for (const auto& folder : folders)
            paths.push_back(folder + "/" + program);
        return paths;
    }

    std::string own_folder()
    {
        char buffer[PATH_MAX];
        // readlink writes no terminating zero, so the string is built from the returned length.
        // Zero or -1 counts as unknown.
        const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (length <= 0)
            return {};
        const std::string path(buffer, static_cast<std::size_t>(length));
        const auto slash = path.rfind('/');
        if (slash == std::string::npos)
            return {};
        // "/opt/x/wrap" gives "/opt/x", while "/wrap" gives "/" because cutting at position 0
        // would leave an empty string.
        return slash == 0 ? "/" : path.substr(0, slash);
    }

    std::string log_folder_of(const std::string& log_file)
    {
        const auto separator = log_file.find_last_of("/\\");
        return separator == std::string::npos ? log_file : log_file.substr(0, separator);
    }
}
