#include "KVProfileRec.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <map>
#include <system_error>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVLazyPicture.h"
#include "KVLogging.h"
#include "KVRowFields.h"
#include "KVUtilities.h"
#include "VtlMeasurement.h"

using namespace KV::row_fields;

namespace
{
    /// The whole of the cache file at `path` into `bytes`; false when there is no such file. One open,
    /// size and read: the start-up reads hundreds of these.
    bool read_cache_file(const std::string& path, juce::MemoryBlock& bytes)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat info{};
        bool read_all = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
        if (read_all)
        {
            bytes.setSize(static_cast<std::size_t>(info.st_size));
            std::size_t done = 0;
            while (done < bytes.getSize())
            {
                const auto got = ::read(fd, static_cast<char*>(bytes.getData()) + done, bytes.getSize() - done);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    break;
                done += static_cast<std::size_t>(got);
            }
            bytes.setSize(done);
        }
        ::close(fd);
        return read_all;
    }

    /// The cache folder's path with its separator, without creating or reporting it.
    std::string cache_folder_path()
    {
        return KV::Config::get_default_file().getParentDirectory().getChildFile("cache").getFullPathName().toStdString()
               + std::string(juce::File::getSeparatorString().text);
    }

    /// Cache files read ahead for the records being built, by path (see KV::ProfilePicturesReadAhead).
    struct ReadAhead
    {
        juce::MemoryBlock bytes;
        std::size_t uses = 0; // the rows' columns that name the file
    };
    std::mutex read_ahead_mutex;
    std::map<std::string, ReadAhead> read_ahead;

    bool take_read_ahead(const std::string& path, juce::MemoryBlock& bytes)
    {
        const std::lock_guard<std::mutex> lock(read_ahead_mutex);
        const auto found = read_ahead.find(path);
        if (found == read_ahead.end())
            return false;
        // A picture may serve several profiles: the last one takes the bytes themselves.
        if (--found->second.uses == 0)
        {
            bytes = std::move(found->second.bytes);
            read_ahead.erase(found);
        }
        else
            bytes = found->second.bytes;
        return true;
    }

    /// The picture of one profile column: from its cache file when there is one, else from the database,
    /// written to the cache when `path` names a file. `base64`, when given, receives the picture's bytes
    /// in base64.
    juce::Image read_picture(const std::string& what, const std::string& name, const std::string& column,
                             std::uint64_t id, const std::string& path, std::string* base64 = nullptr)
    {
        const auto encode = [&](const juce::MemoryBlock& bytes) {
            if (base64 != nullptr)
                *base64 = KV::base64_encode(static_cast<const unsigned char*>(bytes.getData()),
                                            static_cast<std::uint32_t>(bytes.getSize()));
        };
        juce::MemoryBlock bytes;
        if (!path.empty() && (take_read_ahead(path, bytes) || read_cache_file(path, bytes)))
        {
            KV_LOG_TRACE << "loading " << what << " " << name << " from " << path;
            encode(bytes);
            return KV::decode_picture_lazily(std::move(bytes));
        }
        const juce::File file(path);

        KV_LOG_TRACE << "loading " << what << " " << name << " from database";
        const auto result =
            KV::database_access->exec1("SELECT " + column + " FROM kelvane.profiles WHERE id=" + std::to_string(id), "");
        const pqxx::binarystring data(result[0][0]);
        bytes.replaceAll(data.data(), data.size());
        const auto image = KV::decode_picture_lazily(bytes);
        encode(bytes);
        if (!path.empty())
        {
            KV_LOG_TRACE << "caching " << what << " " << name << " as " << path;
            // Written beside and then moved into place, so that a second program starting at the same
            // moment never reads half a file. A folder that cannot be written is not an error: the
            // picture is fetched again next time.
            file.replaceWithData(bytes.getData(), bytes.getSize());
        }
        return image;
    }

    /// The cache file named by a stored digest; empty when the digest cannot safely name one.
    std::string cache_path(const std::string& folder, const pqxx::row& row, const char* column, const std::string& name)
    {
        const auto digest = text(row, column);
        if (KV::is_cache_file_name(digest))
            return folder + digest;
        if (!digest.empty())
            KV_LOG_WARNING << "profile " << name << ": " << column << " is not an MD5 digest; its picture is read "
                           << "from the database and not cached";
        return {};
    }
}

KV::ProfileType KV::to_profile_type(const std::string& text)
{
    if (text == "panel")
        return ProfileType::panel;
    if (text == "frame")
        return ProfileType::frame;
    if (text == "outside")
        return ProfileType::outside;
    return ProfileType::unknown;
}

bool KV::is_cache_file_name(const std::string& digest)
{
    if (digest.size() != 32)
        return false;
    for (const char c : digest)
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0)
            return false;
    return true;
}

std::string KV::get_image_cache_folder()
{
    Config::get_default_file().getParentDirectory().getChildFile("cache").createDirectory();
    const std::string path = cache_folder_path();
    KV_LOG_INFO << "cache path: " << path;
    return path;
}

KV::ProfilePicturesReadAhead::ProfilePicturesReadAhead(const pqxx::result& rows)
{
    const auto folder = cache_folder_path();
    std::map<std::string, std::size_t> uses;
    for (const auto& row : rows)
        for (const char* column : {"md5_image", "md5_thumb_36"})
        {
            const auto field = at(row, column);
            if (!field.is_null() && is_cache_file_name(field.c_str()))
                ++uses[folder + field.c_str()];
        }
    std::vector<std::string> paths;
    paths.reserve(uses.size());
    for (const auto& [path, count] : uses)
        paths.push_back(path);

    // A few readers share the files; each slot is written by one reader only.
    std::vector<juce::MemoryBlock> bytes(paths.size());
    std::vector<char> found(paths.size(), 0);
    const std::size_t readers = std::min<std::size_t>(4, (paths.size() + 31) / 32);
    const auto read_share = [&](std::size_t first) {
        for (std::size_t i = first; i < paths.size(); i += std::max<std::size_t>(readers, 1))
            found[i] = read_cache_file(paths[i], bytes[i]) ? 1 : 0;
    };
    std::vector<std::thread> threads;
    std::size_t started = 1;
    try
    {
        for (; started < readers; ++started)
            threads.emplace_back(read_share, started);
    }
    catch (const std::system_error&)
    {
        // No more threads to be had: this one reads the shares that found no reader.
    }
    read_share(0);
    for (std::size_t r = started; r < readers; ++r)
        read_share(r);
    for (auto& t : threads)
        t.join();

    const std::lock_guard<std::mutex> lock(read_ahead_mutex);
    read_ahead.clear();
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (found[i] != 0)
            read_ahead.emplace(paths[i], ReadAhead{std::move(bytes[i]), uses[paths[i]]});
}

KV::ProfilePicturesReadAhead::~ProfilePicturesReadAhead()
{
    const std::lock_guard<std::mutex> lock(read_ahead_mutex);
    read_ahead.clear();
}

KV::ProfileRec::ProfileRec(const pqxx::row& row)
    : id(required<std::uint64_t>(row, "id")),
      type(to_profile_type(required<std::string>(row, "type"))),
      name(required<std::string>(row, "name")),
      upcharge_per_sq_ft(money(row, "upcharge_per_sq_ft")),
      is_flat_panel(required<bool>(row, "is_flat_panel")),
      is_solid_panel(required<bool>(row, "is_solid_panel")),
      is_raised_panel(required<bool>(row, "is_raised_panel")),
      is_mitre_frame(required<bool>(row, "is_mitre_frame")),
      is_deep(required<bool>(row, "is_deep")),
      is_mini(required<bool>(row, "is_mini")),
      is_grooved(required<bool>(row, "is_grooved")),
      has_related_mini(!at(row, "related_mini_id").is_null()),
      related_mini_id(id_or_zero(row, "related_mini_id")),
      allow_multiple_panels(required<bool>(row, "allow_multiple_panels")),
      requires_mitre_frame(required<bool>(row, "requires_mitre_frame"))
{
    if (!at(row, "restrict_rails_and_stiles").is_null())
    {
        const auto widths = database_access->exec(
            "SELECT UNNEST( restrict_rails_and_stiles ) AS restrict FROM kelvane.profiles WHERE id= " + std::to_string(id),
            "");
        for (const auto& r : widths)
        {
            const double mm = r["restrict"].as<double>(0.0);
            if (mm <= 0.0)
                continue;
            restrict_rails_and_stiles.push_back(mm);
            KV_LOG_TRACE << "-> " << name << " is restricted to " << Vtl::mmToText(mm, 4);
        }
    }

    // Once per run: every profile of the run shares the folder.
    static const std::string folder = get_image_cache_folder();

    image_path = cache_path(folder, row, "md5_image", name);
    image = read_picture("image", name, "image", id, image_path, &image_base64);

    thumb_path = cache_path(folder, row, "md5_thumb_36", name);
    thumb_36 = read_picture("thumb", name, "thumb_36", id, thumb_path);
}
