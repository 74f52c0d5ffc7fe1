#pragma once
#include <memory>

#include <juce_core/juce_core.h>

// What tests of the programs' own code share: settings pointed at the throwaway cluster, and program
// exits that a test can catch.
namespace KVTest
{
    /// Thrown in place of ending the process while TestSettings lives (KV::exit_program).
    struct ExitCalled
    {
        int code;
    };

    /// KV::config over a settings file of the test's own, pointed at the throwaway cluster (ShowConfig
    /// off, a short time-out); KV::short_name "KV"; KV::exit_program throws ExitCalled. When it goes,
    /// the program-wide connection pointer, the failure history writer, the exit handler and the
    /// settings are cleared again.
    class TestSettings
    {
    public:
        TestSettings();
        ~TestSettings();
        TestSettings(const TestSettings&) = delete;
        TestSettings& operator=(const TestSettings&) = delete;

    private:
        std::unique_ptr<juce::TemporaryFile> file;
    };
}
