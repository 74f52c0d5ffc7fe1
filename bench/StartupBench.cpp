// How long kv takes from its start to its first shown window, against its floor (kv_startup_floor: the
// same framework, one window, an SSL connection and the cache load's SELECT statements) and against a
// bare connection plus "SELECT 1", all started in turn in the same run. Prints the medians, the median
// of the run-by-run ratios kv / floor, and where kv's time went by step (from its log's time stamps).
// Run under a display, with the server's settings in PGTMP_HOST, PGTMP_PORT, PGTMP_USER and
// PGTMP_PASSWORD (scripts/testdb.sh or scripts/localdb.sh):
//   xvfb-run -a build/bench/kv_startup_bench [runs [kv-binary ...]]
// Several kv binaries (say, before and after a change) are started in turn in every run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <ctime>
#include <iomanip>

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

    /// Seconds since the epoch of a log line's time stamp ("2026-12-13 19:49:15.813868", UTC).
    double stamp_of(const std::string& line)
    {
        std::tm tm{};
        std::istringstream in(line.substr(0, 19));
        in >> std::get_time(&tm, "%Y-%m-%d %H:%M:%S");
        if (in.fail() || line.size() < 26 || line[19] != '.')
            return -1;
        return static_cast<double>(::timegm(&tm)) + std::atof(line.substr(19, 7).c_str());
    }

    /// Start-up steps, each ending at the first log line that holds its text (at the last one before
    /// the next step's line when `last`).
    struct Step
    {
        const char* name;
        const char* ends_at;
        bool last = false;
    };
    using Steps = std::vector<Step>;

    const Steps kv_steps = {
        {"process start, libraries, logging", "logging for KV initialized"},
        {"framework start, settings file", "connecting to the database"},
        {"connect (SSL), first statement", "to_regclass('kelvane.order_history')"},
        {"table check, start row", "attempting to validate the database revision"},
        {"revision check", "total number of rows in the result"},
        {"splash, look-and-feel, load window opens", "number_of_items_to_load_from_database FROM"},
        {"cache load (to its last step)", "trace  - Loading ", true},
        {"load window closes, main window's parts", "creating the main window"},
        {"main window", "main window shown"},
    };

    const Steps floor_steps = {
        {"process start, framework start", "framework started"},
        {"connect (SSL)", "connected"},
        {"the cache load's statements", "statements read"},
        {"window", "main window shown"},
    };

    /// Each step's seconds in one start's log, measured from `started` (seconds since the epoch);
    /// a step whose line is missing gets -1, and so do the steps after it.
    std::vector<double> step_times(const Steps& steps, const std::string& log, double started)
    {
        const std::size_t step_count = steps.size();
        std::vector<double> ends(step_count, -1);
        std::istringstream in(log);
        std::string line;
        std::size_t next = 0;
        while (next < step_count && std::getline(in, line))
        {
            if (steps[next].last && next + 1 < step_count && line.find(steps[next + 1].ends_at) != std::string::npos)
                ++next;
            if (line.find(steps[next].ends_at) == std::string::npos)
                continue;
            ends[next] = stamp_of(line);
            if (!steps[next].last)
                ++next;
        }
        std::vector<double> times(step_count, -1);
        double previous = started;
        for (std::size_t i = 0; i < step_count && ends[i] >= 0; ++i)
        {
            times[i] = ends[i] - previous;
            previous = ends[i];
        }
        return times;
    }

    struct Start;

    /// The figures of one program over the runs.
    struct Figures
    {
        std::string name;
        const Steps* steps;
        std::vector<double> seconds, ratios;
        std::vector<std::vector<double>> per_step;

        void add(const Start& start, double floor_seconds);
        void print() const;
    };

    struct Start
    {
        double seconds = -1;
        std::string log;
        double started = 0; // seconds since the epoch
    };

    /// One start of a program: seconds until the file `marker` says the main window is shown.
    Start time_start(const std::vector<std::string>& args, const std::string& marker)
    {
        std::remove(marker.c_str());
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const std::string& program = args.front();
        const double started =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        const auto start = Clock::now();
        // kv's console copy of its log would drown the figures.
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&quiet);
        if (spawned != 0)
        {
            std::perror(program.c_str());
            std::exit(1);
        }
        Start result;
        result.started = started;
        while (seconds_since(start) < 120)
        {
            result.log = read_all(marker);
            if (result.log.find("main window shown") != std::string::npos)
            {
                result.seconds = seconds_since(start);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ::kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        if (result.seconds < 0)
        {
            std::fprintf(stderr, "%s showed no window within two minutes; see %s\n", program.c_str(), marker.c_str());
            std::exit(1);
        }
        return result;
    }

    double time_bare_connect(const std::string& conninfo)
    {
        const auto start = Clock::now();
        pqxx::connection c(conninfo);
        pqxx::nontransaction(c).exec("SELECT 1");
        return seconds_since(start);
    }

    void Figures::add(const Start& start, double floor_seconds)
    {
        seconds.push_back(start.seconds);
        if (floor_seconds > 0)
            ratios.push_back(start.seconds / floor_seconds);
        const auto times = step_times(*steps, start.log, start.started);
        per_step.resize(steps->size());
        for (std::size_t s = 0; s < times.size(); ++s)
            if (times[s] >= 0)
                per_step[s].push_back(times[s]);
    }

    void Figures::print() const
    {
        std::printf("%s\n  start to first shown window: median %.3f s (%.3f to %.3f)\n", name.c_str(), median(seconds),
                    *std::min_element(seconds.begin(), seconds.end()), *std::max_element(seconds.begin(), seconds.end()));
        if (!ratios.empty())
            std::printf("  against the floor, run by run: median %.2f (%.2f to %.2f)\n", median(ratios),
                        *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
        std::printf("  steps (median ms):\n");
        for (std::size_t s = 0; s < steps->size(); ++s)
            if (s >= per_step.size() || per_step[s].empty())
                std::printf("    %-42s (not in the log)\n", (*steps)[s].name);
            else
                std::printf("    %-42s %7.1f\n", (*steps)[s].name, median(per_step[s]) * 1e3);
    }
}

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<std::string> kvs;
    for (int i = 2; i < argc; ++i)
        kvs.emplace_back(argv[i]);
    if (kvs.empty())
        kvs.emplace_back(KV_BINARY);
    const auto host = env("PGTMP_HOST"), port = env("PGTMP_PORT"), user = env("PGTMP_USER"),
               password = env("PGTMP_PASSWORD");
    // The test cluster's certificate authority: kv and the floor verify the server as kv does at a shop.
    const char* ca = std::getenv("PGTMP_SSLROOTCERT");
    const std::string ca_file = ca == nullptr ? "" : ca;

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
                 << "  <VALUE name=\"DatabasePassword\" val=\"" << password << "\"/>\n"
                 << (ca_file.empty() ? "" : "  <VALUE name=\"DatabaseCaFile\" val=\"" + ca_file + "\"/>\n")
                 << "</PROPERTIES>\n";
    }
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    ::setenv("TMPDIR", (home + "/tmp").c_str(), 1);
    const std::string conninfo = "host=" + host + " port=" + port + " user=" + user + " password=" + password
                                 + " dbname=ostravik "
                                 + (ca_file.empty() ? "sslmode=require" : "sslmode=verify-full sslrootcert=" + ca_file);

    const std::string kv_log = home + "/tmp/kelvane-" + std::to_string(::geteuid()) + "/kv.log";
    const std::string floor_log = home + "/tmp/floor.log";
    const std::vector<std::string> floor_args = {FLOOR_BINARY, floor_log};

    // Warm-up: file caches, the picture cache, the server's first connections.
    for (const auto& kv : kvs)
        time_start({kv}, kv_log);
    time_start(floor_args, floor_log);

    std::vector<Figures> figures;
    for (const auto& kv : kvs)
        figures.push_back({kv, &kv_steps, {}, {}, {}});
    Figures floor{"floor (" + std::string(FLOOR_BINARY) + ")", &floor_steps, {}, {}, {}};
    std::vector<double> connect_times;
    for (int i = 0; i < runs; ++i)
    {
        std::vector<Start> starts;
        for (const auto& kv : kvs)
            starts.push_back(time_start({kv}, kv_log));
        const auto f = time_start(floor_args, floor_log);
        floor.add(f, -1);
        for (std::size_t k = 0; k < kvs.size(); ++k)
            figures[k].add(starts[k], f.seconds);
        connect_times.push_back(time_bare_connect(conninfo));
    }
    std::printf("%d runs, each program in turn\n", runs);
    for (const auto& f : figures)
    {
        f.print();
        std::printf("  against a bare connect + SELECT 1: %.1f\n", median(f.seconds) / median(connect_times));
    }
    floor.print();
    std::printf("bare connect + SELECT 1: median %.4f s\n", median(connect_times));
    std::filesystem::remove_all(home);
    return 0;
}
