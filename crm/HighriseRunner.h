#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Every request to the CRM service is one run of curl: the request body (when there is one) comes from
// a file, the reply goes into another. Shared by kv (deals, notes, prices) and kv-admin (the customer
// address sync). Nothing here throws or shows anything, so it may run on any thread.
//
//     KV::PrivateTempFile reply(".xml");
//     if (KV::Highrise::download_from_highrise(base_url + "companies/7.xml", reply.path()) == 0)
//         ... read reply.path() ...
namespace KV::Highrise
{
    /// The password half of the HTTP basic authentication; the token is the user name.
    inline constexpr const char* api_password = "X";

    /// The setting HighriseApiToken (empty when missing). Reads the settings object, whose reads are
    /// locked, so any thread may call it; empty when there is no settings object.
    std::string get_highrise_api_token();

    /// "<product title>/<version> (order entry; Linux)": the User-Agent of every request.
    std::string get_highrise_user_agent();

    /// Whether the host of `url` is this computer's loopback: "localhost", an IPv4 address 127.x.x.x or
    /// "[::1]" (user information and port aside). Only the tests' stand-in service lives there.
    bool is_loopback_url(const std::string& url);

    /// Why the API token may not be sent to `url`, or an empty text when it may: the URL must begin
    /// with "https://" (in any case); "http://" is accepted for a loopback host alone. An empty URL
    /// gives "No CRM address is set.".
    std::string crm_url_problem(const std::string& url);

    /// What run_highrise_curl returns for a URL that crm_url_problem refuses: curl's own code for a
    /// protocol it may not use (1).
    inline constexpr std::uint32_t refused_url_code = 1;

    /// How long curl may take: the whole transfer and the connection (seconds).
    struct CurlLimits
    {
        int max_time_seconds = 60;
        int connect_timeout_seconds = 10;
    };

    /// The argument vector of one request (program name "curl" first): silent, time-limited, following
    /// redirects without handing the credentials to another host, verifying the server's certificate,
    /// limited to https for the request and every redirect ("--proto =https", "--proto-redir =https";
    /// "=http,https" for an http URL of a loopback host);
    /// with a `request_file` a POST of it as application/xml; "--config -" where the credentials go, which
    /// curl reads from its standard input (see curl_credentials); "--write-out %{http_code}" so that the
    /// HTTP status comes back on its standard output; the URL; and the words of `extra_options` (split
    /// at blanks, for example "--request PUT") last. Every value is one argument: nothing is quoted or
    /// run through a shell.
    std::vector<std::string> highrise_curl_arguments(const std::string& url, const std::string& request_file,
                                                     const std::string& output_file, const std::string& extra_options,
                                                     const CurlLimits& limits = {});

    /// The curl settings that carry the credentials: user = "<token>:X", the token escaped as curl's
    /// settings files require.
    std::string curl_credentials(const std::string& token);

    /// The command line as it is logged: the arguments, values with blanks in double quotes, and where
    /// the credentials go a note with the token masked. Never holds the token.
    std::string logged_command_line(const std::vector<std::string>& arguments, const std::string& token);

    /// Runs one request with the token of the settings and returns 0 on success; otherwise curl's exit
    /// code, the system error number when curl cannot be started (ENOENT when it is not on the PATH),
    /// or the HTTP status when the service answered one of 400 or above. A URL that crm_url_problem
    /// refuses is not requested at all: refused_url_code, and the reason logged at error. Every failure
    /// is logged at error ("received error #..." for a failed start, "rc=... when running: ..." for
    /// every failure of curl).
    /// No request file and no extra options give a GET, a request file a POST, a request file and
    /// "--request PUT" a PUT. The caller owns both files. Blocks its thread for at most about
    /// `max_time_seconds`. Never throws.
    std::uint32_t run_highrise_curl(const std::string& url, const std::string& request_file,
                                    const std::string& output_file, const std::string& extra_options);

    /// The same with a token the caller has read already (a publishing thread's copy) and given limits.
    std::uint32_t run_highrise_curl(const std::string& token, const std::string& url, const std::string& request_file,
                                    const std::string& output_file, const std::string& extra_options,
                                    const CurlLimits& limits = {});

    /// A GET of `url` into `output_file`: run_highrise_curl(url, "", output_file, "").
    std::uint32_t download_from_highrise(const std::string& url, const std::string& output_file);
}
