// SPDX-License-Identifier: MIT
// Seeking the running show: back and forward it lands in the state that
// starting at that time gives (the same pixels, scene, camera and cut cycle
// as a fresh --start-at run on the same clock and seed), before 0 means 0,
// and past the end the show ends as its end does.
#include "show/Demo.h"
#include "show/DemoScenes.h"
#include "show/DemoTimeline.h"
#include "show/GlWindow.h"
#include "show/ShowReplay.h"
#include "platform/PlatWindow.h"
#include "scene/CiScene.h"
#include "services/CiSound.h"
#include "services/DataDir.h"
#include "services/ShowLength.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int W = 160;
const int H = 120;
const int FPS = 20;

struct Look {
    std::vector<unsigned char> pixels;
    int scene;
    int camera;
    int cycle;
};

class ShowSeek : public ::testing::Test {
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

    // The driver's values outlive a new start of the show (a full-screen
    // toggle keeps them); each run here starts from a new process's.
    static void freshProcessValues()
    {
        g_currentScene = 0;
        g_flash = 0.0f;
        g_cutCycle = 0;
        const float speeds[3] = {0.05f, 0.075f, 0.1f};
        std::memcpy(g_spinSpeed, speeds, sizeof(speeds));
        std::memset(g_spinAngle, 0, sizeof(g_spinAngle));
        std::memset(g_stripScroll, 0, sizeof(g_stripScroll));
        g_flickerTimer = 0.0f;
        std::memset(g_flickerGrow, 0, sizeof(g_flickerGrow));
        std::memset(g_flickerAlpha, 0, sizeof(g_flickerAlpha));
        g_jitterTimer = 0.0f;
        std::memset(g_jitter, 0, sizeof(g_jitter));
    }

    void start(int startAtMs)
    {
        shutdownDemo();
        freshProcessValues();
        window.m_quitPosted = 0;
        DemoSettings settings = defaultDemoSettings();
        settings.m_offline = true;
        settings.m_seedGiven = true;
        settings.m_seed = 7;
        settings.m_startAtMs = startAtMs;
        settings.m_replayFps = FPS;
        ASSERT_TRUE(initDemo(&window, settings));
    }

    Look frameAt(int ms)
    {
        g_pSound->m_virtualTimeMs = ms;
        updateFrame();
        renderFrame();
        glFinish();
        Look look;
        look.pixels.resize(static_cast<size_t>(W) * H * 4);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, look.pixels.data());
        look.scene = g_currentScene;
        look.camera = g_scenes[g_currentScene] ? g_scenes[g_currentScene]->m_currentCamera : -1;
        look.cycle = g_cutCycle;
        return look;
    }

    static void expectSame(const Look& seen, const Look& fresh, int ms)
    {
        EXPECT_EQ(seen.scene, fresh.scene) << ms;
        EXPECT_EQ(seen.camera, fresh.camera) << ms;
        EXPECT_EQ(seen.cycle, fresh.cycle) << ms;
        EXPECT_TRUE(seen.pixels == fresh.pixels) << "the picture at " << ms << " ms differs";
    }

    GlWindow window;
};

TEST_F(ShowSeek, BackAndForwardLandInTheStateOfAFreshStart)
{
    struct {
        int playedToMs;  // how far the show ran before the seek
        int targetMs;
    } cases[] = {
        {60000, 30000},  // back, over scene switches and cuts
        {0, 45000},      // forward from the start
        {50000, 50000},  // to where it is
        {20000, 12000},  // back across the first scene switch
    };
    for (const auto& c : cases) {
        start(0);
        if (c.playedToMs > 0) {
            replayFrames(&window, nullptr, 0, firstFrameAt(c.playedToMs, FPS), FPS);
            frameAt(c.playedToMs);
        }
        ASSERT_EQ(seekShow(&window, nullptr, c.targetMs, FPS), c.targetMs);
        const int64_t frame = firstFrameAt(c.targetMs, FPS);
        const int ms = static_cast<int>(virtualFrameMs(frame, FPS));
        Look seen = frameAt(ms);

        start(c.targetMs);
        Look fresh = frameAt(ms);
        expectSame(seen, fresh, c.targetMs);
    }
}

// Twenty points spread over the show, reached by one running show in a
// scrambled order (back and forward, over waypoints and past them): each
// picture equals that of a fresh start there.
TEST_F(ShowSeek, TwentyPointsAcrossTheShowLookAsFreshStarts)
{
    const int count = 20;
    std::vector<int> targets;
    for (int k = 0; k < count; ++k) targets.push_back(1234 + k * 11677);  // up to 223 s, off any grid
    std::vector<Look> fresh;
    for (int target : targets) {
        start(target);
        fresh.push_back(frameAt(static_cast<int>(virtualFrameMs(firstFrameAt(target, FPS), FPS))));
    }
    const int order[count] = {10, 3, 17, 0, 19, 8, 12, 5, 14, 1, 18, 7, 11, 2, 16, 9, 4, 13, 6, 15};
    start(0);
    frameAt(0);
    for (int k : order) {
        const int target = targets[static_cast<size_t>(k)];
        ASSERT_EQ(seekShow(&window, nullptr, target, FPS), target);
        const Look seen = frameAt(static_cast<int>(virtualFrameMs(firstFrameAt(target, FPS), FPS)));
        expectSame(seen, fresh[static_cast<size_t>(k)], target);
    }
}

TEST_F(ShowSeek, BeforeTheStartMeansTheStartAndPastTheEndEndsTheShow)
{
    start(0);
    replayFrames(&window, nullptr, 0, firstFrameAt(15000, FPS), FPS);
    EXPECT_EQ(seekShow(&window, nullptr, -5000, FPS), 0);
    Look seen = frameAt(0);
    start(0);
    expectSame(seen, frameAt(0), 0);

    EXPECT_EQ(window.m_quitPosted, 0);
    seekShow(&window, nullptr, 240000, FPS);
    EXPECT_EQ(window.m_quitPosted, 1);
}

} // namespace
