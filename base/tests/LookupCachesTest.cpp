/*
 * Loads the lookup tables of a sample database into the KV caches and compares the outcome with
 * what SQL and the picture files say. The load is started either through KV::run_load_window,
 * which brings progress steps, message boxes and a stored step count with it, or directly through
 * db->load_all_lookup_tables. The caches belong to the whole process, while database rows and
 * picture files outlive KV::clear_lookup_caches, so clearing and loading again stands in for a new
 * start of the program. Pointers and references into a cache must be taken anew after such a
 * reload.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <regex>

#include <juce_cryptography/juce_cryptography.h>

#include "CacheDatabaseFixture.h"
#include "KVLoadWnd.h"
#include "KVLazyPicture.h"
#include "KVLookupCaches.h"

using KVTest::CachesDatabaseTest;

namespace
{
    // Returns the first column of the result as text, in the order the statement gives, so a
    // caller that compares lists needs an ORDER BY or a source with a fixed order. A NULL arrives
    // as an empty string.
    std::vector<std::string> column(pqxx::connection& c, const std::string& sql)
    {
        std::vector<std::string> values;
        // The pqxx result owns its data, so the loop does not depend on the temporary transaction
        // staying alive.
        for (const auto& row : pqxx::nontransaction(c).exec(sql))
            values.emplace_back(row[0].c_str());
        return values;
    }

    // exec1 throws unless exactly one row comes back, so the name must be present and unique in
    // the table. The name is quoted as a value; the table name is pasted in as it stands.
    std::uint64_t id_of(CachesDatabaseTest& t, pqxx::connection& c, const std::string& table, const std::string& name)
    {
        pqxx::nontransaction n(c);
        return n.exec1("SELECT id FROM kelvane." + table + " WHERE name=" + n.quote(name))[0].as<std::uint64_t>();
    }

    /// Day of the week (0 Sunday .. 6 Saturday) of a "%Y-%m-%d" text.
    int weekday(const std::string& day)
    {
        // strptime sets just the fields its format names, so the rest must start at zero.
        std::tm tm{};
        ::strptime(day.c_str(), "%Y-%m-%d", &tm);
        // Both conversions work in UTC, so the zone of the machine cannot move the day; noon keeps
        // well clear of either midnight. gmtime_r works out tm_wday from the seconds: "2026-12-12"
        // gives 6.
        tm.tm_hour = 12;
        const std::time_t t = ::timegm(&tm);
        std::tm back{};
        ::gmtime_r(&t, &back);
        return back.tm_wday;
    }

    // Gives the local calendar day of a moment, so the answer depends on the TZ of the process.
    // The fixed-width form sorts as text in date order, which the comparisons of days below rely
    // on.
    std::string day_text(std::time_t t)
    {
        std::tm tm{};
        ::localtime_r(&t, &tm);
        // A day such as "2026-12-19" takes ten characters and the closing zero, 11 bytes in all.
        char text[16] = {};
        std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
        return text;
    }

    // Gives the digest as 32 hexadecimal digits, the form in which the sample rows name their
    // picture files.
    std::string md5_of(const juce::MemoryBlock& bytes)
    {
        return juce::MD5(bytes).toHexString().toStdString();
    }

    /// Every file below `folder`, as paths relative to it.
    std::vector<std::string> files_below(const juce::File& folder)
    {
        std::vector<std::string> names;
        // The search goes into subfolders, so a file in one of them is listed with a slash in its
        // name and cannot match digest_name.
        for (const auto& f : folder.findChildFiles(juce::File::findFiles, true, "*"))
            names.push_back(f.getRelativePathFrom(folder).toStdString());
        return names;
    }

    // Used with regex_match, which must cover the whole text: an extension, a slash or a 33rd
    // digit makes a name fail. Digits of either case pass.
    const std::regex digest_name("[0-9a-fA-F]{32}");
}

// One whole start: the load window's worker reads every section from the sample data; each cache is
// checked against the database, and the stored step count follows the real one.
TEST_F(CachesDatabaseTest, LoadWindowFillsEveryCacheFromTheSampleData)
{
    auto& c = direct();
    // A closed day on the first Saturday that the weekend search reaches keeps its own description.
    std::time_t saturday = std::time(nullptr) - 518400;
    while (weekday(day_text(saturday)) != 6)
        saturday += 86400;
    const std::string stocktaking = day_text(saturday);
    run("INSERT INTO kelvane.schedule_days (day_off, description) VALUES ('" + stocktaking + "', 'Stocktaking')");
    // xmin is the PostgreSQL system column with the transaction that wrote this version of the
    // row. It changes with an UPDATE even when the values stay the same, so it shows whether the
    // load wrote the row at all.
    const auto xmin_before = value("SELECT xmin FROM kelvane.default_values");

    ASSERT_TRUE(KV::run_load_window());
    EXPECT_TRUE(boxes->requests().empty());
    // The global pointer must be null again once the window has gone, or later progress calls
    // would reach a dead object.
    EXPECT_EQ(KV::load_wnd, nullptr);

    // Sizes of every table-backed cache.
    const struct
    {
        const char* what;
        std::size_t size;
        // The counts follow how a cache is keyed. The name lists of misc categories and items hold
        // a repeated name once, hence DISTINCT; COUNT(door_msf) and COUNT(solid_msf) skip NULLs,
        // because a NULL makes no entry in those maps.
        const char* count_sql;
    } sizes[] = {
        {"profiles", KV::profiles.size(), "SELECT COUNT(*) FROM kelvane.profiles"},
        {"wood_types", KV::wood_types.size(), "SELECT COUNT(*) FROM kelvane.wood_types"},
        {"finish_types", KV::finish_types.size(), "SELECT COUNT(*) FROM kelvane.finish_types"},
        {"finish_details", KV::finish_details.size(), "SELECT COUNT(*) FROM kelvane.finish_details"},
        {"html_text", KV::html_text.size(), "SELECT COUNT(*) FROM kelvane.html_text"},
        {"customers", KV::customers.size(), "SELECT COUNT(*) FROM kelvane.customers"},
        {"credit_terms", KV::credit_terms.size(), "SELECT COUNT(*) FROM kelvane.credit_terms"},
        {"shipping_types", KV::shipping_types.size(), "SELECT COUNT(*) FROM kelvane.shipping_types"},
        {"misc_categories", KV::misc_categories.size(), "SELECT COUNT(*) FROM kelvane.misc_categories"},
        {"misc_category_names", KV::misc_category_names.size(), "SELECT COUNT(DISTINCT name) FROM kelvane.misc_categories"},
        {"misc_items", KV::misc_items.size(), "SELECT COUNT(*) FROM kelvane.misc_items"},
        {"misc_item_names", KV::misc_item_names.size(), "SELECT COUNT(DISTINCT name) FROM kelvane.misc_items"},
        {"shifts", KV::shifts.size(), "SELECT COUNT(*) FROM kelvane.shifts"},
        {"door_shapes", KV::door_shapes.size(), "SELECT COUNT(*) FROM kelvane.door_shapes"},
        {"drawer_shapes", KV::drawer_shapes.size(), "SELECT COUNT(*) FROM kelvane.drawer_shapes"},
        {"moulding_names", KV::moulding_names.size(), "SELECT COUNT(*) FROM kelvane.moulding"},
        {"mouldings", KV::mouldings.size(), "SELECT COUNT(*) FROM kelvane.moulding"},
        {"wood_costs", KV::wood_costs.size(), "SELECT COUNT(*) FROM kelvane.wood_costs"},
        {"named_costs", KV::named_costs.size(), "SELECT COUNT(*) FROM kelvane.named_costs"},
        {"named_values", KV::named_values.size(), "SELECT COUNT(*) FROM kelvane.numbers"},
        {"finish_type_costs", KV::finish_type_costs.size(), "SELECT COUNT(*) FROM kelvane.finish_types_costs"},
        {"finish_detail_costs", KV::finish_detail_costs.size(), "SELECT COUNT(*) FROM kelvane.finish_details_costs"},
        {"employees", KV::employees.size(), "SELECT COUNT(*) FROM kelvane.employees"},
        {"door_msf", KV::door_msf.size(), "SELECT COUNT(door_msf) FROM kelvane.minimum_square_footage"},
        {"solid_msf", KV::solid_msf.size(), "SELECT COUNT(solid_msf) FROM kelvane.minimum_square_footage"},
    };
    for (const auto& s : sizes)
    {
        // An empty table and a cache that was not filled would agree at 0, so the size is required
        // to be above zero first.
        EXPECT_GT(s.size, 0u) << s.what;
        EXPECT_EQ(std::to_string(s.size), value(s.count_sql)) << s.what;
    }

    // Enum lists in their declared order, and the sorted name lists.
    const struct
    {
        const char* name;
        // A reference, not a copy: the same lists are summed again further down for the step
        // count.
        const std::vector<std::string>& list;
    } enums[] = {{"history_event_type", KV::history_event_types}, {"status_type", KV::status_types},
                 {"solid_type", KV::solid_types},                 {"plywood_type", KV::plywood_types},
                 {"tape_type", KV::tape_types},                   {"spray_type", KV::spray_types},
                 {"notch_type", KV::notch_types},                 {"butcher_block_type", KV::butcher_block_types}};
    // ENUM_RANGE of a NULL of the type yields its values in declared order and UNNEST makes one
    // row of each, so both content and order are compared.
    for (const auto& e : enums)
        EXPECT_EQ(e.list, column(c, std::string("SELECT UNNEST(ENUM_RANGE(NULL::kelvane.") + e.name + "))")) << e.name;
    // Ends the test here if the list is too short, before it is indexed.
    ASSERT_GE(KV::status_types.size(), 3u);
    EXPECT_EQ(KV::status_types[0], "quote");
    EXPECT_EQ(KV::history_event_types[0], "running");
    EXPECT_EQ(KV::credit_terms, column(c, "SELECT name FROM kelvane.credit_terms ORDER BY name"));
    EXPECT_EQ(KV::shipping_types, (std::vector<std::string>{"Courier", "Freight", "Local delivery", "Pick up"}));
    // The shape lists are not in alphabetical order, unlike the shipping types above, so a load
    // that sorted them by name would fail here.
    EXPECT_EQ(KV::door_shape_list,
              (std::vector<std::string>{"Square", "Arch", "Cathedral Arch", "Solid", "Mitred Solid"}));
    EXPECT_EQ(KV::drawer_shape_list,
              (std::vector<std::string>{"Flat Panel", "Raised Panel", "Solid Flat Panel", "Solid", "Three Piece"}));

    // A few known rows.
    const auto birchwood = id_of(*this, c, "customers", "Birchwood Kitchens Ltd.");
    const auto northgate = id_of(*this, c, "customers", "Northgate Renovations");
    // This cache is looked up with a 32-bit id, hence the cast from the 64-bit one. at() throws
    // for a missing customer, where operator[] would quietly add an empty record.
    const auto& customer = KV::customers.at(static_cast<std::uint32_t>(birchwood));
    EXPECT_EQ(customer.name, "Birchwood Kitchens Ltd.");
    EXPECT_EQ(customer.shipping_type_name, "Local delivery");
    EXPECT_EQ(customer.credit_terms_name, "Net 30");
    EXPECT_DOUBLE_EQ(customer.discount, 0.05);
    EXPECT_EQ(customer.adjustment_5_8_plywood_stain, Vtl::Money("$0.25"));
    EXPECT_EQ(customer.highrise_id, 0u);
    EXPECT_EQ(KV::customers.at(static_cast<std::uint32_t>(id_of(*this, c, "customers", "Prairie Cabinet Works")))
                  .customer_comment,
              "");

    const auto& defaults = KV::default_values;
    EXPECT_EQ(defaults.default_ids.customers_id, id_of(*this, c, "customers", "Cash Sale"));
    EXPECT_EQ(defaults.default_ids.wood_types_id, id_of(*this, c, "wood_types", "Eastern Maple"));
    // A default that is NULL in the row reads as id 0, meaning that there is none.
    EXPECT_EQ(defaults.default_ids.finish_details_id, 0u);
    EXPECT_EQ(defaults.default_ids.misc_items_id, id_of(*this, c, "misc_items", "Soft-close hinge"));
    // The table holds taxes as percentages and the record holds fractions, so a stored 7 is read
    // as 0.07.
    EXPECT_DOUBLE_EQ(defaults.pst, 0.07);
    EXPECT_EQ(defaults.hst_number, "");
    EXPECT_EQ(defaults.pst_number, "PST 1234-567");

    const auto red_oak = id_of(*this, c, "wood_types", "Red Oak");
    // A wood type can have a cost row for a single customer, and the map is keyed by the id of the
    // cost row, so the pair of wood type and customer has to be searched for. The pointer leads
    // into the cache and is good until the cache is cleared.
    const KV::WoodCostRec* own = nullptr;
    for (const auto& [id, cost] : KV::wood_costs)
        if (cost.wood_types_id == red_oak && cost.customers_id == northgate)
            own = &cost;
    ASSERT_NE(own, nullptr);
    EXPECT_DOUBLE_EQ(own->multiplier, 0.95);
    EXPECT_EQ(own->plywood_cost_5_8, Vtl::Money("$4.25"));
    EXPECT_TRUE(own->plywood_cost_1_2.is_zero());

    const auto& honey = KV::finish_types.at(id_of(*this, c, "finish_types", "Honey Stain"));
    // The text of the column becomes a number: 1 for stain, 2 for paint and 0 for everything else,
    // which is where the clear lacquer below ends up.
    EXPECT_EQ(honey.fin_type, 1);
    EXPECT_TRUE(honey.can_be_adjusted);
    EXPECT_EQ(KV::finish_types.at(id_of(*this, c, "finish_types", "Painted White")).fin_type, 2);
    EXPECT_EQ(KV::finish_types.at(id_of(*this, c, "finish_types", "Clear Lacquer")).fin_type, 0);

    // Key 0 is the row for customers without a value of their own. Birchwood has its own figure
    // for doors but none for solids, so it has no key in solid_msf and a lookup there can fall
    // back to key 0.
    EXPECT_DOUBLE_EQ(KV::door_msf.at(0), 1.0);
    EXPECT_DOUBLE_EQ(KV::door_msf.at(birchwood), 0.75);
    EXPECT_EQ(KV::solid_msf.count(birchwood), 0u);
    EXPECT_EQ(KV::named_costs.at("rails and stiles above 3\""), Vtl::Money("$2.50"));
    EXPECT_DOUBLE_EQ(KV::named_values.at("retail sale multiplier"), 1.35);
    EXPECT_FALSE(KV::highrise_settings.enabled);
    EXPECT_EQ(KV::misc_items.at(id_of(*this, c, "misc_items", "Lazy susan 28\"")).assembly_shifts, 1);
    EXPECT_FALSE(KV::misc_items.at(id_of(*this, c, "misc_items", "Rush order surcharge")).show_in_comment_box);
    EXPECT_TRUE(KV::mouldings.at(id_of(*this, c, "moulding", "Rosette Onlay")).onlay);
    EXPECT_EQ(KV::mouldings.at(id_of(*this, c, "moulding", "Rosette Onlay")).cost, Vtl::Money("$6.00"));

    const auto& morning = KV::shifts.begin()->second;
    EXPECT_EQ(morning.description, "Morning");
    // Times are seconds from midnight: 7:00 is 25200, and 11:30 is 39600 + 1800 = 41400.
    EXPECT_EQ(morning.start_time_epoch, 7 * 3600);
    EXPECT_EQ(morning.end_time_epoch, 11 * 3600 + 1800);

    // Closed days under their own description, and 95 to 100 generated weekends from six days ago.
    const auto closed = column(c, "SELECT day_off::DATE || '|' || description FROM kelvane.schedule_days");
    for (const auto& entry : closed)
    {
        // An entry looks like "2026-12-19|Stocktaking": the day fills the first ten characters,
        // the bar stands at index 10 and the description starts at index 11.
        const auto day = entry.substr(0, 10);
        // The at() calls below would throw for a missing day, so the test stops here with the day
        // named.
        ASSERT_EQ(KV::days_off.count(day), 1u) << day;
        EXPECT_EQ(KV::days_off.at(day).description, entry.substr(11)) << day;
        EXPECT_NE(KV::days_off.at(day).id, 0u) << day;
    }
    // The search takes 100 steps of one day or one weekend day, and weekdays before the first
    // weekend use some of them up. A start on a Wednesday loses three and leaves 97 days, a start
    // on a Monday loses five and leaves 95.
    int weekends = 0;
    for (const auto& [day, record] : KV::days_off)
    {
        // Generated weekends carry id 0 and stored closed days a real id, which is how the two are
        // told apart in the one map.
        if (record.id != 0)
            continue;
        ++weekends;
        EXPECT_EQ(record.description, "weekend") << day;
        EXPECT_EQ(record.day_off, day);
        EXPECT_TRUE(weekday(day) == 0 || weekday(day) == 6) << day;
        // Seven days instead of six leave room for midnight passing between the load and this
        // check. Both sides are fixed-width dates, so comparing the texts compares the days.
        EXPECT_GE(day, day_text(std::time(nullptr) - 7 * 86400)) << day;
    }
    EXPECT_GE(weekends + 1, 95);  // the Saturday taken by the closed day
    EXPECT_LE(weekends, 100);
    EXPECT_EQ(KV::days_off.at(stocktaking).description, "Stocktaking");

    // Profiles: flags, restrictions and pictures decoded from the database, cached under their digest.
    const auto& slim = KV::profiles.at(id_of(*this, c, "profiles", "Slim Shaker"));
    EXPECT_EQ(slim.type, KV::ProfileType::frame);
    EXPECT_EQ(slim.restrict_rails_and_stiles, (std::vector<double>{38.1, 44.45}));
    EXPECT_EQ(slim.upcharge_per_sq_ft, Vtl::Money("$0.75"));
    const auto& raised = KV::profiles.at(id_of(*this, c, "profiles", "Raised Panel"));
    EXPECT_TRUE(raised.has_related_mini);
    EXPECT_EQ(raised.related_mini_id, id_of(*this, c, "profiles", "Mini Raised Panel"));
    EXPECT_FALSE(slim.has_related_mini);
    for (const auto& [id, profile] : KV::profiles)
    {
        SCOPED_TRACE(profile.name);
        EXPECT_EQ(profile.image.getWidth(), 128);
        EXPECT_EQ(profile.thumb_36.getWidth(), 36);
        const juce::File file(profile.image_path);
        ASSERT_TRUE(file.existsAsFile());
        EXPECT_EQ(file.getParentDirectory(), cache_folder());
        juce::MemoryBlock bytes;
        file.loadFileAsData(bytes);
        // In the sample rows the digest is that of the picture's bytes, so hashing the file and
        // comparing with its name shows that it was written whole and unchanged.
        EXPECT_EQ(md5_of(bytes), file.getFileName().toStdString());
        juce::MemoryOutputStream decoded;
        // image_base64 holds the encoded file, not decoded pixels, so after decoding it must equal
        // the file byte for byte.
        ASSERT_TRUE(juce::Base64::convertFromBase64(decoded, profile.image_base64));
        EXPECT_EQ(decoded.getMemoryBlock(), bytes);
        EXPECT_TRUE(juce::File(profile.thumb_path).existsAsFile());
    }
    const auto cached = files_below(cache_folder());
    // One file for the picture and one for the thumbnail of each profile. The count holds as long
    // as no two sample rows share a digest, since a shared digest means a shared file.
    EXPECT_EQ(cached.size(), 2 * KV::profiles.size());
    for (const auto& name : cached)
        EXPECT_TRUE(std::regex_match(name, digest_name)) << name;

    // Every reported step: one per section, one per row, one per day in the weekend section.
    std::size_t enum_values = 0;
    for (const auto& e : enums)
        enum_values += e.list.size();
    // 34 is the number of sections, so a new section changes it as well as adding its rows. The
    // closed days count twice, in closed.size() and again within days_off.size(), and so does the
    // moulding table, once for its names and once for its records. Minimum square footage is
    // counted by SQL rows, since its maps leave out NULLs and their sizes would not give the
    // number of rows.
    const std::size_t steps = 34 + KV::profiles.size() + KV::wood_types.size() + KV::finish_types.size()
                              + KV::finish_details.size() + enum_values + KV::html_text.size()
                              + KV::customers.size() + KV::credit_terms.size() + KV::shipping_types.size()
                              + KV::misc_categories.size() + KV::misc_items.size() + KV::shifts.size()
                              + closed.size() + KV::days_off.size() + KV::door_shapes.size()
                              + KV::drawer_shapes.size() + KV::moulding_names.size() + KV::wood_costs.size()
                              + std::stoul(value("SELECT COUNT(*) FROM kelvane.minimum_square_footage"))
                              + KV::named_costs.size() + KV::named_values.size() + KV::mouldings.size()
                              + KV::finish_type_costs.size() + KV::finish_detail_costs.size()
                              + KV::employees.size();
    EXPECT_EQ(value("SELECT number_of_items_to_load_from_database FROM kelvane.default_values"),
              std::to_string(steps));
    // A changed xmin shows that the stored count differed from the real one and was rewritten.
    EXPECT_NE(value("SELECT xmin FROM kelvane.default_values"), xmin_before);

    // The next start counts the same steps and so writes nothing.
    const auto xmin_after = value("SELECT xmin FROM kelvane.default_values");
    // The stored count survives this clearing, so the second load starts with the right total. An
    // equal xmin afterwards rules out even an UPDATE that sets the same number.
    KV::clear_lookup_caches();
    ASSERT_TRUE(KV::run_load_window());
    EXPECT_EQ(value("SELECT xmin FROM kelvane.default_values"), xmin_after);
}

// A picture whose file is cached is never fetched again; a changed digest names a new file and the
// old one stays.
TEST_F(CachesDatabaseTest, PicturesComeFromTheirCacheFileOnceWritten)
{
    // A subselect in parentheses, to be pasted behind "id=" in the updates below.
    const std::string shaker = "(SELECT id FROM kelvane.profiles WHERE name='Shaker')";
    db->load_all_lookup_tables();
    const auto id = std::stoull(value("SELECT id FROM kelvane.profiles WHERE name='Shaker'"));
    // A copy of the path, since the record it comes from goes away with the next clearing.
    const auto old_file = KV::profiles.at(id).image_path;
    ASSERT_TRUE(juce::File(old_file).existsAsFile());

    // The database now holds another picture under the same digest: the cache file wins.
    run("UPDATE kelvane.profiles SET image=thumb_36 WHERE id=" + shaker);
    KV::clear_lookup_caches();
    db->load_all_lookup_tables();
    EXPECT_EQ(KV::profiles.at(id).image.getWidth(), 128);

    // A new digest: fetched from the database and written under its name.
    const std::string digest = "0123456789abcdef0123456789abcdef";
    run("UPDATE kelvane.profiles SET md5_image='" + digest + "' WHERE id=" + shaker);
    KV::clear_lookup_caches();
    db->load_all_lookup_tables();
    const auto& profile = KV::profiles.at(id);
    // The width of 36 is that of the thumbnail stored above, so this time the picture did come
    // from the database.
    EXPECT_EQ(profile.image.getWidth(), 36);
    EXPECT_EQ(profile.image_path, cache_folder().getChildFile(digest).getFullPathName().toStdString());
    EXPECT_TRUE(cache_folder().getChildFile(digest).existsAsFile());
    EXPECT_TRUE(juce::File(old_file).existsAsFile());
}

// The load leaves the pictures to be decoded on first use; then every caller, through any copy of the
// record, sees the picture the framework decodes from the cache file, and the cache files are those the
// eager load wrote.
TEST_F(CachesDatabaseTest, PicturesAreDecodedOnFirstUseAsFromTheirFile)
{
    db->load_all_lookup_tables();
    // With no profiles the loop would check nothing and the test would still pass.
    ASSERT_FALSE(KV::profiles.empty());
    for (const auto& [id, profile] : KV::profiles)
    {
        SCOPED_TRACE(profile.name);
        // This has to be asked before anything reads the pictures, because the first use decodes
        // them and ends the waiting state for good.
        EXPECT_TRUE(KV::is_waiting_to_be_decoded(profile.image));
        EXPECT_TRUE(KV::is_waiting_to_be_decoded(profile.thumb_36));
        // The copy is made while both pictures are still undecoded. Everything below reads through
        // it, so the checks after the inner loop can tell whether the cached record got the
        // decoded picture too.
        const KV::ProfileRec copy = profile;
        for (const auto& [picture, path] : {std::pair{&copy.image, profile.image_path}, {&copy.thumb_36, profile.thumb_path}})
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE(juce::File(path).loadFileAsData(bytes));
            // The yardstick: the same file bytes, decoded at once and apart from the cached
            // record.
            const auto eager = KV::decode_picture_now(bytes);
            ASSERT_TRUE(eager.isValid());
            // Equal sizes are asserted first, so that the loops over the pixels stay within both
            // pictures.
            ASSERT_EQ(picture->getWidth(), eager.getWidth());
            ASSERT_EQ(picture->getHeight(), eager.getHeight());
            EXPECT_EQ(picture->getFormat(), eager.getFormat());
            // Differences are counted and judged once, so a wrong picture gives one failure
            // instead of one for every pixel.
            int differing = 0;
            for (int y = 0; y < eager.getHeight(); ++y)
                for (int x = 0; x < eager.getWidth(); ++x)
                    differing += picture->getPixelAt(x, y) != eager.getPixelAt(x, y) ? 1 : 0;
            EXPECT_EQ(differing, 0) << path;
        }
        // Decoded once, through the copy, for the record in the cache as well.
        EXPECT_FALSE(KV::is_waiting_to_be_decoded(profile.image));
        // juce::Image compares by shared pixel data and not pixel by pixel, so equality means that
        // both records hold the very same picture.
        EXPECT_TRUE(copy.image == profile.image);
    }
}

// Two profiles naming the same cache files (a copied row) both get the cached pictures, read once for
// both: the cache file still wins over the database.
TEST_F(CachesDatabaseTest, ProfilesSharingAPictureBothReadItsCacheFile)
{
    db->load_all_lookup_tables();
    // The row is copied with its digests, but thumb_36 and image change places in the SELECT. The
    // copy's image column thus holds the 36-pixel picture, and the width tells whether file or
    // column was used.
    run("INSERT INTO kelvane.profiles (type, name, is_flat_panel, is_solid_panel, is_raised_panel, is_mitre_frame, "
        "is_deep, is_mini, allow_multiple_panels, requires_mitre_frame, is_grooved, image, thumb_36, md5_image, "
        "md5_thumb_36) SELECT type, 'Shaker Copy', is_flat_panel, is_solid_panel, is_raised_panel, is_mitre_frame, "
        "is_deep, is_mini, allow_multiple_panels, requires_mitre_frame, is_grooved, thumb_36, image, md5_image, "
        "md5_thumb_36 FROM kelvane.profiles WHERE name='Shaker'");
    KV::clear_lookup_caches();
    db->load_all_lookup_tables();
    const auto& shaker = KV::profiles.at(std::stoull(value("SELECT id FROM kelvane.profiles WHERE name='Shaker'")));
    const auto& copy = KV::profiles.at(std::stoull(value("SELECT id FROM kelvane.profiles WHERE name='Shaker Copy'")));
    EXPECT_EQ(copy.image_path, shaker.image_path);
    EXPECT_EQ(copy.image_base64, shaker.image_base64);
    EXPECT_EQ(copy.image.getWidth(), 128); // from the file, not the swapped database columns
    EXPECT_EQ(copy.thumb_36.getWidth(), 36);
    EXPECT_FALSE(copy.image == shaker.image); // each record its own picture, alike pixel for pixel
    EXPECT_EQ(copy.image.getPixelAt(64, 64), shaker.image.getPixelAt(64, 64));
}

// Only a digest of exactly 32 hexadecimal digits names a cache file. Anything else is read from the
// database at every start and written nowhere, so no stored text can place a file outside the cache.
TEST_F(CachesDatabaseTest, ADigestThatIsNoMd5NeverBecomesAFileName)
{
    const struct
    {
        const char* name;
        const char* digest;  // SQL literals, of the picture and of the thumbnail
        const char* thumb_digest;
        // Whether both digests are fit to be file names, and so whether the record should end up
        // with paths.
        bool cached;
    } cases[] = {
        {"no digest", "NULL", "NULL", false},
        {"empty digest", "''", "''", false},
        {"parent path", "'../../escaped-picture'", "'../../escaped-thumb'", false},
        {"absolute path", "'/tmp/kvcaches-escaped-picture'", "'/tmp/kvcaches-escaped-thumb'", false},
        {"32 characters with a slash", "'0123456789abcdef0123456789abcd/e'", "'0123456789abcdef0123456789abcd/f'", false},
        {"one letter past f", "'0123456789abcdef0123456789abcdeg'", "'0123456789abcdef0123456789abcdeh'", false},
        {"33 digits", "'0123456789abcdef0123456789abcdef0'", "'0123456789abcdef0123456789abcdef1'", false},
        {"capital digits", "'0123456789ABCDEF0123456789ABCDEF'", "'FEDCBA9876543210FEDCBA9876543210'", true},
    };
    // The digests already are SQL literals with their own quotes, so they are joined in bare and
    // NULL stays a real NULL. The pictures come from an existing profile, which leaves the digests
    // as the one thing that varies.
    for (const auto& k : cases)
        run(std::string("INSERT INTO kelvane.profiles (type, name, image, thumb_36, md5_image, md5_thumb_36) "
                        "SELECT 'outside', '")
            + k.name + "', image, thumb_36, " + k.digest + ", " + k.thumb_digest
            + " FROM kelvane.profiles WHERE name='Square Edge'");

    // Two starts, because the first one may write files and the second finds them. A digest that
    // is not accepted must give the same result both times, from the database.
    for (int start = 0; start < 2; ++start)
    {
        KV::clear_lookup_caches();
        db->load_all_lookup_tables();
        for (const auto& k : cases)
        {
            SCOPED_TRACE(std::string(k.name) + ", start " + std::to_string(start + 1));
            const KV::ProfileRec* found = nullptr;
            // The ids were given out by the database on insert, so the record is found by its
            // name.
            for (const auto& [id, p] : KV::profiles)
                if (p.name == k.name)
                    found = &p;
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->image.getWidth(), 128);
            EXPECT_EQ(found->thumb_36.getWidth(), 36);
            // The encoded picture must be there even when no file backs it.
            EXPECT_FALSE(found->image_base64.empty());
            // The path is empty exactly when the digest was refused, which is how other code can
            // see that there is no file.
            EXPECT_EQ(found->image_path.empty(), !k.cached);
            EXPECT_EQ(found->thumb_path.empty(), !k.cached);
        }
    }

    for (const auto& name : files_below(cache_folder()))
        EXPECT_TRUE(std::regex_match(name, digest_name)) << name;
    // Seen from the cache folder, "../../escaped-picture" lands two levels up, so the search
    // starts there. The two checks below cover the absolute paths, which would land in /tmp.
    for (const auto& name : files_below(cache_folder().getParentDirectory().getParentDirectory()))
        EXPECT_EQ(name.find("escaped"), std::string::npos) << name;
    EXPECT_FALSE(juce::File("/tmp/kvcaches-escaped-picture").exists());
    EXPECT_FALSE(juce::File("/tmp/kvcaches-escaped-thumb").exists());
}

// A section that fails stops the load there: the failure is shown once, the later caches stay empty,
// the count is not stored, and the user chooses between quitting and going on.
TEST_F(CachesDatabaseTest, AFailingSectionLeavesTheLaterCachesEmptyAndOffersToQuit)
{
    // With the NOT NULL rule gone, a row without a wood type can be stored; reading it into a
    // record then fails in the middle of the section.
    run("ALTER TABLE kelvane.wood_costs ALTER COLUMN wood_types_id DROP NOT NULL;"
        "INSERT INTO kelvane.wood_costs (wood_types_id, multiplier) VALUES (NULL, 1)");
    // The bad row is counted too, hence the minus 1. Rows read before it stay in the cache, so the
    // size expected below also needs the bad row to be read last.
    const int wood_cost_rows = std::stoi(value("SELECT COUNT(*) FROM kelvane.wood_costs")) - 1;

    for (const char* answer : {"Continue", "Quit"})
    {
        SCOPED_TRACE(answer);
        KV::clear_lookup_caches();
        const std::string choice = answer;
        // Picks the button by its label. A box without such a button, like the plain failure
        // report, is answered with its first button.
        KV::ScopedBoxResponder answers([&](const KV::BoxRequest& box) {
            const int index = box.button_index(choice);
            return index >= 0 ? index : 0;
        });

        // Both start at values that the expected outcome must change or leave alone: going on has
        // to turn loaded to false and leave exit_code at -1, while quitting has to set exit_code.
        bool loaded = true;
        int exit_code = -1;
        try
        {
            loaded = KV::run_load_window();
        }
        catch (const KVTest::ExitCalled& e)
        {
            exit_code = e.code;
        }
        if (choice == "Quit")
        {
            EXPECT_EQ(exit_code, 1);
        }
        else
        {
            EXPECT_EQ(exit_code, -1);
            EXPECT_FALSE(loaded);
        }

        const auto asked = answers.requests();
        // First comes the report of the failure, which does not wait for an answer, and then the
        // question that names the section. The size is asserted because both entries are indexed
        // next.
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0].title, "Kelvane problem detected!");
        EXPECT_FALSE(asked[0].waits);
        EXPECT_EQ(asked[1].title, "Incomplete Data");
        EXPECT_TRUE(asked[1].text.contains("\"Wood costs ...\""));
        EXPECT_EQ(asked[1].buttons, juce::StringArray({"Quit", "Continue"}));

        EXPECT_EQ(KV::wood_costs.size(), static_cast<std::size_t>(wood_cost_rows));
        // employees is expected to be empty below, so this rests on profiles, a cache filled
        // before the failing section.
        EXPECT_FALSE(KV::employees.empty() && KV::profiles.empty());
        EXPECT_TRUE(KV::door_msf.empty());
        EXPECT_TRUE(KV::named_costs.empty());
        EXPECT_TRUE(KV::named_values.empty());
        EXPECT_TRUE(KV::mouldings.empty());
        EXPECT_TRUE(KV::finish_type_costs.empty());
        EXPECT_TRUE(KV::employees.empty());
        // The count is still the 0 it had before, since a total from a broken load would mislead
        // the progress of the next start.
        EXPECT_EQ(value("SELECT number_of_items_to_load_from_database FROM kelvane.default_values"), "0");
    }
}

// The progress steps of the window, without its worker.
TEST_F(CachesDatabaseTest, ProgressStepsCountAndNeverPassTheEnd)
{
    {
        // The inner block ends the window's life before the last check, which expects the global
        // pointer to be null again.
        KV::LoadWnd window;
        EXPECT_EQ(KV::load_wnd, &window);
        // A position of -1 means one step further, while a position of zero or more, like the 40
        // below, is taken as the new count.
        window.update_progress("Wood \"Cherry\"", -1);
        EXPECT_EQ(window.total, 1);  // a stored total of 0 becomes 1
        EXPECT_EQ(window.count, 1);
        window.update_progress("", -1);
        EXPECT_EQ(window.count, 2);
        window.update_progress("Finished loading...", 40);
        EXPECT_EQ(window.count, 40);
        // Setting the count to 40 leaves the total at 1; the total is not raised to match.
        EXPECT_EQ(window.total, 1);
        EXPECT_FALSE(window.failed());
        EXPECT_EQ(window.failed_section(), "");
    }
    EXPECT_EQ(KV::load_wnd, nullptr);
}
