/*
 * Drives the CRM publishing code against a fake service and a sample database, and checks the
 * requests that arrive, the deal id stored with the order and the log. The fixture switches
 * publishing on, points it at the fake and inserts one order for each test. Deal creation, notes
 * and prices are first called directly, so their requests are complete on return; the publish
 * functions work on threads, so those tests poll until none runs. TearDown waits for the threads
 * before the database fixture goes. Two tests need no service and check texts and XML alone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "CacheDatabaseFixture.h"
#include "CrmTestSupport.h"
#include "FakeCrm.h"
#include "HighrisePublishing.h"
#include "HighriseThreads.h"
#include "KVConfig.h"
#include "KVIdentity.h"
#include "KVLookupCaches.h"
#include "LogCapture.h"

namespace
{
    constexpr std::uint32_t crm_customer = 41;
    constexpr std::uint32_t plain_customer = 42;

    /// The posted deal as XML, or null.
    std::unique_ptr<juce::XmlElement> parse(const std::string& text)
    {
        return juce::parseXML(juce::String::fromUTF8(text.c_str()));
    }

    // Reads one field of a posted deal. An absent child gives "(missing)" and an empty one an
    // empty text, so a failed comparison tells the two apart.
    std::string child_text(const juce::XmlElement& deal, const char* name)
    {
        const auto* child = deal.getChildByName(name);
        return child == nullptr ? "(missing)" : child->getAllSubText().toStdString();
    }

    // Polls `done` every 20 ms for up to a minute. The condition is tested before the clock, so
    // one that already holds returns at once, and a time-out is reported as false instead of
    // hanging the test.
    bool eventually(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!done())
        {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
}

/// A sample database, a fake CRM, the CRM settings switched on and pointed at it, a token, and two
/// customers in the cache: one with a CRM company (555), one without.
class CrmPublishingTest : public KVTest::CachesDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base class goes first: the lines below use KV::config, which nothing here creates.
        KVTest::CachesDatabaseTest::SetUp();
        KV::config->set_string(KV::key::HighriseApiToken, token);
        KV::highrise_settings.enabled = true;
        KV::highrise_settings.base_url = crm.base_url();
        KV::highrise_settings.publish_order_creation = true;
        KV::highrise_settings.publish_invoice_generation = true;
        KV::highrise_settings.publish_state_changes = true;
        KV::CustomerRec with_crm;
        with_crm.id = crm_customer;
        with_crm.highrise_id = 555;
        KV::customers[crm_customer] = with_crm;
        KV::CustomerRec without;
        without.id = plain_customer;
        KV::customers[plain_customer] = without;
        // The database chooses the id, so expected names such as "KV" plus the number are built
        // from `order` and never written out.
        order = std::stoull(value("INSERT INTO kelvane.orders (messages) VALUES ('{}') RETURNING id"));
    }

    void TearDown() override
    {
        // Publishing threads use the fake CRM and the log, so they must end before the fixture is
        // taken down. The limit of 90 seconds exceeds the 60 that one curl run may take by
        // default.
        EXPECT_TRUE(KV::Highrise::wait_for_publishing(std::chrono::seconds(90)));
        KVTest::CachesDatabaseTest::TearDown();
    }

    std::string stored_deal_id() { return value("SELECT highrise_deal_id FROM kelvane.orders WHERE id=" + std::to_string(order)); }

    const std::string token = "5f3e0c9a7b21d4";
    // The fixture's per-process folder is placed in the real temporary directory before the test's own.
    const juce::File process_folder = KVTest::CachesDatabaseTest::cache_folder();
    KVTest::ScopedTemporaryDirectory temporary;
    KVTest::FakeCrm crm;
    std::uint64_t order = 0;
};

TEST_F(CrmPublishingTest, ADealIsCreatedFromTheTemplateAndItsIdStored)
{
    KVTest::LogCapture log;
    KV::Highrise::create_highrise_deal(crm_customer, order);

    const auto requests = crm.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method + " " + requests[0].path, "GET /deals/new.xml");
    EXPECT_EQ(requests[1].method + " " + requests[1].path, "POST /deals.xml");
    EXPECT_EQ(requests[1].header("content-type"), "application/xml");
    EXPECT_EQ(requests[1].body.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << requests[1].body;

    const auto deal = parse(requests[1].body);
    ASSERT_NE(deal, nullptr) << requests[1].body;
    const struct
    {
        const char* child;
        std::string value;
    } fields[] = {
        {"currency", "CAD"},
        {"name", "KV" + std::to_string(order)},
        {"price", "0"},
        {"price-type", "fixed"},
        {"status", "pending"},
        {"party-id", "555"},
        {"background", KV::get_user_and_host() + " / v" + KV::get_version()},
        // The template's other fields stay as the service sent them.
        {"account-id", "17"},
        {"visible-to", "Everyone"},
    };
    for (const auto& f : fields)
    {
        EXPECT_EQ(child_text(*deal, f.child), f.value) << f.child;
        if (const auto* child = deal->getChildByName(f.child))
        {
            // A nil mark says that a field has no value, so a field that was set must not keep it.
            EXPECT_FALSE(child->hasAttribute("nil")) << f.child;
        }
    }
    EXPECT_TRUE(deal->getChildByName("category-id")->hasAttribute("nil")) << "an untouched field keeps its nil";
    EXPECT_EQ(deal->getChildByName("parties"), nullptr);

    EXPECT_EQ(stored_deal_id(), "4711");
    EXPECT_EQ(log.starting_with("trace|" + std::to_string(order) + ": a new highrise deal was created; id=4711").size(),
              1u)
        << log.text();
    EXPECT_EQ(log.starting_with("error|XML OUTPUT == ").size(), 1u);
    // GoogleTest evaluates the text after << only when the check fails, so front() is not reached
    // for an empty list.
    EXPECT_TRUE(temporary.private_files().empty()) << temporary.private_files().front();
}

TEST_F(CrmPublishingTest, DealCreationEndsQuietlyOnWhatItCannotUse)
{
    const std::string without_background = "<deal><name nil=\"true\"></name><currency/><price type=\"integer\"/>"
                                           "<price-type/><status/><party-id type=\"integer\"/></deal>";
    // Each case spoils one thing in `prepare` and names the requests that still go out and the id
    // stored afterwards. The first five stop before any request, the next two after the template,
    // the two after that once the reply gives no id; the last one succeeds although its template
    // has no background.
    const struct
    {
        const char* what;
        std::function<void()> prepare;
        std::uint32_t customer;
        std::vector<std::string> requests;
        std::string deal_id;
    } cases[] = {
        {"a customer without a CRM company", [] {}, plain_customer, {}, ""},
        {"a customer the cache does not hold", [] {}, 999, {}, ""},
        {"the CRM switched off", [] { KV::highrise_settings.enabled = false; }, crm_customer, {}, ""},
        {"no base URL", [] { KV::highrise_settings.base_url.clear(); }, crm_customer, {}, ""},
        {"no token", [] { KV::config->set_string(KV::key::HighriseApiToken, ""); }, crm_customer, {}, ""},
        {"a template that is not XML", [&] { crm.set_template("this is no deal"); }, crm_customer,
         {"GET /deals/new.xml"}, ""},
        {"no template at all", [&] { crm.answer_with_status(500); }, crm_customer, {"GET /deals/new.xml"}, ""},
        {"a reply without an id", [&] { crm.set_deal_reply("<deal><name>KV1</name></deal>"); }, crm_customer,
         {"GET /deals/new.xml", "POST /deals.xml"}, ""},
        {"a reply that is not XML", [&] { crm.set_deal_reply("Thank you!"); }, crm_customer,
         {"GET /deals/new.xml", "POST /deals.xml"}, ""},
        {"a template without background", [&] { crm.set_template(without_background); }, crm_customer,
         {"GET /deals/new.xml", "POST /deals.xml"}, "4711"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Undoes what the previous case changed: without this, the CRM switched off in the third
        // case would stay off and the later ones would send nothing.
        KV::highrise_settings.enabled = true;
        KV::highrise_settings.base_url = crm.base_url();
        KV::config->set_string(KV::key::HighriseApiToken, token);
        crm.answer_normally();
        crm.set_template("");
        crm.set_deal_reply("");
        // Clears the id so that what is read below was stored by this case.
        run("UPDATE kelvane.orders SET highrise_deal_id=NULL WHERE id=" + std::to_string(order));
        c.prepare();
        // Earlier cases may have left requests with the fake; this count marks where the new ones
        // begin. With 2 counted here, a case that sends two requests fills `seen` from entries 2
        // and 3.
        const auto before = crm.requests().size();
        KV::Highrise::create_highrise_deal(c.customer, order);

        std::vector<std::string> seen;
        const auto requests = crm.requests();
        for (auto i = before; i < requests.size(); ++i)
            seen.push_back(requests[i].method + " " + requests[i].path);
        EXPECT_EQ(seen, c.requests);
        EXPECT_EQ(stored_deal_id(), c.deal_id);
        EXPECT_TRUE(temporary.private_files().empty());
        // True for the last case alone; its POST is the newest request, so back() holds the posted
        // deal.
        if (c.deal_id == "4711")
        {
            const auto deal = parse(requests.back().body);
            ASSERT_NE(deal, nullptr);
            EXPECT_EQ(deal->getChildByName("background"), nullptr) << "a field the template lacks is not added";
            EXPECT_EQ(child_text(*deal, "name"), "KV" + std::to_string(order));
            EXPECT_FALSE(deal->getChildByName("name")->hasAttribute("nil"));
            EXPECT_EQ(child_text(*deal, "party-id"), "555");
            EXPECT_EQ(child_text(*deal, "price-type"), "fixed");
        }
    }
}

TEST_F(CrmPublishingTest, NotesAndPricesAreSentAsTheServiceExpectsThem)
{
    // Holds &, < and >, which must arrive escaped, and a bare line feed, which must arrive as
    // carriage return and line feed.
    KV::Highrise::add_highrise_note(77, "Status: quote -> released & <checked>\nby Anna");
    KV::Highrise::update_highrise_deal_price(order, 77, -5);
    // Deal 0 gets nothing.
    KV::Highrise::add_highrise_note(0, "nobody hears this");
    KV::Highrise::update_highrise_deal_price(order, 0, 10);

    const auto requests = crm.requests();
    // The count of two also shows that neither call for deal 0 sent anything.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method + " " + requests[0].path, "POST /deals/77/notes.xml");
    EXPECT_EQ(requests[0].body,
              "<note><body>Status: quote -&gt; released &amp; &lt;checked&gt;\r\nby Anna</body></note>");
    EXPECT_EQ(requests[1].method + " " + requests[1].path, "PUT /deals/77.xml");
    EXPECT_EQ(requests[1].body,
              "<deal><name>KV" + std::to_string(order) + "</name><price type=\"integer\">-5</price></deal>");
    for (const auto& r : requests)
        EXPECT_EQ(r.header("content-type"), "application/xml");
    EXPECT_TRUE(temporary.private_files().empty());
}

TEST(CrmDocuments, NoteTextsAndWholeDollars)
{
    // Whole dollars drop the cents toward zero: 1234.99 gives 1234, not the rounded 1235, and
    // -5.50 gives -5, not the floor -6. The note keeps the cents and puts the minus before the
    // dollar sign.
    const struct
    {
        double total;
        std::string note;
        std::int32_t price;
    } cases[] = {
        {1234.99, "Generated a new invoice for $1,234.99.", 1234},
        {-5.50, "Generated a new invoice for -$5.50.", -5},
        {0.0, "Generated a new invoice for $0.00.", 0},
    };
    for (const auto& c : cases)
    {
        const Vtl::Money total(c.total);
        EXPECT_EQ(KV::Highrise::invoice_note_text(total), c.note) << c.total;
        EXPECT_EQ(total.dollars(), c.price) << c.total;
    }
    // An existing CR LF pair stays single, while a lone CR gains its LF.
    EXPECT_EQ(KV::Highrise::note_document("a\r\nb\rc"), "<note><body>a\r\nb\r\nc</body></note>");
    // The smallest 64-bit value has no positive counterpart, so a conversion that negated it first
    // would overflow. It is written as a subtraction because the literal 9223372036854775808 does
    // not fit a signed 64-bit integer.
    EXPECT_EQ(KV::Highrise::int64_to_string(-9223372036854775807LL - 1), "-9223372036854775808");
}

TEST_F(CrmPublishingTest, AnInvoiceIsPublishedOnAThreadWithTheSettingsOfItsStart)
{
    const struct
    {
        double total;
        std::string note;
        std::string price;
    } cases[] = {{1234.99, "Generated a new invoice for $1,234.99.", "1234"},
                 {-5.50, "Generated a new invoice for -$5.50.", "-5"}};
    for (const auto& c : cases)
    {
        const auto before = crm.requests().size();
        KV::Highrise::publish_new_invoice(order, 77, Vtl::Money(c.total));
        // What the thread needs was copied when it started: settings that change or go afterwards do
        // not reach it.
        const auto base_url = KV::highrise_settings.base_url;
        // A thread that read the settings late would send to this address; its requests would miss
        // the fake and the count below would fall short.
        KV::highrise_settings.base_url = "http://127.0.0.1:1/";
        KV::config->set_string(KV::key::HighriseApiToken, "changed");
        // The old settings may return only after the thread has ended, or a late read would go
        // unnoticed.
        ASSERT_TRUE(eventually([] { return KV::Highrise::running_publishing_threads() == 0; }));
        KV::highrise_settings.base_url = base_url;
        KV::config->set_string(KV::key::HighriseApiToken, token);

        const auto requests = crm.requests();
        ASSERT_EQ(requests.size(), before + 2) << c.total;
        EXPECT_EQ(requests[before].path, "/deals/77/notes.xml");
        EXPECT_EQ(requests[before].body, "<note><body>" + c.note + "</body></note>");
        EXPECT_EQ(requests[before + 1].method + " " + requests[before + 1].path, "PUT /deals/77.xml");
        EXPECT_EQ(requests[before + 1].body, "<deal><name>KV" + std::to_string(order) + "</name><price type=\"integer\">"
                                                 + c.price + "</price></deal>");
        // Made with the token from the start, not with "changed".
        EXPECT_EQ(requests[before + 1].header("authorization"),
                  "Basic " + juce::Base64::toBase64(token + ":X").toStdString());
    }
    EXPECT_TRUE(temporary.private_files().empty());
}

TEST_F(CrmPublishingTest, NothingIsPublishedWithoutItsFlagOrDeal)
{
    KV::Highrise::publish_new_invoice(order, 0, Vtl::Money(10.0));
    KV::Highrise::publish_status_change(0, "quote -> released");
    KV::highrise_settings.publish_invoice_generation = false;
    KV::highrise_settings.publish_state_changes = false;
    KV::Highrise::publish_new_invoice(order, 77, Vtl::Money(10.0));
    KV::Highrise::publish_status_change(77, "quote -> released");
    // Needs no waiting: all four calls return before a thread is started.
    EXPECT_EQ(KV::Highrise::running_publishing_threads(), 0);
    // With the flags on but the CRM switched off the thread starts and sends nothing.
    KV::highrise_settings.publish_invoice_generation = true;
    KV::highrise_settings.enabled = false;
    // publish_new_invoice tests only its own flag and the deal; `enabled` is left to the work it
    // starts.
    KV::Highrise::publish_new_invoice(order, 77, Vtl::Money(10.0));
    EXPECT_TRUE(eventually([] { return KV::Highrise::running_publishing_threads() == 0; }));
    EXPECT_TRUE(crm.requests().empty());

    KV::highrise_settings.enabled = true;
    KV::highrise_settings.publish_state_changes = true;
    KV::Highrise::publish_status_change(78, "quote -> released");
    EXPECT_TRUE(eventually([] { return KV::Highrise::running_publishing_threads() == 0; }));
    const auto requests = crm.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/deals/78/notes.xml");
    EXPECT_EQ(requests[0].body, "<note><body>quote -&gt; released</body></note>");

    // A deal is wanted only for an order that has none yet (0), and only while order creation is
    // published.
    EXPECT_FALSE(KV::Highrise::wants_highrise_deal(78));
    EXPECT_TRUE(KV::Highrise::wants_highrise_deal(0));
    KV::highrise_settings.publish_order_creation = false;
    EXPECT_FALSE(KV::Highrise::wants_highrise_deal(0));
}

TEST_F(CrmPublishingTest, TheShutdownWaitsForARunningRequestButSendsNoMore)
{
    crm.hold_answers();
    KV::Highrise::publish_new_invoice(order, 77, Vtl::Money(99.0));
    // The fake counts a request on arrival, so the thread is now held inside its first one,
    // waiting for the answer.
    ASSERT_TRUE(eventually([&] { return crm.requests().size() == 1; }));
    EXPECT_EQ(KV::Highrise::running_publishing_threads(), 1);

    // While the service holds the note, a short wait gives up and says so.
    {
        KVTest::LogCapture log;
        // Times out after 200 ms with the note still unanswered; wait_for_publishing then leaves
        // its stopping flag set.
        EXPECT_FALSE(KV::Highrise::wait_for_publishing(std::chrono::milliseconds(200)));
        EXPECT_EQ(log.starting_with("warning|1 CRM publishing thread(s) still running").size(), 1u) << log.text();
    }

    // The shutdown's wait: the note is answered once the wait has begun; the price is not sent.
    std::thread releaser([&] {
        eventually([] { return KV::Highrise::is_publishing_stopping(); });
        crm.release_answers();
    });
    KVTest::LogCapture log;
    EXPECT_TRUE(KV::Highrise::wait_for_publishing(std::chrono::seconds(90)));
    releaser.join();
    EXPECT_EQ(KV::Highrise::running_publishing_threads(), 0);
    EXPECT_FALSE(KV::Highrise::is_publishing_stopping());
    const auto requests = crm.requests();
    // Without the stop the thread would have sent two requests, the note and the price.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/deals/77/notes.xml");
    EXPECT_EQ(log.starting_with("warning|" + std::to_string(order) + ": the CRM deal's price was not updated").size(),
              1u)
        << log.text();
}

TEST(CrmDocuments, SettingAFieldReplacesItsTextAndDropsNil)
{
    // The old text is split by a child element. getAllSubText joins every piece, so reading just
    // "KV12" below shows that both halves are gone.
    auto deal = juce::parseXML("<deal><name nil=\"true\" type=\"string\">old<x/>text</name><name>second</name></deal>");
    ASSERT_NE(deal, nullptr);
    KVTest::LogCapture log;
    KV::Highrise::set_highrise_xml_field(*deal, "name", "KV12");
    KV::Highrise::set_highrise_xml_field(*deal, "background", "not there");
    const auto* name = deal->getChildByName("name");
    EXPECT_EQ(name->getAllSubText(), "KV12");
    EXPECT_FALSE(name->hasAttribute("nil"));
    EXPECT_EQ(name->getStringAttribute("type"), "string");
    EXPECT_EQ(name->getNextElementWithTagName("name")->getAllSubText(), "second") << "only the first child is set";
    EXPECT_EQ(deal->getChildByName("background"), nullptr) << "a missing field is not added";
    // A single line: the field that was not there is not logged either.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"trace|XML: setting \"name\" to \"KV12\""});
}
