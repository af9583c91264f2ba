// Whole-file MP3 decoding when memory runs out: the decoder checks every
// allocation and reports failure with an empty result instead of writing
// through a null block. The decoding runs in a child process whose address
// space is capped below what the decoded track needs.
#include "platform/PlatMp3.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Makes an MP3 with ffmpeg; false (the test then skips) without ffmpeg.
bool makeMp3(const char* path, double seconds)
{
    char command[512];
    std::snprintf(command, sizeof(command),
                  "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=44100:duration=%g "
                  "-ac 2 -c:a libmp3lame -b:a 128k '%s' >/dev/null 2>&1",
                  seconds, path);
    return std::system(command) == 0;
}

// The process's address space in bytes, from /proc/self/statm (in pages).
long addressSpaceBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    return pages * sysconf(_SC_PAGESIZE);
}

struct ChildOutcome {
    int decoded;
    int empty;      // no samples, no frames, no rate
    long frames;
};

// Decodes in a child process, with its address space capped at what it holds
// plus `spareBytes` (0: no cap). False when the child did not come back on its
// own, for example when it died of a signal.
bool decodeInChild(const char* path, long spareBytes, ChildOutcome* outcome)
{
    return runInChild(
        [&] {
            if (spareBytes > 0) {
                const rlim_t cap = static_cast<rlim_t>(addressSpaceBytes() + spareBytes);
                const rlimit limit = {cap, cap};
                if (setrlimit(RLIMIT_AS, &limit) != 0)
                    _exit(2);
            }
            plat::Pcm pcm;
            const bool ok = plat::decodeMp3(path, &pcm);
            return ChildOutcome{ok, pcm.samples == nullptr && pcm.frames == 0 && pcm.rate == 0,
                                static_cast<long>(pcm.frames)};
        },
        outcome);
}

} // namespace

TEST(PlatformMp3, RunningOutOfMemoryGivesAnEmptyResult)
{
    // AddressSanitizer's allocator ends the process when the capped address
    // space refuses it, where malloc would return null: the check needs a
    // plain build.
    if (kAddressSanitizer)
        GTEST_SKIP() << "an address-space cap cannot be used under AddressSanitizer";
    TempDir dir;
    // 30 s of stereo decode to 5.3 MB, more than the capped child has to spare.
    if (!makeMp3("long.mp3", 30.0))
        GTEST_SKIP() << "ffmpeg cannot make an MP3 here";
    struct Case {
        long spareBytes;
        bool decodes;
    };
    const Case cases[] = {
        {0, true},                // the same child without a cap decodes the whole track
        {3L * 1024 * 1024, false},
    };
    for (const Case& c : cases) {
        ChildOutcome outcome = {};
        ASSERT_TRUE(decodeInChild("long.mp3", c.spareBytes, &outcome))
            << "the decoding child died or did not report, spare " << c.spareBytes;
        EXPECT_EQ(outcome.decoded != 0, c.decodes) << "spare " << c.spareBytes;
        if (c.decodes)
            EXPECT_EQ(outcome.frames, 30L * 44100);
        else
            EXPECT_TRUE(outcome.empty);
    }
}
