/*
 * Exercises the popup-menu pickers (labels for customers, finish types, misc items, profiles and
 * plain tables, and a picture of a profile) against a sample database. The fixture offers id
 * lookups by name, so the tests never hard-code an id they have not checked first. A test builds a
 * picker on an id, calls show_popup_menu() or keyPressed(), compares the recorded last_menu and
 * last_options with expected text lines, and then plays the user's choice with answer(). After
 * that it looks at the current id, the saved id, the text, the glow and the listener count.
 * Pickers that draw on the shared lookup caches need those loaded after any row the test inserts,
 * which is why some tests call load_all_lookup_tables().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "CacheDatabaseFixture.h"
#include "GuiTestSupport.h"
#include "ImagePopup.h"
#include "KVLookupCaches.h"
#include "KVPictures.h"
#include "LabelCustomer.h"
#include "LabelFinishType.h"
#include "LabelMiscItem.h"
#include "LabelPopup.h"
#include "LabelPopupProfile.h"
#include "PickerTestSupport.h"
#include "VtlException.h"

using KV::test::Answering;
using KV::test::ChangeCount;
using KV::test::describe;
using KV::test::find_item;
using Lines = std::vector<std::string>;

namespace
{
    using KV::test::run_messages;

    // The text colour expected for the current item in the menus with thumbnails; the other items
    // there are expected in black.
    const juce::Colour current_colour = juce::Colours::slateblue.darker(0.4f);

    /// The pickers over the test's own sample database, with the look-and-feel set up.
    class Pickers : public KVTest::CachesDatabaseTest
    {
    protected:
        // gtest calls only the most derived SetUp(), so the base fixture has to be called by hand,
        // and it goes first.
        void SetUp() override
        {
            CachesDatabaseTest::SetUp();
            KV::test::ensure_look_and_feel();
        }

        // The table name is pasted into the SQL as it stands, so pass only literals; the name is
        // quoted, which lets it hold an apostrophe. exec1() throws unless exactly one row comes
        // back, so a missing or a duplicated name ends the test here rather than giving a wrong
        // id.
        std::uint64_t id_of(const std::string& table, const std::string& name)
        {
            // libpqxx allows one open transaction object per connection, so this one must be gone
            // before the next query. Keeping it local to the function sees to that.
            pqxx::nontransaction n(direct());
            return n.exec1("SELECT id FROM kelvane." + table + " WHERE name=" + n.quote(name))[0].as<std::uint64_t>();
        }

        /// "name =id", as describe() writes a menu entry.
        std::string entry(const std::string& table, const std::string& name)
        {
            // For the moulding with id 1 this gives "Applied Bead Onlay =1". Ticks and menu
            // prefixes are added by the caller.
            return name + " =" + std::to_string(id_of(table, name));
        }

        // Counts the message boxes asked for since boxes was last cleared.
        std::size_t box_count() const { return boxes->requests().size(); }
    };
}

TEST_F(Pickers, ShowTheNameOfTheirIdAndRefuseAnIdThatIsNoRowOnce)
{
    using Make = std::function<std::unique_ptr<KV::LabelPopup>()>;
    const auto walnut = id_of("wood_types", "Walnut");
    const auto cove = id_of("moulding", "Cove Moulding");
    const auto honey = id_of("finish_types", "Honey Stain");
    const auto hinge = id_of("misc_items", "Soft-close hinge");
    const auto shaker = id_of("profiles", "Shaker");
    const auto onlay_1 = id_of("moulding", "Applied Bead Onlay");
    ASSERT_EQ(onlay_1, 1u) << "the sample data's first moulding";

    struct Case
    {
        const char* what;
        // A factory rather than a finished picker, so that construction happens inside the loop,
        // under the trace that names the case.
        Make make;
        std::string text;
        std::string tooltip;
    } cases[] = {
        {"no customer", [] { return std::make_unique<KV::LabelCustomer>(0); }, "<none>", "Customer."},
        {"id 1 with no such row", [] { return std::make_unique<KV::LabelPopup>(1, "moulding WHERE onlay=FALSE", true); },
         "<none>", ""},
        {"id 1 that is a row", [] { return std::make_unique<KV::LabelPopup>(1, "moulding WHERE onlay=TRUE", true); },
         "Applied Bead Onlay", ""},
        {"wood type", [&] { return std::make_unique<KV::LabelPopup>(walnut, "wood_types", false); }, "Walnut", ""},
        {"moulding with a condition",
         [&] { return std::make_unique<KV::LabelPopup>(cove, "moulding WHERE onlay=FALSE", true); }, "Cove Moulding", ""},
        {"finish type", [&] { return std::make_unique<KV::LabelFinishType>(honey); }, "Honey Stain", "Finish type."},
        {"misc item", [&] { return std::make_unique<KV::LabelMiscItem>(hinge); }, "Soft-close hinge",
         "Miscellaneous items."},
        {"profile", [&] { return std::make_unique<KV::LabelPopupProfile>(shaker, "frame", true); }, "Shaker", "Profile."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto picker = c.make();
        EXPECT_EQ(picker->getText().toStdString(), c.text);
        EXPECT_EQ(picker->getTooltip().toStdString(), c.tooltip);
        // A new picker has nothing to save: both ids agree, and so there is no glow either.
        EXPECT_EQ(picker->get_current_id(), picker->get_saved_id());
        EXPECT_EQ(picker->getComponentEffect(), nullptr);
        EXPECT_EQ(picker->findColour(juce::Label::outlineColourId), juce::Colours::black);
        EXPECT_EQ(picker->findColour(juce::Label::backgroundColourId), juce::Colours::white.withAlpha(0.5f));
        EXPECT_FALSE(picker->isEditableOnSingleClick());
        EXPECT_FALSE(picker->isEditableOnDoubleClick());
        EXPECT_TRUE(picker->getWantsKeyboardFocus());
    }
    EXPECT_EQ(box_count(), 0u);

    struct Refused
    {
        const char* what;
        Make make;
        // The message quotes the table argument in full, condition included. A profile picker is
        // given only a type such as "panel", yet its message names the table "profiles".
        std::string text;
    } refused[] = {
        {"customer 999", [] { return std::make_unique<KV::LabelCustomer>(999); },
         "Cannot create a label using ID #999 since database table \"customers\" does not contain that ID."},
        {"a moulding the condition leaves out",
         [&] { return std::make_unique<KV::LabelPopup>(cove, "moulding WHERE onlay=TRUE", true); },
         "Cannot create a label using ID #" + std::to_string(cove)
             + " since database table \"moulding WHERE onlay=TRUE\" does not contain that ID."},
        {"a profile id that is no profile",
         [&] { return std::make_unique<KV::LabelPopupProfile>(999, "panel", false); },
         "Cannot create a label using ID #999 since database table \"profiles\" does not contain that ID."},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.what);
        // Empties the list so that the count of one below belongs to this case alone.
        boxes->clear();
        try
        {
            c.make();
            // Reached only if the constructor returns. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "no exception";
        }
        catch (const Vtl::Exception& e)
        {
            EXPECT_EQ(e.text, c.text);
            EXPECT_FALSE(e.needs_reporting);
            // The same function is expected for the derived pickers too, because the id is refused
            // in the constructor of their common base.
            EXPECT_EQ(e.function, "KV::LabelPopup::LabelPopup");
        }
        // Fatal on purpose, since the next line indexes the first request.
        ASSERT_EQ(box_count(), 1u);
        EXPECT_EQ(boxes->requests()[0].title, "Kelvane problem detected!");
    }
}

// The menu of the base picker, a choice, a dismissal, "<none>", the row with id 1, commit and the glows.
TEST_F(Pickers, AChoiceBecomesTheCurrentIdAndGlowsUntilCommitted)
{
    const auto bead = entry("moulding", "Applied Bead Onlay");
    const auto rosette = id_of("moulding", "Rosette Onlay");
    Answering<KV::LabelPopup> onlay(0, "moulding WHERE onlay=TRUE", true);
    ChangeCount heard;
    // heard is declared after onlay and so is destroyed before it; it has to be taken off again at
    // the end or onlay would keep a dangling listener.
    onlay.addListener(&heard);

    onlay.show_popup_menu();
    EXPECT_EQ(describe(onlay.last_menu), (Lines{"<none> =-1 [x]", bead, "Rosette Onlay =" + std::to_string(rosette)}));
    EXPECT_EQ(onlay.last_options.getTargetComponent(), &onlay);
    // 0 leaves the row height to JUCE. Only the menus with thumbnails ask for a height of their
    // own.
    EXPECT_EQ(onlay.last_options.getStandardItemHeight(), 0);

    // A choice moves the current id and tells the listener once, but leaves the saved id at 0. The
    // difference between the two ids is what lights the changed glow.
    onlay.answer(static_cast<int>(rosette));
    EXPECT_EQ(onlay.get_current_id(), rosette);
    EXPECT_EQ(onlay.get_saved_id(), 0u);
    EXPECT_EQ(onlay.getText(), "Rosette Onlay");
    EXPECT_EQ(heard.changes, 1);
    EXPECT_EQ(onlay.getComponentEffect(), &KV::glow_changed);

    onlay.show_popup_menu();
    EXPECT_EQ(describe(onlay.last_menu),
              (Lines{"<none> =-1", bead, "Rosette Onlay =" + std::to_string(rosette) + " [x]"}));
    // 0 is the answer of a dismissed menu: the choice made before stays and the listener hears
    // nothing.
    onlay.answer(0);
    EXPECT_EQ(onlay.get_current_id(), rosette);
    EXPECT_EQ(heard.changes, 1);

    // The focus glow takes precedence over the changed glow. Losing the focus brings the changed
    // glow back, because the current id still differs from the saved one.
    onlay.focusGained(juce::Component::focusChangedDirectly);
    EXPECT_EQ(onlay.getComponentEffect(), &KV::glow_focus);
    onlay.focusLost(juce::Component::focusChangedDirectly);
    EXPECT_EQ(onlay.getComponentEffect(), &KV::glow_changed);

    // Committing copies the current id to the saved one and so puts out the glow. It is no change
    // of value, so the listener count stays at 1, also after a second commit with nothing to save.
    onlay.commit();
    EXPECT_EQ(onlay.get_saved_id(), rosette);
    EXPECT_EQ(onlay.getComponentEffect(), nullptr);
    onlay.commit();
    EXPECT_EQ(heard.changes, 1);

    onlay.show_popup_menu();
    // The item id -1 must not leak out as a row id: it becomes 0. The glow returns because 0
    // differs from the saved rosette.
    onlay.answer(KV::LabelPopup::none_item_id);
    EXPECT_EQ(onlay.get_current_id(), 0u) << "<none> is saved as no row";
    EXPECT_EQ(onlay.getText(), "<none>");
    EXPECT_EQ(onlay.getComponentEffect(), &KV::glow_changed);

    // The first row of a table has the id 1, and choosing it must choose it.
    onlay.show_popup_menu();
    onlay.answer(1);
    EXPECT_EQ(onlay.get_current_id(), 1u);
    EXPECT_EQ(onlay.getText(), "Applied Bead Onlay");

    onlay.set_id(rosette);
    EXPECT_EQ(onlay.getComponentEffect(), nullptr) << "back on the saved id";
    EXPECT_EQ(heard.changes, 4);
    onlay.removeListener(&heard);

    Answering<KV::LabelPopup> wood(id_of("wood_types", "Walnut"), "wood_types", false);
    wood.show_popup_menu();
    EXPECT_EQ(describe(wood.last_menu),
              (Lines{entry("wood_types", "Cherry"), entry("wood_types", "Customer Supplied Wood"),
                     entry("wood_types", "Eastern Maple"), entry("wood_types", "Hickory"), entry("wood_types", "MDF"),
                     entry("wood_types", "Red Oak"), entry("wood_types", "Soft Maple (Paint Grade)"),
                     entry("wood_types", "Walnut") + " [x]", entry("wood_types", "White Oak Rift Cut")}));
}

// keyPressed() returns true when the key is used up, and JUCE offers an unused key to other
// components. The table therefore checks the return value along with whether a menu opened.
TEST_F(Pickers, ReturnSpaceAndCursorDownOpenTheMenuOfAnEnabledPickerOnly)
{
    Answering<KV::LabelPopup> wood(id_of("wood_types", "Walnut"), "wood_types", false);
    juce::Label elsewhere;
    const juce::KeyPress return_key(juce::KeyPress::returnKey), space(juce::KeyPress::spaceKey),
        down(juce::KeyPress::downKey), up(juce::KeyPress::upKey), letter('a');
    struct Case
    {
        const char* what;
        juce::KeyPress key;
        // The component the key was first sent to. A picker must leave alone a key that was meant
        // for another component, even Return.
        juce::Component* origin;
        bool enabled;
        bool opens;
    } cases[] = {
        {"Return", return_key, &wood, true, true},
        {"space", space, &wood, true, true},
        {"cursor down", down, &wood, true, true},
        {"cursor up", up, &wood, true, false},
        {"a letter", letter, &wood, true, false},
        {"Return from another component", return_key, &elsewhere, true, false},
        {"Return on a disabled picker", return_key, &wood, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        wood.setEnabled(c.enabled);
        // opened counts on through all the cases, so each one is judged by the difference.
        const int before = wood.opened;
        EXPECT_EQ(wood.keyPressed(c.key, c.origin), c.opens);
        EXPECT_EQ(wood.opened - before, c.opens ? 1 : 0);
    }

    // A picker on a disabled canvas (a read-only order) is disabled too.
    juce::Component canvas;
    canvas.addAndMakeVisible(wood);
    // The last case left the picker disabled. Switching it on again makes the canvas the only
    // reason for the refusal, as JUCE treats a component as enabled only while its parents are
    // too.
    wood.setEnabled(true);
    canvas.setEnabled(false);
    const int before = wood.opened;
    wood.show_popup_menu();
    EXPECT_EQ(wood.opened, before);
}

// Covers the grouping by initial first, then the "Recent" menu on top of it once there are orders.
TEST_F(Pickers, CustomerMenuHasRecentCustomersThenOneMenuPerInitial)
{
    // The names probe the grouping: a lower-case initial, a digit and an accented letter all go
    // under "*", while 'Aspen Doors' opens "A". The two Zeniths put two customers in one menu.
    run("INSERT INTO kelvane.customers (name) VALUES ('apple Cabinets'), ('7 Oaks Millwork'), ('Aspen Doors'),"
        " ('Ébénisterie Roy'), ('Zenith 1'), ('Zenith 2')");
    const auto c = [&](const std::string& name) { return entry("customers", name); };
    // A line ending in "/" is a submenu and the lines after it are its items. Initials without a
    // customer get no submenu, so "C" is followed by "L".
    const Lines letters = {"*/",
                           "*/" + c("7 Oaks Millwork"),
                           "*/" + c("apple Cabinets"),
                           "*/" + c("Ébénisterie Roy"),
                           "A/",
                           "A/" + c("Aspen Doors"),
                           "B/",
                           "B/" + c("Birchwood Kitchens Ltd."),
                           "C/",
                           "C/" + c("Cash Sale"),
                           "C/" + c("Contractor PST"),
                           "L/",
                           "L/" + c("Lakeside Millwork Co-op"),
                           "N/",
                           "N/" + c("Northgate Renovations"),
                           "P/",
                           "P/" + c("Prairie Cabinet Works"),
                           "Z/",
                           "Z/" + c("Zenith 1"),
                           "Z/" + c("Zenith 2")};

    // Without orders there is nothing recent, and without a customer no letter is ticked.
    Answering<KV::LabelCustomer> picker(0);
    // Shown before any order exists, so the menu begins with "*" and has no "Recent".
    picker.show_popup_menu();
    EXPECT_EQ(describe(picker.last_menu), letters);

    // Newest order first: a customer listed once, an order without a customer skipped, ten at most.
    const char* newest_first[] = {"Birchwood Kitchens Ltd.", nullptr, "Birchwood Kitchens Ltd.", "Cash Sale",
                                  "7 Oaks Millwork", "apple Cabinets", "Aspen Doors", "Ébénisterie Roy",
                                  "Contractor PST", "Northgate Renovations", "Lakeside Millwork Co-op", "Zenith 1",
                                  "Prairie Cabinet Works", "Zenith 2"};
    // Walks the list backwards so that its first name is inserted last and becomes the newest
    // order. Of the 14 orders one has no customer and one repeats Birchwood, which leaves 12
    // customers; ten fit, so Prairie Cabinet Works and Zenith 2 drop out. The index is signed
    // because an unsigned one would never fall below 0.
    for (int i = static_cast<int>(std::size(newest_first)) - 1; i >= 0; --i)
        run(newest_first[i] == nullptr
                ? std::string("INSERT INTO kelvane.orders (customers_id) VALUES (NULL)")
                : "INSERT INTO kelvane.orders (customers_id) SELECT id FROM kelvane.customers WHERE name = '"
                      + std::string(newest_first[i]) + "'");

    picker.set_id(id_of("customers", "Birchwood Kitchens Ltd."));
    // The same picker now shows orders inserted after it was built, so the menu has to be put
    // together afresh at each opening.
    picker.show_popup_menu();
    Lines expected = {"Recent/",
                      "Recent/" + c("Birchwood Kitchens Ltd.") + " [x]",
                      "Recent/" + c("Cash Sale"),
                      "Recent/" + c("7 Oaks Millwork"),
                      "Recent/" + c("apple Cabinets"),
                      "Recent/" + c("Aspen Doors"),
                      "Recent/" + c("Ébénisterie Roy"),
                      "Recent/" + c("Contractor PST"),
                      "Recent/" + c("Northgate Renovations"),
                      "Recent/" + c("Lakeside Millwork Co-op"),
                      "Recent/" + c("Zenith 1")};
    // Takes a copy of each line, as letters is const and the tick is added here. The current
    // customer is ticked in "Recent" and under its letter, but of the two submenus only "B" is
    // ticked itself.
    for (auto line : letters)
    {
        if (line == "B/" || line == "B/" + c("Birchwood Kitchens Ltd."))
            line += " [x]";
        expected.push_back(line);
    }
    EXPECT_EQ(describe(picker.last_menu), expected);

    // Zenith 1 stands in the menu twice, under "Recent" and under "Z", with the same item id, so
    // either entry leads to the same choice.
    picker.answer(static_cast<int>(id_of("customers", "Zenith 1")));
    EXPECT_EQ(picker.getText(), "Zenith 1");
}

// A group takes a finish type when its name occurs in the finish type's name, and "Other" takes
// those that match nothing, such as Clear Lacquer. Unlike the customer initials, empty groups stay
// in the menu, switched off.
TEST_F(Pickers, FinishTypesFallIntoTheFirstGroupTheirNameContains)
{
    // 'ACR Prime White' contains both "ACR " and "Prime". It must appear once, under the earlier
    // group, which leaves "Prime" empty and off.
    run("INSERT INTO kelvane.finish_types (name) VALUES ('ACR Prime White'), ('Natural Oil')");
    const auto f = [&](const std::string& name) { return entry("finish_types", name); };
    Answering<KV::LabelFinishType> picker(id_of("finish_types", "Honey Stain"));
    picker.show_popup_menu();
    // Within a group by id: Honey Stain was added before Espresso Stain.
    const Lines expected = {"ACR /",
                            "ACR /" + f("ACR Prime White"),
                            "CC / (off)",
                            "IPS / (off)",
                            "MLC / (off)",
                            "Natural/",
                            "Natural/" + f("Natural Oil"),
                            "Other/",
                            "Other/" + f("Clear Lacquer"),
                            "Painted/",
                            "Painted/" + f("Painted White"),
                            "Painted/" + f("Painted Custom"),
                            "Prime/ (off)",
                            "S/S/ (off)",
                            "Stain/ [x]",
                            "Stain/" + f("Honey Stain") + " [x]",
                            "Stain/" + f("Espresso Stain"),
                            "Unfinish/",
                            "Unfinish/" + f("Unfinished GC"),
                            "Varathane/ (off)"};
    // The group holding the current finish type is ticked along with the item, so it can be found
    // without opening every submenu.
    EXPECT_EQ(describe(picker.last_menu), expected);

    // With id 0 nothing is current, so neither a group nor an item may carry a tick.
    Answering<KV::LabelFinishType> none(0);
    none.show_popup_menu();
    for (const auto& line : describe(none.last_menu))
        EXPECT_EQ(line.find("[x]"), std::string::npos) << "ticked without a finish type: " << line;
}

TEST_F(Pickers, MiscItemMenuFollowsTheCachedCategoriesAndNames)
{
    // Adds a category without items, which must show switched off, and a second 'Soft-close hinge'
    // in another category, which must not show at all.
    run("INSERT INTO kelvane.misc_categories (name) VALUES ('Finishing');"
        "INSERT INTO kelvane.misc_items (misc_categories_id, name)"
        " SELECT id, 'Soft-close hinge' FROM kelvane.misc_categories WHERE name = 'Services'");
    // The menu takes its categories and names from the caches, so they are reloaded to take in the
    // new rows.
    db->load_all_lookup_tables();
    // id_of() would throw here, as two rows now bear this name. The lowest id is the one the menu
    // is expected to use.
    const auto hinge = std::stoull(value("SELECT min(id) FROM kelvane.misc_items WHERE name = 'Soft-close hinge'"));
    // Does the work of entry() for names that may occur twice, again by taking the lowest id.
    const auto m = [&](const std::string& name) {
        pqxx::nontransaction n(direct());
        return name + " ="
               + n.exec1("SELECT min(id) FROM kelvane.misc_items WHERE name=" + n.quote(name))[0].c_str();
    };
    Answering<KV::LabelMiscItem> picker(hinge);
    picker.show_popup_menu();
    // Two items of the same name show once, as the one with the lower id.
    EXPECT_EQ(describe(picker.last_menu),
              (Lines{"Accessories/", "Accessories/" + m("Crown moulding, 8 ft"),
                     "Accessories/" + m("Glass insert, clear tempered"), "Accessories/" + m("Lazy susan 28\""),
                     "Finishing/ (off)", "Hardware/ [x]", "Hardware/" + m("Bar pull 128 mm"),
                     "Hardware/" + m("Full-extension drawer slide 21\""), "Hardware/" + m("Soft-close hinge") + " [x]",
                     "Services/", "Services/" + m("Colour match sample"), "Services/" + m("Hardware installation"),
                     "Services/" + m("Rush order surcharge")}));

    // A cached name without an item is logged and left out; items of a category that is not cached
    // go into a menu without a name.
    KV::test::LogCapture log;
    // Puts the cache at odds with the database on purpose: this name has no row, so the picker
    // must log it and carry on with the other names.
    KV::misc_item_names.insert("Ghost item");
    // Only the entry for this id goes. The submenu "Services" is still expected, but empty and
    // off, while its three items move to the nameless submenu, which sorts first.
    KV::misc_categories.erase(id_of("misc_categories", "Services"));
    // Clears the current item so that the second menu is expected without a single tick.
    picker.set_id(0);
    picker.show_popup_menu();
    EXPECT_EQ(log.count("error|failed to find \"Ghost item\" in the alphabetical list of misc items"), 1);
    EXPECT_EQ(describe(picker.last_menu),
              (Lines{"/", "/" + m("Colour match sample"), "/" + m("Hardware installation"),
                     "/" + m("Rush order surcharge"), "Accessories/", "Accessories/" + m("Crown moulding, 8 ft"),
                     "Accessories/" + m("Glass insert, clear tempered"), "Accessories/" + m("Lazy susan 28\""),
                     "Finishing/ (off)", "Hardware/", "Hardware/" + m("Bar pull 128 mm"),
                     "Hardware/" + m("Full-extension drawer slide 21\""), "Hardware/" + m("Soft-close hinge"),
                     "Services/ (off)"}));
}

// The profile picker and the image picker list the profiles of their type with thumbnails, and a
// choice in either shows in both.
TEST_F(Pickers, ProfilePickerAndImagePickerShowTheSameChoice)
{
    // The pictures and thumbnails compared below come from KV::profiles, which has to be filled
    // before the pickers are built.
    db->load_all_lookup_tables();
    const auto p = [&](const std::string& name) { return entry("profiles", name); };
    const auto raised = id_of("profiles", "Raised Panel");
    const auto flat = id_of("profiles", "Flat Panel");
    const Lines panels = {p("3 mm Wood Edge"), p("Beadboard"),    p("Deep Raised Panel"), p("Flat Panel"),
                          p("Mini Raised Panel"), p("Raised Panel"), p("Solid")};
    // Works on a copy of panels, so the base list stays free of ticks for the next call.
    const auto ticked = [&](const std::string& name) {
        Lines lines = panels;
        for (auto& line : lines)
            if (line == p(name))
                line += " [x]";
        return lines;
    };

    // Declared before the pickers so that it outlives them; they leave their parent when they are
    // destroyed.
    juce::Component canvas;
    Answering<KV::LabelPopupProfile> label(raised, "panel", false);
    Answering<KV::ImagePopup> picture(raised, "profiles", "panel", false);
    canvas.addAndMakeVisible(label);
    canvas.addAndMakeVisible(picture);
    // Linked once, from the label's side, yet a choice has to travel both ways, as the answers
    // below check.
    label.link_image_popup(&picture);
    int clicks = 0;
    picture.onClick = [&] { ++clicks; };
    EXPECT_EQ(picture.getNormalImage(), KV::profiles.at(raised).image);
    EXPECT_TRUE(picture.getWantsKeyboardFocus());

    // The casts give both pointers one type, which a braced list in a range-based for needs. The
    // pointer only tells which picker's turn it is.
    for (auto* menu_owner : {static_cast<juce::Component*>(&picture), static_cast<juce::Component*>(&label)})
    {
        const bool is_picture = menu_owner == &picture;
        SCOPED_TRACE(is_picture ? "image picker" : "profile picker");
        if (is_picture)
            picture.show_popup_menu();
        else
            label.show_popup_menu();
        const auto& menu = is_picture ? picture.last_menu : label.last_menu;
        const auto& options = is_picture ? picture.last_options : label.last_options;
        EXPECT_EQ(describe(menu), ticked("Raised Panel"));
        EXPECT_EQ(options.getStandardItemHeight(), 42);
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const auto& item = it.getItem();
            const auto id = static_cast<std::uint64_t>(item.itemID);
            EXPECT_EQ(item.colour, id == raised ? current_colour : juce::Colours::black) << item.text;
            // Fatal, like the check of the cast below, because the pointer is used right after.
            ASSERT_NE(item.image, nullptr) << item.text;
            const auto* drawable = dynamic_cast<const juce::DrawableImage*>(item.image.get());
            ASSERT_NE(drawable, nullptr) << item.text;
            // Comparing two juce::Image objects asks whether they share the same pixel data, so
            // this shows that the menu uses the cached thumbnail itself and not a redrawn one.
            EXPECT_EQ(drawable->getImage(), KV::profiles.at(id).thumb_36) << item.text;
        }
    }

    // From the picture to the label: the id, the text and the changed glow of the label must
    // follow at once, while onClick waits for the message loop.
    picture.answer(static_cast<int>(flat));
    EXPECT_EQ(picture.get_current_id(), flat);
    EXPECT_EQ(picture.getNormalImage(), KV::profiles.at(flat).image);
    EXPECT_EQ(label.get_current_id(), flat);
    EXPECT_EQ(label.getText(), "Flat Panel");
    EXPECT_EQ(label.getComponentEffect(), &KV::glow_changed);
    EXPECT_EQ(clicks, 0) << "the click is told after the menu has gone";
    // Runs the waiting messages, and with them the one onClick call.
    run_messages();
    EXPECT_EQ(clicks, 1);

    // The other way round, from the label to the picture; the dismissal after it must leave the
    // picture alone.
    label.answer(static_cast<int>(raised));
    EXPECT_EQ(picture.get_current_id(), raised);
    EXPECT_EQ(picture.getNormalImage(), KV::profiles.at(raised).image);
    label.answer(0);
    EXPECT_EQ(picture.get_current_id(), raised);

    // The picture is back on the id it was built with, so nothing is left to glow for once the
    // focus has gone.
    picture.focusGained(juce::Component::focusChangedDirectly);
    EXPECT_EQ(picture.getComponentEffect(), &KV::glow_focus);
    picture.focusLost(juce::Component::focusChangedDirectly);
    EXPECT_EQ(picture.getComponentEffect(), nullptr);

    // A read-only order disables the canvas: neither a click nor a key opens a menu.
    canvas.setEnabled(false);
    const int pictures_opened = picture.opened, labels_opened = label.opened;
    picture.show_popup_menu();
    // The two pickers differ here: a disabled picture still uses up Return, though it opens
    // nothing, while a disabled label passes the key on.
    EXPECT_TRUE(picture.keyPressed(juce::KeyPress(juce::KeyPress::returnKey), &picture));
    EXPECT_FALSE(label.keyPressed(juce::KeyPress(juce::KeyPress::returnKey), &label));
    label.show_popup_menu();
    EXPECT_EQ(picture.opened, pictures_opened);
    EXPECT_EQ(label.opened, labels_opened);
    canvas.setEnabled(true);
    EXPECT_TRUE(picture.keyPressed(juce::KeyPress(juce::KeyPress::downKey), &picture));
    EXPECT_FALSE(picture.keyPressed(juce::KeyPress(juce::KeyPress::upKey), &picture));
    // Exactly one more: Down opened a menu after the canvas was enabled again, and Up did not.
    EXPECT_EQ(picture.opened, pictures_opened + 1);

    // With "<none>": a picker of no profile shows no picture, and "<none>" sets both to 0.
    const auto ogee = id_of("profiles", "Ogee Edge");
    Answering<KV::LabelPopupProfile> outside_label(ogee, "outside", true);
    Answering<KV::ImagePopup> outside(0, "profiles", "outside", true);
    outside_label.link_image_popup(&outside);
    EXPECT_FALSE(outside.getNormalImage().isValid());
    outside.show_popup_menu();
    const auto* none = find_item(outside.last_menu, "<none>");
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isTicked);
    EXPECT_EQ(none->colour, current_colour);
    EXPECT_EQ(none->image, nullptr);
    EXPECT_EQ(describe(outside.last_menu).size(), 5u);

    outside.set_id(ogee);
    outside.show_popup_menu();
    outside.answer(KV::LabelPopup::none_item_id);
    EXPECT_EQ(outside.get_current_id(), 0u);
    EXPECT_FALSE(outside.getNormalImage().isValid());
    EXPECT_EQ(outside_label.get_current_id(), 0u);
    EXPECT_EQ(outside_label.getText(), "<none>");
}

// Finds one opaque and one fully transparent pixel in a real profile picture, then uses the first
// to check the tint and both to check the hit test.
TEST_F(Pickers, PressedPictureIsTintedAndItsTransparentPartsTakeNoClicks)
{
    db->load_all_lookup_tables();
    const auto raised = id_of("profiles", "Raised Panel");
    const auto& image = KV::profiles.at(raised).image;
    ASSERT_TRUE(image.isValid());
    KV::ImagePopup picture(raised, "profiles", "panel", false);
    // With the bounds equal to the picture's size nothing is scaled, so a pixel of the image has
    // the same coordinates in the component.
    picture.setBounds(image.getBounds());

    // -1 stands for "not found yet". The scan keeps the first match of each kind, and the two
    // assertions after it stop the test if the picture lacks either.
    juce::Point<int> opaque{-1, -1}, clear{-1, -1};
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto alpha = image.getPixelAt(x, y).getAlpha();
            if (alpha == 255 && opaque.x < 0)
                opaque = {x, y};
            if (alpha == 0 && clear.x < 0)
                clear = {x, y};
        }
    ASSERT_GE(opaque.x, 0);
    ASSERT_GE(clear.x, 0);

    // The button learns where its picture lies when it paints.
    const auto normal = picture.createComponentSnapshot(picture.getLocalBounds()).getPixelAt(opaque.x, opaque.y);
    // The snapshot above has painted the button, which the hit test depends on. hitTest() is
    // public and virtual in Component, so the cast makes it callable while the picker's own
    // version still runs.
    EXPECT_TRUE(static_cast<juce::Component&>(picture).hitTest(opaque.x, opaque.y));
    EXPECT_FALSE(static_cast<juce::Component&>(picture).hitTest(clear.x, clear.y));

    // Sets the pressed state directly, with no mouse event needed, so that the next snapshot shows
    // the tint.
    picture.setState(juce::Button::buttonDown);
    const auto pressed = picture.createComponentSnapshot(picture.getLocalBounds()).getPixelAt(opaque.x, opaque.y);
    // At 60 % opacity over an opaque pixel, a channel of 100 under a tint of 200 gives 0.4 * 100 +
    // 0.6 * 200 = 160. The tolerance of 2 allows for rounding in the drawing.
    const auto expected = normal.overlaidWith(KV::get_logo_corner_colour().withAlpha(0.6f));
    EXPECT_NEAR(pressed.getRed(), expected.getRed(), 2);
    EXPECT_NEAR(pressed.getGreen(), expected.getGreen(), 2);
    EXPECT_NEAR(pressed.getBlue(), expected.getBlue(), 2);
}

// Return, space and a click open a picker's menu on its current item; cursor-down opens it on the
// item after the current one, as cursor-down moves in every drop-down list, so that Down then Return
// picks the next row. The last row stays the last; without a current row the menu opens on its first.
TEST_F(Pickers, CursorDownOpensTheMenuOnTheItemAfterTheCurrentOne)
{
    // Returns the ids in the order of the query, so the SQL has to sort as the menu does, by name.
    const auto ids_of = [&](const std::string& sql) {
        pqxx::nontransaction n(direct());
        std::vector<int> ids;
        for (const auto& row : n.exec(sql))
            ids.push_back(row[0].as<int>());
        return ids;
    };
    const auto frames = ids_of("SELECT id FROM kelvane.profiles WHERE type='frame' ORDER BY name");
    const auto woods = ids_of("SELECT id FROM kelvane.wood_types ORDER BY name");
    ASSERT_GE(frames.size(), 2u);
    // For the ids 4, 9, 2 the item after 4 is 9, the item after 2 is 2 itself as the last, and an
    // id not in the list comes back unchanged. The end is tested first, since stepping on from it
    // would be undefined.
    const auto after = [](const std::vector<int>& ids, int id) {
        const auto at = std::find(ids.begin(), ids.end(), id);
        return at == ids.end() || at + 1 == ids.end() ? id : *(at + 1);
    };
    const int shaker = static_cast<int>(id_of("profiles", "Shaker"));
    const int walnut = static_cast<int>(id_of("wood_types", "Walnut"));
    const int none = KV::LabelPopup::none_item_id;

    // How a picker opens its menu: a key (0 for a click) and the item it opens on.
    using Open = std::function<int(int key)>;
    // Generic because labels and the picture are different types. The returned function keeps a
    // reference, so each picker must outlive the table of cases. The key check is an EXPECT, as
    // gtest's fatal assertions cannot be used in a function that returns a value.
    const auto opener = [](auto& picker) -> Open {
        return [&picker](int key) {
            if (key == 0)
                picker.show_popup_menu();
            else
                EXPECT_TRUE(picker.keyPressed(juce::KeyPress(key), &picker)) << key;
            return picker.last_options.getInitiallySelectedItemId();
        };
    };
    Answering<KV::LabelPopupProfile> profile(static_cast<std::uint64_t>(shaker), "frame", true);
    Answering<KV::LabelPopupProfile> last_profile(static_cast<std::uint64_t>(frames.back()), "frame", true);
    Answering<KV::LabelPopupProfile> no_profile(0, "frame", true);
    Answering<KV::LabelPopup> wood(static_cast<std::uint64_t>(walnut), "wood_types", false);
    Answering<KV::ImagePopup> picture(static_cast<std::uint64_t>(shaker), "profiles", "frame", true);
    struct
    {
        const char* what;
        Open open;
        int key;
        int expected;
    } cases[] = {
        {"profile, Return", opener(profile), juce::KeyPress::returnKey, shaker},
        {"profile, space", opener(profile), juce::KeyPress::spaceKey, shaker},
        {"profile, click", opener(profile), 0, shaker},
        {"profile, Down", opener(profile), juce::KeyPress::downKey, after(frames, shaker)},
        {"last profile, Down", opener(last_profile), juce::KeyPress::downKey, frames.back()},
        {"no profile, Return", opener(no_profile), juce::KeyPress::returnKey, none},
        {"no profile, Down", opener(no_profile), juce::KeyPress::downKey, frames.front()},
        {"wood, Down", opener(wood), juce::KeyPress::downKey, after(woods, walnut)},
        {"profile picture, Return", opener(picture), juce::KeyPress::returnKey, shaker},
        {"profile picture, Down", opener(picture), juce::KeyPress::downKey, after(frames, shaker)},
    };
    // Several cases share one picker. No case answers its menu, so the current id never moves and
    // their order does not matter.
    for (const auto& c : cases)
        EXPECT_EQ(c.open(c.key), c.expected) << c.what;
}
