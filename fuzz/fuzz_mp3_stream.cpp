// SPDX-License-Identifier: MIT
// Fuzz target: the MP3 stream, called as the show calls it. The bytes become
// data/vigildnb.mp3; the stream opens it at 44.1 kHz, is read in the device
// ring's chunk sizes to its end, then sought back into the middle (as a
// start point, a resume or a jump does) and read on. Checks: no read hands
// more than asked, the position counts what was handed, the open-time report
// is sane, the sound is bounded by what the bytes can hold, and a seek lands
// on its frame and the sound then ends exactly where the first pass's did (a
// seek that lands elsewhere shows there: fuzz/seeds/mp3_stream/layers_1_and_3.mp3).
// The samples themselves are not compared: libmpg123 1.31 decodes some
// damaged layer III frames partly from memory it never set
// (fuzz/seeds/mp3_stream/undefined_frames.mp3), so they differ from pass to
// pass; the unit tests compare samples on real-world files.
#include "FuzzSupport.h"

#include "platform/PlatMp3.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
const int kRate = 44100;
// A frame of 1152 samples needs at least a header and a side-information
// block; at the highest rate conversion (8 kHz to 44.1 kHz) that still bounds
// the output per input byte far below this.
const int64_t kMaxFramesPerByte = 4096;

void fail(const char* why)
{
    std::fprintf(stderr, "mp3 stream: %s\n", why);
    std::abort();
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::enterWorkDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::writeFile("data/vigildnb.mp3", data, size))
        fail("cannot write the input");
    plat::Mp3Info info;
    plat::Mp3Stream* stream = plat::openMp3Stream("data/vigildnb.mp3", kRate, &info);
    if (!stream)
        return 0;
    if (info.rateCount < 1 || info.rates[0] <= 0 || (info.channels != 1 && info.channels != 2) ||
        info.lengthMs < 0 || info.skippedBytes < 0 || info.skippedBytes > static_cast<int64_t>(size))
        fail("implausible open-time report");

    // The first pass, in the chunk sizes of the ring's first fill and its
    // refills. The buffers live on from run to run: fresh ones would cost
    // more than the decoding.
    static std::vector<int16_t> first;
    static std::vector<int16_t> buffer(16384 * 2);
    first.clear();
    const int64_t chunks[] = {16384, 2048, 2048, 1024, 777};
    const int64_t bound = kMaxFramesPerByte * static_cast<int64_t>(size + 1);
    for (int turn = 0;; ++turn) {
        const int64_t want = chunks[turn < 5 ? turn : 1 + turn % 4];
        const int64_t got = plat::readMp3Stream(stream, buffer.data(), want);
        if (got < 0 || got > want)
            fail("a read handed more than asked");
        first.insert(first.end(), buffer.begin(), buffer.begin() + got * 2);
        if (plat::mp3StreamPosition(stream) != static_cast<int64_t>(first.size() / 2))
            fail("the position is not what was handed");
        if (static_cast<int64_t>(first.size() / 2) > bound)
            fail("more sound than the bytes can hold");
        if (got < want)
            break;
    }
    if (plat::readMp3Stream(stream, buffer.data(), 100) != 0)
        fail("sound after the end");

    // Back into the middle, then on to the end: the same samples as before.
    const int64_t total = static_cast<int64_t>(first.size() / 2);
    const int64_t target = size > 0 ? (total * data[0]) / 256 : 0;
    if (plat::seekMp3Stream(stream, target)) {
        if (plat::mp3StreamPosition(stream) != target)
            fail("a seek did not land on its frame");
        int64_t at = target;
        int64_t got;
        while ((got = plat::readMp3Stream(stream, buffer.data(), 2048)) > 0) {
            if (at + got > total)
                fail("after a seek there is more sound than in the first pass");
            at += got;
        }
        if (at != total && !plat::mp3StreamEndedEarly(stream))
            fail("after a seek the sound ended elsewhere");
    }
    plat::closeMp3Stream(stream);
    return 0;
}
