// SPDX-License-Identifier: MIT
// The MP3 stream on real-world variants of the generated soundtrack, made
// with lame, ffmpeg and sox: its sound equals the mpg123 program's (or, for
// parts at other rates, sox's conversion of it), its open-time report tells
// rates, channels and the bytes skipped as damage, a seek lands on exactly
// the sample that playing from the start gives, and decoding needs little
// memory however long the track.
#include "support/ChildProcess.h"
#include "support/Mp3Fixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

using namespace mp3fixtures;

namespace {

const int kRate = 44100;
const int64_t kBaseFrames = 8 * kRate;  // base.mp3: eight seconds, gapless

// Shared by every test: base.wav/base.mp3 (8 s of the generated track, lame
// CBR 160 with its tag), c48.mp3 (3 s at 48 kHz), made once.
class Mp3Files : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir();
        s_ready = haveTool("ffmpeg") && haveTool("lame") && haveTool("sox") && haveTool("mpg123") &&
                  cutWav("base.wav", 0.0, 8.0, kRate, 2) && cutWav("c48.wav", 20.0, 3.0, 48000, 2) &&
                  run("lame --quiet -b 160 base.wav base.mp3") && run("lame --quiet -b 160 c48.wav c48.mp3");
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_ready) << "making the test files failed: they need " << generatedTrack()
                             << " (the 'data' target) and ffmpeg, lame, sox and mpg123 (scripts/install-deps.sh)";
    }
    static TempDir* s_dir;
    static bool s_ready;
};
TempDir* Mp3Files::s_dir = nullptr;
bool Mp3Files::s_ready = false;

// An ID3v2 tag of `body` bytes (syncsafe size) with nothing in it.
std::vector<unsigned char> id3v2Tag(uint32_t body)
{
    std::vector<unsigned char> tag = {'I', 'D', '3', 3, 0, 0,
                                      static_cast<unsigned char>((body >> 21) & 0x7f),
                                      static_cast<unsigned char>((body >> 14) & 0x7f),
                                      static_cast<unsigned char>((body >> 7) & 0x7f),
                                      static_cast<unsigned char>(body & 0x7f)};
    tag.resize(10 + body, 0);
    return tag;
}

// Converts raw 16-bit stereo at `from` Hz to 44.1 kHz with sox.
std::vector<int16_t> soxToOutputRate(const std::vector<int16_t>& samples, int from)
{
    {
        std::ofstream raw("convert.raw", std::ios::binary);
        raw.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    }
    char command[256];
    std::snprintf(command, sizeof(command),
                  "sox -t raw -r %d -e signed -b 16 -c 2 convert.raw -t raw -r %d converted.raw rate -v", from,
                  kRate);
    run(command);
    return readRaw("converted.raw");
}

} // namespace

// Each variant against the mpg123 program: the same samples where no rate
// changes; where one does, the part at the output rate the same and the other
// parts within a good resampler's difference of sox's conversion.
TEST_F(Mp3Files, VariantsSoundAsTheReferenceDecoderPlaysThem)
{
    struct Variant {
        const char* name;
        const char* make;        // shell command, writes v.mp3
        const char* refOptions;  // for the mpg123 program
        int rates[2];            // the parts' rates; 0: no second part
        int channels;
        int64_t skippedMin, skippedMax;
    } variants[] = {
        {"lame CBR with its tag", "cp base.mp3 v.mp3", "", {kRate, 0}, 2, 0, 0},
        {"lame VBR", "lame --quiet -V 2 base.wav v.mp3", "", {kRate, 0}, 2, 0, 0},
        {"1 KB of zeros after the end", "(cat base.mp3; head -c 1024 /dev/zero) > v.mp3", "", {kRate, 0}, 2, 1024, 1024},
        {"64 KB of text after the end", "(cat base.mp3; yes junk | head -c 65536) > v.mp3", "", {kRate, 0}, 2, 65536,
         65536},
        {"a 4 KB block zeroed inside", "cp base.mp3 v.mp3 && dd if=/dev/zero of=v.mp3 bs=1 seek=60000 count=4096 "
                                        "conv=notrunc",
         "--resync-limit -1", {kRate, 0}, 2, 4096, 4096 + 2 * 523},
        // Shorter than its tag says, but read to its end: no early end.
        {"cut mid-frame", "head -c 100001 base.mp3 > v.mp3", "", {kRate, 0}, 2, 1, 522},
        {"free format", "lame --quiet --freeformat -b 400 base.wav v.mp3", "", {kRate, 0}, 2, 0, 0},
        {"MPEG-2 at 22.05 kHz, mono", "sox base.wav -r 22050 -c 1 m.wav && lame --quiet -b 48 m.wav v.mp3", "",
         {22050, 0}, 1, 0, 0},
        {"MPEG-2.5 at 8 kHz", "sox base.wav -r 8000 e.wav && lame --quiet -b 24 e.wav v.mp3", "", {8000, 0}, 2, 0, 0},
        {"48 kHz", "sox base.wav -r 48000 f.wav && lame --quiet -b 160 f.wav v.mp3", "", {48000, 0}, 2, 0, 0},
        {"44.1 then 48 kHz joined", "cat base.mp3 c48.mp3 > v.mp3", "", {kRate, 48000}, 2, 0, 0},
        {"MPEG-1 layer II, 32 kHz (ffmpeg)", "ffmpeg -nostdin -loglevel error -y -i base.wav -ar 32000 -c:a mp2 -b:a 192k -f mp2 v.mp3",
         "", {32000, 0}, 2, 0, 0},
        {"MPEG-2 layer II, 24 kHz (ffmpeg)", "ffmpeg -nostdin -loglevel error -y -i base.wav -ar 24000 -c:a mp2 -b:a 64k -f mp2 v.mp3",
         "", {24000, 0}, 2, 0, 0},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        ASSERT_TRUE(run(v.make));
        plat::Mp3Info info;
        bool early = true;
        std::vector<int16_t> ours = streamDecode("v.mp3", kRate, &info, &early);
        std::vector<int16_t> reference = referenceDecode("v.mp3", v.refOptions);
        ASSERT_FALSE(reference.empty());
        EXPECT_FALSE(early);
        EXPECT_STREQ(info.format, "MPEG audio");
        EXPECT_EQ(info.rateCount, v.rates[1] ? 2 : 1);
        EXPECT_EQ(info.rates[0], v.rates[0]);
        EXPECT_EQ(info.rates[1], v.rates[1]);
        EXPECT_EQ(info.channels, v.channels);
        EXPECT_GE(info.skippedBytes, v.skippedMin);
        EXPECT_LE(info.skippedBytes, v.skippedMax);
        // The part at the output rate: sample for sample.
        size_t exactValues = v.rates[0] == kRate ? (v.rates[1] ? kBaseFrames * 2 : reference.size()) : 0;
        if (exactValues > 0) {
            ASSERT_GE(ours.size(), exactValues);
            EXPECT_TRUE(std::equal(reference.begin(), reference.begin() + static_cast<long>(exactValues), ours.begin()));
            if (!v.rates[1]) {
                EXPECT_EQ(ours.size(), reference.size());
            }
        }
        // The parts at other rates: sox's conversion of the reference.
        const int otherRate = v.rates[0] == kRate ? v.rates[1] : v.rates[0];
        if (otherRate) {
            std::vector<int16_t> rest(reference.begin() + static_cast<long>(exactValues), reference.end());
            std::vector<int16_t> expected = soxToOutputRate(rest, otherRate);
            std::vector<int16_t> got(ours.begin() + static_cast<long>(exactValues), ours.end());
            EXPECT_NEAR(static_cast<double>(got.size()), static_cast<double>(expected.size()), 2 * 2.0);
            EXPECT_GT(snrDb(expected, got), 55.0);
        }
    }
}

// Where the file is shorter than its encoder tag says, the start is still
// trimmed as the tag says: the first sample is the first of the whole file's.
TEST_F(Mp3Files, ACutFileKeepsItsGaplessStart)
{
    ASSERT_TRUE(run("head -c 100001 base.mp3 > cut.mp3"));
    std::vector<int16_t> whole = streamDecode("base.mp3", kRate);
    std::vector<int16_t> cut = streamDecode("cut.mp3", kRate);
    ASSERT_GT(cut.size(), 4u * kRate);
    EXPECT_TRUE(std::equal(cut.begin(), cut.begin() + 4 * kRate, whole.begin()));
}

// A seek gives exactly what reading from the start gives there: at the
// output rate through the decoder's own seek, elsewhere by decoding up to it
// with a fresh decoder. Two fixtures found by fuzzing: layer I and layer III
// frames at one rate (the decoder's own seek counts samples in frames of one
// size and landed elsewhere); damaged frames at three rates that libmpg123
// 1.31 decodes partly from memory it never set (valgrind says so), whose
// samples therefore differ from pass to pass: there only where a seek lands
// and where the sound ends are checked.
TEST_F(Mp3Files, SeekLandsOnTheSampleThatPlayingFromTheStartGives)
{
    ASSERT_TRUE(run("cat base.mp3 c48.mp3 > joined.mp3"));
    ASSERT_TRUE(run("cp base.mp3 damaged.mp3 && dd if=/dev/zero of=damaged.mp3 bs=1 seek=60000 count=4096 conv=notrunc"));
    ASSERT_TRUE(run("sox base.wav -r 22050 m.wav && lame --quiet -b 64 m.wav m22.mp3"));
    const std::string fixtures = std::string(OSTRAVELLE_TEST_FIXTURES) + "/mp3/";
    struct File {
        std::string path;
        int64_t minFrames;
        bool sameSamples;
    } files[] = {{"base.mp3", 7 * kRate, true},
                 {"damaged.mp3", 7 * kRate, true},
                 {"joined.mp3", 7 * kRate, true},
                 {"m22.mp3", 7 * kRate, true},
                 // Three real frames; what looked like layer I frames between
                 // them is not taken (no run of frames agrees with it).
                 {fixtures + "layers_1_and_3.mp3", 3000, true},
                 {fixtures + "undefined_frames.mp3", 10000, false}};
    for (const File& f : files) {
        const std::string& file = f.path;
        SCOPED_TRACE(file);
        std::vector<int16_t> whole = streamDecode(file, kRate);
        const int64_t frames = static_cast<int64_t>(whole.size() / 2);
        ASSERT_GT(frames, f.minFrames);
        plat::Mp3Stream* stream = plat::openMp3Stream(file.c_str(), kRate, nullptr);
        ASSERT_NE(stream, nullptr);
        // Forwards, backwards, across the damage or the joint, near and past the end.
        for (int64_t target : {std::min<int64_t>(3 * kRate + 17, frames / 3), int64_t(1), std::max<int64_t>(frames - 5000, 2),
                               std::min<int64_t>(kBaseFrames - 700, frames / 2), int64_t(0), frames + 100}) {
            ASSERT_TRUE(plat::seekMp3Stream(stream, target)) << target;
            EXPECT_EQ(plat::mp3StreamPosition(stream), target);
            std::vector<int16_t> got(4000 * 2);
            int64_t read = plat::readMp3Stream(stream, got.data(), 4000);
            int64_t expectedCount = std::max<int64_t>(0, std::min<int64_t>(4000, frames - target));
            ASSERT_EQ(read, expectedCount) << target;
            if (f.sameSamples) {
                EXPECT_TRUE(std::equal(got.begin(), got.begin() + read * 2, whole.begin() + target * 2)) << target;
            }
        }
        plat::closeMp3Stream(stream);
    }
}

TEST_F(Mp3Files, WhatIsNoMp3DoesNotOpen)
{
    ASSERT_TRUE(writeBytes("text.mp3", std::vector<unsigned char>(4000, 'A')));
    ASSERT_TRUE(writeBytes("empty.mp3", {}));
    ASSERT_EQ(mkdir("folder.mp3", 0700), 0);
    for (const char* file : {"text.mp3", "empty.mp3", "folder.mp3", "missing.mp3"})
        EXPECT_EQ(plat::openMp3Stream(file, kRate, nullptr), nullptr) << file;
}

// A big ID3v2 tag and junk before the first frame: the tag is not damage,
// the junk is, and the sound is all there.
TEST_F(Mp3Files, TagAndJunkBeforeTheFirstFrame)
{
    std::vector<unsigned char> file = id3v2Tag(200000);
    file.insert(file.end(), 3000, 'x');
    std::vector<unsigned char> base = readBytes("base.mp3");
    file.insert(file.end(), base.begin(), base.end());
    ASSERT_TRUE(writeBytes("tagged.mp3", file));
    plat::Mp3Info info;
    std::vector<int16_t> ours = streamDecode("tagged.mp3", kRate, &info);
    EXPECT_EQ(info.skippedBytes, 3000);
    EXPECT_EQ(info.lengthMs, 8000);
    EXPECT_EQ(ours, streamDecode("base.mp3", kRate));
}

// Streaming holds a few blocks, not the track: with far less memory to
// spare than the decoded track takes, the whole track still comes out.
TEST_F(Mp3Files, DecodesAWholeTrackInLittleMemory)
{
    // AddressSanitizer's allocator ends the process when the capped address
    // space refuses it: the check needs a plain build.
    if (kAddressSanitizer)
        GTEST_SKIP() << "an address-space cap cannot be used under AddressSanitizer";
    // 60 s decode to 10.6 MB of samples; the child has 3 MB to spare.
    ASSERT_TRUE(cutWav("long.wav", 0.0, 60.0, kRate, 2) && run("lame --quiet -b 128 long.wav long.mp3"));
    struct Outcome {
        long frames;
        int opened;
    } outcome = {};
    ASSERT_TRUE(runInChild(
        [] {
            std::ifstream statm("/proc/self/statm");
            long pages = 0;
            statm >> pages;
            const rlim_t cap = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + 3L * 1024 * 1024);
            const rlimit limit = {cap, cap};
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                _exit(2);
            Outcome o = {0, 0};
            plat::Mp3Stream* stream = plat::openMp3Stream("long.mp3", kRate, nullptr);
            o.opened = stream != nullptr;
            static int16_t buffer[4096 * 2];
            int64_t got;
            while (stream && (got = plat::readMp3Stream(stream, buffer, 4096)) > 0)
                o.frames += static_cast<long>(got);
            plat::closeMp3Stream(stream);
            return o;
        },
        &outcome));
    EXPECT_TRUE(outcome.opened);
    EXPECT_EQ(outcome.frames, 60L * kRate);
}
