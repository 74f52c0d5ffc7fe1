#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "KVRunningInstance.h"

// The lock's name says which display it is for: every way of naming one display names one lock.
TEST(InstanceLock, OneNamePerDisplay)
{
    const struct
    {
        const char* display;
        const char* key;
    } cases[] = {
        {":1", ":1"},
        {":1.0", ":1"},
        {":1.2", ":1"},
        {"unix:1.0", ":1"},
        {"box:1.0", "box:1"},
        {"box.shop.example:10.1", "box.shop.example:10"},
        {"/tmp/.X11-unix/X1", "_tmp_.X11-unix_X1"},
        {"", "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KV::InstanceLock::display_key(c.display), c.key) << "DISPLAY=" << c.display;
}

// A second lock for the same program and display finds the first and the process that holds it; once
// the first has gone, the next one takes the lock. Another display is another lock.
TEST(InstanceLock, TheSecondFindsTheFirstUntilItEnds)
{
    const char* was = std::getenv("DISPLAY");
    const std::string previous = was != nullptr ? was : "";
    setenv("DISPLAY", ":71.0", 1);
    {
        KV::InstanceLock first("kvtest");
        EXPECT_FALSE(first.held_elsewhere());
        {
            KV::InstanceLock second("kvtest");
            EXPECT_TRUE(second.held_elsewhere());
            EXPECT_EQ(second.holder(), static_cast<int>(getpid()));
        }
        setenv("DISPLAY", ":72", 1);
        KV::InstanceLock other_display("kvtest");
        EXPECT_FALSE(other_display.held_elsewhere());
        setenv("DISPLAY", ":71", 1);
        KV::InstanceLock other_program("kvtest-admin");
        EXPECT_FALSE(other_program.held_elsewhere());
    }
    KV::InstanceLock after("kvtest");
    EXPECT_FALSE(after.held_elsewhere());
    if (was != nullptr)
        setenv("DISPLAY", previous.c_str(), 1);
    else
        unsetenv("DISPLAY");
}
