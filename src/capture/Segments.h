// SPDX-License-Identifier: MIT
// The frames a capture holds and how a split capture cuts them into
// segments. Everything that renders, schedules or joins pieces asks here; the
// show's end and the virtual clock come from services/ShowLength.h.
//
// A video keeps a keyframe every CAPTURE_GOP_SECONDS from its first frame on
// and none elsewhere, so segments of a video start on that grid: each piece
// then encodes exactly the pictures one whole run encodes there, and the
// joined video decodes to the frames of one run. Frame folders cut anywhere.
#pragma once

#include <cstdint>

const int CAPTURE_GOP_SECONDS = 2;

// Frames first..last of the virtual clock; empty when last < first.
struct FrameSpan {
    int64_t first;
    int64_t last;
};

// The frames of an offline run from startAtMs to stopAtMs (-1: the show's end).
FrameSpan captureFrames(int fps, long startAtMs, long stopAtMs);

// Frames between two keyframes of a video at `fps`.
int captureGopFrames(int fps);

// Segment `index` of `count`, or an empty span when the capture has fewer
// grid steps than segments. Segments start on multiples of `step` frames from
// the capture's first frame and together hold every frame once.
FrameSpan captureSegment(FrameSpan whole, int step, int index, int count);

// The --start-at and --stop-at that make one offline run render exactly
// `segment` of a capture whose own --stop-at is `stopAtMs` (-1: none).
void segmentTimes(FrameSpan segment, FrameSpan whole, int fps, long stopAtMs, int* startAtMs, long* segmentStopAtMs);
