// SPDX-License-Identifier: MIT
// Start-up, frame update and shutdown of the show on a hidden context, with
// the log switched on and the music on the virtual clock: the order of the
// creation lines, the pictures in their slots' order, the joining line, the
// loading frame, the frame time handed out, keys at the start of the loop,
// and the shutdown order with the END line last.
#include "show/Demo.h"
#include "show/DemoTimeline.h"
#include "show/GlWindow.h"
#include "effects/CiCameraGL.h"
#include "platform/PlatInput.h"
#include "platform/PlatWindow.h"
#include "render/CiHelpGL.h"
#include "render/CiRendererGL.h"
#include "render/CiTexManagerGL.h"
#include "scene/CiScene.h"
#include "services/CiDirectInput.h"
#include "services/CiSound.h"
#include "support/TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const int W = 640;
const int H = 480;

std::vector<std::string> logLines()
{
    std::vector<std::string> lines;
    std::ifstream in("LogFile.txt");
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Index of the first line at or after `from` that contains `text`, or -1.
int findFrom(const std::vector<std::string>& lines, int from, const std::string& text)
{
    for (int i = from < 0 ? 0 : from; i < static_cast<int>(lines.size()); ++i)
        if (lines[i].find(text) != std::string::npos) return i;
    return -1;
}

// Each text must appear after the previous one.
void expectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& texts)
{
    int at = 0;
    for (const std::string& text : texts) {
        int found = findFrom(lines, at, text);
        EXPECT_GE(found, 0) << "'" << text << "' missing or out of order (searched from line " << at << ")";
        if (found >= 0) at = found + 1;
    }
}

class ShowStartup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ensureGlContext(W, H));
        std::memset(&window, 0, sizeof(window));
        window.m_hWnd = plat::currentGlWindow();
        std::strcpy(window.m_title, "Ostravelle");
        window.m_width = W;
        window.m_height = H;
        window.m_bitsPerPixel = 32;
        window.m_visible = 1;
        settings = defaultDemoSettings();
        settings.m_offline = true;
        settings.m_log = true;
        // There is no data folder here, so screenshots go to the user's
        // folder: this test's own, not the person's running it (whose shots
        // the cases below would delete) nor one shared with other tests.
        const char* xdg = std::getenv("XDG_DATA_HOME");
        hadXdg = xdg != nullptr;
        if (hadXdg) oldXdg = xdg;
        setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    }
    void TearDown() override
    {
        shutdownDemo();
        if (hadXdg)
            setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

    TempDir dir;
    bool hadXdg = false;
    std::string oldXdg;
    GlWindow window;
    DemoSettings settings;
};

TEST_F(ShowStartup, CreatesLoadsAndDeletesInOrder)
{
    g_eventFired[162] = 1;  // as left by an earlier run
    ASSERT_TRUE(initDemo(&window, settings));
    EXPECT_EQ(g_pGlWindow, &window);
    EXPECT_EQ(g_eventFired[162], 0);

    std::vector<std::string> lines = logLines();
    ASSERT_FALSE(lines.empty());
    expectInOrder(lines, {
        "***** START *****",
        "DXIN: try to create direct input main object",
        "TXGL: creating 'CiTexManagerGL'",
        "TFGL: creating 'CiTextureFontGL'",
        "RDGL: +++ creating 'CiRendererGL'",
        "RDGL: --- created 'CiRendererGL'",
        "SCEN: creating 'CiScene'",
    });
    // Fifteen scenes, all created after the renderer, before any picture.
    int renderer = findFrom(lines, 0, "RDGL: --- created 'CiRendererGL'");
    int firstPicture = findFrom(lines, 0, "TXGL: try to load 'data/ziravav_bg.jpg'");
    int scenes = 0;
    for (int i = renderer; i >= 0 && i < static_cast<int>(lines.size()); ++i)
        if (lines[i].find("SCEN: creating 'CiScene'") != std::string::npos) {
            ++scenes;
            if (firstPicture >= 0) {
                EXPECT_LT(i, firstPicture);
            }
        }
    EXPECT_EQ(scenes, SCENE_COUNT);

    // One loader per scene, each deleted before the next is made, except the
    // last, which stays for the shutdown.
    int made = 0, deleted = 0;
    for (int i = renderer; i >= 0 && i < firstPicture; ++i) {
        if (lines[i].find("LMST: +++ creating 'CiLoaderMaster'") != std::string::npos) {
            EXPECT_EQ(made, deleted) << "line " << i;
            ++made;
        }
        if (lines[i].find("LMST: --- deleted 'CiLoaderMaster'") != std::string::npos) ++deleted;
    }
    EXPECT_EQ(made, SCENE_COUNT);
    EXPECT_EQ(deleted, SCENE_COUNT - 1);
    EXPECT_NE(g_pLoaderMaster, nullptr);

    // The thirty pictures in table order, then the music, the clock, the loop.
    std::vector<std::string> tail;
    for (const DemoPictureLoad& picture : g_pictureLoads)
        tail.push_back(std::string("TXGL: try to load 'data/") + picture.m_file + "'");
    tail.push_back("SOND: creating 'CiSound'");
    tail.push_back("TIME: creating 'CiTimer'");
    tail.push_back("LOOP: +++ joining loop");
    expectInOrder(lines, tail);
    EXPECT_NE(lines.back().find("LOOP: +++ joining loop"), std::string::npos);

    // Each slot was filled from its own file; the load order is the table's.
    const char* fileOfSlot[SCENE_COUNT] = {
        "loading.g3d", "ziravav.g3d", "kamera.g3d", "sunstar.g3d", "lorn1.g3d",
        "kind.g3d", "boxen.g3d", "headphone.g3d", "greetings.g3d", "vigil.g3d",
        "quadshit.g3d", "a.g3d", "credits.g3d", "frauheadphone.g3d", "ende.g3d",
    };
    for (int j = 0; j < SCENE_COUNT; ++j) {
        ASSERT_NE(g_scenes[j], nullptr);
        EXPECT_EQ(g_scenes[j]->m_index, j);
        EXPECT_STREQ(g_scenes[j]->m_name, fileOfSlot[j]) << "slot " << j;
    }
    EXPECT_EQ(g_sceneLoads[0].m_slot, 0);
    EXPECT_EQ(g_sceneLoads[1].m_slot, 6);
    EXPECT_STREQ(g_sceneLoads[1].m_name, "boxen");
    EXPECT_EQ(g_sceneLoads[14].m_slot, 14);

    shutdownDemo();
    lines = logLines();
    int joined = findFrom(lines, 0, "LOOP: +++ joining loop");
    std::vector<std::string> shutdown = {
        "TXGL: deleting 'CiTexManagerGL'",
        "TFGL: deleting 'CiTextureFontGL'",
        "RDGL: +++ deleting 'CiRendererGL'",
        "RDGL: --- deleted 'CiRendererGL'",
        "SCEN: deleting 'CiScene'",
        "LMST: +++ deleting 'CiLoaderMaster'",
        "SOND: deleting 'CiSound'",
        "TIME: deleting 'CiTimer'",
        "***** END *****",
    };
    std::vector<std::string> after(lines.begin() + joined + 1, lines.end());
    expectInOrder(after, shutdown);
    // The scenes go after the renderer and before the music.
    EXPECT_GT(findFrom(after, 0, "SCEN: deleting 'CiScene'"), findFrom(after, 0, "RDGL: --- deleted"));
    EXPECT_LT(findFrom(after, 0, "SCEN: deleted 'CiScene'"), findFrom(after, 0, "SOND: deleting"));
    EXPECT_NE(lines.back().find("***** END *****"), std::string::npos);

    EXPECT_EQ(g_pLog, nullptr);
    EXPECT_EQ(g_pInput, nullptr);
    EXPECT_EQ(g_pTexManager, nullptr);
    EXPECT_EQ(g_pFont, nullptr);
    EXPECT_EQ(g_pRenderer, nullptr);
    EXPECT_EQ(g_pSound, nullptr);
    EXPECT_EQ(g_pTimer, nullptr);
    EXPECT_EQ(g_pLoaderMaster, nullptr);
    for (CiScene* scene : g_scenes) EXPECT_EQ(scene, nullptr);
}

TEST_F(ShowStartup, LoadingFrameShowsWhiteUnderTheBars)
{
    ASSERT_TRUE(initDemo(&window, settings));
    // The last picture presented by the start-up is a loading frame.
    unsigned char shown[4], shownTop[4];
    glReadBuffer(GL_FRONT);
    glReadPixels(W / 2, H / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, shown);
    glReadPixels(W / 2, H - 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, shownTop);
    glReadBuffer(GL_BACK);
    EXPECT_EQ(shown[0], 255);
    EXPECT_EQ(shown[2], 255);
    EXPECT_EQ(shownTop[1], 0);

    for (int k : {0, 14}) {
        drawLoadingFrame(k);
        glFinish();
        unsigned char centre[4], top[4], bottom[4];
        glReadPixels(W / 2, H / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
        glReadPixels(W / 2, H - 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, top);
        glReadPixels(W / 2, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bottom);
        EXPECT_EQ(centre[0], 255) << k;
        EXPECT_EQ(centre[2], 255) << k;
        EXPECT_EQ(top[0], 0) << k;
        EXPECT_EQ(bottom[1], 0) << k;
    }
}

TEST_F(ShowStartup, FrameUpdateHandsOutTheMusicTime)
{
    ASSERT_TRUE(initDemo(&window, settings));
    struct Step {
        int musicMs;
        float delta;
        float flash;
    };
    // Frame times of 0 move nothing; the flash decays by 0.0005 per ms.
    const Step steps[] = {{100, 100.0f, 0.15f}, {100, 0.0f, 0.15f}, {200, 100.0f, 0.1f}, {700, 500.0f, 0.0f}};
    g_pSound->m_virtualTimeMs = 0;
    updateFrame();
    g_flash = 0.2f;
    float spinBefore = g_spinAngle[0];
    for (const Step& s : steps) {
        g_pSound->m_virtualTimeMs = s.musicMs;
        float angle = g_spinAngle[0];
        updateFrame();
        EXPECT_FLOAT_EQ(g_pRenderer->m_time, static_cast<float>(s.musicMs));
        EXPECT_FLOAT_EQ(g_pRenderer->m_frameDelta, s.delta);
        EXPECT_FLOAT_EQ(g_pRenderer->m_pHelp->m_frameDelta, s.delta);
        EXPECT_FLOAT_EQ(g_pRenderer->m_pCamera->m_frameDelta, s.delta);
        EXPECT_NEAR(g_flash, s.flash, 1e-6f);
        EXPECT_FLOAT_EQ(g_spinAngle[0] - angle, g_spinSpeed[0] * s.delta);
    }
    EXPECT_NE(g_spinAngle[0], spinBefore);

    // The first rendered frame at position 0 opens the show with scene 3.
    g_currentScene = 0;
    g_pSound->m_virtualTimeMs = 0;
    updateFrame();
    renderFrame();
    EXPECT_EQ(g_timelineMs, 0);
    EXPECT_EQ(g_currentScene, 3);
    EXPECT_EQ(g_pRenderer->m_mode, 3);
}

// S is read before the frame is drawn; the screenshot is the drawn frame,
// whatever the back buffer held when the key was seen.
TEST_F(ShowStartup, ScreenshotIsTheFrameDrawnAfterTheKey)
{
    ASSERT_TRUE(initDemo(&window, settings));
    g_pSound->m_virtualTimeMs = 0;
    const int number = g_pTexManager->m_shotCount;
    char path[300];
    std::snprintf(path, sizeof(path), "%s/shot_%.3d.tga", g_pTexManager->m_shotDir, number);

    // What the back buffer holds when S is seen: green, which the frame at
    // 0 ms (black, fading in) is not.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = SDL_SCANCODE_S;
    SDL_PushEvent(&event);
    plat::pumpInput();
    updateFrame();
    EXPECT_FALSE(std::filesystem::exists(path)) << "taken before the frame was drawn";
    renderFrame();
    ASSERT_TRUE(std::filesystem::exists(path));

    const std::vector<unsigned char> frame = readPictureRgb(W, H);
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> shot((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(shot.size(), 18 + frame.size());
    size_t green = 0;
    for (size_t i = 0; i < frame.size(); i += 3) {
        // TGA pixels are blue, green, red.
        ASSERT_EQ(shot[18 + i], frame[i + 2]) << "pixel " << i / 3;
        ASSERT_EQ(shot[18 + i + 1], frame[i + 1]) << "pixel " << i / 3;
        ASSERT_EQ(shot[18 + i + 2], frame[i]) << "pixel " << i / 3;
        green += frame[i] == 0 && frame[i + 1] == 255 && frame[i + 2] == 0;
    }
    EXPECT_EQ(green, 0u) << "the frame did not cover the buffer";
}

void pushKey(SDL_Scancode code, bool down)
{
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = code;
    SDL_PushEvent(&event);
    plat::pumpInput();
}

int shotCount(const char* folder)
{
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".tga") ++count;
    return count;
}

// A key pressed and released while the show loads has no effect; one still
// held when the loop begins acts in its first frame as a press would, S once
// only however long it stays down.
TEST_F(ShowStartup, KeysHeldWhenTheLoopBeginsActInItsFirstFrame)
{
    struct Case {
        SDL_Scancode key;
        bool releasedBeforeLoop;
        int shots;
        bool quits;
    };
    const Case cases[] = {
        {SDL_SCANCODE_S, false, 1, false},
        {SDL_SCANCODE_S, true, 0, false},
        {SDL_SCANCODE_ESCAPE, false, 0, true},
        {SDL_SCANCODE_ESCAPE, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(SDL_GetScancodeName(c.key)) + (c.releasedBeforeLoop ? " tapped" : " held"));
        window.m_quitPosted = 0;
        ASSERT_TRUE(initDemo(&window, settings));
        ASSERT_NE(g_pInput, nullptr);
        ASSERT_NE(g_pInput->m_pKeyboard, nullptr);
        const std::string folder = g_pTexManager->m_shotDir;
        ASSERT_EQ(folder.rfind(dir.path() + "/", 0), 0u) << folder;
        std::filesystem::remove_all(folder);
        pushKey(c.key, true);
        if (c.releasedBeforeLoop) pushKey(c.key, false);
        discardEarlyKeys();
        for (int frame = 0; frame < 3; ++frame) {
            g_pSound->m_virtualTimeMs = frame * 16;
            updateFrame();
            renderFrame();
        }
        EXPECT_EQ(shotCount(folder.c_str()), c.shots);
        EXPECT_EQ(window.m_quitPosted != 0, c.quits);
        pushKey(c.key, false);
        shutdownDemo();
    }
}

}  // namespace
