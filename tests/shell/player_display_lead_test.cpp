// SPDX-License-Identifier: MIT
// The running mean of a frame's time from the clock read to the screen: it
// settles on a steady frame time, follows a change of it within a few dozen
// frames, and a single stalled frame (a seek's replay, a swapped-out
// process) moves it only a little.
#include "shell/Player.h"

#include <gtest/gtest.h>

namespace {
int64_t afterFrames(int64_t meanUs, int64_t frameUs, int frames)
{
    for (int i = 0; i < frames; ++i)
        meanUs = nextDisplayLeadUs(meanUs, frameUs);
    return meanUs;
}
}

TEST(PlayerDisplayLead, SettlesFollowsAndIgnoresStalls)
{
    struct Case {
        const char* what;
        int64_t startUs;
        int64_t frameUs;
        int frames;
        int64_t leastUs;
        int64_t mostUs;
    } cases[] = {
        {"from nothing to 16.7 ms frames", 0, 16700, 120, 16000, 16700},
        {"frames slow down to 40 ms", 16700, 40000, 60, 38000, 40000},
        {"frames speed up to 10 ms", 40000, 10000, 60, 10000, 12000},
        {"one frame of two seconds", 16700, 2000000, 1, 16700, 22000},
        {"a clock read after the swap", 16700, -5000, 1, 15000, 16700},
    };
    for (const Case& c : cases) {
        const int64_t mean = afterFrames(c.startUs, c.frameUs, c.frames);
        EXPECT_GE(mean, c.leastUs) << c.what;
        EXPECT_LE(mean, c.mostUs) << c.what;
    }
}
