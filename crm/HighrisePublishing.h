#pragma once
#include <cstdint>
#include <string>

#include <juce_core/juce_core.h>

#include "VtlMoney.h"

// What kv publishes to the CRM service: a deal per order, created when the order is first saved; notes
// on the deal when an invoice is generated or the order's status changes; the deal's price, set to the
// newest invoice's whole-dollar total. Requests go through run_highrise_curl; their documents are
// private temporary files that are gone when a call returns.
//
// Who calls what:
//   - the order save, after its commit, on the main thread:
//         if (KV::Highrise::wants_highrise_deal(order_ids.highrise_deal_id))
//             KV::Highrise::create_highrise_deal(order_ids.customers_id, order_id);   // catch and log
//   - the status tab, when the order's status changes:
//         KV::Highrise::publish_status_change(order_ids.highrise_deal_id, text naming both states);
//   - invoice generation, once its transaction has done its work:
//         KV::Highrise::publish_new_invoice(order_id, order_ids.highrise_deal_id, invoice total);
//   - the program's shutdown: KV::Highrise::wait_for_publishing() (HighriseThreads.h).
namespace KV::Highrise
{
    /// What a request needs of the settings, copied once: the CRM settings' `enabled` and `base_url`
    /// and the user's API token.
    struct Account
    {
        bool enabled = false;
        std::string base_url;
        std::string token;

        /// The settings as they are now: KV::highrise_settings and the setting HighriseApiToken.
        static Account current();
        /// Enabled, with a base URL and a token.
        bool is_usable() const { return enabled && !base_url.empty() && !token.empty(); }
    };

    /// The CRM is switched on, has a base URL and the user has an API token. The publish flags are
    /// not looked at.
    bool is_highrise_possible();

    /// is_highrise_possible() and the customer (looked up in KV::customers without adding to it) has
    /// a CRM id. Main thread.
    bool is_highrise_possible_for_customer(std::uint64_t customer_id);

    /// Whether the order save should call create_highrise_deal: the CRM settings publish order
    /// creation and the order has no deal yet (`deal_id` 0).
    bool wants_highrise_deal(std::uint64_t deal_id);

    /// Sets the text of the first direct child `child_name` of `element` to `value` and removes its
    /// attribute "nil"; logs the change at trace. Nothing happens when there is no such child.
    void set_highrise_xml_field(juce::XmlElement& element, const juce::String& child_name, const juce::String& value);

    /// Creates the order's deal for the customer's CRM company: fetches the service's blank deal, fills
    /// in currency, name ("KV<order id>"), price, price type, status, party and background, posts it,
    /// and stores the id of the reply in the order row's highrise_deal_id. Does nothing when the
    /// customer has no CRM id or the CRM cannot be used; a template or reply that is missing or not
    /// XML, or a reply without an id, ends the work without storing anything (failed requests are
    /// logged by the runner). A failure of the storing statement is thrown (already reported). Main
    /// thread; blocks it for up to two requests.
    void create_highrise_deal(std::uint64_t customer_id, std::uint64_t order_id);

    /// Adds a note with `text` to the deal. Nothing is sent for deal 0 or when the CRM cannot be used.
    void add_highrise_note(std::uint64_t deal_id, const std::string& text);
    /// The same with settings copied beforehand; what publishing threads run.
    void add_highrise_note(const Account& account, std::uint64_t deal_id, const std::string& text);

    /// Sets the deal's price to `price` whole dollars (and repeats its name "KV<order id>"). Nothing is
    /// sent for deal 0 or when the CRM cannot be used.
    void update_highrise_deal_price(std::uint64_t order_id, std::uint64_t deal_id, std::int32_t price);
    void update_highrise_deal_price(const Account& account, std::uint64_t order_id, std::uint64_t deal_id,
                                    std::int32_t price);

    /// The note and the price of a newly generated invoice: "Generated a new invoice for $1,234.99."
    /// and the whole dollars, cut toward zero (1234). Logs every failure at error and throws nothing;
    /// the body of a publishing thread, given settings copied when the thread was started.
    void add_note_and_update_deal_price(const Account& account, std::uint64_t order_id, std::uint64_t deal_id,
                                        Vtl::Money total);
    /// The same with the settings as they are now.
    void add_note_and_update_deal_price(std::uint64_t order_id, std::uint64_t deal_id, Vtl::Money total);

    /// The note document: "<note><body>" + the text with &, < and > as entities and every line break
    /// as CR LF + "</body></note>".
    std::string note_document(const std::string& text);
    /// The price document: <deal><name>KV<order id></name><price type="integer">price</price></deal>.
    std::string price_document(std::uint64_t order_id, std::int32_t price);
    /// The invoice note's text: "Generated a new invoice for " + the money text + ".".
    std::string invoice_note_text(const Vtl::Money& total);

    /// Decimal text of a signed 64-bit number.
    std::string int64_to_string(std::int64_t value);
}
