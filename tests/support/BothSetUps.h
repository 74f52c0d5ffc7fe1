#pragma once

#include <string>

#include <gtest/gtest.h>

// A test of windows or keys that must hold on a display without a window manager and under one is one
// value-parameterised test: its value says whether a window manager runs (both_set_ups()), and each
// of its two instances is named after its set-up, ".../WithoutAWindowManager" and
// ".../UnderAWindowManager".
namespace KVTest
{
    /// The values of such a test: without a window manager, then under one. (Not ::testing::Bool(),
    /// which Xlib's header hides behind its macro Bool.)
    inline auto both_set_ups()
    {
        return ::testing::Values(false, true);
    }

    /// "UnderAWindowManager" or "WithoutAWindowManager".
    inline std::string set_up_name(bool window_manager)
    {
        return window_manager ? "UnderAWindowManager" : "WithoutAWindowManager";
    }

    /// The name generator of INSTANTIATE_TEST_SUITE_P for such a test.
    inline std::string set_up_test_name(const ::testing::TestParamInfo<bool>& info)
    {
        return set_up_name(info.param);
    }
}
