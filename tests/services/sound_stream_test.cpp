// SPDX-License-Identifier: MIT
// The music stream: its log lines for each outcome of driver, device and file,
// the one stderr line without a device (and no alsa-lib chatter), gapless
// decoding into stereo, the silent monotonic clock when nothing can play, a
// later start point, pause, resume and seek on every clock, the virtual clock
// of offline runs, the live output sample for sample (SDL's disk driver), a
// file cut short while it plays, and the clock step.
#include "platform/PlatMp3.h"
#include "services/CiSound.h"
#include "services/CiTimer.h"
#include "support/Mp3Fixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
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
        const char* infoLine;  // what the file holds; none when it did not open
        const char* endLine;   // where a track shorter than the show ends
    } cases[] = {
        {"no-such-driver", false, "SOND: failed to set default driver", "SOND: failed to init sound system",
         "SOND: failed to open 'data/vigildnb.mp3'", nullptr, nullptr},
        {"dummy", false, "SOND: success to set default driver", "SOND: success to init sound system",
         "SOND: failed to open 'data/vigildnb.mp3'", nullptr, nullptr},
        // ffmpeg's ID3v2 tag in front: 45 bytes.
        {"dummy", true, "SOND: success to set default driver", "SOND: success to init sound system",
         "SOND: succes to open 'data/vigildnb.mp3'",
         "SOND: MPEG audio, 44100 Hz, 2 channels, 0.500 s, 45 bytes of tags, 0 bytes skipped as damage",
         "SOND: 'data/vigildnb.mp3' ends at 0.500 s, before the show's end at 233 s: the show goes on silently after it"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (c.writeMusic) {
            mkdir("data", 0755);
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
                                             c.openLine};
        if (c.infoLine)
            expected.push_back(c.infoLine);
        if (c.endLine)
            expected.push_back(c.endLine);
        expected.push_back("SOND: deleting 'CiSound'");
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
        bool deviceOpened = false;
        testing::internal::CaptureStderr();
        // Twice, as a full-screen restart makes the stream anew.
        for (int run = 0; run < 2; ++run) {
            CiSound sound;
            sound.m_offline = c.offline;
            sound.init();
            deviceOpened = sound.m_pOut != nullptr;
        }
        std::string printed = testing::internal::GetCapturedStderr();
        unsetenv("SDL_AUDIODRIVER");
        const char* name = c.driver ? c.driver : "(default)";
        if (c.offline || deviceOpened)
            EXPECT_EQ(printed, "") << name;
        else
            EXPECT_EQ(printed, kSilentLine) << name;
    }
}

// A file that is there but holds no sound: the log and, once per process,
// stderr name what it is; the show plays silently. A missing file is only
// logged (it counts among the show's failed files).
TEST(SoundStream, RefusedFilesAreNamedInTheLogAndOnceOnStderr)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* what;  // null: no file at all
    } cases[] = {
        {"text", std::vector<unsigned char>(4000, 'A'), "is text"},
        {"empty", {}, "is empty"},
        {"a PNG picture", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}, "is a PNG picture"},
        {"Ogg without sound", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, "is an Ogg file with no Vorbis or Opus sound"},
        {"missing", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        mkdir("data", 0755);
        if (c.what) {
            ASSERT_TRUE(writeBytes("data/vigildnb.mp3", c.bytes));
        }
        g_soundRefusalReported = false;
        LogCapture capture;
        testing::internal::CaptureStderr();
        for (int run = 0; run < 2; ++run) {
            CiSound sound;
            sound.m_offline = true;
            sound.m_pLog = &capture.log;
            sound.init();
            EXPECT_EQ(sound.m_stream, nullptr);
        }
        const std::string printed = testing::internal::GetCapturedStderr();
        std::vector<std::string> lines = capture.lines();
        const std::string said = c.what ? std::string("'data/vigildnb.mp3' ") + c.what + ": the show plays silently" : "";
        EXPECT_EQ(printed, c.what ? "ostravelle: " + said + "\n" : "");
        std::vector<std::string> afterOpen;
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i] == "SOND: failed to open 'data/vigildnb.mp3'")
                afterOpen.push_back(lines[i + 1]);
        ASSERT_EQ(afterOpen.size(), 2u);
        for (const std::string& line : afterOpen)
            EXPECT_EQ(line, c.what ? "SOND: " + said : "SOND: deleting 'CiSound'");
    }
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
    mkdir("data", 0755);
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

TEST(SoundStream, DecodesGaplessIntoStereoAtTheOutputRate)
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
        plat::Mp3Info info;
        std::vector<int16_t> pcm = mp3fixtures::streamDecode(path, 44100, &info);
        EXPECT_EQ(info.rates[0], c.rate) << path;
        EXPECT_EQ(info.channels, c.channels) << path;
        // Gapless: exactly the encoded second, without encoder delay or
        // padding, at the output rate.
        EXPECT_EQ(pcm.size(), 2u * 44100) << path;
        // A 440 Hz tone is not silent, and mono comes out on both channels.
        int16_t peak = 0;
        bool channelsEqual = true;
        for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
            peak = std::max<int16_t>(peak, pcm[i]);
            channelsEqual = channelsEqual && pcm[i] == pcm[i + 1];
        }
        EXPECT_GT(peak, 1000) << path;
        if (c.channels == 1) {
            EXPECT_TRUE(channelsEqual) << path;
        }
    }
}

TEST(SoundStream, PlayingPositionNeverRunsAheadOfRealTime)
{
    TempDir dir;
    mkdir("data", 0755);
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
    LogCapture capture;
    {
        CiSound sound;
        sound.m_offline = true;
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

// Pause holds the position, a seek moves it (paused or playing), resume goes
// on from where it stands: on the silent clock, on a device, and offline
// (where the renderer owns the time and a seek sets it).
TEST(SoundStream, PauseResumeAndSeekOnEveryClock)
{
    TempDir dir;
    mkdir("data", 0755);
    bool haveMusic = makeMp3("data/vigildnb.mp3", 44100, 2, 8.0);
    struct Case {
        const char* driver;
        bool needsMusic;
    } cases[] = {{"no-such-driver", false}, {"dummy", true}};
    for (const Case& c : cases) {
        if (c.needsMusic && !haveMusic)
            continue;
        SCOPED_TRACE(c.driver);
        LogCapture capture;
        CiSound sound;
        initLines(&sound, &capture, c.driver);
        ASSERT_EQ(sound.m_pOut != nullptr, c.needsMusic);
        sound.play();
        sleepMs(100);
        sound.pause();
        const int paused = sound.getTimeMs();
        EXPECT_LT(paused, 400);
        sleepMs(120);
        EXPECT_EQ(sound.getTimeMs(), paused);
        sound.seekTo(5000);  // paused: it moves and stays
        EXPECT_EQ(sound.getTimeMs(), 5000);
        sleepMs(60);
        EXPECT_EQ(sound.getTimeMs(), 5000);
        auto resumed = std::chrono::steady_clock::now();
        sound.resume();
        sleepMs(150);
        int ms = sound.getTimeMs();
        double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - resumed).count();
        EXPECT_GE(ms, 5000);
        EXPECT_LE(ms, 5000 + elapsed + 1.0);
        if (!c.needsMusic) {
            EXPECT_GE(ms, 5000 + 100);  // the silent clock has no output latency
        }
        sound.seekTo(1000);  // playing: back, and on from there
        int back = sound.getTimeMs();
        EXPECT_GE(back, 1000);
        EXPECT_LT(back, 1100);
        sound.resume();  // not paused: nothing changes
        EXPECT_LT(sound.getTimeMs(), 1200);
    }

    // Offline: the renderer's virtual time rules; a seek sets it.
    CiSound offline;
    offline.m_offline = true;
    offline.play();
    offline.m_virtualTimeMs = 700;
    offline.pause();
    offline.seekTo(3000);
    EXPECT_EQ(offline.getTimeMs(), 3000);
    offline.resume();
    EXPECT_EQ(offline.getTimeMs(), 3000);
}

// Paused or moved before play: play then starts there and stays paused.
// A frame that will show the next scene is read on that scene's lead; when
// the next scene draws faster and neither lead puts the frame on its own
// side of the switch, the side nearer the sound is drawn.
TEST(SoundStream, FramesOfTheNextSceneAreReadOnItsLead)
{
    struct Case {
        int heard, lead, nextMs, nextLead, offset, picture;
    };
    const Case cases[] = {
        {1000, 5, -1, 0, 0, 1005},        // no scene named
        {1000, 5, -1, 0, 20, 985},        // the user's trim
        {1000, 2, 1100, 15, 0, 1002},     // slower scene ahead, not reached on either lead
        {1090, 2, 1100, 15, 0, 1105},     // reached on its own lead
        {1099, 2, 1100, 15, 0, 1114},
        {1090, 15, 1100, 12, 0, 1102},    // faster scene, reached on its own lead
        {1080, 15, 1100, 2, 0, 1095},     // not reached on the old lead
        {1090, 15, 1100, 2, 0, 1099},     // 1105 or 1092: the old scene, 6 ms off
        {1095, 15, 1100, 2, 0, 1100},     // 1110 or 1097: the new scene, 3 ms off
        {1100, 2, 1100, 15, 20, 1082},    // the switch is compared in picture time
    };
    for (const Case& c : cases) {
        CiSound sound;
        sound.m_displayLeadMs = c.lead;
        sound.m_nextSceneMs = c.nextMs;
        sound.m_nextSceneLeadMs = c.nextLead;
        sound.m_offsetMs = c.offset;
        EXPECT_EQ(sound.leadPictureMs(c.heard), c.picture) << c.heard << " " << c.lead << " " << c.nextLead;
    }
}

TEST(SoundStream, PauseAndSeekBeforePlay)
{
    TempDir dir;
    LogCapture capture;
    CiSound sound;
    initLines(&sound, &capture, "no-such-driver");
    sound.pause();
    sound.seekTo(4200);
    sound.play();
    sleepMs(50);
    EXPECT_EQ(sound.getTimeMs(), 4200);
    sound.resume();
    sleepMs(50);
    EXPECT_GE(sound.getTimeMs(), 4240);
}

namespace {
// Where `track` from frame `from` on appears in `out` at or after frame `at`,
// with nothing but silence before it; returns the frame after the last one
// that matches, or -1 when it does not appear.
int64_t followSegment(const std::vector<int16_t>& out, int64_t at, const std::vector<int16_t>& track, int64_t from)
{
    const int64_t probe = 2048;
    const int64_t outFrames = static_cast<int64_t>(out.size() / 2);
    const int64_t trackFrames = static_cast<int64_t>(track.size() / 2);
    if (from + probe > trackFrames)
        return -1;
    for (int64_t i = at; i + probe <= outFrames; ++i) {
        if (std::equal(out.begin() + i * 2, out.begin() + (i + probe) * 2, track.begin() + from * 2)) {
            int64_t n = probe;
            while (i + n < outFrames && from + n < trackFrames && out[(i + n) * 2] == track[(from + n) * 2] &&
                   out[(i + n) * 2 + 1] == track[(from + n) * 2 + 1])
                ++n;
            return i + n;
        }
        if (out[i * 2] != 0 || out[i * 2 + 1] != 0)
            return -1;  // sound that is not the track from there
    }
    return -1;
}
}

// What the device plays, as SDL's disk driver writes it: the track from its
// first sample, then after a seek the track from exactly the frame sought,
// and after a pause the track from exactly the position paused at, each
// sample as the mpg123 program decodes the file.
TEST(SoundStream, LiveOutputIsTheDecodedTrackSampleForSample)
{
    using namespace mp3fixtures;
    TempDir dir;
    mkdir("data", 0755);
    ASSERT_TRUE(cutWav("clip.wav", 40.0, 6.0, 44100, 2) && run("lame --quiet -b 160 clip.wav data/vigildnb.mp3"))
        << "needs " << generatedTrack() << " (the 'data' target), ffmpeg and lame";
    std::vector<int16_t> track = referenceDecode("data/vigildnb.mp3");
    ASSERT_EQ(track.size(), 2u * 6 * 44100);

    setenv("SDL_DISKAUDIOFILE", "out.raw", 1);
    int pausedMs = 0;
    {
        LogCapture capture;
        CiSound sound;
        initLines(&sound, &capture, "disk");
        ASSERT_NE(sound.m_pOut, nullptr);
        sound.play();
        sleepMs(600);
        sound.seekTo(3000);
        sleepMs(600);
        sound.pause();
        pausedMs = sound.getTimeMs();
        sleepMs(200);
        sound.resume();
        sleepMs(500);
    }
    unsetenv("SDL_DISKAUDIOFILE");
    std::vector<int16_t> out = readRaw("out.raw");
    ASSERT_GT(out.size(), 2u * 44100);

    int64_t first = followSegment(out, 0, track, 0);
    ASSERT_GT(first, 44100 / 4) << "the start is not the track's";
    int64_t second = followSegment(out, first, track, 3000 * 44100 / 1000);
    ASSERT_GT(second, first + 44100 / 4) << "after the seek the sound is not the track from 3 s";
    ASSERT_GT(pausedMs, 3000);
    int64_t third = followSegment(out, second, track, static_cast<int64_t>(pausedMs) * 44100 / 1000);
    ASSERT_GT(third, second + 44100 / 4) << "after the pause the sound is not the track from " << pausedMs << " ms";
    // Then only the silence of the closing device, if anything.
    for (int64_t i = third; i < static_cast<int64_t>(out.size() / 2); ++i)
        ASSERT_TRUE(out[i * 2] == 0 && out[i * 2 + 1] == 0) << "stray sound at frame " << i;
}

// The file is cut short while it plays: the sound ends where the data ends,
// one log line says so, and the position runs on.
TEST(SoundStream, FileCutShortWhilePlayingEndsTheSoundThere)
{
    TempDir dir;
    mkdir("data", 0755);
    if (!makeMp3("data/vigildnb.mp3", 44100, 2, 4.0))
        GTEST_SKIP() << "ffmpeg cannot make an MP3 here";
    LogCapture capture;
    CiSound sound;
    initLines(&sound, &capture, "dummy");
    ASSERT_NE(sound.m_pOut, nullptr);
    sound.play();
    sleepMs(100);
    // About a second of sound stays; the ring holds less than half of it.
    ASSERT_EQ(truncate("data/vigildnb.mp3", 16000), 0);
    std::vector<std::string> ends;
    int last = 0;
    for (int i = 0; i < 200 && last < 1900; ++i) {
        sleepMs(10);
        last = sound.getTimeMs();
    }
    EXPECT_GE(last, 1900);
    for (const std::string& line : capture.lines())
        if (line.find("cannot be read on") != std::string::npos)
            ends.push_back(line);
    ASSERT_EQ(ends.size(), 1u);
    // 16000 bytes at 128 kbit/s: one second, less the tag frame.
    EXPECT_EQ(ends[0].rfind("SOND: 'data/vigildnb.mp3' cannot be read on after 0.9", 0), 0u) << ends[0];
    EXPECT_NE(ends[0].find(" s: the music ends there"), std::string::npos) << ends[0];
}

TEST(SoundTimer, ClockStepGivesTheFrameTime)
{
    CiSound sound;
    sound.m_offline = true;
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
