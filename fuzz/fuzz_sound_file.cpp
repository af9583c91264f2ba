// SPDX-License-Identifier: MIT
// Fuzz target: the soundtrack stream on the other formats it plays (WAV and
// FLAC through libsndfile, Ogg Vorbis and Opus through libvorbisfile and
// libopusfile) and on what it refuses,
// called as the show calls it (see SoundStreamRun.h). Its seeds are small
// files of each format, made by scripts/fuzz.sh.
#include "FuzzSupport.h"
#include "SoundStreamRun.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::enterWorkDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Two seconds at the output rate per pass: a few bytes of Opus can
    // claim minutes.
    fuzz::runSoundStream(data, size, 2 * 44100);
    return 0;
}
