#pragma once
#include <functional>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "AdminTabBase.h"
#include "AdminToggles.h"

// Door profiles with their pictures. A picture is stored re-encoded as PNG beside a thumbnail 36
// pixels high (half size for an outside profile), each with the MD5 of exactly its stored bytes: kv
// keeps pictures in its cache under that digest.
namespace KVAdmin
{
    /// The size a picture of a profile type must have: frame 314 x 150, panel 400 x 150, outside 0 x 0
    /// (any). False for any other type text (exact, case counts).
    bool required_picture_size(const std::string& type, int& width, int& height);

    /// A picture with its thumbnail as stored: PNG bytes and their MD5 digests (32 lower-case digits).
    struct EncodedPicture
    {
        juce::MemoryBlock image;
        juce::MemoryBlock thumb;
        std::string md5_image;
        std::string md5_thumb;
    };

    /// Encodes a decoded picture; `outside` gives a half-size thumbnail, else one 36 pixels high. The
    /// picture must be valid and at least one pixel high.
    EncodedPicture encode_profile_picture(const juce::Image& picture, bool outside, std::size_t reserve);

    /// MD5 of bytes as 32 lower-case hexadecimal digits.
    std::string md5_text(const juce::MemoryBlock& bytes);

    class AdminTabImages : public AdminTabBase
    {
    public:
        AdminTabImages();
        void reload() override;
        std::unique_ptr<AdminEditBase> create_editor(int row, std::uint64_t db_id) override;
        /// Opens the picture cache folder on the desktop.
        void extra_button_clicked() override;
    };

    class AdminEditImages : public AdminEditBase
    {
    public:
        AdminEditImages(int row, std::uint64_t db_id);
        ~AdminEditImages() override;
        void save(std::uint64_t db_id) override;
        /// A click on the "filename" field or the background chooses a picture.
        void mouseUp(const juce::MouseEvent& event) override;

        /// Checks the type, asks for a file and takes it when its size fits.
        void choose_picture();
        /// Takes `file` as the picture when it decodes to the size the type requires; else says why.
        bool take_picture(const juce::File& file);
        bool has_chosen_picture() const { return chosen; }

        /// Where choose_picture gets its file (a dialog unless replaced): the title; no file when cancelled.
        static std::function<juce::File(const juce::String& title)> pick_file;

        ToggleFields toggles;

    private:
        bool chosen = false;
    };
}
