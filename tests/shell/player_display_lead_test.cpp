// SPDX-License-Identifier: MIT
// A frame's time from the clock read to the screen: it settles on a steady
// frame time, follows a lasting change of it within three frames, and one or
// two stalled frames (a seek's replay, a swapped-out process) do not move it;
// after a restart (a new scene) the new frames alone count at once. The
// first frame of the next scene is read on a lead moved by what that scene
// cost more or less than the current one before the music started.
#include "shell/Player.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct Frames {
    int frames;
    int64_t frameUs;
    bool restart = false;  // the memory starts again before these frames
};
}

TEST(PlayerDisplayLead, SettlesFollowsAndIgnoresStalls)
{
    struct Case {
        const char* what;
        std::vector<Frames> runs;
        int64_t leadUs;
    } cases[] = {
        {"the first frame", {{1, 16700}}, 16700},
        {"steady 16.7 ms frames", {{120, 16700}}, 16700},
        {"frames slow down to 40 ms", {{60, 16700}, {3, 40000}}, 40000},
        {"frames speed up to 10 ms", {{60, 40000}, {3, 10000}}, 10000},
        {"a short slow patch", {{60, 16700}, {2, 40000}}, 16700},
        {"one frame of two seconds", {{60, 16700}, {1, 2000000}}, 16700},
        {"a stall of ten frames, then three steady ones", {{60, 16700}, {10, 500000}, {3, 16700}}, 16700},
        {"a clock read after the swap", {{60, 16700}, {1, -5000}}, 16700},
        {"only such reads", {{3, -5000}}, 0},
        {"a restart keeps the lead until a frame comes", {{60, 16700}, {0, 0, true}}, 16700},
        {"a new scene's first frame", {{60, 1000}, {1, 12000, true}}, 12000},
        {"its first two frames: the smaller", {{60, 1000}, {1, 20000, true}, {1, 12000}}, 12000},
        {"its first three: the median", {{60, 1000}, {1, 20000, true}, {1, 12000}, {1, 13000}}, 13000},
        {"without a restart the old frames still rule", {{60, 1000}, {2, 12000}}, 1000},
    };
    for (const Case& c : cases) {
        DisplayLead lead = DisplayLead();
        int64_t last = -1;
        for (const Frames& run : c.runs) {
            if (run.restart)
                restartDisplayLead(&lead);
            for (int i = 0; i < run.frames; ++i)
                last = noteDisplayLeadUs(&lead, run.frameUs);
        }
        if (last < 0)
            last = lead.m_leadUs;
        EXPECT_EQ(last, c.leadUs) << c.what;
        EXPECT_EQ(lead.m_leadUs, c.leadUs) << c.what;
    }
}

TEST(PlayerDisplayLead, NextSceneMovesByWhatItCostsMoreOrLess)
{
    int64_t drawUs[SCENE_COUNT] = {};
    drawUs[8] = 1500;
    drawUs[12] = 18900;
    drawUs[13] = 6600;
    struct Case {
        const char* what;
        int64_t leadUs;
        int from, to;
        int64_t expectedUs;
    } cases[] = {
        {"to a slower scene", 2000, 8, 12, 19400},
        {"to a faster scene", 14000, 12, 13, 1700},
        {"never below zero", 3000, 12, 8, 0},
        {"the same scene again", 9000, 13, 13, 9000},
        {"no next scene", 9000, 13, -1, 9000},
        {"before any scene", 9000, -1, 12, 9000},
        {"nothing measured", 9000, 0, 1, 9000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextSceneLeadUs(c.leadUs, drawUs, c.from, c.to), c.expectedUs) << c.what;
}
