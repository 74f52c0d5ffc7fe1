/*
 * Runs a small HTTP server in a Python child process and steers it through files in a temporary
 * folder. The setters only write or delete such files, and the script looks at them while it
 * handles a request, so a change takes effect without a restart. For a request the script appends
 * a record to requests.jsonl, waits while the hold file exists, sleeps for the delay, and then
 * answers with the forced status or by method and path. requests() turns those records back into
 * objects for the test.
 */
#include "FakeCrm.h"

namespace
{
    /// argv: the state folder, the longest run in seconds, [the certificate and key files for TLS,] the
    /// port file.
    const char* const fake_crm = R"PY(
import http.server, json, os, re, sys, threading, time
import xml.etree.ElementTree as ET

folder, limit = sys.argv[1], float(sys.argv[2])
lock = threading.Lock()
threading.Timer(limit, lambda: os._exit(0)).start()

TEMPLATE = """<?xml version="1.0" encoding="UTF-8"?>
<deal>
  <account-id type="integer">17</account-id>
  <background nil="true"></background>
  <category-id type="integer" nil="true"></category-id>
  <currency nil="true"></currency>
  <name nil="true"></name>
  <party-id type="integer" nil="true"></party-id>
  <price type="integer" nil="true"></price>
  <price-type nil="true"></price-type>
  <status>pending</status>
  <visible-to>Everyone</visible-to>
  <parties type="array"></parties>
</deal>
"""

def state(name):
    path = os.path.join(folder, name)
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            return f.read()
    return None

class Crm(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Type", "application/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        with lock:
            with open(os.path.join(folder, "requests.jsonl"), "a", encoding="utf-8") as f:
                f.write(json.dumps({"method": self.command, "path": self.path,
                                    "headers": {k.lower(): v for k, v in self.headers.items()},
                                    "body": body.decode("utf-8", "replace")}) + "\n")
        held = time.time() + 60
        while os.path.exists(os.path.join(folder, "hold")) and time.time() < held:
            time.sleep(0.02)
        delay = state("delay")
        if delay:
            time.sleep(float(delay))
        forced = state("status")
        if forced:
            words = forced.split()
            extra = [("Retry-After", words[1])] if len(words) > 1 else []
            return self.answer(int(words[0]), b"<errors><error>forced</error></errors>", extra)
        path, method = self.path, self.command
        site = "http://127.0.0.1:%d" % self.server.server_address[1]
        if path.startswith("/moved/"):
            target = "http://localhost:%d/%s" % (self.server.server_address[1], path[len("/moved/"):])
            return self.answer(302, b"", [("Location", target)])
        if method == "GET" and path == "/deals/new.xml":
            return self.answer(200, (state("template.xml") or TEMPLATE).encode("utf-8"))
        if method in ("POST", "PUT") and re.fullmatch(r"/deals(/\d+)?\.xml", path):
            try:
                deal = ET.fromstring(body)
            except ET.ParseError:
                return self.answer(400, b"<errors><error>not XML</error></errors>")
            if deal.find(".//party") is not None:
                return self.answer(422, b"<errors><error>nested party</error></errors>")
            if method == "PUT":
                return self.answer(200)
            reply = state("deal-reply.xml")
            if not reply:
                new_id = ET.Element("id", {"type": "integer"})
                new_id.text = "4711"
                deal.insert(0, new_id)
                reply = '<?xml version="1.0" encoding="UTF-8"?>\n' + ET.tostring(deal, encoding="unicode")
            return self.answer(201, reply.encode("utf-8"), [("Location", site + "/deals/4711.xml")])
        match = re.fullmatch(r"/companies/(\d+)\.xml", path)
        if method == "GET" and match:
            company = state("company-%s.xml" % match.group(1))
            if company is not None:
                return self.answer(200, company.encode("utf-8"))
        match = re.fullmatch(r"/deals/(\d+)/notes\.xml", path)
        if method == "POST" and match:
            try:
                note = ET.fromstring(body)
            except ET.ParseError:
                return self.answer(400, b"<errors><error>not XML</error></errors>")
            new_id = ET.Element("id", {"type": "integer"})
            new_id.text = "88"
            note.insert(0, new_id)
            reply = ET.tostring(note, encoding="unicode").encode("utf-8")
            return self.answer(201, reply, [("Location", site + "/notes/88.xml")])
        return self.answer(404, b"<errors><error>not found</error></errors>")

    do_GET = do_POST = do_PUT = do_DELETE = handle_any

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Crm)
server.daemon_threads = True
if len(sys.argv) > 4:
    import ssl
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[3], sys.argv[4])
    server.socket = context.wrap_socket(server.socket, server_side=True)
    server.handle_error = lambda request, address: None
with open(sys.argv[-1] + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(sys.argv[-1] + ".tmp", sys.argv[-1])
server.serve_forever()
)PY";
}

KVTest::FakeCrm::FakeCrm(const std::string& certificate, const std::string& key)
    : folder(juce::File::createTempFile("kvcrm")), tls(!certificate.empty())
{
    // createTempFile only picks a free name. The folder must exist before the script runs, as each
    // request is appended to a file in it.
    folder.createDirectory();
    std::vector<std::string> arguments{folder.getFullPathName().toStdString(), "240"};
    // The script tells TLS by the number of its words: sys.argv holds "-c", the folder, the limit
    // and the port file, 4 entries, or 6 with the certificate and key before the port file. More
    // than 4 turns TLS on.
    if (tls)
        arguments.insert(arguments.end(), {certificate, key});
    server = std::make_unique<LoopbackWebServer>(fake_crm, arguments);
}

std::string KVTest::FakeCrm::site() const
{
    const auto plain = server->site();
    return tls ? "https" + plain.substr(4) : plain;
}

KVTest::FakeCrm::~FakeCrm()
{
    // The server is stopped first because its request threads still read and write in the folder.
    // Left to the member's own destructor, it would end only after the folder was deleted.
    server.reset();
    folder.deleteRecursively();
}

void KVTest::FakeCrm::set_template(const std::string& xml)
{
    // The null line ending keeps the line breaks of `xml` as they are. An empty file counts as
    // false in the script, which then falls back to its own template.
    folder.getChildFile("template.xml").replaceWithText(juce::String::fromUTF8(xml.c_str()), false, false, nullptr);
}

void KVTest::FakeCrm::set_deal_reply(const std::string& xml)
{
    // Used only after the posted deal has passed the script's checks, so bad XML still gets 400
    // and a nested party 422. The Location header names deal 4711 whatever id this text carries.
    folder.getChildFile("deal-reply.xml").replaceWithText(juce::String::fromUTF8(xml.c_str()), false, false, nullptr);
}

void KVTest::FakeCrm::set_company(const std::string& id, const std::string& xml)
{
    // The id becomes part of the file name: "12" gives company-12.xml, looked up for
    // /companies/12.xml. The script matches digits only, so a record under another kind of id is
    // never served.
    folder.getChildFile("company-" + juce::String(id) + ".xml")
        .replaceWithText(juce::String::fromUTF8(xml.c_str()), false, false, nullptr);
}

void KVTest::FakeCrm::answer_with_status(int status, int retry_after)
{
    // The script splits the text at the space: 503 with 5 is written as "503 5" and gives status
    // 503 and Retry-After 5. Without a positive `retry_after` the status stands alone and no
    // header is sent. The path is not looked at, so /moved/ is overruled too.
    folder.getChildFile("status").replaceWithText(
        juce::String(status) + (retry_after > 0 ? " " + juce::String(retry_after) : juce::String()));
}

void KVTest::FakeCrm::answer_slowly(int seconds)
{
    // The script reads the delay after any hold has ended, so a held request waits this long again
    // once it is released. Each request sleeps on its own thread, outside the lock.
    folder.getChildFile("delay").replaceWithText(juce::String(seconds));
}

void KVTest::FakeCrm::hold_answers()
{
    // Only the file's existence counts. The script looks for it every 20 ms without holding its
    // lock, so further requests are still recorded meanwhile; the minute runs separately for each
    // request.
    folder.getChildFile("hold").create();
}

void KVTest::FakeCrm::release_answers()
{
    // A held request reads the delay and status files only after this, so answers set during the
    // hold apply to it.
    folder.getChildFile("hold").deleteFile();
}

void KVTest::FakeCrm::answer_normally()
{
    // The template, the deal reply and the companies stay as set, and a hold stays in force until
    // release_answers.
    folder.getChildFile("status").deleteFile();
    folder.getChildFile("delay").deleteFile();
}

std::vector<KVTest::FakeCrm::Request> KVTest::FakeCrm::requests() const
{
    std::vector<Request> found;
    juce::StringArray lines;
    // Before the first request there is no file, and the list stays empty. The script writes JSON
    // with line breaks escaped and appends under a lock, so each record is one line.
    folder.getChildFile("requests.jsonl").readLines(lines);
    for (const auto& line : lines)
    {
        if (line.trim().isEmpty())
            continue;
        // A line that is not valid JSON gives a void value, whose fields read as empty text; it
        // still counts as a request.
        const auto record = juce::JSON::parse(line);
        Request request;
        request.method = record["method"].toString().toStdString();
        // The path is the request target as sent, with any query string.
        request.path = record["path"].toString().toStdString();
        // Bytes that are not valid UTF-8 were replaced as the script recorded them, so a binary
        // body does not come back byte for byte.
        request.body = record["body"].toString().toStdString();
        // The script has put the names in lower case, so look-ups must use "content-type", not
        // "Content-Type". Of a header sent twice only the last value is kept.
        if (auto* headers = record["headers"].getDynamicObject())
            for (const auto& header : headers->getProperties())
                request.headers[header.name.toString().toStdString()] = header.value.toString().toStdString();
        found.push_back(request);
    }
    return found;
}
