// The virtual displays that tests start of their own: a program started just after the last one on the
// display ended opens it. An X server that resets when its last client leaves refuses connections while
// it does, and a test's second program then could not open the display.
#include <gtest/gtest.h>

#include "OwnDisplay.h"

// Xlib comes after everything else: its macros clash with the framework's names.
#include <X11/Xlib.h>

TEST(OwnDisplay, AProgramStartedJustAfterTheLastClientLeftOpensTheDisplay)
{
    KVTest::OwnDisplay display(false);
    int refused = 0;
    for (int client = 0; client < 300; ++client)
    {
        Display* d = XOpenDisplay(display.name().c_str());
        if (d == nullptr)
        {
            ++refused;
            continue;
        }
        XSync(d, False);
        XCloseDisplay(d);
    }
    EXPECT_EQ(refused, 0) << "of 300 clients, each started as the last one left";
}
