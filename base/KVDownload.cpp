/*
 * Fetches a URL by running curl as a child process, and makes two small start-up checks on the
 * database address and the calendar year. A download passes through a temporary file: curl writes
 * the reply there, the file is read back under a size limit, and its owner deletes it when the
 * download returns. The size limit is applied twice, once by curl and once on reading. The two
 * checks share no state with the download and work on the program-wide database access and
 * settings.
 */
#include "KVDownload.h"

#include <cerrno>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <unistd.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "KVChildProcess.h"
#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVDialogs.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "VtlException.h"
#include "VtlText.h"

namespace
{
    // Words are joined without quoting, so the result is for reading in the log, not for running:
    // an argument that holds a space looks like two.
    std::string joined(const std::vector<std::string>& words)
    {
        std::string line;
        for (const auto& w : words)
            line += (line.empty() ? "" : " ") + w;
        return line;
    }
}

KV::PrivateTempFile::PrivateTempFile(const std::string& suffix)
{
    const auto folder = get_private_folder();
    std::string name = folder + "/temp_XXXXXX" + suffix;
    // mkstemps replaces the six X in place, so `name` must be writable, and it needs the suffix
    // length to find them: 7 for ".output".
    const int fd = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
    if (fd < 0)
    {
        // Saved first, because building the message may itself change errno.
        const int error = errno;
        throw std::runtime_error("cannot create a file in " + folder + ": " + std::strerror(error));
    }
    ::close(fd);
    file_path = name;
}

KV::PrivateTempFile::~PrivateTempFile()
{
    std::remove(file_path.c_str());
}

std::vector<std::string> KV::curl_arguments(const std::string& url, const std::string& output_file)
{
    return {"curl",
            "--silent",
            // A server's error page is no reply: the caller gets an empty text and tries elsewhere.
            "--fail",
            "--max-time", "60",
            "--connect-timeout", "10",
            "--location",
            // A reply larger than any notice or answer the programs expect is refused, not kept.
            "--max-filesize", std::to_string(max_download_size),
            "--user-agent", get_product_title() + "/" + get_version() + " (Linux)",
            "--output", output_file,
            "--url", url};
}

std::string KV::download_with_curl(const std::string& url, const std::function<bool()>& should_stop)
{
    // Declared outside the try block so that the file outlives it: it must exist until the reply
    // has been read.
    std::unique_ptr<PrivateTempFile> reply;
    try
    {
        reply = std::make_unique<PrivateTempFile>(".output");
    }
    catch (const std::exception& e)
    {
        KV_LOG_ERROR << "curl: no folder for the reply: " << e.what();
        return {};
    }
    const auto& reply_file = reply->path();
    const auto arguments = curl_arguments(url, reply_file);
    KV_LOG_TRACE << "external command: " << joined(arguments);

    ChildProcess curl;
    // A start that fails leaves its error number in `rc`, so the wait is skipped, both error lines
    // are logged and the text stays empty.
    int rc = curl.start_searching_path(arguments[0], {arguments.begin() + 1, arguments.end()});
    if (rc != 0)
        KV_LOG_ERROR << "curl: received error #" << rc << ": " << Vtl::errnoText(rc);
    else
        rc = should_stop ? curl.wait(should_stop) : curl.wait();
    if (rc != 0)
        KV_LOG_ERROR << "rc=" << rc << " when running: " << joined(arguments);

    std::string text;
    if (rc == 0 && juce::File(reply_file).existsAsFile())
        text = read_download_reply(reply_file);
    return text;
}

std::string KV::read_download_reply(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    // At most one byte more than allowed is read: enough to know the reply is too large.
    std::string reply(max_download_size + 1, '\0');
    in.read(reply.data(), static_cast<std::streamsize>(reply.size()));
    // A reply shorter than the buffer sets eofbit and failbit, which is the normal case; only
    // badbit means a real read error.
    if (in.bad())
        throw Vtl::Exception(VTL_HERE, "Failed to read " + path + ".");
    reply.resize(static_cast<std::size_t>(in.gcount()));
    // With the limit of 4194304 bytes, a reply of exactly that size is kept and one that fills the
    // buffer of 4194305 is refused.
    if (reply.size() > max_download_size)
    {
        KV_LOG_ERROR << "curl: the reply in " << path << " is larger than " << max_download_size
                     << " bytes; it is ignored";
        return {};
    }
    return reply;
}

bool KV::is_local_database_address(const std::string& address)
{
    for (const char* prefix : {"10.", "127.", "172.", "192.168."})
        if (address.rfind(prefix, 0) == 0)
            return true;
    return false;
}

void KV::check_database_location()
{
    if (database_access == nullptr)
        return;
    const auto address = database_access->server_address.toString().toStdString();
    if (is_local_database_address(address))
    {
        KV_LOG_DEBUG << "database is likely local due to the IP address: " << address;
        return;
    }
    KV_LOG_WARNING << "database is likely remote due to the IP address: " << address;
    show_message_box_async(
        BoxIcon::warning, get_title_and_version(),
        "*** PLEASE CAREFULLY READ THE FOLLOWING ***\n\nThe database you are connecting to at IP address " + address
            + " seems to be on the internet.\n\nNote that this is perfectly valid. All communication between "
              "yourself and the database is always encrypted. But loading and saving customer work orders to a "
              "database located across the internet is much slower than doing this with a locally installed "
              "database.\n\nIf you would like help installing a database on your local network, please contact "
              "the Kelvane administrator.");
}

void KV::check_year_for_closed_days()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    const int year = local.tm_year + 1900;
    // The default 0 equals no current year, so a first run stores the year too.
    if (config->get_int("check_year_for_closed_days", 0) != year)
        config->set_int("check_year_for_closed_days", year);
}
