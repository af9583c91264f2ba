// SPDX-License-Identifier: MIT
#include "services/ShowLength.h"

// Converts frames to milliseconds, rounding down, and back, rounding up: at 60 fps, 17 ms gives
// frame 2.
int64_t virtualFrameMs(int64_t frame, int fps)
{
    return frame * 1000 / fps;
}

int64_t firstFrameAt(int64_t ms, int fps)
{
    return ms > 0 ? (ms * fps + 999) / 1000 : 0;
}

int64_t showLastFrame(int fps)
{
    return firstFrameAt(SHOW_END_MS, fps);
}
