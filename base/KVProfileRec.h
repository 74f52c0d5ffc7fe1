#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>
#include <pqxx/pqxx>

#include "VtlMoney.h"

// Profiles: the edge shapes of frames, panels and the outside of a door or drawer front, with their
// pictures. The pictures are kept as files in the per-user picture cache, named by the MD5 digest
// the profile row stores for each, so that a picture is fetched from the database only once per user.
namespace KV
{
    enum class ProfileType
    {
        unknown = 0,
        panel = 1,
        frame = 2,
        outside = 3
    };

    /// "panel", "frame", "outside" (exactly, case-sensitive); anything else is unknown.
    ProfileType to_profile_type(const std::string& text);

    /// The picture cache folder with a trailing separator: "cache" in the per-user Kelvane folder
    /// (beside the settings file). Creates it when missing (a failure is ignored: the pictures are then
    /// read from the database at every start) and logs it at info level.
    std::string get_image_cache_folder();

    /// Whether a stored digest text may name a cache file: exactly 32 hexadecimal digits. Any other
    /// text (empty, a path, "../x") never becomes a file name.
    bool is_cache_file_name(const std::string& digest);

    /// While it lives, the records built from `rows` (the loader's profiles query) take the bytes of
    /// their cache files from memory: every file the rows name is read once, ahead and by a few
    /// threads, rather than one file after another (a picture named by several rows is read once).
    /// Files missing then are read or fetched by the records as usual.
    class ProfilePicturesReadAhead
    {
    public:
        explicit ProfilePicturesReadAhead(const pqxx::result& rows);
        ~ProfilePicturesReadAhead();
        ProfilePicturesReadAhead(const ProfilePicturesReadAhead&) = delete;
        ProfilePicturesReadAhead& operator=(const ProfilePicturesReadAhead&) = delete;
    };

    /// One row of kelvane.profiles with its pictures.
    struct ProfileRec
    {
        std::uint64_t id = 0;
        ProfileType type = ProfileType::unknown;
        std::string name;
        Vtl::Money upcharge_per_sq_ft;
        /// The only rail and stile widths (mm) the profile allows, in array order; empty for any.
        std::vector<double> restrict_rails_and_stiles;
        /// The full-size picture; a null image when it is missing or cannot be decoded. A sound PNG is
        /// decoded on its first use (KV::decode_picture_lazily), once for every copy of the record.
        juce::Image image;
        /// The 36-pixel thumbnail.
        juce::Image thumb_36;
        /// Cache file of the full-size picture; empty when the row's digest cannot name a file.
        std::string image_path;
        /// Cache file of the thumbnail; empty when the row's digest cannot name a file.
        std::string thumb_path;
        /// Base64 of the full-size picture's PNG bytes, for embedding in printed pages.
        std::string image_base64;
        bool is_flat_panel = false;
        bool is_solid_panel = false;
        bool is_raised_panel = false;
        bool is_mitre_frame = false;
        bool is_deep = false;
        bool is_mini = false;
        bool is_grooved = false;
        bool has_related_mini = false;
        std::uint64_t related_mini_id = 0;
        bool allow_multiple_panels = false;
        bool requires_mitre_frame = false;

        ProfileRec() = default;
        /// From a row of the loader's profiles query (every column but image and thumb_36). Reads each
        /// picture from its cache file, or fetches it through KV::database_access and writes the file
        /// when the digest is a valid cache name; runs the restriction query when the row has one.
        /// A NULL id, type, name or flag, or a failing statement, fails (no handler here).
        explicit ProfileRec(const pqxx::row& row);
    };
}
