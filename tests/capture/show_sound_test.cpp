// SPDX-License-Identifier: MIT
// The sound a video capture gets: the show's own decoding of the soundtrack,
// from the sample of the first frame's time, silence after the track, in a
// temporary file that holds exactly the samples asked for and has no name.
#include "capture/ShowSound.h"
#include "support/Mp3Fixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

TEST(ShowSound, TheFirstSampleOfAFrameIsAtItsTime)
{
    struct Case {
        int64_t frame;
        int fps;
        int64_t sample;
    } cases[] = {{0, 60, 0}, {601, 60, 441735}, {1, 30, 1470}, {7, 7, 44100}, {2330, 10, 10275300}};
    for (const Case& c : cases)
        EXPECT_EQ(soundFrameOfVideoFrame(c.frame, c.fps, 44100), c.sample) << c.frame << " at " << c.fps;
}

TEST(ShowSound, WritesTheShowsSamplesFromTheFirstFrameOnThenSilence)
{
    using namespace mp3fixtures;
    TempDir dir;
    ASSERT_TRUE(cutWav("clip.wav", 60.0, 2.0, 44100, 2) && run("lame --quiet -b 160 clip.wav clip.mp3"))
        << "needs " << generatedTrack() << " (the 'data' target), ffmpeg and lame";
    const std::vector<int16_t> whole = streamDecode("clip.mp3", 44100);
    ASSERT_EQ(whole.size(), 2u * 2 * 44100);
    plat::Mp3Stream* stream = plat::openMp3Stream("clip.mp3", 44100, nullptr);
    ASSERT_NE(stream, nullptr);
    setenv("TMPDIR", dir.path().c_str(), 1);
    int fd = -1;
    // From 1.5 s on, one second: half a second of the track, then silence.
    const int64_t from = 66150;
    const bool written = writeShowSound(stream, from, 44100, &fd);
    unsetenv("TMPDIR");
    plat::closeMp3Stream(stream);
    ASSERT_TRUE(written);
    // Nothing in the folder while the file is still open: a killed capture
    // leaves nothing behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().rfind("ostravelle-sound-", 0), std::string::npos) << entry.path();
    const std::vector<int16_t> got = readRaw(showSoundPath(fd));
    close(fd);
    ASSERT_EQ(got.size(), 2u * 44100);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 2 * 22050, whole.begin() + 2 * from));
    EXPECT_TRUE(std::all_of(got.begin() + 2 * 22050, got.end(), [](int16_t v) { return v == 0; }));
}
