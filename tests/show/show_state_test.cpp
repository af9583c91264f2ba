// SPDX-License-Identifier: MIT
// What a seek puts back must be everything the frames change. Two checks on
// the whole show: no process-wide variable of the program changes over the
// frames unless the saved state keeps it, and two runs of the same frames
// from the same restored state make the same pictures and leave the same
// kept state. Leaving one piece out of the save makes them fail.
#include "show/Demo.h"
#include "show/DemoScenes.h"
#include "show/DemoTimeline.h"
#include "show/GlWindow.h"
#include "show/ShowReplay.h"
#include "show/ShowStart.h"
#include "effects/CiFaderGL.h"
#include "platform/PlatWindow.h"
#include "render/CiRendererGL.h"
#include "services/CiSound.h"
#include "services/DataDir.h"
#include "services/ShowLength.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// The program's own initialised and zeroed data, as the linker lays it out:
// every process-wide variable of the show lies between these two.
extern "C" char __data_start[];
extern "C" char _end[];

namespace {

// Small: the checks are about state, and they run under the sanitizers too.
const int W = 80;
const int H = 60;
const int FPS = 10;

// Read byte by byte past the address sanitizer's checks: its red zones
// between the variables are part of the range, and only the bytes matter.
__attribute__((no_sanitize_address)) std::vector<unsigned char> programData()
{
    std::vector<unsigned char> bytes(static_cast<size_t>(_end - __data_start));
    const volatile char* from = __data_start;
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(from[i]);
    return bytes;
}

class ShowState : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ensureGlContext(W, H));
        std::snprintf(g_dataDir, sizeof(g_dataDir), "%s", builtDataDir().c_str());
        ASSERT_TRUE(std::filesystem::exists(std::string(g_dataDir) + "vigildnb.mp3")) << g_dataDir;
        fillTestWindow(&window, W, H);
    }
    void TearDown() override
    {
        shutdownDemo();
        std::snprintf(g_dataDir, sizeof(g_dataDir), "%s", "data/");
    }

    // A new show whose saved start leaves out the piece at `leftOut`.
    void start(const void* leftOut)
    {
        shutdownDemo();
        window.m_quitPosted = 0;
        DemoSettings settings = defaultDemoSettings();
        settings.m_offline = true;
        settings.m_seedGiven = true;
        settings.m_seed = 7;
        ASSERT_TRUE(initDemo(&window, settings));
        ASSERT_NE(g_pShowStart, nullptr);
        g_pShowStart->leaveOut(leftOut);
        g_pShowStart->save();
    }

    // Frames [first, end) of an `fps` clock drawn, as the live show plays them.
    void play(int64_t first, int64_t end, int fps = FPS)
    {
        for (int64_t k = first; k < end && !window.m_quitPosted; ++k) {
            g_pSound->m_virtualTimeMs = static_cast<int>(virtualFrameMs(k, fps));
            updateFrame();
            renderFrame();
        }
    }

    // Offsets into the program's data of bytes that the frames changed and
    // the saved state does not keep.
    // Compared frame by frame: a timer that a frame moves and a later one
    // puts back counts too.
    std::vector<size_t> unkeptChanges(int64_t frames, int fps)
    {
        std::vector<unsigned char> before = programData();
        std::vector<size_t> unkept;
        for (int64_t k = 0; k < frames; ++k) {
            play(k, k + 1, fps);
            std::vector<unsigned char> after = programData();
            for (size_t i = 0; i < before.size(); ++i)
                if (before[i] != after[i] && !g_pShowStart->keeps(__data_start + i, 1) &&
                    !notShowState(__data_start + i) && std::find(unkept.begin(), unkept.end(), i) == unkept.end())
                    unkept.push_back(i);
            before.swap(after);
        }
        return unkept;
    }

    // What frames change on purpose outside the show's state: the window's
    // quit request at the end.
    bool notShowState(const char* byte) const
    {
        const char* quit = reinterpret_cast<const char*>(&window);
        return byte >= quit && byte < quit + sizeof(window);
    }

    // A hash of each picture of frames [first, end), played from the saved
    // start.
    std::vector<uint64_t> runFromStart(int64_t first, int64_t end)
    {
        g_pShowStart->restore();
        std::vector<uint64_t> pictures;
        std::vector<unsigned char> seen(static_cast<size_t>(W) * H * 4);
        for (int64_t k = first; k < end; ++k) {
            play(k, k + 1);
            glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, seen.data());
            uint64_t hash = 14695981039346656037ull;  // FNV-1a
            for (unsigned char byte : seen) hash = (hash ^ byte) * 1099511628211ull;
            pictures.push_back(hash);
        }
        return pictures;
    }

    GlWindow window;
};

TEST_F(ShowState, FramesChangeNoProcessWideVariableOutsideTheSave)
{
    // Every scene lasts more than a fifth of a second: 5 fps meets them all.
    start(nullptr);
    const std::vector<size_t> unkept = unkeptChanges(firstFrameAt(TIMELINE_QUIT_AFTER_MS + 500, 5), 5);
    EXPECT_TRUE(unkept.empty()) << unkept.size() << " bytes changed outside the save, the first at offset "
                                << (unkept.empty() ? 0 : unkept[0]);
}

TEST_F(ShowState, AProcessWideVariableLeftOutIsFound)
{
    // Over the first 20 s: the flicker and the jitter move in kind (from
    // 11.2 s) only, the spins and the timeline's last position all along.
    const void* const pieces[] = {g_flickerGrow, g_jitter, g_spinAngle, &g_timelinePreviousMs};
    for (const void* piece : pieces) {
        start(piece);
        const std::vector<size_t> unkept = unkeptChanges(firstFrameAt(20000, FPS), FPS);
        const size_t offset = static_cast<size_t>(static_cast<const char*>(piece) - __data_start);
        // Some byte of the piece changed: a float's low byte may not.
        const auto inPiece = std::find_if(unkept.begin(), unkept.end(),
                                          [&](size_t at) { return at >= offset && at < offset + sizeof(float); });
        EXPECT_NE(inPiece, unkept.end()) << "offset " << offset;
    }
}

// Two runs from the restored start through the first 32 s (scenes
// switching, cuts, fades): the same pictures, frame by frame. Without the
// fader's bytes in the save, the second run starts with the fade from black
// that the first left half done (switch 260 at 32 s), and its opening fade
// goes on from there.
TEST_F(ShowState, TwoRunsFromTheSavedStartAgreeUnlessAPieceIsLeftOut)
{
    struct Case {
        const char* name;
        bool leaveOutFader;
        bool same;
    };
    const Case cases[] = {{"everything kept", false, true}, {"fader left out", true, false}};
    const int64_t end = firstFrameAt(32150, FPS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(nullptr);
        if (c.leaveOutFader) {
            g_pShowStart->leaveOut(g_pRenderer->m_pFader);
            g_pShowStart->save();
        }
        const std::vector<uint64_t> first = runFromStart(0, end);
        ASSERT_TRUE(g_pRenderer->m_pFader->m_fadeFromActive);  // the run ends inside a fade
        const std::vector<uint64_t> second = runFromStart(0, end);
        EXPECT_EQ(first == second, c.same);
    }
}

}  // namespace
