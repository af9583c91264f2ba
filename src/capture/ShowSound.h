// SPDX-License-Identifier: MIT
// The show's own sound for a video capture: the soundtrack as the show
// decodes it (the same stream, at the music clock's rate), written as raw
// 16-bit stereo into a temporary file that ffmpeg reads beside the frames
// through /dev/fd. The file has no name from the moment it is open, so a
// capture that is killed leaves nothing behind.
// It starts at the music time of the capture's first frame, to the sample,
// and goes on with silence after the track ends (the show plays on without
// it), so the sound lasts as long as the pictures.
#pragma once

#include "platform/PlatMp3.h"

#include <cstdint>
#include <string>

// Writes frames [fromFrame, fromFrame + count) of the stream (silence past
// its end) into a nameless file in $TMPDIR (or /tmp) whose descriptor goes
// to `fd` (the caller closes it). False, with nothing open, when it cannot
// be written.
bool writeShowSound(plat::Mp3Stream* stream, int64_t fromFrame, int64_t count, int* fd);

// The name another process opens the file by: /dev/fd/N.
std::string showSoundPath(int fd);

// The first sample of frame k at `fps`: the sample at k / fps seconds.
int64_t soundFrameOfVideoFrame(int64_t frame, int fps, int rate);
