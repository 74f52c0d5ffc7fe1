#pragma once
#include <string>
#include <vector>

#include <juce_core/juce_core.h>

#include "KVChildProcess.h"

namespace KVTest
{
    /// A static web server of the test's own on the loopback address, serving `folder`. The server
    /// takes a free port itself and names it in a file, so that tests running at the same time never
    /// share one; the constructor returns once it listens (it fails the test when it never does).
    class LoopbackWebServer
    {
    public:
        explicit LoopbackWebServer(const juce::File& folder);
        /// A server of the test's own: the Python `script` run with `arguments` and, last, the name of
        /// the file into which it writes its port once it listens on 127.0.0.1 (written to "<name>.tmp"
        /// and renamed).
        LoopbackWebServer(const std::string& script, const std::vector<std::string>& arguments);
        ~LoopbackWebServer();
        LoopbackWebServer(const LoopbackWebServer&) = delete;
        LoopbackWebServer& operator=(const LoopbackWebServer&) = delete;

        /// "http://127.0.0.1:<port>", without a trailing "/".
        std::string site() const { return "http://127.0.0.1:" + std::to_string(port); }
        /// The address of `path` ("/motd.txt") on the server.
        std::string url(const std::string& path) const { return site() + path; }

    private:
        KV::ChildProcess server;
        int port = 0;
    };
}
