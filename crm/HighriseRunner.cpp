/*
 * Runs the CRM requests by starting curl as a child process and turns the outcome into one number,
 * 0 for success. A request first has its address checked, then its argument list built; the
 * credentials travel separately, through curl's standard input, and the log gets a text with the
 * token masked. The reply's body goes to the output file while curl's standard output carries just
 * the HTTP status, which the runner reads back. The URL helpers at the top decide both whether an
 * address is accepted and which protocols curl may use.
 */
#include "HighriseRunner.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdlib>

#include "KVChildProcess.h"
#include "KVConfig.h"
#include "KVDownload.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "VtlException.h"

namespace
{
    // Splits at blanks and line ends, so "--request PUT" becomes two arguments. Quotes have no
    // meaning here: an option value containing a space would be split as well.
    std::vector<std::string> words_of(const std::string& text)
    {
        std::vector<std::string> words;
        std::string word;
        for (const char c : text)
        {
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            {
                // Neighbouring blanks produce no empty words, which curl would take for arguments.
                if (!word.empty())
                    words.push_back(word);
                word.clear();
            }
            else
                word += c;
        }
        if (!word.empty())
            words.push_back(word);
        return words;
    }

    std::string lower(std::string text)
    {
        // Changes ASCII letters alone, so the result does not depend on the locale.
        for (auto& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return text;
    }

    /// The scheme of a URL in lower case ("https"), empty without "://".
    std::string scheme_of(const std::string& url)
    {
        const auto end = url.find("://");
        return end == std::string::npos ? std::string() : lower(url.substr(0, end));
    }

    /// The host of a URL in lower case, without brackets, user information and port; empty when
    /// there is no "://".
    std::string host_of(const std::string& url)
    {
        const auto start = url.find("://");
        if (start == std::string::npos)
            return {};
        std::string authority = url.substr(start + 3);
        // The authority ends at the first of these characters, or at the end of the text when
        // there is none.
        authority = authority.substr(0, authority.find_first_of("/?#\\"));
        // What precedes the last @ is user information and is dropped before the host is read.
        const auto at = authority.rfind('@');
        if (at != std::string::npos)
            authority.erase(0, at + 1);
        if (!authority.empty() && authority[0] == '[')
        {
            const auto close = authority.find(']');
            return close == std::string::npos ? std::string() : lower(authority.substr(1, close - 1));
        }
        return lower(authority.substr(0, authority.find(':')));
    }

    /// The protocols curl may use for the request and its redirects.
    std::string allowed_protocols(const std::string& url)
    {
        // The leading "=" makes curl allow exactly the listed protocols instead of adding to its
        // defaults. A loopback address with https gets https alone, too.
        return scheme_of(url) == "http" && KV::Highrise::is_loopback_url(url) ? "=http,https" : "=https";
    }

    /// The status curl wrote with "--write-out %{http_code}"; 0 when there was no answer ("000").
    int http_status_of(const std::string& output)
    {
        // Reading "000" as a number gives 0, which stays below the error range tested by the
        // runner.
        return std::atoi(output.c_str());
    }
}

namespace KV::Highrise
{
    std::string get_highrise_api_token()
    {
        // Without a configuration the token is empty, and an Account holding it is not usable.
        if (KV::config == nullptr)
            return {};
        return KV::config->get_string(KV::key::HighriseApiToken, "").toStdString();
    }

    // Judges the text of the host without a name lookup, so a name other than localhost is refused
    // even if it resolves to this computer.
    bool is_loopback_url(const std::string& url)
    {
        const std::string host = host_of(url);
        if (host == "localhost")
            return true;
        in_addr v4 {};
        if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
            return (ntohl(v4.s_addr) >> 24) == 127;
        in6_addr v6 {};
        return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
    }

    std::string crm_url_problem(const std::string& url)
    {
        if (url.empty())
            return "No CRM address is set.";
        const std::string scheme = scheme_of(url);
        if (scheme == "https" || (scheme == "http" && is_loopback_url(url)))
            return {};
        return "The CRM address \"" + url + "\" does not begin with https://. The API token is sent only over an "
               "encrypted connection (plain http only to this computer's own address, for testing).";
    }

    std::string get_highrise_user_agent()
    {
        return get_product_title() + "/" + get_version() + " (order entry; questions to the shop's office)";
    }

    std::vector<std::string> highrise_curl_arguments(const std::string& url, const std::string& request_file,
                                                     const std::string& output_file, const std::string& extra_options,
                                                     const CurlLimits& limits)
    {
        std::vector<std::string> arguments = {"curl",
                                              "--silent",
                                              "--max-time",
                                              std::to_string(limits.max_time_seconds),
                                              "--connect-timeout",
                                              std::to_string(limits.connect_timeout_seconds),
                                              // Redirects are followed, but the credentials go only to
                                              // the host the request was made for.
                                              "--location",
                                              // No answer of the service comes near this size.
                                              "--max-filesize",
                                              std::to_string(KV::max_download_size),
                                              // The token never travels in the clear, not even after
                                              // a redirect.
                                              "--proto",
                                              allowed_protocols(url),
                                              "--proto-redir",
                                              allowed_protocols(url)};
        // "@" makes curl read the body from the file, and --data-binary keeps its line breaks,
        // which --data would strip. It also turns the request into a POST; without a request file
        // it stays a GET.
        if (!request_file.empty())
            arguments.insert(arguments.end(),
                             {"--header", "Content-Type: application/xml", "--data-binary", "@" + request_file});
        // "--config -" makes curl read further options from standard input, where the runner puts
        // the credentials, so the token does not appear in the argument list that other processes
        // can see.
        arguments.insert(arguments.end(), {"--config", "-", "--user-agent", get_highrise_user_agent(), "--output",
                                           output_file, "--write-out", "%{http_code}", "--url", url});
        // Extra options come last so that they can override what stands before, such as the
        // method.
        for (auto& word : words_of(extra_options))
            arguments.push_back(std::move(word));
        return arguments;
    }

    // Builds one line of a curl configuration file. Inside double quotes curl understands these
    // escapes; a bare quote or line end in the token would end the value early, and the rest would
    // be read as something else.
    std::string curl_credentials(const std::string& token)
    {
        std::string value;
        for (const char c : token + ":" + api_password)
        {
            switch (c)
            {
            case '\\': value += "\\\\"; break;
            case '"': value += "\\\""; break;
            case '\n': value += "\\n"; break;
            case '\r': value += "\\r"; break;
            case '\t': value += "\\t"; break;
            default: value += c;
            }
        }
        return "user = \"" + value + "\"\n";
    }

    std::string logged_command_line(const std::vector<std::string>& arguments, const std::string& token)
    {
        std::string line;
        for (const auto& argument : arguments)
        {
            if (!line.empty())
                line += ' ';
            // The quotes are for the reader of the log. The process is started from the argument
            // list itself, not from this line.
            if (argument.empty() || argument.find_first_of(" \t") != std::string::npos)
                line += "\"" + argument + "\"";
            else
                line += argument;
        }
        // The mask has a fixed length, so it does not tell the token's length, while an empty
        // token stays visible as empty.
        line += std::string(" (standard input: --user \"") + (token.empty() ? "" : "********") + ":" + api_password
                + "\")";
        return line;
    }

    std::uint32_t run_highrise_curl(const std::string& url, const std::string& request_file,
                                    const std::string& output_file, const std::string& extra_options)
    {
        return run_highrise_curl(get_highrise_api_token(), url, request_file, output_file, extra_options);
    }

    std::uint32_t run_highrise_curl(const std::string& token, const std::string& url, const std::string& request_file,
                                    const std::string& output_file, const std::string& extra_options,
                                    const CurlLimits& limits)
    {
        try
        {
            // This comes before the credentials are assembled, so a refused address starts no
            // process.
            if (const auto problem = crm_url_problem(url); !problem.empty())
            {
                KV_LOG_ERROR << "CRM request not sent: " << problem;
                return refused_url_code;
            }
            const auto arguments = highrise_curl_arguments(url, request_file, output_file, extra_options, limits);
            const auto command = logged_command_line(arguments, token);
            KV_LOG_TRACE << "external command: " << command;

            KV::ChildProcess curl;
            KV::ChildProcess::Streams streams;
            streams.input = curl_credentials(token);
            streams.capture_output = true;
            // The first element is the program's name, looked up on the search path; the remaining
            // ones are its arguments. A nonzero result is a system error number.
            int rc = curl.start_searching_path(arguments[0], {arguments.begin() + 1, arguments.end()}, streams);
            if (rc != 0)
                KV_LOG_ERROR << "received error #" << rc << ": " << Vtl::errnoText(rc);
            else
            {
                // curl's own time limit bounds this wait.
                rc = curl.wait();
                const int status = http_status_of(curl.output());
                // curl ends with 0 for an answered request even if the answer is an error, so a
                // 404 would pass for success. The status then becomes the result; a failure of
                // curl itself keeps its own exit code.
                if (rc == 0 && status >= 400)
                {
                    KV_LOG_ERROR << "the CRM service answered with HTTP status " << status;
                    rc = status;
                }
            }
            if (rc != 0)
                KV_LOG_ERROR << "rc=" << rc << " when running: " << command;
            return static_cast<std::uint32_t>(rc);
        }
        catch (const std::exception& e)
        {
            // The URL is logged without the token, and the caller gets a nonzero code like for the
            // other failures.
            KV_LOG_ERROR << "CRM request to " << url << " not run: " << e.what();
            return static_cast<std::uint32_t>(ENOMEM);
        }
    }

    std::uint32_t download_from_highrise(const std::string& url, const std::string& output_file)
    {
        // The empty request file makes this a plain GET whose reply lands in the output file.
        return run_highrise_curl(url, "", output_file, "");
    }
}
