#include "HighriseRunner.h"

#include <cstdlib>

#include "KVChildProcess.h"
#include "KVConfig.h"
#include "KVDownload.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "VtlException.h"

namespace
{
    std::vector<std::string> words_of(const std::string& text)
    {
        std::vector<std::string> words;
        std::string word;
        for (const char c : text)
        {
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            {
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

    /// The status curl wrote with "--write-out %{http_code}"; 0 when there was no answer ("000").
    int http_status_of(const std::string& output)
    {
        return std::atoi(output.c_str());
    }
}

namespace KV::Highrise
{
    std::string get_highrise_api_token()
    {
        if (KV::config == nullptr)
            return {};
        return KV::config->get_string(KV::key::HighriseApiToken, "").toStdString();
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
                                              std::to_string(KV::max_download_size)};
        if (!request_file.empty())
            arguments.insert(arguments.end(),
                             {"--header", "Content-Type: application/xml", "--data-binary", "@" + request_file});
        arguments.insert(arguments.end(), {"--config", "-", "--user-agent", get_highrise_user_agent(), "--output",
                                           output_file, "--write-out", "%{http_code}", "--url", url});
        for (auto& word : words_of(extra_options))
            arguments.push_back(std::move(word));
        return arguments;
    }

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
            if (argument.empty() || argument.find_first_of(" \t") != std::string::npos)
                line += "\"" + argument + "\"";
            else
                line += argument;
        }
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
            const auto arguments = highrise_curl_arguments(url, request_file, output_file, extra_options, limits);
            const auto command = logged_command_line(arguments, token);
            KV_LOG_TRACE << "external command: " << command;

            KV::ChildProcess curl;
            KV::ChildProcess::Streams streams;
            streams.input = curl_credentials(token);
            streams.capture_output = true;
            int rc = curl.start_searching_path(arguments[0], {arguments.begin() + 1, arguments.end()}, streams);
            if (rc != 0)
                KV_LOG_ERROR << "received error #" << rc << ": " << Vtl::errnoText(rc);
            else
            {
                // curl's own time limit bounds this wait.
                rc = curl.wait();
                const int status = http_status_of(curl.output());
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
            KV_LOG_ERROR << "CRM request to " << url << " not run: " << e.what();
            return static_cast<std::uint32_t>(ENOMEM);
        }
    }

    std::uint32_t download_from_highrise(const std::string& url, const std::string& output_file)
    {
        return run_highrise_curl(url, "", output_file, "");
    }
}
