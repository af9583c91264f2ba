// SPDX-License-Identifier: MIT
// The soundtrack stream on real-world variants of the generated soundtrack,
// made with lame, ffmpeg, sox, flac, oggenc and opusenc: its sound equals the
// reference decoder's (or, for parts at other rates, sox's conversion of
// it), its open-time report tells format, rates, channels, tags and the
// bytes skipped as damage, a seek lands on exactly the sample that playing
// from the start gives, and decoding needs little memory however long the
// track.
#include "support/ChildProcess.h"
#include "support/Mp3Fixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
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

// The frames of an MPEG-1 layer III file without free format, as they are.
std::vector<std::vector<unsigned char>> splitFrames(const std::vector<unsigned char>& file)
{
    static const int kKbps[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int kRates[3] = {44100, 48000, 32000};
    std::vector<std::vector<unsigned char>> frames;
    size_t at = 0;
    while (at + 4 <= file.size() && file[at] == 0xFF) {
        const size_t size = 144000 * kKbps[file[at + 2] >> 4] / kRates[(file[at + 2] >> 2) & 3] + ((file[at + 2] >> 1) & 1);
        if (size < 4 || at + size > file.size())
            break;
        frames.emplace_back(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at + size));
        at += size;
    }
    return frames;
}

std::vector<unsigned char> joinFrames(const std::vector<std::vector<unsigned char>>& frames)
{
    std::vector<unsigned char> file;
    for (const auto& f : frames)
        file.insert(file.end(), f.begin(), f.end());
    return file;
}

std::vector<int16_t> slice(const std::vector<int16_t>& samples, size_t fromFrame, size_t frames)
{
    fromFrame = std::min(fromFrame, samples.size() / 2);
    frames = std::min(frames, samples.size() / 2 - fromFrame);
    return std::vector<int16_t>(samples.begin() + static_cast<long>(fromFrame * 2),
                                samples.begin() + static_cast<long>((fromFrame + frames) * 2));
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

// WAV, FLAC, Ogg Vorbis and Opus, named .mp3: each plays as its own
// reference decoder plays it, sample for sample (Opus at 48 kHz, the rate it
// decodes at), and a seek lands on the sample that playing from the start
// gives. The WAV's samples hold byte pairs that look like MPEG frame syncs.
TEST_F(Mp3Files, OtherFormatsPlayAsTheirOwnDecodersPlayThem)
{
    ASSERT_TRUE(haveTool("flac") && haveTool("oggenc") && haveTool("oggdec") && haveTool("opusenc") &&
                haveTool("opusdec"))
        << "flac, vorbis-tools and opus-tools are needed (scripts/install-deps.sh)";
    struct Format {
        const char* name;
        const char* make;       // writes f.mp3
        const char* reference;  // writes ref.raw: 16-bit stereo
        int outRate;
        int fileRate;
        int channels;
    } formats[] = {
        {"WAV", "cp base.wav f.mp3", "sox base.wav -t raw ref.raw", kRate, kRate, 2},
        {"WAV", "sox base.wav -b 24 -c 1 -r 48000 f.wav && cp f.wav f.mp3", "sox -D f.wav -b 16 -c 2 -t raw ref.raw",
         48000, 48000, 1},
        {"FLAC", "flac -s -f base.wav -o f.mp3",
         "flac -s -d -f --force-raw-format --endian=little --sign=signed f.mp3 -o ref.raw", kRate, kRate, 2},
        {"Ogg Vorbis", "oggenc -Q base.wav -o f.mp3", "oggdec -Q -R f.mp3 -o ref.raw", kRate, kRate, 2},
        // Chained: two links, as cat makes them.
        {"Ogg Vorbis",
         "sox base.wav h1.wav trim 0 4 && sox base.wav h2.wav trim 4 && oggenc -Q h1.wav -o h1.ogg && "
         "oggenc -Q h2.wav -o h2.ogg && cat h1.ogg h2.ogg > f.mp3",
         "oggdec -Q -R f.mp3 -o ref.raw", kRate, kRate, 2},
        {"Ogg Opus", "opusenc --quiet base.wav f.mp3",
         "opusdec --quiet --rate 48000 --no-dither f.mp3 ref.wav && sox ref.wav -t raw ref.raw", 48000, 48000, 2},
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(std::string(f.name) + " from: " + f.make);
        ASSERT_TRUE(run(f.make) && run(f.reference));
        plat::Mp3Info info;
        bool early = true;
        std::vector<int16_t> ours = streamDecode("f.mp3", f.outRate, &info, &early);
        std::vector<int16_t> reference = readRaw("ref.raw");
        EXPECT_STREQ(info.format, f.name);
        EXPECT_EQ(info.rates[0], f.fileRate);
        EXPECT_EQ(info.channels, f.channels);
        EXPECT_EQ(info.lengthMs, 8000);
        EXPECT_FALSE(early);
        ASSERT_GT(reference.size(), 7u * 2 * f.outRate);
        EXPECT_EQ(ours.size(), reference.size());
        EXPECT_TRUE(ours == reference);

        plat::Mp3Stream* stream = plat::openMp3Stream("f.mp3", f.outRate, nullptr);
        ASSERT_NE(stream, nullptr);
        const int64_t frames = static_cast<int64_t>(ours.size() / 2);
        for (int64_t target : {frames / 2 + 17, int64_t(5), frames - 1000}) {
            ASSERT_TRUE(plat::seekMp3Stream(stream, target));
            std::vector<int16_t> got(4000 * 2);
            const int64_t read = plat::readMp3Stream(stream, got.data(), 4000);
            ASSERT_EQ(read, std::min<int64_t>(4000, frames - target)) << target;
            EXPECT_TRUE(std::equal(got.begin(), got.begin() + read * 2, ours.begin() + target * 2)) << target;
        }
        plat::closeMp3Stream(stream);
    }
    // The WAV above must really have held false frame syncs to show anything.
    std::vector<unsigned char> wav = readBytes("base.wav");
    int syncs = 0;
    for (size_t i = 44; i + 1 < wav.size(); ++i)
        syncs += wav[i] == 0xFF && (wav[i + 1] & 0xE0) == 0xE0;
    EXPECT_GT(syncs, 100);
}

// A chained Ogg Vorbis file whose second link's headers are damaged plays
// its first link whole and ends there, where its length at open said it
// would; opening it leaks nothing (the sanitized run checks).
TEST_F(Mp3Files, AChainedVorbisFileEndsAtADamagedLink)
{
    ASSERT_TRUE(haveTool("oggenc") && haveTool("oggdec"));
    ASSERT_TRUE(run("sox base.wav h1.wav trim 0 4 && sox base.wav -r 22050 h2.wav trim 4 && oggenc -Q h1.wav -o h1.ogg && "
                    "oggenc -Q h2.wav -o h2.ogg && oggdec -Q -R h1.ogg -o ref.raw"));
    std::vector<unsigned char> first = readBytes("h1.ogg");
    std::vector<unsigned char> second = readBytes("h2.ogg");
    ASSERT_GT(second.size(), 40u);
    second[35] ^= 0x55;  // inside the identification header: its page fails its checksum
    first.insert(first.end(), second.begin(), second.end());
    FILE* out = std::fopen("f.mp3", "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(first.data(), 1, first.size(), out), first.size());
    std::fclose(out);

    plat::Mp3Info info;
    bool early = true;
    std::vector<int16_t> ours = streamDecode("f.mp3", kRate, &info, &early);
    std::vector<int16_t> reference = readRaw("ref.raw");
    EXPECT_STREQ(info.format, "Ogg Vorbis");
    EXPECT_EQ(info.rates[0], kRate);
    ASSERT_GE(ours.size(), reference.size());
    EXPECT_TRUE(std::equal(reference.begin(), reference.end(), ours.begin()));
    EXPECT_EQ(ours.size(), reference.size());
    EXPECT_EQ(info.lengthMs, 4000);
    EXPECT_FALSE(early);
}

// Tags and containers are counted as such, never as damage, wherever they
// sit, and the sound is that of the bare frames.
TEST_F(Mp3Files, TagsAndContainersAreNotDamage)
{
    const std::vector<unsigned char> base = readBytes("base.mp3");
    const std::vector<int16_t> bare = streamDecode("base.mp3", kRate);
    auto bytes = [](const std::string& text) { return std::vector<unsigned char>(text.begin(), text.end()); };
    auto ape = [](bool header) {
        // An APEv2 tag: header (optional), no items, footer; size = items + footer.
        std::vector<unsigned char> tag;
        for (int part = header ? 0 : 1; part < 2; ++part) {
            // Flags: bit 31 the tag has a header, bit 29 this is it.
            const unsigned char flags3 = static_cast<unsigned char>((header ? 0x80 : 0) | (part == 0 ? 0x20 : 0));
            std::vector<unsigned char> block = {'A', 'P', 'E', 'T', 'A', 'G', 'E', 'X', 0xD0, 0x07, 0, 0, 32, 0, 0, 0,
                                                0, 0, 0, 0, 0, 0, 0, flags3, 0, 0, 0, 0, 0, 0, 0, 0};
            tag.insert(tag.end(), block.begin(), block.end());
        }
        return tag;
    };
    std::vector<unsigned char> id3v1 = bytes("TAG");
    id3v1.resize(128, ' ');
    const std::string lyricsBody = "LYRICSBEGININD00002" "10" "ETT00005hello";
    char lyricsSize[8];
    std::snprintf(lyricsSize, sizeof lyricsSize, "%06zu", lyricsBody.size());
    const std::vector<unsigned char> lyrics3 = bytes(lyricsBody + lyricsSize + "LYRICS200");
    // MPEG audio in RIFF/WAVE: fmt with the MPEG layer III tag, the frames in data, a LIST after.
    auto riff = [&](const std::vector<unsigned char>& frames) {
        auto le32 = [](uint32_t v) {
            return std::vector<unsigned char>{static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        };
        std::vector<unsigned char> fmt = {0x55, 0, 2, 0, 0x44, 0xAC, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
        std::vector<unsigned char> out = bytes("RIFF");
        std::vector<unsigned char> size = le32(static_cast<uint32_t>(4 + 8 + fmt.size() + 8 + frames.size() + 12));
        out.insert(out.end(), size.begin(), size.end());
        for (const auto& part : {bytes("WAVEfmt "), le32(static_cast<uint32_t>(fmt.size())), fmt, bytes("data"),
                                 le32(static_cast<uint32_t>(frames.size())), frames, bytes("LIST"), le32(4),
                                 bytes("INFO")})
            out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    struct Case {
        const char* name;
        std::vector<std::vector<unsigned char>> parts;  // base.mp3 is the empty part
        int64_t tagBytes;
    } cases[] = {
        {"two ID3v2 tags in front", {id3v2Tag(3000), id3v2Tag(100), {}}, 3010 + 110},
        {"ID3v2, then APEv2 with header, Lyrics3v2 and ID3v1 at the end",
         {id3v2Tag(500), {}, ape(true), lyrics3, id3v1}, 510 + 64 + static_cast<int64_t>(lyrics3.size()) + 128},
        {"APEv2 without header, then ID3v1", {{}, ape(false), id3v1}, 32 + 128},
        {"an ID3v2 tag between the frames", {{}, id3v2Tag(200)}, 210},
        {"RIFF/WAVE around the frames", {riff(base)}, static_cast<int64_t>(riff(base).size() - base.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> file;
        for (const auto& part : c.parts) {
            const auto& bytesOf = part.empty() ? base : part;
            file.insert(file.end(), bytesOf.begin(), bytesOf.end());
        }
        if (std::string(c.name) == "an ID3v2 tag between the frames") {
            // Halfway, at a frame boundary: after 150 frames of 522 or 523 bytes.
            std::vector<std::vector<unsigned char>> frames = splitFrames(base);
            ASSERT_GT(frames.size(), 300u);
            std::vector<std::vector<unsigned char>> first(frames.begin(), frames.begin() + 150);
            std::vector<std::vector<unsigned char>> rest(frames.begin() + 150, frames.end());
            file = joinFrames(first);
            const std::vector<unsigned char> tag = id3v2Tag(200);
            file.insert(file.end(), tag.begin(), tag.end());
            const std::vector<unsigned char> after = joinFrames(rest);
            file.insert(file.end(), after.begin(), after.end());
        }
        ASSERT_TRUE(writeBytes("t.mp3", file));
        plat::Mp3Info info;
        std::vector<int16_t> ours = streamDecode("t.mp3", kRate, &info);
        EXPECT_EQ(info.skippedBytes, 0);
        EXPECT_EQ(info.tagBytes, c.tagBytes);
        EXPECT_EQ(info.rateCount, 1);
        if (std::string(c.name) == "an ID3v2 tag between the frames") {
            // The decoder is told the frames do not follow each other: the
            // frame after the tag may lose what it takes from the ones before.
            ASSERT_EQ(ours.size(), bare.size());
            EXPECT_GT(snrDb(bare, ours), 20.0);
        } else {
            EXPECT_TRUE(ours == bare);
        }
    }
}

// Damage never makes a part at another rate: random bytes over 1 % of the
// file, a 64 KB hole of random bytes; the sound is as long as what is left.
TEST_F(Mp3Files, DamageMakesNoFramesOfOtherRates)
{
    const std::vector<unsigned char> base = readBytes("base.mp3");
    std::mt19937 random(29);
    std::vector<unsigned char> sprinkled = base;
    for (size_t i = 0; i < base.size() / 100; ++i)
        sprinkled[random() % (sprinkled.size() - 1000) + 500] = static_cast<unsigned char>(random());
    std::vector<unsigned char> holed = base;
    std::vector<unsigned char> hole(65536);
    for (unsigned char& b : hole)
        b = static_cast<unsigned char>(random());
    holed.insert(holed.begin() + 80000, hole.begin(), hole.end());
    const std::vector<int16_t> bare = streamDecode("base.mp3", kRate);
    for (const auto& file : {sprinkled, holed}) {
        ASSERT_TRUE(writeBytes("d.mp3", file));
        plat::Mp3Info info;
        bool early = true;
        std::vector<int16_t> ours = streamDecode("d.mp3", kRate, &info, &early);
        EXPECT_EQ(info.rateCount, 1);
        EXPECT_FALSE(early);
        EXPECT_NEAR(static_cast<double>(ours.size()) / 2, static_cast<double>(bare.size()) / 2, 12 * 1152.0);
    }
}

// Parts at other rates through converters kept for the stream: 44.1 and
// 48 kHz files (no encoder tag, no bit reservoir, so every frame decodes on
// its own) joined twice over: the 44.1 kHz parts are the mpg123 program's
// samples, each 48 kHz part sox's conversion of them, with nothing of the
// earlier 48 kHz part in the later one. Then the same frames interleaved,
// the rate changing at every frame: as long as the frames (within one).
TEST_F(Mp3Files, RateChangesKeepEveryPartWhole)
{
    ASSERT_TRUE(run("lame --quiet -t --nores -b 128 base.wav a.mp3") &&
                run("sox base.wav -r 48000 b.wav && lame --quiet -t --nores -b 128 b.wav b.mp3"));
    std::vector<std::vector<unsigned char>> a = splitFrames(readBytes("a.mp3"));
    std::vector<std::vector<unsigned char>> b = splitFrames(readBytes("b.mp3"));
    ASSERT_GT(a.size(), 300u);
    ASSERT_GT(b.size(), 300u);
    a.resize(120);
    b.resize(100);
    std::vector<std::vector<unsigned char>> joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    joined.insert(joined.end(), a.begin(), a.end());
    joined.insert(joined.end(), b.begin(), b.end());
    ASSERT_TRUE(writeBytes("joined.mp3", joinFrames(joined)));
    plat::Mp3Info info;
    std::vector<int16_t> ours = streamDecode("joined.mp3", kRate, &info);
    std::vector<int16_t> reference = referenceDecode("joined.mp3");
    EXPECT_EQ(info.rateCount, 4);
    const size_t partA = 120 * 1152;
    const size_t partB = 100 * 1152;
    ASSERT_EQ(reference.size(), 2 * (2 * partA + 2 * partB));
    const size_t convertedB = (partB * kRate + 24000) / 48000;
    ASSERT_NEAR(static_cast<double>(ours.size()) / 2, static_cast<double>(2 * partA + 2 * convertedB), 2.0);
    size_t at = 0;
    size_t refAt = 0;
    for (int part = 0; part < 4; ++part) {
        SCOPED_TRACE(part);
        if (part % 2 == 0) {
            EXPECT_TRUE(slice(ours, at, partA) == slice(reference, refAt, partA));
            at += partA;
            refAt += partA;
        } else {
            std::vector<int16_t> expected = soxToOutputRate(slice(reference, refAt, partB), 48000);
            EXPECT_GT(snrDb(expected, slice(ours, at, convertedB)), 55.0);
            at += convertedB;
            refAt += partB;
        }
    }

    std::vector<std::vector<unsigned char>> interleaved;
    for (size_t i = 0; i < b.size(); ++i) {
        interleaved.push_back(a[i]);
        interleaved.push_back(b[i]);
    }
    ASSERT_TRUE(writeBytes("perframe.mp3", joinFrames(interleaved)));
    std::vector<int16_t> perFrame = streamDecode("perframe.mp3", kRate, &info);
    EXPECT_EQ(info.rateCount, 200);
    EXPECT_EQ(info.skippedBytes, 0);
    const double frameLength = 100 * 1152 + 100 * 1152 * 44100.0 / 48000;
    EXPECT_NEAR(static_cast<double>(perFrame.size()) / 2, frameLength, 1152.0);
}

// A layer II file whose headers name a stereo bound above the subband limit:
// the samples are the mpg123 program's (which prints a line per frame about
// it), and nothing reaches the terminal.
TEST_F(Mp3Files, NothingFromTheDecoderOnTheTerminal)
{
    ASSERT_TRUE(run("ffmpeg -nostdin -loglevel error -y -i base.wav -c:a mp2 -b:a 64k -f mp2 plain.mp2"));
    std::vector<unsigned char> file = readBytes("plain.mp2");
    // Joint stereo with the highest bound in every header (64 kbit/s at
    // 44.1 kHz: 208 or 209 bytes a frame).
    size_t frames = 0;
    for (size_t at = 0; at + 4 <= file.size() && file[at] == 0xFF; ++frames) {
        file[at + 3] = static_cast<unsigned char>((file[at + 3] & 0x0F) | 0x70);
        at += 208 + ((file[at + 2] >> 1) & 1);
    }
    ASSERT_GT(frames, 300u);
    ASSERT_TRUE(writeBytes("js.mp3", file));
    ASSERT_TRUE(run("mpg123 --stereo -e s16 -s js.mp3 2>js.err | cat > js.ref"));
    ASSERT_NE(readBytes("js.err").size(), 0u) << "the mpg123 program said nothing: the file does not show it";
    testing::internal::CaptureStderr();
    std::vector<int16_t> ours = streamDecode("js.mp3", kRate);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(ours == readRaw("js.ref"));
}
