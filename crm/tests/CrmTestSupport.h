#pragma once
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "FakeCrm.h"
#include "ScopedTemporaryDirectory.h"
#include "KVConfig.h"
#include "KVLogging.h"

/// A fake CRM of the test's own and settings that hold an API token.
class CrmRunnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KV::config = std::make_unique<KV::Config>(settings_file.getFile());
        KV::config->set_string(KV::key::HighriseApiToken, token);
    }
    void TearDown() override { KV::config.reset(); }

    const std::string token = "5f3e0c9a7b21d4";
    KVTest::ScopedTemporaryDirectory temporary;
    KVTest::FakeCrm crm;
    juce::TemporaryFile settings_file;
};
