// SPDX-License-Identifier: MIT
// The soundtrack stream, called as the show calls it, on the bytes of one
// fuzz input written as data/vigildnb.mp3: opened at 44.1 kHz, read in the
// device ring's chunk sizes to its end (or to a bound), sought back into the
// middle (as a start point, a resume or a jump does) and read on. Checks: no
// read hands more than asked, the position counts what was handed, the
// open-time report is sane, the sound is bounded by what the bytes can hold,
// and a seek lands on its frame and the sound then ends exactly where the
// first pass's did. Samples are not compared: libmpg123 1.31 decodes some
// damaged layer III frames partly from memory it never set
// (fuzz/seeds/mp3_stream/undefined_frames.mp3), so they differ from pass to
// pass; the unit tests compare samples on real-world files.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// At most `maxFrames` output frames are read in each pass, so that a few
// bytes that decode to minutes (Opus packets of 120 ms in one byte each)
// cannot make a run slow.
void runSoundStream(const uint8_t* data, size_t size, int64_t maxFrames);

} // namespace fuzz
