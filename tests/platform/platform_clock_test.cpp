// SPDX-License-Identifier: MIT
// The music position from the audio device's callbacks, driven by invented
// times: where it starts, that it never runs ahead of what the device took,
// never goes back, and neither sticks nor jumps when callbacks come late or
// the track has ended.
#include "platform/PlatPlaybackClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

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

// The sound server reports what it has played in steps of its processing
// period, and its answers arrive late: the clock follows the true line
// within a few milliseconds, stops when the server stalls, holds playback or
// stops answering, and takes up the new line after each within a fraction of
// a second.
TEST(PlatformServerClock, FollowsSteppedLateReportsHoldsAndRecovers)
{
    const int64_t quantum = 1882;  // PipeWire's 2048 frames at 48 kHz, in 44.1 kHz frames
    const int64_t t0 = 777 * 1000 * kMs;
    plat::ServerClock clock;
    clock.reset(kRate);
    EXPECT_EQ(clock.heardFrames(t0), 0);  // nothing reported yet

    // True playback: frame f is heard at t0 + framesNs(f), until a stall.
    auto played = [&](int64_t now, int64_t lost) {
        const int64_t frames = (now - t0) * kRate / 1000000000 - lost;
        return frames / quantum * quantum;  // the server counts whole periods
    };
    int64_t now = t0;
    // A report every 5 ms, dated up to 3 ms late (what scheduling leaves of
    // the server's own time stamp): within 6 ms of the truth.
    const int64_t tolerance = 6 * kRate / 1000;
    for (int i = 0; i < 400; ++i) {
        now = t0 + i * 5 * kMs;
        const int64_t late = (i % 4) * kMs;
        clock.onReport(played(now, 0), true, now + late);
        if (i >= 20) {
            const int64_t truth = (now + late - t0) * kRate / 1000000000;
            ASSERT_LE(std::llabs(clock.heardFrames(now + late) - truth), tolerance) << "report " << i;
        }
    }
    // The server stalls while it still says it plays: the clock stops within
    // one period of the last position reported, and goes on when it does.
    const int64_t frozen = played(now, 0);
    const int64_t stallStart = now;
    for (int i = 1; i <= 40; ++i)
        clock.onReport(frozen, true, stallStart + i * 5 * kMs);
    EXPECT_LE(clock.heardFrames(stallStart + 200 * kMs), frozen + quantum);
    EXPECT_GE(clock.heardFrames(stallStart + 200 * kMs), frozen);
    for (int i = 41; i <= 140; ++i) {
        now = stallStart + i * 5 * kMs;
        clock.onReport(played(now, kRate / 5), true, now);
    }
    EXPECT_LE(std::llabs(clock.heardFrames(now) - ((now - t0) * kRate / 1000000000 - kRate / 5)), tolerance);

    // The server stops answering at all (its process is stopped): the clock
    // stops within a tenth of a second and one period of its last report.
    const int64_t lastHeard = clock.heardFrames(now);
    EXPECT_LE(clock.heardFrames(now + 500 * kMs), lastHeard + quantum + kRate / 10);
    EXPECT_EQ(clock.heardFrames(now + 500 * kMs), clock.heardFrames(now + 5000 * kMs));

    // The server holds playback (an underrun): the position stops there.
    const int64_t held = played(now, 0);
    clock.onReport(held, false, now + 20 * kMs);
    EXPECT_EQ(clock.heardFrames(now + 500 * kMs), held);
    // Playback goes on 500 ms later than it would have: the clock follows
    // the new line, without going back before the held point.
    const int64_t lost = kRate / 2;
    int64_t resumedAt = now + 520 * kMs;
    for (int i = 0; i < 60; ++i) {
        now = resumedAt + i * 5 * kMs;
        clock.onReport(played(now, lost), true, now);
    }
    const int64_t truth = (now - t0) * kRate / 1000000000 - lost;
    EXPECT_LE(std::llabs(clock.heardFrames(now) - truth), tolerance);
    EXPECT_GE(clock.heardFrames(now), held);
}

TEST(PlatformServerClock, FollowsALatencyChangeAndForgetsAReportThatSaidTooMuch)
{
    const int64_t quantum = 941;  // PipeWire's 1024 frames at 48 kHz, in 44.1 kHz frames
    const int64_t t0 = 55 * 1000 * kMs;
    const int64_t tolerance = 6 * kRate / 1000;
    struct Case {
        const char* what;
        int64_t shiftFrames;  // from report 100 on, the server says this much less was played
        bool once;            // ... in report 100 alone
        int64_t lateNs;       // report 100 alone is dated this late
        int checkAfterMs;     // when the clock must be on the truth again
    } cases[] = {
        {"latency grows by 46 ms (another stream joins)", 2048, false, 0, 125},
        {"latency grows by 2 ms", 88, false, 0, 125},
        {"latency shrinks by 20 ms", -882, false, 0, 125},
        {"one report says 46 ms too much (the period changes)", -2048, true, 0, 125},
        {"one report 12 ms late", 0, false, 12 * kMs, 0},
        {"nothing changes", 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        plat::ServerClock clock;
        clock.reset(kRate);
        int64_t now = t0;
        for (int i = 0; i <= 100 + c.checkAfterMs / 5; ++i) {
            now = t0 + i * 5 * kMs;
            const int64_t shift = (c.once ? i == 100 : i >= 100) ? c.shiftFrames : 0;
            const int64_t played = ((now - t0) * kRate / 1000000000 - shift) / quantum * quantum;
            clock.onReport(played, true, now + (i == 100 ? c.lateNs : 0));
        }
        const int64_t truth = (now - t0) * kRate / 1000000000 - (c.once ? 0 : c.shiftFrames);
        EXPECT_LE(std::llabs(clock.heardFrames(now) - truth), tolerance) << c.what;
    }
}
