/*
 * Runs a Python web server as a child process and learns its port through a file. Both
 * constructors end in the one that starts the script and waits for that file; the destructor stops
 * the child.
 */
#include "LoopbackWebServer.h"

#include <chrono>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>

namespace
{
    /// Serves the folder argv[1] quietly and writes its port into the file argv[2] once it listens.
    const char* const serve = R"(
import functools, http.server, os, sys
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=sys.argv[1]))
with open(sys.argv[2] + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(sys.argv[2] + ".tmp", sys.argv[2])
server.serve_forever()
)";
}

KVTest::LoopbackWebServer::LoopbackWebServer(const juce::File& folder)
    : LoopbackWebServer(serve, {folder.getFullPathName().toStdString()})
{
}

KVTest::LoopbackWebServer::LoopbackWebServer(const std::string& script, const std::vector<std::string>& arguments)
{
    const auto port_file = juce::File::createTempFile(".port");
    // The name must be free, since the file's appearance is the signal that the server listens.
    port_file.deleteFile();
    std::vector<std::string> words = {"-c", script};
    words.insert(words.end(), arguments.begin(), arguments.end());
    words.push_back(port_file.getFullPathName().toStdString());
    const int rc = server.start_searching_path("python3", words);
    EXPECT_EQ(rc, 0) << "python3 could not be started";
    // A loaded machine can take seconds to start the interpreter.
    for (int i = 0; rc == 0 && i < 2400 && !port_file.existsAsFile(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // The wait lasts at most 2400 times 25 ms, one minute. A missing file reads as 0, which fails
    // the check below.
    port = port_file.loadFileAsString().getIntValue();
    port_file.deleteFile();
    EXPECT_NE(port, 0) << "the test's web server never listened";
}

KVTest::LoopbackWebServer::~LoopbackWebServer()
{
    if (server.is_running())
    {
        ::kill(server.process_id(), SIGTERM);
        // Collects the ended child, so that no zombie process stays behind.
        server.wait();
    }
}
