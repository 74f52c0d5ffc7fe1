/*
 * Checks the rules for the program name, the search order and the log folder without starting a
 * program or opening a window. Two of the tests are tables of input and expected result; the third
 * depends on where the test executable itself lies.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "WrapPaths.h"

TEST(WrapPathsTest, AdminParameterSelectsTheAdministrationProgram)
{
    // The match is exact and may be at any position: "admin" after "-v" counts, while a capital
    // letter or a trailing space does not.
    const struct
    {
        std::vector<std::string> parameters;
        const char* program;
    } cases[] = {
        {{}, "kv"},
        {{"admin"}, "kv-admin"},
        {{"kvadmin"}, "kv-admin"},
        {{"kv-admin"}, "kv-admin"},
        {{"-v", "admin"}, "kv-admin"},
        {{"Admin"}, "kv"},
        {{"admin "}, "kv"},
        {{"kv"}, "kv"},
    };
    for (const auto& c : cases)
    {
        std::string shown;
        // Brackets show where each parameter ends, so "admin " with its space appears as "[admin
        // ]" in a failure message.
        for (const auto& p : c.parameters)
            shown += "[" + p + "]";
        EXPECT_EQ(KVWrap::program_file_name(c.parameters), c.program) << "parameters: " << shown;
    }
}

TEST(WrapPathsTest, ProgramIsLookedForBesideTheLauncherFirst)
{
    const std::string own = KVWrap::own_folder();
    ASSERT_FALSE(own.empty());
    // The running executable is the test program, so its own folder must hold an executable
    // wrap_tests.
    EXPECT_EQ(access((own + "/wrap_tests").c_str(), X_OK), 0) << "own folder: " << own;

    const auto folders = KVWrap::search_folders();
    EXPECT_EQ(folders, (std::vector<std::string>{own, "/usr/local/bin", "/usr/bin", "/opt/kelvane/bin"}));
    EXPECT_EQ(KVWrap::candidate_paths("kv-admin", folders),
              (std::vector<std::string>{own + "/kv-admin", "/usr/local/bin/kv-admin", "/usr/bin/kv-admin",
                                        "/opt/kelvane/bin/kv-admin"}));
}

TEST(WrapPathsTest, LogFolderIsThePathBeforeItsLastSeparator)
{
    // The last separator of either kind decides: "/a\b/kv.log" is cut at the second slash, not at
    // the backslash. A bare file name comes back whole.
    const struct
    {
        const char* file;
        const char* folder;
    } cases[] = {
        {"/tmp/kelvane-1000/kv.log", "/tmp/kelvane-1000"},
        {"C:\\Users\\x\\AppData\\Local\\Temp\\kv.log", "C:\\Users\\x\\AppData\\Local\\Temp"},
        {"/a\\b/kv.log", "/a\\b"},
        {"kv.log", "kv.log"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KVWrap::log_folder_of(c.file), c.folder) << "file: " << c.file;
}
