/*
 * Publishes orders to the CRM service as XML documents that are written to private temporary files
 * and handed to run_highrise_curl. Creating a deal is a chain of steps: fetch the blank deal, fill
 * it in, post it, read the id from the reply and store it in the order's row. Notes and price
 * changes build their small documents from text and address the deal by that id, where 0 stands
 * for no deal and sends nothing. The overloads without an Account read the settings at the moment
 * of the call; the ones given an Account use that copy, so a thread need not touch the shared
 * settings.
 */
#include "HighrisePublishing.h"

#include <cstdlib>
#include <fstream>
#include <memory>

#include "HighriseRunner.h"
#include "HighriseThreads.h"
#include "KVDatabaseAccess.h"
#include "KVDownload.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "VtlException.h"

namespace
{
    /// A private temporary ".xml" file, or none (after an error line) when the folder is refused.
    std::unique_ptr<KV::PrivateTempFile> make_xml_file()
    {
        try
        {
            return std::make_unique<KV::PrivateTempFile>(".xml");
        }
        catch (const std::exception& e)
        {
            KV_LOG_ERROR << "CRM: no temporary file: " << e.what();
            return nullptr;
        }
    }

    bool write_text(const std::string& path, const std::string& text)
    {
        // Binary mode leaves the CR LF pairs that note_document writes as they are.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes the buffer, so a write that fails only then (a full disk, say) still
        // shows in the stream state tested next.
        out.close();
        if (!out)
            KV_LOG_ERROR << "CRM: cannot write " << path;
        return static_cast<bool>(out);
    }

    /// The leading decimal digits (and sign) of a text as a signed 64-bit number; 0 without them.
    std::int64_t leading_int64(const juce::String& text)
    {
        // strtoll stops at the first character that is no digit, so "123 abc" gives 123; a number
        // beyond 64 bits is clamped to the nearest limit.
        return std::strtoll(text.trim().toRawUTF8(), nullptr, 10);
    }
}

namespace KV::Highrise
{
    Account Account::current()
    {
        Account account;
        account.enabled = KV::highrise_settings.enabled;
        account.base_url = KV::highrise_settings.base_url;
        account.token = get_highrise_api_token();
        return account;
    }

    bool is_highrise_possible()
    {
        return Account::current().is_usable();
    }

    bool is_highrise_possible_for_customer(std::uint64_t customer_id)
    {
        // The customer keys are 32 bits wide. Without the range check the cast would wrap a larger
        // id, 4294967297 to 1 for instance, and find another customer.
        const auto it = customer_id > 0xffffffffu ? KV::customers.end()
                                                   : KV::customers.find(static_cast<std::uint32_t>(customer_id));
        const std::uint64_t crm_id = it == KV::customers.end() ? 0 : it->second.highrise_id;
        return crm_id != 0 && is_highrise_possible();
    }

    bool wants_highrise_deal(std::uint64_t deal_id)
    {
        // A stored deal id makes this false, so saving an order again does not ask for a second
        // deal.
        return KV::highrise_settings.publish_order_creation && deal_id == 0;
    }

    void set_highrise_xml_field(juce::XmlElement& element, const juce::String& child_name, const juce::String& value)
    {
        auto* child = element.getChildByName(child_name);
        if (child == nullptr)
            return;
        KV_LOG_TRACE << "XML: setting \"" << child_name << "\" to \"" << value << "\"";
        // addTextElement appends, so the old text has to go first or the new value would be joined
        // to it.
        child->deleteAllTextElements();
        child->addTextElement(value);
        child->removeAttribute("nil");
    }

    void create_highrise_deal(std::uint64_t customer_id, std::uint64_t order_id)
    {
        // Passing this check also means that the customer is in the map and the id fits 32 bits,
        // which the at() and the cast below rely on.
        if (!is_highrise_possible_for_customer(customer_id))
            return;
        const auto account = Account::current();
        const auto party_id = std::to_string(KV::customers.at(static_cast<std::uint32_t>(customer_id)).highrise_id);

        const auto template_file = make_xml_file();
        if (template_file == nullptr)
            return;
        // A failed fetch (the runner has logged it) may have left the service's error document, which is
        // no deal to post.
        if (run_highrise_curl(account.token, account.base_url + "deals/new.xml", "", template_file->path(), "") != 0)
            return;

        // parse gives null for text that is not XML, and nothing has been posted by then.
        auto deal = juce::XmlDocument::parse(KV::read_download_reply(template_file->path()));
        if (deal == nullptr)
            return;

        // A field that the fetched template lacks is skipped, not added, so the template decides
        // which of these are sent.
        set_highrise_xml_field(*deal, "currency", "CAD");
        set_highrise_xml_field(*deal, "name", "KV" + juce::String(order_id));
        set_highrise_xml_field(*deal, "price", "0");
        set_highrise_xml_field(*deal, "price-type", "fixed");
        set_highrise_xml_field(*deal, "status", "pending");
        set_highrise_xml_field(*deal, "party-id", party_id);
        // The text is converted explicitly from UTF-8 because a juce::String made from a plain
        // char pointer expects ASCII.
        set_highrise_xml_field(*deal, "background",
                               juce::String::fromUTF8((get_user_and_host() + " / v" + get_version()).c_str()));
        // A deal whose nested party the service would have to create is refused: only party-id goes.
        while (auto* parties = deal->getChildByName("parties"))
            deal->removeChildElement(parties, true);

        juce::XmlElement::TextFormat format;
        format.customEncoding = "UTF-8";
        format.lineWrapLength = 60;
        // The filled-in deal replaces the template in the same file, which then serves as the body
        // of the post.
        if (!deal->writeTo(juce::File(template_file->path()), format))
        {
            KV_LOG_ERROR << "CRM: cannot write " << template_file->path();
            return;
        }

        const auto reply_file = make_xml_file();
        if (reply_file == nullptr)
            return;
        const auto posted =
            run_highrise_curl(account.token, account.base_url + "deals.xml", template_file->path(), reply_file->path(), "");
        KV_LOG_ERROR << "XML OUTPUT == " << reply_file->path();

        // The reply of a refused post is an error document, whatever it holds.
        const auto reply = posted == 0 ? juce::XmlDocument::parse(KV::read_download_reply(reply_file->path())) : nullptr;
        // The id is looked for among the direct children of the root, so an id nested in a party
        // or another element is not mistaken for the deal's.
        const auto* id = reply == nullptr ? nullptr : reply->getChildByName("id");
        if (id == nullptr)
            return;
        // Going through a number means that the SQL below receives digits and perhaps a sign,
        // whatever text the reply held.
        const std::int64_t deal_id = leading_int64(id->getAllSubText());
        KV_LOG_TRACE << order_id << ": a new highrise deal was created; id=" << deal_id;
        // The service has the deal by now; this check concerns only the storing of its id in the
        // order's row.
        if (KV::database_access == nullptr)
        {
            KV_LOG_ERROR << order_id << ": no database connection to store the deal id in";
            return;
        }
        KV::database_access->exec("UPDATE kelvane.orders SET highrise_deal_id=" + int64_to_string(deal_id)
                                      + " WHERE id=" + std::to_string(order_id),
                                  "");
    }

    void add_highrise_note(std::uint64_t deal_id, const std::string& text)
    {
        add_highrise_note(Account::current(), deal_id, text);
    }

    void add_highrise_note(const Account& account, std::uint64_t deal_id, const std::string& text)
    {
        if (deal_id == 0 || !account.is_usable())
            return;
        const auto reply_file = make_xml_file();
        const auto request_file = make_xml_file();
        // The checks run left to right, so write_text is reached only when both files exist, and
        // nothing is sent unless the document was written completely.
        if (reply_file == nullptr || request_file == nullptr || !write_text(request_file->path(), note_document(text)))
            return;
        // The request file makes curl send a POST, which adds a note. The result is not passed on:
        // the runner has logged a failure.
        run_highrise_curl(account.token, account.base_url + "deals/" + std::to_string(deal_id) + "/notes.xml",
                          request_file->path(), reply_file->path(), "");
    }

    void update_highrise_deal_price(std::uint64_t order_id, std::uint64_t deal_id, std::int32_t price)
    {
        update_highrise_deal_price(Account::current(), order_id, deal_id, price);
    }

    void update_highrise_deal_price(const Account& account, std::uint64_t order_id, std::uint64_t deal_id,
                                    std::int32_t price)
    {
        if (deal_id == 0 || !account.is_usable())
            return;
        const auto request_file = make_xml_file();
        if (request_file == nullptr || !write_text(request_file->path(), price_document(order_id, price)))
            return;
        const auto reply_file = make_xml_file();
        if (reply_file == nullptr)
            return;
        // The body alone would make curl send a POST; the extra option turns it into a PUT on the
        // deal's own address, which changes the existing deal.
        run_highrise_curl(account.token, account.base_url + "deals/" + std::to_string(deal_id) + ".xml",
                          request_file->path(), reply_file->path(), "--request PUT");
    }

    // Sends the note first and the price second, as two separate requests. A refused note does not
    // hold back the price, since add_highrise_note reports no result.
    void add_note_and_update_deal_price(const Account& account, std::uint64_t order_id, std::uint64_t deal_id,
                                        Vtl::Money total)
    {
        if (deal_id == 0)
            return;
        try
        {
            if (account.is_usable())
            {
                add_highrise_note(account, deal_id, invoice_note_text(total));
                // The program is ending and waits for this thread no longer than one request takes.
                if (is_publishing_stopping())
                {
                    KV_LOG_WARNING << order_id << ": the CRM deal's price was not updated: the program is ending";
                    return;
                }
                update_highrise_deal_price(account, order_id, deal_id, total.dollars());
            }
        }
        catch (const Vtl::Exception& e)
        {
            // The caught exception is const, so a copy takes the name of this function and file
            // before it is logged.
            Vtl::Exception ex(e);
            ex.function = "KV::Highrise::add_note_and_update_deal_price";
            ex.file = __FILE__;
            KV_LOG_ERROR << ex.describe();
        }
        catch (const std::exception& e)
        {
            const Vtl::Exception ex("KV::Highrise::add_note_and_update_deal_price", __FILE__, __LINE__, e);
            KV_LOG_ERROR << ex.describe();
        }
        catch (...)
        {
            // Last resort for types outside both handlers above: an exception that leaves a
            // thread's function ends the whole program.
            const Vtl::Exception ex("KV::Highrise::add_note_and_update_deal_price", __FILE__, __LINE__,
                                    "unknown exception");
            KV_LOG_ERROR << ex.describe();
        }
    }

    void add_note_and_update_deal_price(std::uint64_t order_id, std::uint64_t deal_id, Vtl::Money total)
    {
        add_note_and_update_deal_price(Account::current(), order_id, deal_id, total);
    }

    std::string note_document(const std::string& text)
    {
        std::string body;
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            // Works byte by byte; the bytes of multi-byte UTF-8 characters match none of the cases
            // and pass through unchanged. Quotes need no entity because the text stands between
            // tags, not in an attribute.
            const char c = text[i];
            switch (c)
            {
            case '&': body += "&amp;"; break;
            case '<': body += "&lt;"; break;
            case '>': body += "&gt;"; break;
            case '\r':
                body += "\r\n";
                // Skips the LF of a CR LF pair, which would otherwise count as a second line
                // break: "a\r\nb\nc" becomes "a\r\nb\r\nc".
                if (i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
                break;
            case '\n': body += "\r\n"; break;
            default: body += c;
            }
        }
        return "<note><body>" + body + "</body></note>";
    }

    std::string price_document(std::uint64_t order_id, std::int32_t price)
    {
        // Both values are numbers, so nothing needs escaping: order 1234 at 1250 dollars gives the
        // name KV1234 and the price 1250.
        return "<deal><name>KV" + std::to_string(order_id) + "</name><price type=\"integer\">" + std::to_string(price)
               + "</price></deal>";
    }

    std::string invoice_note_text(const Vtl::Money& total)
    {
        return "Generated a new invoice for " + total.to_string() + ".";
    }

    std::string int64_to_string(std::int64_t value)
    {
        return std::to_string(value);
    }
}
