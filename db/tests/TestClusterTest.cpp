// The throwaway clusters of the tests (scripts/testdb.sh, KVTest::PrivateCluster) end with the process
// that started them: a test killed at its time-out, or scripts/test.sh killed, leaves no server behind.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "KvProcessSupport.h"

extern char** environ;

namespace
{
    /// A process started with its standard input and output on pipes of the test's.
    struct Owner
    {
        pid_t pid = -1;
        int input = -1;
        int output = -1;
    };

    Owner start(const std::vector<std::string>& words)
    {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return {};
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, in[0], 0);
        posix_spawn_file_actions_adddup2(&files, out[1], 1);
        std::vector<std::string> copy = words;
        std::vector<char*> argv;
        for (auto& word : copy)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        Owner owner;
        if (posix_spawn(&owner.pid, argv[0], &files, nullptr, argv.data(), environ) != 0)
            owner.pid = -1;
        posix_spawn_file_actions_destroy(&files);
        close(in[0]);
        close(out[1]);
        owner.input = in[1];
        owner.output = out[0];
        return owner;
    }

    /// The cluster's folder, from the owner's line "cluster: <folder>" once the cluster is up; empty
    /// when the owner ends without one.
    std::string cluster_folder(int fd)
    {
        const std::string marker = "cluster: ";
        std::string line;
        for (char c = 0; read(fd, &c, 1) == 1;)
        {
            if (c != '\n')
            {
                line += c;
                continue;
            }
            if (line.rfind(marker, 0) == 0)
                return line.substr(marker.size());
            line.clear();
        }
        return {};
    }

    bool process_exists(pid_t pid)
    {
        return std::filesystem::exists("/proc/" + std::to_string(pid));
    }

    /// The owners of the cases: a test process and a script, each started by `prefix` (a program and
    /// its arguments before the owner's own words; none when empty).
    struct Case
    {
        const char* owner;
        std::vector<std::string> words;
    };
    std::vector<Case> cluster_owners(const std::string& envfile, const std::vector<std::string>& prefix = {})
    {
        std::vector<Case> cases = {
            {"a test process holding a KVTest::PrivateCluster", {CLUSTER_HOLDER}},
            {"a script, as scripts/test.sh starts its cluster",
             {"/bin/sh", "-c",
              "\"$0\" start \"$1\" >/dev/null && . \"$1\" && echo \"cluster: $PGTMP_DIR\" && exec sleep 600",
              KV_SOURCE_DIR "/scripts/testdb.sh", envfile}},
        };
        for (auto& c : cases)
            c.words.insert(c.words.begin(), prefix.begin(), prefix.end());
        return cases;
    }

    /// The cluster of a started owner: its folder and its server's process id (-1 when none came up).
    struct Started
    {
        std::string dir;
        pid_t server = -1;
    };
    Started started_cluster(const Owner& owner)
    {
        Started started{cluster_folder(owner.output)};
        std::ifstream(started.dir + "/data/postmaster.pid") >> started.server;
        if (started.server > 0 && !process_exists(started.server))
            started.server = -1;
        return started;
    }

    /// Kills the owner with SIGKILL and waits for it.
    void kill_owner(const Owner& owner)
    {
        kill(owner.pid, SIGKILL);
        int status = 0;
        waitpid(owner.pid, &status, 0);
        close(owner.input);
        close(owner.output);
    }

    /// Stops what the owner's end left behind, so that a failing run leaves no server either.
    void remove_leftovers(const Started& started)
    {
        if (started.server > 0 && process_exists(started.server))
            kill(started.server, SIGQUIT);
        std::error_code ignored;
        std::filesystem::remove_all(started.dir, ignored);
    }

    /// The cores a process may run on, as "0-2,5"-like text of their numbers.
    std::string cores_of(pid_t pid, cpu_set_t& set)
    {
        CPU_ZERO(&set);
        if (sched_getaffinity(pid, sizeof set, &set) != 0)
            return "(unknown)";
        std::string text;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set))
                text += (text.empty() ? "" : ",") + std::to_string(cpu);
        return text;
    }
}

TEST(TestCluster, AnOwnerKilledWithSigkillLeavesNoServerRunning)
{
    const std::string envfile = std::filesystem::temp_directory_path() / ("kvowner." + std::to_string(getpid()));
    for (const auto& c : cluster_owners(envfile))
    {
        const Owner owner = start(c.words);
        ASSERT_GT(owner.pid, 0) << c.owner;
        const Started started = started_cluster(owner);
        kill_owner(owner);
        if (started.server <= 0)
        {
            ADD_FAILURE() << c.owner << ": no server came up in '" << started.dir << "'";
            continue;
        }
        if (KVTest::wait_for([&] { return !process_exists(started.server); }, std::chrono::minutes(1)))
            EXPECT_TRUE(
                KVTest::wait_for([&] { return !std::filesystem::exists(started.dir); }, std::chrono::minutes(1)))
                << c.owner << ": " << started.dir << " is still there";
        else
            ADD_FAILURE() << c.owner << ": the server " << started.server << " still runs";
        remove_leftovers(started);
    }
    // The watch removes the settings file after the cluster's folder.
    EXPECT_TRUE(KVTest::wait_for([&] { return !std::filesystem::exists(envfile); }, std::chrono::minutes(1)))
        << "the script's settings file is removed with its cluster";
    std::filesystem::remove(envfile);
}

// A test held to one busy core (as the keyboard soak holds its suite) must not hold the server there
// too: the server's processes, each leading a session of its own, then waited behind the core's busy
// loop for tens of seconds while runnable, and kv's start-up with them.
TEST(TestCluster, AServerStartedByAnOwnerHeldToOneCoreMayRunOnEveryCore)
{
    cpu_set_t own;
    const std::string own_cores = cores_of(0, own);
    if (CPU_COUNT(&own) < 2)
        GTEST_SKIP() << "this test may run on one core only (" << own_cores << ")";
    int last = CPU_SETSIZE - 1;
    while (!CPU_ISSET(last, &own))
        --last;
    const std::string envfile = std::filesystem::temp_directory_path() / ("kvpinned." + std::to_string(getpid()));
    for (const auto& c : cluster_owners(envfile, {"/usr/bin/taskset", "-c", std::to_string(last)}))
    {
        const Owner owner = start(c.words);
        ASSERT_GT(owner.pid, 0) << c.owner;
        const Started started = started_cluster(owner);
        if (started.server <= 0)
            ADD_FAILURE() << c.owner << " on core " << last << ": no server came up in '" << started.dir << "'";
        else
        {
            cpu_set_t server;
            const std::string server_cores = cores_of(started.server, server);
            bool every_core = true;
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
                every_core = every_core && (!CPU_ISSET(cpu, &own) || CPU_ISSET(cpu, &server));
            EXPECT_TRUE(every_core) << c.owner << " on core " << last << ": the server may run on cores "
                                    << server_cores << ", the test on " << own_cores;
        }
        kill_owner(owner);
        if (started.server > 0)
            KVTest::wait_for([&] { return !process_exists(started.server); }, std::chrono::minutes(1));
        remove_leftovers(started);
    }
    std::filesystem::remove(envfile);
}

// Clusters started side by side look for a free port at the same moment: a port found free can be bound
// by another program before the server binds it, and that server then ends at once. The start goes on
// with another port instead of failing the test that asked for the cluster.
TEST(TestCluster, AStartWhosePortIsTakenMeanwhileGoesOnWithAnother)
{
    const int holder = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    ASSERT_EQ(getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string taken = std::to_string(ntohs(address.sin_port));

    const std::string envfile = std::filesystem::temp_directory_path() / ("kvport." + std::to_string(getpid()));
    setenv("KV_CLUSTER_FIRST_PORT", taken.c_str(), 1);
    const Owner owner = start(cluster_owners(envfile)[1].words);
    unsetenv("KV_CLUSTER_FIRST_PORT");
    ASSERT_GT(owner.pid, 0);
    const Started started = started_cluster(owner);
    EXPECT_GT(started.server, 0) << "no server came up with the port " << taken << " taken";
    std::string line, port;
    for (std::ifstream settings(envfile); std::getline(settings, line);)
        if (line.rfind("export PGTMP_PORT='", 0) == 0)
            port = line.substr(19, line.size() - 20);
    EXPECT_FALSE(port.empty());
    EXPECT_NE(port, taken);

    kill_owner(owner);
    close(holder);
    if (started.server > 0)
        KVTest::wait_for([&] { return !process_exists(started.server); }, std::chrono::minutes(1));
    remove_leftovers(started);
    std::filesystem::remove(envfile);
}
