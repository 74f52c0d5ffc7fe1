/*
 * Starts a temporary database cluster through scripts/testdb.sh and stops it again, with
 * run_program doing the work at both ends. The constructor hands the script a fresh temporary
 * file, then reads back the export lines found there into a map that get() looks names up in. The
 * same file path goes to the script's stop command in the destructor, so it has to stay unchanged
 * in between.
 */
#include "PrivateCluster.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

int KVTest::run_program(const std::string& path, const std::vector<std::string>& arguments,
                        const std::vector<std::string>& extra_environment)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    env.insert(env.end(), extra_environment.begin(), extra_environment.end());
    // The pointers lead into the strings of env, so env must be complete by now: growing it later
    // could move them.
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> args{path};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    if (posix_spawnp(&pid, path.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        throw std::runtime_error("cannot start " + path);
    int status = 0;
    // A signal can interrupt the wait. Without the retry, status would still be 0 and read as a
    // successful exit.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

KVTest::PrivateCluster::PrivateCluster()
{
    char name[] = "/tmp/kvprivate.XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0)
        throw std::runtime_error("cannot make a temporary file");
    ::close(fd);
    env_file = name;
    if (run_program(KV_SOURCE_DIR "/scripts/testdb.sh", {"start", env_file}) != 0)
        throw std::runtime_error("scripts/testdb.sh could not start a cluster");

    std::ifstream in(env_file);
    for (std::string line; std::getline(in, line);)
    {
        // export PGTMP_NAME='value'
        const auto eq = line.find('=');
        const auto prefix = std::string("export PGTMP_");
        if (line.rfind(prefix, 0) != 0 || eq == std::string::npos)
            continue;
        auto value = line.substr(eq + 1);
        if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
            value = value.substr(1, value.size() - 2);
        // For "export PGTMP_PORT='5433'" the prefix is 13 characters and eq is 17, so the key is
        // "PORT" and the value 5433.
        settings[line.substr(prefix.size(), eq - prefix.size())] = value;
    }
}

KVTest::PrivateCluster::~PrivateCluster()
{
    try
    {
        run_program(KV_SOURCE_DIR "/scripts/testdb.sh", {"stop", env_file});
    }
    catch (...)
    {
    }
}

std::string KVTest::PrivateCluster::get(const std::string& name) const
{
    const auto it = settings.find(name);
    if (it == settings.end())
        throw std::runtime_error("the private cluster has no setting " + name);
    return it->second;
}
