// The music stream: its log lines for each outcome of driver, device and file,
// the one stderr line without a device (and no alsa-lib chatter), whole-file
// gapless decoding, the silent monotonic clock when nothing can play, a later
// start point, the virtual clock of offline runs, and the clock step.
#include "platform/PlatMp3.h"
#include "services/CiSound.h"
#include "services/CiTimer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {
// Makes a short MP3 with ffmpeg; false (the test then skips) without ffmpeg.
bool makeMp3(const std::string& path, int rate, int channels, double seconds)
{
    char command[512];
    std::snprintf(command, sizeof(command),
                  "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=%d:duration=%g "
                  "-ac %d -c:a libmp3lame -b:a 128k '%s' >/dev/null 2>&1",
                  rate, seconds, channels, path.c_str());
    return std::system(command) == 0;
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Runs init with SDL's audio driver forced to `driver` (restored afterwards).
std::vector<std::string> initLines(CiSound* sound, LogCapture* capture, const char* driver)
{
    setenv("SDL_AUDIODRIVER", driver, 1);
    sound->m_pLog = &capture->log;
    sound->init();
    unsetenv("SDL_AUDIODRIVER");
    return capture->lines();
}
}

TEST(SoundStream, LogLinesForEachDriverAndFileOutcome)
{
    struct Case {
        const char* driver;
        bool writeMusic;
        const char* driverLine;
        const char* mixerLine;
        const char* openLine;
    } cases[] = {
        {"no-such-driver", false, "SOND: failed to set default driver", "SOND: failed to init sound system",
         "SOND: failed to open 'data/vigildnb.mp3'"},
        {"dummy", false, "SOND: success to set default driver", "SOND: success to init sound system",
         "SOND: failed to open 'data/vigildnb.mp3'"},
        {"dummy", true, "SOND: success to set default driver", "SOND: success to init sound system",
         "SOND: succes to open 'data/vigildnb.mp3'"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (c.writeMusic) {
            std::system("mkdir -p data");
            if (!makeMp3("data/vigildnb.mp3", 44100, 2, 0.5))
                GTEST_SKIP() << "ffmpeg cannot make an MP3 here";
        }
        LogCapture capture;
        std::vector<std::string> lines;
        {
            CiSound sound;
            lines = initLines(&sound, &capture, c.driver);
        }
        std::vector<std::string> expected = {"SOND: creating 'CiSound'",
                                             "SOND: try to init FMOD",
                                             c.driverLine,
                                             c.mixerLine,
                                             "SOND: try to open 'data/vigildnb.mp3'",
                                             c.openLine,
                                             "SOND: deleting 'CiSound'"};
        EXPECT_EQ(capture.lines(), expected) << c.driver << (c.writeMusic ? " with music" : " without music");
    }
}

TEST(SoundStream, MissingDeviceIsToldOnceAndNothingElseIsPrinted)
{
    const std::string kSilentLine = "ostravelle: no audio device: the show plays silently\n";
    struct Case {
        const char* driver;  // SDL_AUDIODRIVER; null: the program's own choice
        bool offline;
    } cases[] = {
        {nullptr, false},  // what the program does; no sound card here: ALSA fails
        {"alsa", false},
        {"no-such-driver", false},
        {"dummy", false},          // a device opens: nothing to tell
        {"no-such-driver", true},  // offline opens nothing and tells nothing
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (c.driver)
            setenv("SDL_AUDIODRIVER", c.driver, 1);
        else
            unsetenv("SDL_AUDIODRIVER");
        g_soundSilenceReported = false;
        g_soundOffline = c.offline;
        bool deviceOpened = false;
        testing::internal::CaptureStderr();
        // Twice, as a full-screen restart makes the stream anew.
        for (int run = 0; run < 2; ++run) {
            CiSound sound;
            sound.init();
            deviceOpened = sound.m_pOut != nullptr;
        }
        std::string printed = testing::internal::GetCapturedStderr();
        g_soundOffline = false;
        unsetenv("SDL_AUDIODRIVER");
        const char* name = c.driver ? c.driver : "(default)";
        if (c.offline || deviceOpened)
            EXPECT_EQ(printed, "") << name;
        else
            EXPECT_EQ(printed, kSilentLine) << name;
    }
}

TEST(SoundStream, UndecodableFileFailsToOpen)
{
    TempDir dir;
    std::system("mkdir -p data");
    ASSERT_TRUE(writeBytes("data/vigildnb.mp3", std::vector<unsigned char>(4000, 0x41)));
    LogCapture capture;
    CiSound sound;
    std::vector<std::string> lines = initLines(&sound, &capture, "no-such-driver");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "SOND: failed to open 'data/vigildnb.mp3'");
    EXPECT_EQ(sound.m_stream, nullptr);
}

TEST(SoundStream, WithoutMusicTheSilentClockRunsFromPlay)
{
    TempDir dir;
    LogCapture capture;
    CiSound sound;
    initLines(&sound, &capture, "no-such-driver");
    sleepMs(30);
    EXPECT_EQ(sound.getTimeMs(), 0);  // nothing moves before play
    sound.play();
    int first = sound.getTimeMs();
    EXPECT_LT(first, 20);
    sleepMs(60);
    int second = sound.getTimeMs();
    EXPECT_GE(second - first, 50);
    EXPECT_LT(second - first, 1000);
}

TEST(SoundStream, PlayStartsTheClockAtTheStartTime)
{
    TempDir dir;
    std::system("mkdir -p data");
    bool haveMusic = makeMp3("data/vigildnb.mp3", 44100, 2, 3.0);
    // Without a device (silent clock) and, when a track can be made, on SDL's dummy device.
    struct Case {
        const char* driver;
        bool needsMusic;
    } cases[] = {{"no-such-driver", false}, {"dummy", true}};
    for (const Case& c : cases) {
        if (c.needsMusic && !haveMusic)
            continue;
        LogCapture capture;
        CiSound sound;
        initLines(&sound, &capture, c.driver);
        EXPECT_EQ(sound.m_pOut != nullptr, c.needsMusic) << c.driver;
        // Before play the position is the replay's virtual time.
        sound.m_virtualTimeMs = 1983;
        EXPECT_EQ(sound.getTimeMs(), 1983) << c.driver;
        sound.m_startMs = 2000;
        auto start = std::chrono::steady_clock::now();
        sound.play();
        EXPECT_GE(sound.getTimeMs(), 2000) << c.driver;
        sleepMs(200);
        int ms = sound.getTimeMs();
        double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GE(ms, 2000) << c.driver;
        EXPECT_LE(ms, 2000 + elapsed + 1.0) << c.driver;
    }
}

TEST(SoundStream, DecodesWholeFileGaplessIntoStereo)
{
    TempDir dir;
    struct Case {
        int rate;
        int channels;
    } cases[] = {{44100, 2}, {44100, 1}, {48000, 2}};
    for (const Case& c : cases) {
        std::string path = "tone_" + std::to_string(c.rate) + "_" + std::to_string(c.channels) + ".mp3";
        if (!makeMp3(path, c.rate, c.channels, 1.0))
            GTEST_SKIP() << "ffmpeg cannot make an MP3 here";
        plat::Pcm pcm;
        ASSERT_TRUE(plat::decodeMp3(path.c_str(), &pcm)) << path;
        EXPECT_EQ(pcm.rate, c.rate) << path;
        // Gapless: exactly the encoded second, without encoder delay or padding.
        EXPECT_EQ(pcm.frames, c.rate) << path;
        // A 440 Hz tone is not silent, and mono comes out on both channels.
        int16_t peak = 0;
        bool channelsEqual = true;
        for (int64_t i = 0; i < pcm.frames; ++i) {
            peak = std::max<int16_t>(peak, pcm.samples[2 * i]);
            channelsEqual = channelsEqual && pcm.samples[2 * i] == pcm.samples[2 * i + 1];
        }
        EXPECT_GT(peak, 1000) << path;
        if (c.channels == 1) {
            EXPECT_TRUE(channelsEqual) << path;
        }
        plat::freePcm(&pcm);
        EXPECT_EQ(pcm.samples, nullptr);
    }
}

TEST(SoundStream, PlayingPositionNeverRunsAheadOfRealTime)
{
    TempDir dir;
    std::system("mkdir -p data");
    if (!makeMp3("data/vigildnb.mp3", 44100, 2, 1.0))
        GTEST_SKIP() << "ffmpeg cannot make an MP3 here";
    LogCapture capture;
    CiSound sound;
    initLines(&sound, &capture, "dummy");
    ASSERT_NE(sound.m_pOut, nullptr);
    ASSERT_NE(sound.m_stream, nullptr);
    auto start = std::chrono::steady_clock::now();
    sound.play();
    int last = 0;
    // 1.5 s: past the end of the one-second track, where silence keeps the clock going.
    for (int i = 0; i < 150; ++i) {
        sleepMs(10);
        int ms = sound.getTimeMs();
        double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ASSERT_GE(ms, last);
        ASSERT_LE(ms, elapsed + 1.0);
        last = ms;
    }
    EXPECT_GT(last, 1100);
}

TEST(SoundStream, OfflineStreamAnswersTheVirtualTime)
{
    TempDir dir;
    g_soundOffline = true;
    LogCapture capture;
    {
        CiSound sound;
        g_soundOffline = false;
        initLines(&sound, &capture, "dummy");
        EXPECT_EQ(sound.m_pOut, nullptr);  // no device offline
        sound.play();
        for (int ms : {0, 16, 33, 232999, 16}) {
            sound.m_virtualTimeMs = ms;
            EXPECT_EQ(sound.getTimeMs(), ms);
            EXPECT_EQ(sound.getTimeMs(), ms);  // every read within a frame agrees
        }
    }
    std::vector<std::string> lines = capture.lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[2], "SOND: success to set default driver");
    EXPECT_EQ(lines[3], "SOND: success to init sound system");
}

TEST(SoundTimer, ClockStepGivesTheFrameTime)
{
    g_soundOffline = true;
    CiSound sound;
    g_soundOffline = false;
    CiTimer timer;
    timer.m_pSound = &sound;
    struct Step {
        int positionMs;
        float now;
        float delta;
    } steps[] = {
        {500, 500.0f, 500.0f},  // the first frame's delta is its time
        {1000, 1000.0f, 500.0f},
        {1016, 1016.0f, 16.0f},
        {1016, 1016.0f, 0.0f},  // music has not moved
        {1000, 1000.0f, -16.0f},
    };
    for (const Step& s : steps) {
        sound.m_virtualTimeMs = s.positionMs;
        timer.step();
        EXPECT_EQ(timer.m_now, s.now);
        EXPECT_EQ(timer.m_delta, s.delta);
        EXPECT_EQ(timer.m_prev, s.now);
    }
}

TEST(SoundTimer, LogsCreationAndDeletion)
{
    LogCapture capture;
    {
        CiTimer timer;
        timer.m_pLog = &capture.log;
        timer.init();
        EXPECT_EQ(timer.getMusicTime(), 0);  // no stream wired
    }
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"TIME: creating 'CiTimer'", "TIME: deleting 'CiTimer'"}));
}
