/*
 * Checks that the library's version does not compare below 0.0.1-1644.
 */
#include <gtest/gtest.h>
#include "VtlVersion.h"

TEST(Version, NotOlderThanTheProgramsRequire) { EXPECT_GE(Vtl::getVersion(), std::string("0.0.1-1644")); }
