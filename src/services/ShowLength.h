// SPDX-License-Identifier: MIT
// How long the show is and where its frames fall on the music clock. The show
// plays the music from 0 up to SHOW_END_MS and closes itself at the first
// frame at or past it. An offline run steps a virtual clock of `fps` frames a
// second instead of following the music: frame k stands at music time
// floor(k * 1000 / fps). Everything that times, renders, splits or checks a
// run takes these from here.
#pragma once

#include <cstdint>

const int SHOW_END_MS = 233000;

// Music time of frame k on the virtual clock: floor(k * 1000 / fps).
int64_t virtualFrameMs(int64_t frame, int fps);
// The first frame whose music time is at or after `ms`.
int64_t firstFrameAt(int64_t ms, int fps);
// The last frame the show draws at `fps`: the first one at or after its end.
int64_t showLastFrame(int fps);
