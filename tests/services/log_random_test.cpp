// SPDX-License-Identifier: MIT
#include "services/CiLog.h"
#include "services/CiRandom.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

TEST(Random, MatchesTheClassicSequenceFromSeedOne)
{
    // These are the first five values of the Microsoft C runtime's rand() after srand(1).
    ciSeedRandom(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected)
        EXPECT_EQ(ciRandom(), value);
}

// A skip leaves the shared generator where that many draws leave it, and a
// private copy taken before draws what the shared one would have.
TEST(Random, SkipAndPrivateCopyFollowTheSharedSequence)
{
    // Zero must leave the seeded state as it is; the large counts check that a skip agrees with
    // drawing one by one over a long stretch.
    for (uint32_t count : {0u, 1u, 2u, 3u, 384u, 65536u, 1000003u}) {
        ciSeedRandom(7);
        for (uint32_t i = 0; i < count; ++i) ciRandom();
        // The raw state is compared rather than the next value, since two different states can
        // yield the same draw.
        const uint32_t drawn = g_randomState;
        ciSeedRandom(7);
        ciSkipRandom(count);
        EXPECT_EQ(g_randomState, drawn) << count;
    }
    ciSeedRandom(12345);
    // Taken before the shared draws, then advanced through the same calls in the same order. Equal
    // states at the end show that both forms also use the same number of draws.
    uint32_t copy = g_randomState;
    const int first = ciRandom();
    const float second = ciSignedRandom();
    EXPECT_EQ(ciRandomFrom(&copy), first);
    EXPECT_EQ(ciSignedRandomFrom(&copy), second);
    EXPECT_EQ(copy, g_randomState);
}

TEST(Random, SignedAndUnitFormsUseTwoDrawsInOrder)
{
    ciSeedRandom(1);
    // 41 - 18467, scaled by the single-precision 1/32767.
    EXPECT_FLOAT_EQ(ciSignedRandom(), static_cast<float>(41 - 18467) * (1.0f / 32767.0f));
    // The unit form maps the signed value from -1..1 to 0..1: -18426 / 32767 is about -0.5623,
    // which becomes about 0.2188. The next draw being 6334, the third of the sequence, proves that
    // exactly two were used.
    ciSeedRandom(1);
    EXPECT_FLOAT_EQ(ciUnitRandom(), (static_cast<float>(41 - 18467) * (1.0f / 32767.0f) + 1.0f) * 0.5f);
    EXPECT_EQ(ciRandom(), 6334);
}

TEST(Log, OffByDefaultWritesNothingAndLeavesOldFileAlone)
{
    TempDir dir;
    // An existing log must survive a run with logging off, so open may not truncate it either.
    writeBytes("LogFile.txt", {'o', 'l', 'd'});
    CiLog log;
    EXPECT_FALSE(log.m_enabled);
    log.open();
    log.write("%s hello", "TEST:");
    log.close();
    EXPECT_EQ(readBytes("LogFile.txt"), (std::vector<unsigned char>{'o', 'l', 'd'}));
}

TEST(Log, StartAndEndLinesWithoutTimestamps)
{
    LogCapture capture;
    capture.log.open();
    capture.log.write("%s try to init %s", "SOND:", "FMOD");
    capture.log.close();
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"***** START *****", "SOND: try to init FMOD", "***** END *****"}));
}

TEST(Log, TimestampFormatHasTwoDigitFieldsAndFullYear)
{
    LogCapture capture;
    // Set before open, because the START line is written there and must carry a stamp too.
    capture.log.m_timestamps = true;
    capture.log.open();
    capture.log.close();
    const std::regex stamp(R"(\[\d\d\.\d\d\.\d{4} - \d\d:\d\d:\d\d\] \*\*\*\*\* (START|END) \*\*\*\*\*)");
    auto lines = capture.lines();
    // Fatal on a wrong count, as the loop below would pass on an empty log without checking
    // anything.
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines)
        EXPECT_TRUE(std::regex_match(line, stamp)) << line;
}

TEST(Log, UnwritableFileTurnsLoggingOffForTheRun)
{
    TempDir dir;
    // The flag is shared by the whole process, so it is reset in case something earlier has
    // already shown the box.
    g_logErrorShown = false;
    // A new log writer for every start of the show (as after full-screen
    // toggles): the box comes once for the whole run.
    testing::internal::CaptureStderr();
    for (int start = 0; start < 3; ++start) {
        CiLog log;
        log.m_enabled = true;
        // The folder does not exist, so the file cannot be created; the last check makes sure that
        // open did not create the folder either.
        std::snprintf(log.m_fileName, sizeof(log.m_fileName), "%s", "missing-folder/LogFile.txt");
        log.open();  // the box goes to stderr: no display under the offscreen driver
        EXPECT_FALSE(log.m_enabled);
        log.write("dropped");
        log.close();
    }
    const std::string boxes = testing::internal::GetCapturedStderr();
    // The first and the last match at the same position mean at most one box. Both are also equal
    // when there is none, so the next check is needed to prove that it came at all.
    EXPECT_EQ(boxes.find("Logging Error"), boxes.rfind("Logging Error")) << boxes;
    EXPECT_NE(boxes.find("Logging Error: Can\xC2\xB4t Start Logging System"), std::string::npos) << boxes;
    EXPECT_FALSE(std::filesystem::exists("missing-folder"));
}

TEST(Log, OverlongMessageIsCutNotOverrun)
{
    LogCapture capture;
    std::string longText(10000, 'x');
    // Written without open, so the log holds this one line and no START line. Of the 10000
    // characters, 4095 remain.
    capture.log.write("%s", longText.c_str());
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 4095u);
}
