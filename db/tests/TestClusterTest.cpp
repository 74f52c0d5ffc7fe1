// The throwaway clusters of the tests (scripts/testdb.sh, KVTest::PrivateCluster) end with the process
// that started them: a test killed at its time-out, or scripts/test.sh killed, leaves no server behind.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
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
}

TEST(TestCluster, AnOwnerKilledWithSigkillLeavesNoServerRunning)
{
    const std::string testdb = KV_SOURCE_DIR "/scripts/testdb.sh";
    const std::string envfile = std::filesystem::temp_directory_path() / ("kvowner." + std::to_string(getpid()));
    struct Case
    {
        const char* owner;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"a test process holding a KVTest::PrivateCluster", {CLUSTER_HOLDER}},
        {"a script, as scripts/test.sh starts its cluster",
         {"/bin/sh", "-c",
          "\"$0\" start \"$1\" >/dev/null && . \"$1\" && echo \"cluster: $PGTMP_DIR\" && exec sleep 600",
          testdb, envfile}},
    };
    for (const auto& c : cases)
    {
        const Owner owner = start(c.words);
        ASSERT_GT(owner.pid, 0) << c.owner;
        const std::string dir = cluster_folder(owner.output);
        pid_t server = -1;
        std::ifstream(dir + "/data/postmaster.pid") >> server;
        const bool up = server > 0 && process_exists(server);

        kill(owner.pid, SIGKILL);
        int status = 0;
        waitpid(owner.pid, &status, 0);
        close(owner.input);
        close(owner.output);
        if (!up)
        {
            ADD_FAILURE() << c.owner << ": no server came up in '" << dir << "'";
            continue;
        }
        if (KVTest::wait_for([&] { return !process_exists(server); }, std::chrono::minutes(1)))
            EXPECT_TRUE(KVTest::wait_for([&] { return !std::filesystem::exists(dir); }, std::chrono::minutes(1)))
                << c.owner << ": " << dir << " is still there";
        else
            ADD_FAILURE() << c.owner << ": the server " << server << " still runs";
        // What the watch left behind goes, so that a failing run leaves no server either.
        if (server > 0 && process_exists(server))
            kill(server, SIGQUIT);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    EXPECT_FALSE(std::filesystem::exists(envfile)) << "the script's settings file is removed with its cluster";
    std::filesystem::remove(envfile);
}
