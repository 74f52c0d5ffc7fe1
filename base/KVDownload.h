#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Web requests through the command-line client curl, and the two notices of a program's start.
namespace KV
{
    /// A new, empty file of the user's own (0600) with a name no other file has, made with mkstemps in
    /// the folder get_private_folder gives, for a request or a reply that no other user may read or swap
    /// for a link; removed when the object goes. Not copyable.
    class PrivateTempFile
    {
    public:
        /// Makes "temp_XXXXXX<suffix>" (suffix ".xml", for example). Throws std::runtime_error saying why
        /// when the private folder is refused or the file cannot be made.
        explicit PrivateTempFile(const std::string& suffix);
        /// Removes the file, whatever has been written to it.
        ~PrivateTempFile();
        PrivateTempFile(const PrivateTempFile&) = delete;
        PrivateTempFile& operator=(const PrivateTempFile&) = delete;

        /// The file's full path.
        const std::string& path() const { return file_path; }

    private:
        std::string file_path;
    };

    /// Fetches `url` with curl into a temporary file of the user's own, in the folder that
    /// get_private_folder gives, and returns its bytes; blocks until curl ends (at most 60 s, 10 s to
    /// connect). A failed request, an HTTP error status or a reply over max_download_size included,
    /// gives an empty text and an error line
    /// in the log; so does a private folder that is refused, and then curl is not run. curl verifies the server's
    /// certificate and follows redirects without handing credentials to another host; it is started
    /// without a shell, the URL as one argument. Safe on any thread. While curl runs, `should_stop`
    /// (when given) is asked every 50 ms; once it says so curl is ended and the reply is empty.
    std::string download_with_curl(const std::string& url, const std::function<bool()>& should_stop = {});

    /// The largest reply a download keeps, in bytes (4 MiB): curl refuses a larger file and a reply
    /// file that grew larger anyway is not read.
    constexpr std::size_t max_download_size = 4 * 1024 * 1024;

    /// The bytes of a reply file, read only up to max_download_size: a larger file gives an empty
    /// text and an error line, a file that cannot be opened an empty text; a failing read throws.
    std::string read_download_reply(const std::string& path);

    /// The curl arguments download_with_curl runs (program name first), for `url` and `output_file`.
    std::vector<std::string> curl_arguments(const std::string& url, const std::string& output_file);

    /// Warns, without waiting, when the database's resolved address is not a local one.
    void check_database_location();

    /// True when `address` (dotted IPv4) counts as a local database address.
    bool is_local_database_address(const std::string& address);

    /// Stores the current calendar year under check_year_for_closed_days when it differs.
    void check_year_for_closed_days();
}
