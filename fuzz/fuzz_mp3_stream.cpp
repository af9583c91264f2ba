// SPDX-License-Identifier: MIT
// Fuzz target: the soundtrack stream on MPEG audio (frames, tags, damage,
// rate changes), called as the show calls it (see SoundStreamRun.h). A seek
// that lands elsewhere shows there: fuzz/seeds/mp3_stream/layers_1_and_3.mp3.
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
    // Ten seconds at the output rate: far more than 4 KB of frames hold.
    fuzz::runSoundStream(data, size, 10 * 44100);
    return 0;
}
