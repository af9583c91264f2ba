// SPDX-License-Identifier: MIT
// The frames of a capture and the segments of a split one: every frame once,
// video segments on the keyframe grid, and the times that make one run
// render exactly its segment.
#include "capture/Segments.h"
#include "services/ShowLength.h"

#include <gtest/gtest.h>

TEST(CaptureSegments, TheCapturesFrames)
{
    struct Case {
        int fps;
        long startAt, stopAt;
        int64_t first, last;
    } cases[] = {
        {60, 0, -1, 0, 13980},        // the show closes at the first frame at or past 233 s
        {10, 0, -1, 0, 2330},
        {7, 0, -1, 0, 1631},          // 233000 * 7 / 1000 = 1631
        {10, 21000, 24000, 210, 240},
        {10, 21005, 24099, 211, 240}, // a start between frames begins at the next one
        {30, 1000, 1000, 30, 30},
        {60, 0, 999999, 0, 13980},    // a stop past the end changes nothing
        {10, 240000, -1, 2400, 2330}, // after the end: no frame
    };
    for (const Case& c : cases) {
        FrameSpan span = captureFrames(c.fps, c.startAt, c.stopAt);
        EXPECT_EQ(span.first, c.first) << c.fps << " fps from " << c.startAt;
        EXPECT_EQ(span.last, c.last) << c.fps << " fps from " << c.startAt;
    }
    EXPECT_EQ(showLastFrame(60), 13980);
    EXPECT_EQ(captureGopFrames(30), 60);
}

TEST(CaptureSegments, SegmentsHoldEveryFrameOnceAndStartOnTheGrid)
{
    struct Case {
        FrameSpan whole;
        int step, count;
    } cases[] = {
        {{210, 270}, 20, 3}, {{210, 270}, 20, 8}, {{0, 13980}, 120, 16}, {{37, 37}, 1, 4},
        {{211, 240}, 1, 3},  {{0, 2330}, 20, 1},  {{5, 100}, 7, 13},
    };
    for (const Case& c : cases) {
        int64_t next = c.whole.first;
        int nonEmpty = 0;
        for (int i = 0; i < c.count; ++i) {
            FrameSpan s = captureSegment(c.whole, c.step, i, c.count);
            if (s.last < s.first)
                continue;
            ++nonEmpty;
            EXPECT_EQ(s.first, next) << "segment " << i << " of " << c.count;
            EXPECT_EQ((s.first - c.whole.first) % c.step, 0) << "segment " << i << " of " << c.count;
            next = s.last + 1;
        }
        EXPECT_EQ(next, c.whole.last + 1) << c.count << " segments";
        const int64_t steps = (c.whole.last - c.whole.first) / c.step + 1;
        EXPECT_EQ(nonEmpty, steps < c.count ? steps : c.count) << c.count << " segments";
    }
    // Out of range, or nothing to cut.
    EXPECT_LT(captureSegment({210, 270}, 20, 3, 3).last, captureSegment({210, 270}, 20, 3, 3).first);
    EXPECT_LT(captureSegment({10, 9}, 1, 0, 1).last, 10);
}

TEST(CaptureSegments, TimesOfASegmentRenderExactlyItsFrames)
{
    for (int fps : {7, 10, 30, 60, 1000}) {
        const FrameSpan whole = captureFrames(fps, 21000, 27000);
        for (int i = 0; i < 3; ++i) {
            const FrameSpan segment = captureSegment(whole, captureGopFrames(fps), i, 3);
            int startAt = -1;
            long stopAt = -2;
            segmentTimes(segment, whole, fps, 27000, &startAt, &stopAt);
            const FrameSpan run = captureFrames(fps, startAt, stopAt);
            EXPECT_EQ(run.first, segment.first) << fps << " fps, segment " << i;
            EXPECT_EQ(run.last, segment.last) << fps << " fps, segment " << i;
        }
    }
    // The last segment keeps the capture's own end: none, the show's.
    const FrameSpan whole = captureFrames(60, 0, -1);
    const FrameSpan last = captureSegment(whole, 120, 3, 4);
    int startAt = 0;
    long stopAt = 0;
    segmentTimes(last, whole, 60, -1, &startAt, &stopAt);
    EXPECT_EQ(stopAt, -1);
    EXPECT_EQ(firstFrameAt(startAt, 60), last.first);
}
