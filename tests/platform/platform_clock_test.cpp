// SPDX-License-Identifier: MIT
// The music position from the audio device's callbacks, driven by invented
// times: where it starts, that it never runs ahead of what the device took,
// never goes back, and neither sticks nor jumps when callbacks come late or
// the track has ended.
#include "platform/PlatPlaybackClock.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
const int kRate = 44100;
const int kBuffer = 1024;
const int64_t kMs = 1000000;  // nanoseconds
// One buffer period in nanoseconds (about 23.2 ms).
const int64_t kPeriodNs = static_cast<int64_t>(kBuffer) * 1000000000 / kRate;

int64_t framesToMs(int64_t frames)
{
    return frames * 1000 / kRate;
}
}

TEST(PlatformPlaybackClock, StaysAtZeroUntilTheFirstCallback)
{
    plat::PlaybackClock clock;
    clock.reset(kRate, kBuffer);
    EXPECT_EQ(clock.positionMs(0), 0);
    EXPECT_EQ(clock.positionMs(5000 * kMs), 0);  // the device was unpaused long ago, but never called back
    clock.onCallback(kBuffer, 5000 * kMs);
    EXPECT_EQ(clock.positionMs(5000 * kMs), 0);  // one buffer of output latency first
    EXPECT_EQ(clock.positionMs(5000 * kMs + kPeriodNs), 0);
}

TEST(PlatformPlaybackClock, FollowsRegularCallbacksWithoutRunningAhead)
{
    plat::PlaybackClock clock;
    clock.reset(kRate, kBuffer);
    int64_t handed = 0;
    int last = 0;
    // Two minutes of callbacks with a little jitter; sample the position four
    // times per period.
    for (int i = 0; i < 5200; ++i) {
        int64_t callbackNs = i * kPeriodNs + (i % 3) * kMs / 2;
        int64_t before = handed;
        clock.onCallback(kBuffer, callbackNs);
        handed += kBuffer;
        for (int q = 0; q < 4; ++q) {
            int64_t now = callbackNs + q * kPeriodNs / 4;
            int ms = clock.positionMs(now);
            // What can have been heard by now: what the device had taken before
            // this callback, less the buffer still queued in it, plus the time since.
            int64_t heardFrames = before - kBuffer + (now - callbackNs) * kRate / 1000000000;
            ASSERT_LE(ms, framesToMs(std::max<int64_t>(heardFrames, 0))) << "callback " << i;
            ASSERT_GE(ms, last) << "callback " << i;
            last = ms;
        }
    }
    // At the end it lags the handed frames by no more than two buffers.
    EXPECT_GE(last, framesToMs(handed - 3 * kBuffer));
}

TEST(PlatformPlaybackClock, LateCallbackCapsTheGuessAtOneBuffer)
{
    plat::PlaybackClock clock;
    clock.reset(kRate, kBuffer);
    clock.onCallback(kBuffer, 0);
    clock.onCallback(kBuffer, kPeriodNs);
    int atSecond = clock.positionMs(kPeriodNs);
    // The device stalls for a second: the position may advance by one buffer at most.
    int stalled = clock.positionMs(kPeriodNs + 1000 * kMs);
    EXPECT_LE(stalled - atSecond, framesToMs(kBuffer) + 1);
    // Callbacks resume: the position goes on from there, without a jump.
    clock.onCallback(kBuffer, kPeriodNs + 1000 * kMs);
    int resumed = clock.positionMs(kPeriodNs + 1000 * kMs);
    EXPECT_GE(resumed, stalled);
    EXPECT_LE(resumed - stalled, framesToMs(kBuffer) + 1);
}

TEST(PlatformPlaybackClock, NeverGoesBackWhenTheTimeSourceDoes)
{
    plat::PlaybackClock clock;
    clock.reset(kRate, kBuffer);
    for (int i = 0; i < 10; ++i)
        clock.onCallback(kBuffer, i * kPeriodNs);
    int now = clock.positionMs(10 * kPeriodNs);
    EXPECT_GT(now, 0);
    EXPECT_EQ(clock.positionMs(5 * kPeriodNs), now);
    EXPECT_EQ(clock.positionMs(-kMs), now);
}

TEST(PlatformPlaybackClock, MonotonicFallbackCountsFromStartAndKeepsRunning)
{
    plat::PlaybackClock clock;
    clock.reset(kRate, kBuffer);
    EXPECT_EQ(clock.positionMs(7 * kMs), 0);  // not started
    const int64_t start = 123456 * kMs;
    clock.startMonotonic(start);
    struct {
        int64_t afterNs;
        int expectedMs;
    } cases[] = {
        {0, 0},
        {16 * kMs + kMs / 2, 16},
        {1000 * kMs, 1000},
        // Far past the end of any track: neither stuck nor jumping.
        {233000 * kMs, 233000},
        {233016 * kMs, 233016},
        {600000 * kMs, 600000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clock.positionMs(start + c.afterNs), c.expectedMs) << c.afterNs;
    // A time before the last answer keeps the last answer.
    EXPECT_EQ(clock.positionMs(start), 600000);
}

TEST(PlatformPlaybackClock, CountsOnFromALaterStartInEitherMode)
{
    const int startMs = 34000;
    // Device: from the start point, never earlier, then what was heard since.
    plat::PlaybackClock device;
    device.reset(kRate, kBuffer);
    device.startAt(startMs);
    EXPECT_EQ(device.positionMs(0), startMs);  // before the first callback
    for (int i = 0; i < 100; ++i)
        device.onCallback(kBuffer, i * kPeriodNs);
    int64_t heard = 99 * kBuffer - kBuffer;  // handed before the latest callback, less the queued buffer
    EXPECT_EQ(device.positionMs(99 * kPeriodNs), startMs + framesToMs(heard));

    // No device: the monotonic count from the start point.
    plat::PlaybackClock silent;
    silent.reset(kRate, kBuffer);
    silent.startAt(startMs);
    silent.startMonotonic(500 * kMs);
    EXPECT_EQ(silent.positionMs(500 * kMs), startMs);
    EXPECT_EQ(silent.positionMs(2500 * kMs), startMs + 2000);
    EXPECT_EQ(silent.positionMs(kMs), startMs + 2000);  // never back
}
