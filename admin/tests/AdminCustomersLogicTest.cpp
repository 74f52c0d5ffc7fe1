// The parts of the CRM address sync and the editors' form that need neither a window nor a database:
// reading a company record's address, the pause between requests, the address update and the places
// of check boxes in the two-column form.
#include <gtest/gtest.h>

#include "AdminForm.h"
#include "AdminTabCustomers.h"
#include "AdminTestSupport.h"

namespace
{
    using KVTest::esc;

    // Joins the five parts with bars so that one comparison covers them all and an empty part
    // still shows: an address with only a city reads "|First|||". A missing address reads
    // "(none)", which keeps it apart from one whose parts are all empty.
    std::string shown(const std::optional<KVAdmin::CompanyAddress>& a)
    {
        if (!a)
            return "(none)";
        return a->street + "|" + a->city + "|" + a->state + "|" + a->country + "|" + a->zip;
    }
}

// Besides the plain record, the cases fix the rules for odd ones: only the first address counts, a
// line break and a run of blanks become one blank, text inside nested elements is joined, and a
// record without an address gives no value instead of an empty address.
TEST(CrmAddressSync, ReadsTheFirstAddressOfACompanyRecord)
{
    const struct
    {
        const char* what;
        const char* xml;
        const char* expected;
    } cases[] = {
        {"all parts", "<company><contact-data><addresses><address><street>12 Elm St</street><city>Brandon</city>"
                      "<state>MB</state><country>Canada</country><zip>R7A 1A1</zip></address></addresses>"
                      "</contact-data></company>",
         "12 Elm St|Brandon|MB|Canada|R7A 1A1"},
        {"the first of several addresses", "<company><contact-data><addresses><address><city>First</city></address>"
                                           "<address><city>Second</city></address></addresses></contact-data>"
                                           "</company>",
         "|First|||"},
        {"a street on two lines, blanks collapsed", "<company><contact-data><addresses><address><street>Unit 4\r\n"
                                                    "   77  Quarry Lane</street></address></addresses>"
                                                    "</contact-data></company>",
         "Unit 4 77 Quarry Lane||||"},
        {"nested elements give all their text", "<company><contact-data><addresses><address><city>Val-d<b>'Or</b>"
                                                "</city></address></addresses></contact-data></company>",
         "|Val-d'Or|||"},
        {"other children are ignored", "<company><id>4</id><contact-data><phone-numbers/><addresses><address>"
                                       "<zip>R0C 2R0</zip><location>Work</location></address></addresses>"
                                       "</contact-data></company>",
         "||||R0C 2R0"},
        {"no contact data", "<company><name>x</name></company>", "(none)"},
        {"no addresses", "<company><contact-data><email-addresses/></contact-data></company>", "(none)"},
        {"no address", "<company><contact-data><addresses type=\"array\"/></contact-data></company>", "(none)"},
        {"an error reply", "<errors><error>Not found</error></errors>", "(none)"},
    };
    for (const auto& c : cases)
    {
        const auto document = juce::XmlDocument::parse(c.xml);
        // An assertion, not an expectation, because the next line dereferences the document. It
        // also keeps a typing error in a case's XML from passing as "(none)".
        ASSERT_NE(document, nullptr) << c.what;
        EXPECT_EQ(shown(KVAdmin::read_company_address(*document)), c.expected) << c.what;
    }
}

TEST(CrmAddressSync, PausesToKeepWithinTheAllowedRate)
{
    // The expected pauses are 1000 ms divided by the rate with the fraction dropped: 3 requests a
    // second give 333, and from 1001 on the result is 0.
    const struct
    {
        std::int64_t rate;
        int pause;
    } cases[] = {{25, 40}, {1, 1000}, {3, 333}, {1000, 1}, {1001, 0}, {2000, 0},
                 // No rate the CRM allows: paused as the default rate does, never a division by zero.
                 {0, 40}, {-1, 40}, {-2000, 40}};
    for (const auto& c : cases)
        EXPECT_EQ(KVAdmin::sync_pause_ms(c.rate), c.pause) << "rate " << c.rate;
    // Ties the constant to the table above: the default rate must pause as long as a rate of 25,
    // which is also what zero and negative rates are expected to give.
    EXPECT_EQ(KVAdmin::sync_pause_ms(KVAdmin::default_requests_per_second), 40);
}

TEST(CrmAddressSync, TheUpdateEscapesEveryPart)
{
    // The parts stand in the order street, city, state, country, zip, so the empty one is the zip.
    // The apostrophes in street and city must come out doubled.
    const KVAdmin::CompanyAddress address{"1 O'Hara Rd", "St. John's", "NL", "Canada", ""};
    // The whole statement is compared, so a change in the order of its columns fails here too. It
    // also pins the mapping of state to province and zip to postal_code.
    EXPECT_EQ(KVAdmin::build_address_update(esc, address, 17),
              "UPDATE kelvane.customers SET highrise_sync_timestamp=NOW(), street='1 O''Hara Rd', city='St. John''s', "
              "province='NL', postal_code='', country='Canada' WHERE id=17");
    // Empty parts are written as '' and not as NULL. An id of 0 turns into NULL, and since id=NULL
    // is never true in SQL, such an update touches no row.
    EXPECT_EQ(KVAdmin::build_address_update(esc, {}, 0),
              "UPDATE kelvane.customers SET highrise_sync_timestamp=NOW(), street='', city='', province='', "
              "postal_code='', country='' WHERE id=NULL");
}

// Each row gives the caption's id, the text, the value's id and the kind. The second row has no
// caption id, so it places only C, and the toggle carries the text "enable" itself.
TEST(AdminFormLayout, ARowWithoutCaptionPutsTheNextCaptionUnderItsValue)
{
    using KVAdmin::FieldKind;
    // 170 is the width of the first caption, 5 the gap between components, and the 60 of the last
    // row the height of its value in place of the usual 20.
    const auto placed = KVAdmin::place_two_columns({KVAdmin::FormStyle::chained, 170, 5},
                                                   {{"A", "id", "B", FieldKind::id_label},
                                                    {"", "enable", "C", FieldKind::toggle},
                                                    {"D", "rate", "E", FieldKind::text},
                                                    {"F", "url", "G", FieldKind::multi_line, 60}});
    std::vector<std::string> places;
    // The text in brackets is added only where there is one, so B, E and G, plain value fields,
    // show just their positions.
    for (const auto& p : placed)
        places.push_back(p.id + ": " + p.position + (p.text.empty() ? "" : " [" + p.text + "]"));
    // Four rows give seven components. D takes its left and right edges from A, the last caption
    // before it, but its top from C, since nothing stands in the caption column of C's row. Hung
    // from A.bottom, D would land beside the toggle instead of below it. From F and G on, each
    // column again hangs from its own last component.
    EXPECT_EQ(places, (std::vector<std::string>{"A: 5, 5, left + 170, top + 20 [id]",
                                                "B: A.right + 5, 5, parent.right - 5, top + 20",
                                                "C: B.left, B.bottom + 5, B.right, top + 20 [enable]",
                                                "D: A.left, C.bottom + 5, A.right, top + 20 [rate]",
                                                "E: B.left, C.bottom + 5, B.right, top + 20",
                                                "F: A.left, D.bottom + 5, A.right, top + 20 [url]",
                                                "G: B.left, E.bottom + 5, B.right, top + 60"}));
}
