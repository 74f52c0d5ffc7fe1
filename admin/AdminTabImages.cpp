/*
 * Lists the door profiles and edits one of them together with its picture. In the editor a click
 * leads from mouseUp to choose_picture, which checks the type and asks for a file, and on to
 * take_picture, which checks the size and puts the path into field N. Nothing is encoded until
 * save, which decodes the file again, builds the PNG, thumbnail and digests, and writes them with
 * the other fields in one transaction. The member chosen ties these steps together: while it is
 * false N shows the stored digest, and once it is true N holds a file path.
 */
#include "AdminTabImages.h"

#include <juce_cryptography/juce_cryptography.h>

#include "AdminStatements.h"
#include "KVChildProcess.h"
#include "KVDatabaseAccess.h"
#include "KVDialogs.h"
#include "KVProfileRec.h"
#include "KVUtilities.h"

namespace
{
    using namespace KVAdmin;

    struct Flag
    {
        // Serves three purposes: the column name in kelvane.profiles, the key of the toggle, and
        // the stem of the form ids with "_caption" and "_slot" added. Changing it changes the SQL
        // that save writes.
        const char* column;
        const char* caption;
    };
    // The constructor and save both walk this table, so a flag added here gets its form row,
    // toggle, loading and saving at once. The list in reload spells its flag columns out
    // separately and has to be extended by hand.
    const Flag profile_flags[] = {{"is_flat_panel", "flat panel"},
                          {"is_solid_panel", "solid panel"},
                          {"is_raised_panel", "raised panel"},
                          {"is_mitre_frame", "mitre frame"},
                          {"allow_multiple_panels", "allow multiple panels"},
                          {"requires_mitre_frame", "requires mitre frame"},
                          {"is_grooved", "contains grooves"},
                          {"is_deep", "deep profile"},
                          {"is_mini", "mini profile"}};

    juce::Image load_picture(const juce::File& file)
    {
        return juce::ImageFileFormat::loadFrom(file);
    }

    // The reserve is a starting capacity and no limit, since the stream enlarges the block when
    // the PNG needs more.
    juce::MemoryBlock png_bytes(const juce::Image& picture, std::size_t reserve)
    {
        juce::MemoryBlock block;
        block.ensureSize(reserve);
        juce::MemoryOutputStream out(block, false);
        juce::PNGImageFormat().writeImageToStream(picture, out);
        out.flush();
        // The block has to end at the last byte written: its full length is hashed by md5_text and
        // stored by save, so spare capacity would alter both.
        block.setSize(out.getDataSize());
        return block;
    }
}

// Runs a modal dialog and returns when the user is done. An empty juce::File stands for
// cancelling, which choose_picture tests for, so a replacement has to return the same.
std::function<juce::File(const juce::String&)> KVAdmin::AdminEditImages::pick_file = [](const juce::String& title) {
    juce::FileChooser chooser(title, juce::File::getSpecialLocation(juce::File::userDesktopDirectory), "*.png");
    return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
};

// A size of 0 means that the side is not checked. For an unknown type both outputs keep the values
// the caller gave them.
bool KVAdmin::required_picture_size(const std::string& type, int& width, int& height)
{
    if (type == "frame")
        width = 314, height = 150;
    else if (type == "panel")
        width = 400, height = 150;
    else if (type == "outside")
        width = 0, height = 0;
    else
        return false;
    return true;
}

std::string KVAdmin::md5_text(const juce::MemoryBlock& bytes)
{
    return juce::MD5(bytes).toHexString().toLowerCase().toStdString();
}

KVAdmin::EncodedPicture KVAdmin::encode_profile_picture(const juce::Image& picture, bool outside, std::size_t reserve)
{
    EncodedPicture out;
    out.image = png_bytes(picture, reserve);
    out.md5_image = md5_text(out.image);
    // A 314 x 150 frame gives 36.0 / 150 = 0.24, so its thumbnail is 75 x 36 (75.36 with the
    // fraction cut off); a 400 x 150 panel gives 96 x 36. An outside picture of 640 x 480 becomes
    // 320 x 240. The 36.0 matters: an integer division would yield 0 for pictures higher than 36
    // pixels.
    const double scale = outside ? 0.5 : 36.0 / picture.getHeight();
    const auto thumb = picture.rescaled(static_cast<int>(scale * picture.getWidth()),
                                        static_cast<int>(scale * picture.getHeight()),
                                        juce::Graphics::highResamplingQuality);
    out.thumb = png_bytes(thumb, reserve);
    out.md5_thumb = md5_text(out.thumb);
    return out;
}

// The tab

KVAdmin::AdminTabImages::AdminTabImages() : AdminTabBase("images")
{
    // These headings stand in the same order as the sixteen columns selected in reload; a change
    // to one needs the same change in the other. The last one, "Filename", shows md5_image.
    add_columns({{"ID", 10},
                 {"Type", 50},
                 {"Name", 50},
                 {"Upcharge Per Sq Ft", 50},
                 {"Restrict R+S (mm)", 50},
                 {"Flat Panel", 50},
                 {"Solid Panel", 50},
                 {"Raised Panel", 50},
                 {"Mitre Frame", 50},
                 {"Allow Multiple Panels", 50},
                 {"Require Mitre Frame", 50},
                 {"Grooved", 50},
                 {"Deep", 50},
                 {"Mini", 50},
                 {"Related Mini ID", 50},
                 {"Filename", 50}});
    set_delete({DeleteKind::guarded, DeleteRule::first_row, "profiles", "profile image",
                "(Is this profile still referenced by an order in the database?)", "",
                "KVAdmin::AdminTabImages::delete_id"});
    show_extra_button("Open profile images", true);
}

void KVAdmin::AdminTabImages::reload()
{
    // Static, so the count outlives this call and is shared by all tabs of this class. It goes to
    // reload_rotating with the three sort orders.
    static int counter = 0;
    // The flags are turned into words by the query itself. A NULL flag takes the ELSE branch, so
    // it looks the same as false in the list: blank, or 'single' for allow_multiple_panels.
    reload_rotating(
        "SELECT id, type, name, upcharge_per_sq_ft, restrict_rails_and_stiles, CASE WHEN is_flat_panel         THEN "
        "'FLAT'        ELSE ''       END AS is_flat_panel, CASE WHEN is_solid_panel        THEN 'SOLID'       ELSE ''  "
        "     END AS is_solid_panel, CASE WHEN is_raised_panel       THEN 'RAISED'      ELSE ''       END AS "
        "is_raised_panel, CASE WHEN is_mitre_frame        THEN 'MITRE'       ELSE ''       END AS is_mitre_frame, CASE "
        "WHEN allow_multiple_panels THEN 'MULTI-PANEL' ELSE 'single' END AS allow_multiple_panels, CASE WHEN "
        "requires_mitre_frame  THEN 'REQ. MITRE'  ELSE ''       END AS requires_mitre_frame, CASE WHEN is_grooved      "
        "      THEN 'GROOVED'     ELSE ''       END AS is_grooved, CASE WHEN is_deep               THEN 'DEEP'        "
        "ELSE ''       END AS is_deep, CASE WHEN is_mini               THEN 'MINI'        ELSE ''       END AS is_mini, "
        "related_mini_id, md5_image FROM kelvane.profiles",
        {{"name, type", "name"}, {"type, name", "type"}, {"upcharge_per_sq_ft DESC, name", "upcharge"}}, counter);
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabImages::create_editor(int row, std::uint64_t db_id)
{
    return std::make_unique<AdminEditImages>(row, db_id);
}

void KVAdmin::AdminTabImages::extra_button_clicked()
{
    // Looked up on the first click and kept until the program ends.
    static const std::string folder = KV::get_image_cache_folder();
    KV::open_with_desktop(folder);
}

// The editor

KVAdmin::AdminEditImages::AdminEditImages(int, std::uint64_t db_id)
{
    std::vector<FormRow> rows = {{"A", "id", "B", FieldKind::id_label},
                                 {"C", "type", "D", FieldKind::text},
                                 {"E", "name", "F", FieldKind::text},
                                 {"G", "upcharge / sq ft", "H", FieldKind::text},
                                 {"I", "restrict r+s (mm)", "J", FieldKind::text}};
    // A flag's row has no caption text and a plain label as its field; that label is the slot
    // which the toggle is given below.
    for (const auto& f : profile_flags)
        rows.push_back({std::string(f.column) + "_caption", "", std::string(f.column) + "_slot", FieldKind::plain_label});
    rows.push_back({"K", "related mini id", "L", FieldKind::text});
    rows.push_back({"M", "filename", "N", FieldKind::text});
    build_form({FormStyle::anchored, 150}, rows);
    // Has to follow build_form, which creates the slots named here.
    for (const auto& f : profile_flags)
        toggles.add(*this, std::string(f.column) + "_slot", f.column, f.caption);
    setSize(450, 450);
    // The second argument also passes on clicks on components inside the field; without it a click
    // on an inner part would not reach mouseUp.
    if (auto* field = find("N"))
        field->addMouseListener(this, true);

    load_row("SELECT * FROM kelvane.profiles WHERE id=", db_id,
             {{"B", "id"},
              {"D", "type"},
              {"F", "name"},
              {"H", "upcharge_per_sq_ft"},
              {"J", "restrict_rails_and_stiles"},
              {"L", "related_mini_id"},
              {"N", "md5_image"}});
    if (db_id == 0)
        return;
    // The row is read a second time because load_row above was given the text fields only, and the
    // toggles need the boolean columns. A new profile has no row and has returned by now.
    const auto result = admin_database().exec1("SELECT * FROM kelvane.profiles WHERE id=" + KV::id_or_null(db_id), "");
    const auto row = result[0];
    for (const auto& f : profile_flags)
        toggles.set(f.column, read_bool(row[f.column]));
}

KVAdmin::AdminEditImages::~AdminEditImages()
{
    // The field holds a plain pointer to this editor as its listener, so it is withdrawn while
    // both still exist.
    if (auto* field = find("N"))
        field->removeMouseListener(this);
}

void KVAdmin::AdminEditImages::mouseUp(const juce::MouseEvent& event)
{
    // Clicks on the background arrive as the editor's own events, those on the field through the
    // listener. The field may report one of its inner components as the source, hence the
    // isParentOf test, which runs after the null check.
    if (event.eventComponent == this || event.eventComponent == find("N")
        || (find("N") != nullptr && find("N")->isParentOf(event.eventComponent)))
        choose_picture();
}

void KVAdmin::AdminEditImages::choose_picture()
{
    // Taken from the form as it stands, saved or not, so on a new profile the type has to be typed
    // in before a picture can be chosen.
    const auto type = text("D");
    int width = 0;
    int height = 0;
    if (!required_picture_size(type, width, height))
    {
        KV::show_message_box(KV::BoxIcon::warning, "Invalid Type!",
                             "The image type \"" + juce::String::fromUTF8(type.c_str())
                                 + "\" is unknown.\r\n\r\nType must be 'frame', 'panel', or 'outside'.",
                             this);
        return;
    }
    const auto file = pick_file("Select " + juce::String(width) + " x " + juce::String(height) + " Profile Image");
    // Cancelling leaves an earlier choice, with its path in N, as it was.
    if (file == juce::File())
        return;
    take_picture(file);
}

bool KVAdmin::AdminEditImages::take_picture(const juce::File& file)
{
    const auto type = text("D");
    int width = 0;
    int height = 0;
    required_picture_size(type, width, height);
    const auto picture = load_picture(file);
    // A 300 x 150 picture is refused for a frame because 314 differs from 300. For an outside
    // profile both sizes are 0, so this test passes and the check of the picture rests with save.
    if ((width != 0 && width != picture.getWidth()) || (height != 0 && height != picture.getHeight()))
    {
        KV::show_message_box(KV::BoxIcon::warning, "Invalid Image!",
                             "The image must be " + juce::String(width) + " x " + juce::String(height)
                                 + " to be a valid " + juce::String::fromUTF8(type.c_str()) + " image.",
                             this);
        return false;
    }
    // Set after the size check, so a refused file changes neither this nor the path in N. From
    // here on save reads N as a path.
    chosen = true;
    set_text("N", file.getFullPathName().toStdString());
    return true;
}

void KVAdmin::AdminEditImages::save(std::uint64_t db_id)
{
    // An existing profile may be saved without a new picture; its picture columns are then left
    // out of the values below.
    if (db_id == 0 && !chosen)
    {
        KV::show_message_box(KV::BoxIcon::warning, "Invalid Image!",
                             "A new image cannot be created without specifying an image file to use.", this);
        return;
    }
    // The file may have changed since it was chosen: a picture that no longer decodes, or has no
    // height to scale the thumbnail by, is refused before anything is written.
    juce::Image picture;
    std::size_t reserve = 0;
    if (chosen)
    {
        const juce::File file(juce::String::fromUTF8(text("N").c_str()));
        picture = load_picture(file);
        // The size of the source file is a first estimate for the PNG: a file of 10,000 bytes
        // reserves 10,200, for the picture and again for the thumbnail. The jmax keeps a negative
        // size from turning into a huge unsigned number.
        reserve = static_cast<std::size_t>(juce::jmax<juce::int64>(0, file.getSize())) + 200;
        if (!picture.isValid() || picture.getHeight() <= 0 || picture.getWidth() <= 0)
        {
            KV::show_message_box(KV::BoxIcon::warning, "Invalid Image!",
                                 "The image file \"" + file.getFullPathName() + "\" cannot be read as a picture.",
                                 this);
            return;
        }
    }

    // Opened after the picture has been checked, so a refusal above returns without having begun a
    // transaction. The profile and its change record are committed together at the end.
    KV::DBT t(admin_database(), "save image");
    const Escape esc = [&t](const std::string& s) { return t.esc(s); };
    const auto type = quoted(esc, text("D"));
    // The type must be quoted before this line, as it is spliced into the condition as an SQL
    // literal, such as type='frame'.
    const auto name = picked_name(t, "F", "profiles", db_id, "type=" + type);
    const auto upcharge = amount("H", span::cost);
    const auto restriction = lengths_mm_or_null("J", span::size_mm);
    const auto mini = id_of("L", true);
    ColumnValues values = {{"name", name, "F"},
                           {"type", type, "D"},
                           {"upcharge_per_sq_ft", upcharge, "H"},
                           {"restrict_rails_and_stiles", restriction, "J"}};
    for (const auto& f : profile_flags)
        values.push_back({f.column, bool_text(toggles.get(f.column), BoolSpelling::bare_lower), f.column});
    values.push_back({"related_mini_id", mini, "L"});
    if (chosen)
    {
        // By now type carries its SQL quotes, so the comparison has to include them.
        const auto encoded = encode_profile_picture(picture, type == "'outside'", reserve);
        auto& db = admin_database();
        const auto bytea = [&db](const juce::MemoryBlock& b) {
            return "'" + db.esc_raw(static_cast<const unsigned char*>(b.getData()), b.getSize()) + "'";
        };
        // Picture, thumbnail and both digests are added together or not at all, so no digest is
        // written without the bytes it was made from. The digests need no escaping, being
        // hexadecimal digits.
        values.push_back({"image", bytea(encoded.image)});
        values.push_back({"thumb_36", bytea(encoded.thumb)});
        values.push_back({"md5_image", "'" + encoded.md5_image + "'"});
        values.push_back({"md5_thumb_36", "'" + encoded.md5_thumb + "'"});
    }
    store_row(t, "profiles", values, db_id, ",");
    record_admin_change(t, "save profile " + name);
    t.commit();
}
