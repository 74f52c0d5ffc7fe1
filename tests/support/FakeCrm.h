#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <juce_core/juce_core.h>

#include "LoopbackWebServer.h"

namespace KVTest
{
    /// A stand-in for the CRM service on the loopback address (127.0.0.1 only, ending by itself after
    /// four minutes at the latest), answering as the service does:
    ///   GET  /deals/new.xml          the blank deal (set_template, else a built-in one);
    ///   POST /deals.xml              201, Location and the new deal's XML: set_deal_reply, else the
    ///                                posted deal with <id type="integer">4711</id> first; 422 when the
    ///                                deal carries a nested <party>;
    ///   POST /deals/<id>/notes.xml   201 and the note with an id;
    ///   PUT  /deals/<id>.xml         200; 422 when the deal carries a nested <party>;
    ///   GET  /companies/<id>.xml     the company's record as set_company gave it (404 without one);
    ///   /moved/<path>                302 to http://localhost:<port>/<path> (another host name);
    ///   anything else                404.
    /// answer_with_status makes it answer every request with that status (503 with Retry-After when
    /// given); answer_slowly makes it wait before answering. Every request is recorded before it is
    /// answered.
    class FakeCrm
    {
    public:
        struct Request
        {
            std::string method;
            std::string path;
            /// Header names in lower case.
            std::map<std::string, std::string> headers;
            std::string body;

            std::string header(const std::string& name) const
            {
                const auto it = headers.find(name);
                return it == headers.end() ? std::string() : it->second;
            }
        };

        /// With a certificate and its key (PEM files) it speaks HTTPS.
        explicit FakeCrm(const std::string& certificate = "", const std::string& key = "");
        ~FakeCrm();
        FakeCrm(const FakeCrm&) = delete;
        FakeCrm& operator=(const FakeCrm&) = delete;

        /// "http://127.0.0.1:<port>/": request paths are appended to it directly.
        std::string base_url() const { return site() + "/"; }
        /// "http://127.0.0.1:<port>" ("https://" with TLS).
        std::string site() const;

        /// What GET /deals/new.xml and POST /deals.xml answer; an empty text gives the built-in answer.
        void set_template(const std::string& xml);
        void set_deal_reply(const std::string& xml);
        /// What GET /companies/<id>.xml answers with 200: `xml` as it stands, an empty text too.
        void set_company(const std::string& id, const std::string& xml);
        /// Every request from now on gets `status`; with `retry_after` (seconds) a Retry-After header.
        void answer_with_status(int status, int retry_after = 0);
        /// Every request from now on waits `seconds` before its answer.
        void answer_slowly(int seconds);
        /// Requests are recorded, then wait to be answered until release_answers (one minute at most).
        void hold_answers();
        void release_answers();
        /// Back to the normal answers.
        void answer_normally();

        /// The requests received so far, oldest first.
        std::vector<Request> requests() const;

    private:
        juce::File folder;
        bool tls = false;
        std::unique_ptr<LoopbackWebServer> server;
    };
}
