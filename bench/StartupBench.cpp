// How long kv takes from its start to its first shown window, against a bare connection plus
// "SELECT 1" over the same server in the same run. Run under a display, with the server's settings
// in PGTMP_HOST, PGTMP_PORT, PGTMP_USER and PGTMP_PASSWORD (scripts/testdb.sh or scripts/localdb.sh):
//   xvfb-run -a build/bench/kv_startup_bench [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pqxx/pqxx>

extern char** environ;

namespace
{
    using Clock = std::chrono::steady_clock;

    std::string env(const char* name)
    {
        const char* v = std::getenv(name);
        if (v == nullptr)
        {
            std::fprintf(stderr, "%s is not set\n", name);
            std::exit(2);
        }
        return v;
    }

    std::string read_all(const std::string& path)
    {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    double seconds_since(Clock::time_point start)
    {
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    double median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }

    /// One start of kv in a fresh home: seconds until its log says the main window is shown.
    double time_kv_start(const std::string& home)
    {
        const std::string log = home + "/tmp/kelvane-" + std::to_string(::geteuid()) + "/kv.log";
        std::remove(log.c_str());
        const std::string kv = KV_BINARY;
        char* argv[] = {const_cast<char*>(kv.c_str()), nullptr};
        const auto start = Clock::now();
        // kv's console copy of its log would drown the figures.
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, kv.c_str(), &quiet, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&quiet);
        if (spawned != 0)
        {
            std::perror("kv");
            std::exit(1);
        }
        double elapsed = -1;
        while (seconds_since(start) < 120)
        {
            if (read_all(log).find("main window shown") != std::string::npos)
            {
                elapsed = seconds_since(start);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ::kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        if (elapsed < 0)
        {
            std::fprintf(stderr, "kv showed no window within two minutes; see %s\n", log.c_str());
            std::exit(1);
        }
        return elapsed;
    }

    double time_bare_connect(const std::string& conninfo)
    {
        const auto start = Clock::now();
        pqxx::connection c(conninfo);
        pqxx::nontransaction(c).exec("SELECT 1");
        return seconds_since(start);
    }
}

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const auto host = env("PGTMP_HOST"), port = env("PGTMP_PORT"), user = env("PGTMP_USER"),
               password = env("PGTMP_PASSWORD");

    char home_template[] = "/tmp/kvbench.XXXXXX";
    const std::string home = ::mkdtemp(home_template);
    ::mkdir((home + "/tmp").c_str(), 0700);
    ::mkdir((home + "/Kelvane").c_str(), 0700);
    {
        std::ofstream settings(home + "/Kelvane/Ostravik.xml");
        settings << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                 << "  <VALUE name=\"ShowConfig\" val=\"0\"/>\n"
                 << "  <VALUE name=\"ShowGreetingMessage\" val=\"0\"/>\n"
                 << "  <VALUE name=\"DatabaseIpAddress\" val=\"" << host << "\"/>\n"
                 << "  <VALUE name=\"DatabaseTcpPort\" val=\"" << port << "\"/>\n"
                 << "  <VALUE name=\"DatabaseUsername\" val=\"" << user << "\"/>\n"
                 << "  <VALUE name=\"DatabasePassword\" val=\"" << password << "\"/>\n</PROPERTIES>\n";
    }
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    ::setenv("TMPDIR", (home + "/tmp").c_str(), 1);
    const std::string conninfo = "host=" + host + " port=" + port + " user=" + user + " password=" + password
                                 + " dbname=ostravik sslmode=require";

    time_kv_start(home); // warm-up: file caches, the server's first connection
    std::vector<double> kv_times, connect_times;
    for (int i = 0; i < runs; ++i)
    {
        kv_times.push_back(time_kv_start(home));
        connect_times.push_back(time_bare_connect(conninfo));
    }
    const double kv = median(kv_times), bare = median(connect_times);
    std::printf("kv start to first shown window: median %.3f s over %d runs\n", kv, runs);
    std::printf("bare connect + SELECT 1:         median %.4f s\n", bare);
    std::printf("ratio: %.1f\n", kv / bare);
    std::filesystem::remove_all(home);
    return 0;
}
