#pragma once
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <juce_core/juce_core.h>

#include "KVConfig.h"
#include "SampleDatabase.h"

// What the benchmarks on the test cluster share: the cluster from the environment that
// scripts/testdb.sh writes, and settings pointed at it.
namespace KVBench
{
    /// The cluster's settings; a missing one ends the program (exit code 2) with a hint naming `program`.
    inline KVTest::Cluster cluster_from_environment(const char* program)
    {
        auto env = [program](const char* name) {
            const char* value = std::getenv(name);
            if (value == nullptr || *value == '\0')
            {
                std::cerr << program << ": " << name << " is not set; start the test cluster first "
                          << "(scripts/testdb.sh start FILE, then . FILE)\n";
                std::exit(2);
            }
            return std::string(value);
        };
        const char* ca_file = std::getenv("PGTMP_SSLROOTCERT");
        return {env("PGTMP_ADMIN_CONNINFO"), env("PGTMP_HOST"), env("PGTMP_PORT"), env("PGTMP_USER"),
                env("PGTMP_PASSWORD"), ca_file == nullptr ? "" : ca_file};
    }

    /// KV::config over `file`, with the connection settings of `cluster` (its CA file included) and a short
    /// time-out.
    inline void use_settings(const juce::File& file, const KVTest::Cluster& cluster)
    {
        KV::config = std::make_unique<KV::Config>(file);
        KV::config->set_string(KV::key::DatabaseIpAddress, cluster.host);
        KV::config->set_string(KV::key::DatabaseTcpPort, cluster.port);
        KV::config->set_string(KV::key::DatabaseUsername, cluster.user);
        KV::config->set_string(KV::key::DatabasePassword, cluster.password);
        KV::config->set_string(KV::key::DatabaseCaFile, cluster.ca_file);
        KV::config->set_string(KV::key::DatabaseTimeout, "5");
    }

    /// The median of the samples (the upper one of an even count); `samples` must not be empty.
    inline double median(std::vector<double> samples)
    {
        std::sort(samples.begin(), samples.end());
        return samples[samples.size() / 2];
    }

    /// How long `f` takes, in seconds of the steady clock.
    inline double seconds(const std::function<void()>& f)
    {
        const auto start = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    /// A per-run folder in the temporary folder, made and set as XDG_CONFIG_HOME, so that the run's
    /// settings, pictures and exports stay apart from the user's.
    inline juce::File make_run_home(const std::string& name)
    {
        const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(name);
        home.createDirectory();
        ::setenv("XDG_CONFIG_HOME", home.getFullPathName().toRawUTF8(), 1);
        return home;
    }
}
