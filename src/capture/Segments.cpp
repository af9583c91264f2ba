// SPDX-License-Identifier: MIT
#include "capture/Segments.h"

#include "services/ShowLength.h"

FrameSpan captureFrames(int fps, long startAtMs, long stopAtMs)
{
    FrameSpan span = {firstFrameAt(startAtMs, fps), showLastFrame(fps)};
    // Frames up to and including stopAtMs: those before the first one past it.
    if (stopAtMs >= 0 && firstFrameAt(static_cast<int64_t>(stopAtMs) + 1, fps) - 1 < span.last)
        span.last = firstFrameAt(static_cast<int64_t>(stopAtMs) + 1, fps) - 1;
    return span;
}

int captureGopFrames(int fps)
{
    return fps * CAPTURE_GOP_SECONDS;
}

FrameSpan captureSegment(FrameSpan whole, int step, int index, int count)
{
    const FrameSpan none = {0, -1};
    if (whole.last < whole.first || step < 1 || count < 1 || index < 0 || index >= count)
        return none;
    const int64_t steps = (whole.last - whole.first) / step + 1;
    auto boundary = [&](int64_t i) { return whole.first + step * (steps * i / count); };
    FrameSpan segment = {boundary(index), boundary(index + 1) - 1};
    if (index + 1 == count)
        segment.last = whole.last;
    return segment.last < segment.first ? none : segment;
}

void segmentTimes(FrameSpan segment, FrameSpan whole, int fps, long stopAtMs, int* startAtMs, long* segmentStopAtMs)
{
    // Frame k's time is floor(k * 1000 / fps), and k is the first frame at
    // that time, so the start lands on the segment's first frame exactly; a
    // frame of the show is at a music time of the show, an int.
    *startAtMs = static_cast<int>(virtualFrameMs(segment.first, fps));
    *segmentStopAtMs = segment.last < whole.last ? static_cast<long>(virtualFrameMs(segment.last + 1, fps) - 1)
                                                 : stopAtMs;
}
