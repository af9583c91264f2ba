// Whole-file MP3 decoding with libmpg123, gapless (position 0 is the first
// audible sample when the file carries its encoder tag), into interleaved
// signed 16-bit stereo kept in memory.
#pragma once

#include <cstdint>

namespace plat {

struct Pcm {
    int16_t* samples;  // frames x 2 values
    int64_t frames;
    int rate;
};

// False (and an empty Pcm) when the file cannot be opened or decoded.
bool decodeMp3(const char* path, Pcm* pcm);
void freePcm(Pcm* pcm);

} // namespace plat
