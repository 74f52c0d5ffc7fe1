/*
 * Checks the curl runs that carry requests to the CRM. Some tests look only at what is built
 * before a run: the argument vector, the address rule, the credentials text and the logged command
 * line. The others ask for real requests, nearly all to a fake service on this computer, and
 * compare the return code, the requests that arrived and the log. Between them they hold the rule
 * that the token travels only to an accepted address, through curl's standard input, and shows up
 * neither in the arguments nor in the log. The last test makes its own certificate to try https.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "CrmTestSupport.h"
#include "FakeCrm.h"
#include "HighriseRunner.h"
#include "KVChildProcess.h"
#include "KVDownload.h"
#include "KVIdentity.h"
#include "LogCapture.h"
#include "VtlText.h"

namespace
{
    // Compares whole arguments, so "--user" is not found in "--user-agent".
    bool has(const std::vector<std::string>& words, const std::string& word)
    {
        return std::find(words.begin(), words.end(), word) != words.end();
    }

    /// The word after `option`, or "(missing)".
    std::string value_of(const std::vector<std::string>& words, const std::string& option)
    {
        const auto it = std::find(words.begin(), words.end(), option);
        return it == words.end() || it + 1 == words.end() ? "(missing)" : *(it + 1);
    }

    std::string basic(const std::string& user_and_password)
    {
        return "Basic " + juce::Base64::toBase64(user_and_password).toStdString();
    }
}

TEST(HighriseRunner, CommandLineForEachMethod)
{
    const struct
    {
        const char* what;
        std::string request_file;
        std::string extra;
        bool has_body;
        std::vector<std::string> ending;
    } cases[] = {
        {"GET", "", "", false, {"--url", "https://crm.example/deals/new.xml"}},
        {"POST", "/tmp/kelvane-1/temp_a.xml", "", true, {"--url", "https://crm.example/deals/new.xml"}},
        {"PUT", "/tmp/kelvane-1/temp_b.xml", "--request PUT", true,
         {"--url", "https://crm.example/deals/new.xml", "--request", "PUT"}},
    };
    for (const auto& c : cases)
    {
        const auto words = KV::Highrise::highrise_curl_arguments("https://crm.example/deals/new.xml", c.request_file,
                                                                 "/tmp/kelvane-1/reply.xml", c.extra);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(words.front(), "curl");
        // Compares from the back: as many words as `ending` has must close the command line. For
        // the PUT these are the last four.
        EXPECT_TRUE(std::equal(c.ending.rbegin(), c.ending.rend(), words.rbegin()));
        EXPECT_EQ(value_of(words, "--max-time"), "60");
        EXPECT_EQ(value_of(words, "--connect-timeout"), "10");
        EXPECT_EQ(value_of(words, "--output"), "/tmp/kelvane-1/reply.xml");
        EXPECT_EQ(value_of(words, "--user-agent"), KV::Highrise::get_highrise_user_agent());
        EXPECT_EQ(value_of(words, "--config"), "-") << "the credentials come on standard input";
        EXPECT_EQ(value_of(words, "--write-out"), "%{http_code}");
        EXPECT_TRUE(has(words, "--location"));
        // Each of these would break a rule: the first two switch off certificate checks, the third
        // hands the credentials to every redirect target, and the last two put the token among the
        // arguments, where other processes can read it.
        for (const char* unsafe : {"--insecure", "-k", "--location-trusted", "--user", "-u"})
            EXPECT_FALSE(has(words, unsafe)) << unsafe;
        EXPECT_EQ(has(words, "--header"), c.has_body);
        if (c.has_body)
        {
            EXPECT_EQ(value_of(words, "--header"), "Content-Type: application/xml");
            // The @ makes curl read the body from the file, and --data-binary sends it with its
            // line breaks unchanged.
            EXPECT_EQ(value_of(words, "--data-binary"), "@" + c.request_file);
        }
        else
            EXPECT_FALSE(has(words, "--data-binary"));
    }

    const auto agent = KV::Highrise::get_highrise_user_agent();
    EXPECT_EQ(agent.rfind(KV::get_product_title() + "/" + KV::get_version() + " (", 0), 0u) << agent;
    EXPECT_EQ(agent.back(), ')');
    EXPECT_EQ(agent.find('@'), std::string::npos) << agent;
}

TEST(HighriseRunner, TheTokenGoesOnlyOverHttpsExceptToThisComputer)
{
    const struct
    {
        const char* url;
        bool allowed;
        const char* protocols; // curl's --proto and --proto-redir
    } cases[] = {
        {"https://crm.example/deals/new.xml", true, "=https"},
        {"HTTPS://crm.example/", true, "=https"},
        {"https://127.0.0.1:8443/", true, "=https"},
        {"http://127.0.0.1:8080/deals.xml", true, "=http,https"},
        {"http://127.3.4.5/", true, "=http,https"},
        {"http://LOCALHOST:99/x", true, "=http,https"},
        {"http://[::1]:99/x", true, "=http,https"},
        {"http://crm.example/deals.xml", false, "=https"},
        {"http://crm.example/127.0.0.1/", false, "=https"},
        {"http://127.0.0.1@crm.example/", false, "=https"},
        {"http://127.0.0.1.crm.example/", false, "=https"},
        {"http://localhost.crm.example/", false, "=https"},
        {"http://[::2]/", false, "=https"},
        {"ftp://127.0.0.1/", false, "=https"},
        {"crm.example/deals.xml", false, "=https"},
        {"", false, "=https"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(KV::Highrise::crm_url_problem(c.url).empty(), c.allowed);
        const auto words = KV::Highrise::highrise_curl_arguments(c.url, "", "/tmp/o", "");
        // --proto limits the first request and --proto-redir the redirects. A refused address
        // still gets "=https", so plain http is open to accepted loopback addresses alone.
        EXPECT_EQ(value_of(words, "--proto"), c.protocols);
        EXPECT_EQ(value_of(words, "--proto-redir"), c.protocols);
    }
    EXPECT_EQ(KV::Highrise::crm_url_problem("http://crm.example/deals.xml"),
              "The CRM address \"http://crm.example/deals.xml\" does not begin with https://. The API token is sent "
              "only over an encrypted connection (plain http only to this computer's own address, for testing).");
}

TEST_F(CrmRunnerTest, AnAddressWithoutHttpsIsNeverRequested)
{
    KVTest::LogCapture log;
    KV::PrivateTempFile reply(".xml");
    // The top-level name .invalid is reserved and never resolves, so no real host could be asked.
    EXPECT_EQ(KV::Highrise::download_from_highrise("http://crm.example.invalid/deals/new.xml", reply.path()),
              KV::Highrise::refused_url_code);
    EXPECT_EQ(log.starting_with("error|CRM request not sent: The CRM address \"http://crm.example.invalid/deals/new.xml\" "
                                "does not begin with https://.")
                  .size(),
              1u)
        << log.text();
    // The return value cannot show this, because curl itself also returns 1 for a protocol it may
    // not use.
    EXPECT_TRUE(log.starting_with("trace|external command: ").empty()) << "curl was started:\n" << log.text();
}

TEST(HighriseRunner, CredentialsAreWrittenAsCurlReadsThem)
{
    // In the written text a quote and a backslash each gain a backslash, and a line feed becomes a
    // backslash and an n; left raw, it would end the setting in the middle of the token.
    const struct
    {
        std::string token;
        std::string expected;
    } cases[] = {
        {"5f3e0c9a7b", "user = \"5f3e0c9a7b:X\"\n"},
        {"", "user = \":X\"\n"},
        {"a\"b\\c", "user = \"a\\\"b\\\\c:X\"\n"},
        {"line\nbreak", "user = \"line\\nbreak:X\"\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KV::Highrise::curl_credentials(c.token), c.expected) << c.token;

    const auto words = KV::Highrise::highrise_curl_arguments("http://h/x", "", "/tmp/o", "");
    const auto logged = KV::Highrise::logged_command_line(words, "5f3e0c9a7b");
    EXPECT_EQ(logged.find("5f3e0c9a7b"), std::string::npos) << logged;
    // Stands where the arguments have --config -, so the log shows that credentials were given
    // without showing them.
    EXPECT_NE(logged.find("--user \"********:X\""), std::string::npos) << logged;
    EXPECT_NE(logged.find("--user-agent \"" + KV::Highrise::get_highrise_user_agent() + "\""), std::string::npos)
        << logged;
}

TEST_F(CrmRunnerTest, RequestsArriveWithTheirHeadersAndTheTokenStaysSecret)
{
    KVTest::LogCapture log;
    KV::PrivateTempFile reply(".xml");
    EXPECT_EQ(KV::Highrise::download_from_highrise(crm.base_url() + "deals/new.xml", reply.path()), 0u);
    EXPECT_NE(Vtl::readFile(reply.path()).find("<deal>"), std::string::npos);

    KV::PrivateTempFile request(".xml");
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // curl reads it.
    std::ofstream(request.path()) << "<note><body>Oak &amp; ash</body></note>";
    EXPECT_EQ(KV::Highrise::run_highrise_curl(crm.base_url() + "deals/77/notes.xml", request.path(), reply.path(), ""),
              0u);
    // Opening the file again empties it, so the PUT does not carry the rest of the note.
    std::ofstream(request.path()) << "<deal><name>KV12</name><price type=\"integer\">5</price></deal>";
    EXPECT_EQ(KV::Highrise::run_highrise_curl(crm.base_url() + "deals/77.xml", request.path(), reply.path(),
                                              "--request PUT"),
              0u);

    const auto requests = crm.requests();
    ASSERT_EQ(requests.size(), 3u);
    const struct
    {
        const char* method;
        const char* path;
        const char* content_type;
        const char* body;
    } expected[] = {
        {"GET", "/deals/new.xml", "", ""},
        {"POST", "/deals/77/notes.xml", "application/xml", "<note><body>Oak &amp; ash</body></note>"},
        {"PUT", "/deals/77.xml", "application/xml", "<deal><name>KV12</name><price type=\"integer\">5</price></deal>"},
    };
    for (std::size_t i = 0; i < requests.size(); ++i)
    {
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(requests[i].method, expected[i].method);
        EXPECT_EQ(requests[i].path, expected[i].path);
        EXPECT_EQ(requests[i].header("authorization"), basic(token + ":X"));
        EXPECT_EQ(requests[i].header("user-agent"), KV::Highrise::get_highrise_user_agent());
        // The GET has no body and so no content type; a header that did not arrive reads as an
        // empty text.
        EXPECT_EQ(requests[i].header("content-type"), expected[i].content_type);
        EXPECT_EQ(requests[i].body, expected[i].body);
    }

    EXPECT_EQ(log.text().find(token), std::string::npos) << "the token reached the log:\n" << log.text();
    const auto commands = log.starting_with("trace|external command: curl ");
    ASSERT_EQ(commands.size(), 3u) << log.text();
    EXPECT_NE(commands[0].find("--user \"********:X\""), std::string::npos) << commands[0];
    EXPECT_TRUE(log.starting_with("error|").empty()) << log.text();
}

TEST_F(CrmRunnerTest, AnHttpErrorStatusIsAFailure)
{
    // The statuses are above 255, more than an exit status can hold, so they must come from what
    // curl writes out and not from its exit code. The retry value given with the 503 does not
    // change what is expected: the plain status.
    const struct
    {
        int status;
        int retry_after;
    } cases[] = {{404, 0}, {422, 0}, {503, 7}, {507, 0}};
    for (const auto& c : cases)
    {
        crm.answer_with_status(c.status, c.retry_after);
        // A capture for each case, so the count of 1 below belongs to this status.
        KVTest::LogCapture log;
        KV::PrivateTempFile reply(".xml");
        EXPECT_EQ(KV::Highrise::download_from_highrise(crm.base_url() + "deals/new.xml", reply.path()),
                  static_cast<std::uint32_t>(c.status));
        EXPECT_EQ(log.starting_with("error|rc=" + std::to_string(c.status) + " when running: curl ").size(), 1u)
            << c.status << "\n"
            << log.text();
    }
    crm.answer_normally();
    KV::PrivateTempFile reply(".xml");
    EXPECT_EQ(KV::Highrise::download_from_highrise(crm.base_url() + "deals/new.xml", reply.path()), 0u);
    // An address the service does not know is a failure too.
    EXPECT_EQ(KV::Highrise::download_from_highrise(crm.base_url() + "nowhere.xml", reply.path()), 404u);
}

TEST_F(CrmRunnerTest, RedirectsAreFollowedWithoutHandingTheTokenToAnotherHost)
{
    KV::PrivateTempFile reply(".xml");
    // The fake answers with a redirect to the name localhost. It is the same computer, but curl
    // goes by the host name and so drops the credentials.
    EXPECT_EQ(KV::Highrise::download_from_highrise(crm.site() + "/moved/deals/new.xml", reply.path()), 0u);
    EXPECT_NE(Vtl::readFile(reply.path()).find("<deal>"), std::string::npos);
    const auto requests = crm.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("authorization"), basic(token + ":X"));
    EXPECT_EQ(requests[1].path, "/deals/new.xml");
    EXPECT_EQ(requests[1].header("host").rfind("localhost:", 0), 0u) << requests[1].header("host");
    EXPECT_EQ(requests[1].header("authorization"), "") << "the token went to another host";
}

TEST_F(CrmRunnerTest, ATimeOutIsReturnedAndLogged)
{
    crm.answer_slowly(30);
    KVTest::LogCapture log;
    KV::PrivateTempFile reply(".xml");
    // The token is passed in, so the settings are not read for it, and both limits are one second.
    const auto rc = KV::Highrise::run_highrise_curl(token, crm.base_url() + "deals/new.xml", "", reply.path(), "",
                                                    KV::Highrise::CurlLimits{1, 1});
    EXPECT_EQ(rc, 28u) << "curl's code for a time-out";
    const auto failures = log.starting_with("error|rc=28 when running: curl ");
    ASSERT_EQ(failures.size(), 1u) << log.text();
    EXPECT_NE(failures[0].find("--url " + crm.base_url() + "deals/new.xml"), std::string::npos) << failures[0];
}

TEST_F(CrmRunnerTest, WithoutCurlEveryRequestFailsWithFileNotFound)
{
    // A copy, because setenv may invalidate what getenv points to.
    const std::string path = std::getenv("PATH");
    setenv("PATH", "/nonexistent", 1);
    KVTest::LogCapture log;
    KV::PrivateTempFile reply(".xml");
    const auto rc = KV::Highrise::download_from_highrise(crm.base_url() + "deals/new.xml", reply.path());
    // Restored before the checks: the environment belongs to the whole process, and later tests
    // need to find curl.
    setenv("PATH", path.c_str(), 1);
    // ENOENT is 2 on Linux, so the same failure shows as "#2" in the line about the start and as
    // "rc=2" in the one about the command.
    EXPECT_EQ(rc, static_cast<std::uint32_t>(ENOENT));
    EXPECT_EQ(log.count("error|received error #2: No such file or directory"), 1) << log.text();
    EXPECT_EQ(log.starting_with("error|rc=2 when running: curl ").size(), 1u) << log.text();
    EXPECT_TRUE(crm.requests().empty());
}

TEST(HighriseRunnerTls, AServerCertificateNoOneVouchesForIsRefused)
{
    KVTest::ScopedTemporaryDirectory temporary;
    juce::TemporaryFile settings_file;
    // This test does without the fixture, whose fake CRM is made without a certificate, so it sets
    // up the settings itself and resets them at the end.
    KV::config = std::make_unique<KV::Config>(settings_file.getFile());
    KV::config->set_string(KV::key::HighriseApiToken, "5f3e0c9a7b21d4");

    // createTempFile only chooses an unused name; the folder comes into being with
    // createDirectory.
    const auto folder = juce::File::createTempFile("kvtls");
    ASSERT_TRUE(folder.createDirectory());
    const auto certificate = folder.getChildFile("crm.crt").getFullPathName().toStdString();
    const auto key = folder.getChildFile("crm.key").getFullPathName().toStdString();
    KV::ChildProcess openssl;
    ASSERT_EQ(openssl.start_searching_path("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                                                       "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                                                       "-keyout", key, "-out", certificate},
                                           KV::ChildProcess::Streams{std::string(), true, std::nullopt, {}, false}),
              0);
    ASSERT_EQ(openssl.wait(), 0);
    {
        KVTest::FakeCrm crm(certificate, key);
        ASSERT_EQ(crm.site().rfind("https://127.0.0.1:", 0), 0u);
        KV::PrivateTempFile reply(".xml");
        // curl's code for a certificate it cannot verify; the token was never sent.
        EXPECT_EQ(KV::Highrise::download_from_highrise(crm.base_url() + "deals/new.xml", reply.path()), 60u);
        // The check fails during the handshake, before any HTTP is sent.
        EXPECT_TRUE(crm.requests().empty());

        // Trusted, the same server is reached: the refusal was the certificate's.
        setenv("CURL_CA_BUNDLE", certificate.c_str(), 1);
        EXPECT_EQ(KV::Highrise::download_from_highrise(crm.base_url() + "deals/new.xml", reply.path()), 0u);
        EXPECT_EQ(crm.requests().size(), 1u);

        // A redirect to plain http is not followed, though it leads to this computer: curl's code for
        // a protocol it may not use.
        EXPECT_EQ(KV::Highrise::download_from_highrise(crm.site() + "/moved/deals/new.xml", reply.path()), 1u);
        unsetenv("CURL_CA_BUNDLE");
        // One more than before: the request that was redirected arrived, the one it was redirected
        // to did not.
        EXPECT_EQ(crm.requests().size(), 2u);
    }
    KV::config.reset();
    folder.deleteRecursively();
}
