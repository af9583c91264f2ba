// SPDX-License-Identifier: MIT
#include "scene/CiCameraTrack.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Steps run in order on one track, so each expectation depends on the segment and start time left
// by the steps before it.
struct Step {
    float timeMs;
    CiVector expected;
    bool wrapped;     // what evaluate returns
    int current;      // m_current afterwards
};

struct TrackCase {
    const char* name;
    std::vector<CiCameraKey> keys;
    std::vector<Step> steps;
};

void loadKeys(CiCameraTrack& track, const std::vector<CiCameraKey>& keys)
{
    // Meant for a track that holds no keys yet, because the key pointer is overwritten. An empty
    // list gives a null pointer and a count of 0.
    track.m_keyCount = static_cast<int>(keys.size());
    track.m_pKeys = keys.empty() ? nullptr : new CiCameraKey[keys.size()];
    for (size_t i = 0; i < keys.size(); ++i)
        track.m_pKeys[i] = keys[i];
}

// Three keys at 30 frames per second: 0 s at the origin, 1 s at x = 10,
// 2 s at (10, 20, 0).
const std::vector<CiCameraKey> kPath = {{0, 0, 0, 0}, {30, 10, 0, 0}, {60, 10, 20, 0}};

} // namespace

TEST(CameraTrack, StartsReadyToRestartAtThirtyFramesPerSecond)
{
    CiCameraTrack track;
    EXPECT_TRUE(track.m_restart);
    EXPECT_FLOAT_EQ(track.m_framesPerSecond, 30.0f);
    EXPECT_EQ(track.m_keyCount, 0);
    EXPECT_EQ(track.m_pKeys, nullptr);
    EXPECT_EQ(track.m_current, 0);
}

TEST(CameraTrack, EvaluatesAgainstMusicTime)
{
    // The frame is (time - start) * 30 / 1000. In the first case 6250 ms is frame 37.5, computed
    // on segment 0 as x = 12.5; only then does m_current move to 1. The move needs a frame
    // strictly past the key: at exactly frame 30 the segment stays 0.
    const std::vector<TrackCase> cases = {
        {"starts at the first key, interpolates, then moves on to the next segment",
         kPath,
         {{5000, {0, 0, 0}, false, 0}, {5500, {5, 0, 0}, false, 0}, {6250, {12.5f, 0, 0}, false, 1},
          {6500, {10, 10, 0}, false, 1}}},
        {"a long frame advances one key and extrapolates the earlier segment",
         kPath,
         {{5000, {0, 0, 0}, false, 0}, {7500, {25, 0, 0}, false, 1}}},
        {"catching up over the next frames, then wrapping and restarting",
         kPath,
         {{5000, {0, 0, 0}, false, 0},
          {7500, {25, 0, 0}, false, 1},
          {7500, {10, 30, 0}, true, 0},
          {7600, {0, 0, 0}, false, 0},
          {8100, {5, 0, 0}, false, 0}}},
        {"the frame passing the last key lands slightly beyond it",
         kPath,
         {{0, {0, 0, 0}, false, 0}, {1000, {10, 0, 0}, false, 0}, {1033, {10.33f, 0, 0}, false, 1},
          {2033, {10, 20.66f, 0}, true, 0}}},
        {"a first key after frame 0 extrapolates backwards",
         {{30, 0, 0, 0}, {60, 10, 0, 0}},
         {{100, {-10, 0, 0}, false, 0}, {1600, {5, 0, 0}, false, 0}}},
        {"the start time is truncated toward zero",
         kPath,
         {{1234.9f, {0.009f, 0, 0}, false, 0}, {1734.0f, {5, 0, 0}, false, 0}}},
        {"a single key is held",
         {{15, 1, 2, 3}},
         {{0, {1, 2, 3}, false, 0}, {5000, {1, 2, 3}, false, 0}}},
        {"two keys on one frame jump to the later key without dividing",
         {{0, 0, 0, 0}, {0, 5, 5, 5}, {30, 10, 10, 10}},
         {{0, {5, 5, 5}, false, 0}, {100, {5, 5, 5}, false, 1}, {200, {6, 6, 6}, false, 1}}},
        {"two keys on the last frame end the track at the later key",
         {{0, 0, 0, 0}, {30, 10, 0, 0}, {30, 20, 0, 0}},
         {{0, {0, 0, 0}, false, 0}, {1100, {11, 0, 0}, false, 1}, {1150, {20, 0, 0}, true, 0}}},
    };
    for (const TrackCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh track starts with m_restart set, so the first step of a case fixes the start
        // time.
        CiCameraTrack track;
        loadKeys(track, c.keys);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE(testing::Message() << "step " << i << " at " << step.timeMs << " ms");
            // True comes back on the call that passes the last key. In the third case 7500 ms is
            // frame 75: the first call extrapolates segment 0 to x = 25, the second segment 1 to y
            // = 20 * 45 / 30 = 30 and wraps. The next call takes its own time as the new start.
            EXPECT_EQ(track.evaluate(step.timeMs), step.wrapped);
            EXPECT_NEAR(track.m_position.x, step.expected.x, 1e-3);
            EXPECT_NEAR(track.m_position.y, step.expected.y, 1e-3);
            EXPECT_NEAR(track.m_position.z, step.expected.z, 1e-3);
            EXPECT_EQ(track.m_current, step.current);
            // The flag follows the return value: evaluate clears it when it restarts and sets it
            // again when the track wraps.
            EXPECT_EQ(track.m_restart, step.wrapped);
        }
    }
}

TEST(CameraTrack, RestartTakesTheNewTimeZero)
{
    CiCameraTrack track;
    loadKeys(track, kPath);
    track.evaluate(1234.9f);
    EXPECT_EQ(track.m_startTime, 1234);
    // Moves the track off its first key, so the checks after the cut cannot pass on leftover
    // state.
    track.evaluate(1500.0f);
    // A camera cut sets the flag: the path begins again from the cut's time.
    track.m_restart = true;
    track.evaluate(9000.0f);
    EXPECT_EQ(track.m_startTime, 9000);
    EXPECT_EQ(track.m_current, 0);
    EXPECT_FALSE(track.m_restart);
    // The start time equals the evaluation time, so the frame is 0. Measured from the old start,
    // 9000 ms would be about frame 233.
    EXPECT_NEAR(track.m_position.x, 0.0f, 1e-6);
}

TEST(CameraTrack, WithoutKeysKeepsThePositionButStillRestarts)
{
    CiCameraTrack track;
    // A position set beforehand must survive, since without keys there is nothing to interpolate
    // from.
    track.m_position = {7, 8, 9};
    EXPECT_FALSE(track.evaluate(4321.0f));
    EXPECT_EQ(track.m_startTime, 4321);
    EXPECT_FALSE(track.m_restart);
    EXPECT_FLOAT_EQ(track.m_position.x, 7);
    EXPECT_FLOAT_EQ(track.m_position.y, 8);
    EXPECT_FLOAT_EQ(track.m_position.z, 9);
}
