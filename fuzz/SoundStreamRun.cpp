// SPDX-License-Identifier: MIT
#include "SoundStreamRun.h"

#include "FuzzSupport.h"

#include "platform/PlatMp3.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fuzz {

namespace {
const int kRate = 44100;
// A frame of 1152 samples needs at least a header and a side-information
// block; at the highest rate conversion (8 kHz to 44.1 kHz) that still bounds
// the output per input byte far below this. (Opus can give far more: there
// the bound on the frames read holds instead.)
const int64_t kMaxFramesPerByte = 4096;

void fail(const char* why)
{
    std::fprintf(stderr, "sound stream: %s\n", why);
    std::abort();
}

bool sane(const plat::Mp3Info& info, size_t size)
{
    const bool mpeg = std::strcmp(info.format, "MPEG audio") == 0;
    return info.rateCount >= 1 && info.rates[0] > 0 && info.channels >= 1 && info.lengthMs >= 0 &&
           info.skippedBytes >= 0 && info.tagBytes >= 0 && info.format[0] != '\0' &&
           (!mpeg || (info.channels <= 2 && info.skippedBytes + info.tagBytes <= static_cast<int64_t>(size)));
}
}

void runSoundStream(const uint8_t* data, size_t size, int64_t maxFrames)
{
    if (!writeFile("data/vigildnb.mp3", data, size))
        fail("cannot write the input");
    plat::Mp3Info info;
    plat::Mp3Stream* stream = plat::openMp3Stream("data/vigildnb.mp3", kRate, &info);
    if (!stream) {
        if (info.found[0] == '\0')
            fail("refused without saying what the file is");
        return;
    }
    if (!sane(info, size))
        fail("implausible open-time report");
    const bool mpeg = std::strcmp(info.format, "MPEG audio") == 0;

    // The first pass, in the chunk sizes of the ring's first fill and its
    // refills. The buffers live on from run to run: fresh ones would cost
    // more than the decoding.
    static std::vector<int16_t> buffer(16384 * 2);
    const int64_t chunks[] = {16384, 2048, 2048, 1024, 777};
    const int64_t bound = kMaxFramesPerByte * static_cast<int64_t>(size + 1);
    int64_t total = 0;
    bool whole = false;
    for (int turn = 0; total < maxFrames; ++turn) {
        const int64_t want = chunks[turn < 5 ? turn : 1 + turn % 4];
        const int64_t got = plat::readMp3Stream(stream, buffer.data(), want);
        if (got < 0 || got > want)
            fail("a read handed more than asked");
        total += got;
        if (plat::mp3StreamPosition(stream) != total)
            fail("the position is not what was handed");
        if (mpeg && total > bound)
            fail("more sound than the bytes can hold");
        if (got < want) {
            whole = true;
            break;
        }
    }
    if (whole && plat::readMp3Stream(stream, buffer.data(), 100) != 0)
        fail("sound after the end");

    // Back into the middle, then on: where the first pass read to the end,
    // the sound ends where it did.
    const int64_t target = size > 0 ? (total * data[0]) / 256 : 0;
    if (plat::seekMp3Stream(stream, target)) {
        if (plat::mp3StreamPosition(stream) != target)
            fail("a seek did not land on its frame");
        int64_t at = target;
        int64_t got;
        while (at < total + 2048 && (got = plat::readMp3Stream(stream, buffer.data(), 2048)) > 0) {
            if (whole && at + got > total)
                fail("after a seek there is more sound than in the first pass");
            at += got;
        }
        if (whole && at != total && !plat::mp3StreamEndedEarly(stream))
            fail("after a seek the sound ended elsewhere");
    }
    plat::closeMp3Stream(stream);
}

} // namespace fuzz
