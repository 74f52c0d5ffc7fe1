#pragma once
#include <string>
#include <vector>

// Which program the launcher starts and where it looks for it.
namespace KVWrap
{
    /// "kv-admin" when any of the parameters is exactly "admin", "kvadmin" or "kv-admin" (letter case
    /// counts), else "kv".
    std::string program_file_name(const std::vector<std::string>& parameters);

    /// The folders searched for the program, in order: the launcher's own folder (when it is known),
    /// then the install folders /usr/local/bin, /usr/bin and /opt/kelvane/bin.
    std::vector<std::string> search_folders();

    /// Each folder followed by "/" and the program's file name, in the folders' order.
    std::vector<std::string> candidate_paths(const std::string& program, const std::vector<std::string>& folders);

    /// The folder of the running launcher's executable (from /proc/self/exe); empty when unknown.
    std::string own_folder();

    /// The log file's folder: the path up to, not including, its last '/' or '\'; the whole path when
    /// it holds neither.
    std::string log_folder_of(const std::string& log_file);
}
