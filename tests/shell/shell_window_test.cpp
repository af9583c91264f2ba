// SPDX-License-Identifier: MIT
// The GL window and the window's messages: creation in each mode, the swap
// interval, the refused mode switch, the projection, the setup choice,
// minimise/restore, close and the full-screen toggle.
#include "shell/AppShell.h"
#include "shell/ShellWindow.h"
#include "platform/PlatWindow.h"
#include "support/TestSupport.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <string>

namespace {
class ShellWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plat::videoInit("ostravelle"));
        std::memset(&m_app, 0, sizeof(m_app));
        std::memset(&m_window, 0, sizeof(m_window));
        std::strcpy(m_app.m_className, "OpenGL");
        m_window.m_pApp = &m_app;
        std::strcpy(m_window.m_title, "Ostravelle");
        m_window.m_width = 640;
        m_window.m_height = 480;
        m_window.m_bitsPerPixel = 32;
        g_keepRunning = 1;
        g_fullscreenRequest = 0;
    }
    void TearDown() override
    {
        if (m_window.m_hWnd)
            destroyGlWindow(&m_window);
    }
    AppInfo m_app;
    GlWindow m_window;
};

void projection(float m[16])
{
    glGetFloatv(GL_PROJECTION_MATRIX, m);
}
}

TEST(ShellSetup, ListEntryChoosesTheSize)
{
    struct {
        int entry;
        bool fullscreen;
        int width, height;
        unsigned char flag;
        int desktop;
    } cases[] = {
        {0, true, 640, 480, 1, 0},
        {1, false, 800, 600, 0, 0},
        {2, true, 1024, 768, 1, 0},
        {-1, false, 1024, 768, 0, 0},  // nothing chosen: the size stays as it was
        {3, true, 1024, 768, 1, 1},    // desktop: full screen at the display's size
        {3, false, 1024, 768, 1, 1},   // whatever the check box says
        {1, true, 800, 600, 1, 0},
    };
    for (const auto& c : cases) {
        applySetupChoice(c.entry, c.fullscreen);
        EXPECT_EQ(g_setupWidth, c.width) << c.entry;
        EXPECT_EQ(g_setupHeight, c.height) << c.entry;
        EXPECT_EQ(g_setupFullscreen, c.flag) << c.entry;
        EXPECT_EQ(g_setupDesktop, c.desktop) << c.entry;
    }
}

TEST_F(ShellWindow, WindowedCreationGivesTheRequestedContext)
{
    ASSERT_EQ(createGlWindow(&m_window), 1);
    EXPECT_NE(m_window.m_hWnd, nullptr);
    EXPECT_NE(m_window.m_hRC, nullptr);
    EXPECT_EQ(m_window.m_visible, 1);
    EXPECT_EQ(m_window.m_fullscreen, 0);
    int width = 0, height = 0;
    plat::drawableSize(m_window.m_hWnd, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    GLint depth = 0, stencil = 0, viewport[4] = {};
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_GE(depth, 24);
    EXPECT_GE(stencil, 8);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);

    EXPECT_EQ(destroyGlWindow(&m_window), 1);
    EXPECT_EQ(m_window.m_hWnd, nullptr);
    EXPECT_EQ(m_window.m_hRC, nullptr);
}

TEST_F(ShellWindow, SwapIntervalFollowsTheVsyncChoice)
{
    // Off between two ons: a window that asked for no wait must not keep the
    // previous one's. (The offscreen driver grants plain vsync, not adaptive.)
    for (int vsync : {1, 0, 1}) {
        m_window.m_vsync = vsync;
        ASSERT_EQ(createGlWindow(&m_window), 1);
        if (vsync)
            EXPECT_TRUE(m_window.m_swapInterval == -1 || m_window.m_swapInterval == 1) << m_window.m_swapInterval;
        else
            EXPECT_EQ(m_window.m_swapInterval, 0);
        destroyGlWindow(&m_window);
    }
}

TEST_F(ShellWindow, RefusedModeSwitchRunsInAWindowAfterOneMessage)
{
    // No display offers this size.
    m_window.m_width = 640;
    m_window.m_height = 482;
    m_window.m_fullscreen = 1;
    testing::internal::CaptureStderr();
    ASSERT_EQ(createGlWindow(&m_window), 1);
    std::string boxes = testing::internal::GetCapturedStderr();
    EXPECT_EQ(boxes, "Error: Mode Switch Failed.\nRunning In Windowed Mode.\n");
    EXPECT_EQ(m_window.m_fullscreen, 0);
    EXPECT_NE(m_window.m_hWnd, nullptr);
}

TEST_F(ShellWindow, ProjectionIsFortyFiveDegreesFromNearToFar)
{
    ASSERT_EQ(createGlWindow(&m_window), 1);
    struct {
        int width, height;
        double aspect;
    } cases[] = {{640, 480, 640.0 / 480.0}, {1024, 768, 4.0 / 3.0}, {300, 600, 0.5}, {320, 0, 1.0}};
    const double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
    const double zNear = 0.01f, zFar = 1000.0;
    for (const auto& c : cases) {
        reshapeGl(c.width, c.height);
        float m[16];
        projection(m);
        EXPECT_NEAR(m[0], f / c.aspect, 1e-5) << c.width << "x" << c.height;
        EXPECT_NEAR(m[5], f, 1e-5);
        EXPECT_NEAR(m[10], (zFar + zNear) / (zNear - zFar), 1e-5);
        EXPECT_NEAR(m[14], 2.0 * zFar * zNear / (zNear - zFar), 1e-6);
        EXPECT_FLOAT_EQ(m[11], -1.0f);
        GLint mode = 0, viewport[4] = {};
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(mode, GL_MODELVIEW);
        EXPECT_EQ(viewport[2], c.width);
        EXPECT_EQ(viewport[3], c.height);
    }
}

TEST_F(ShellWindow, WindowMessagesDriveVisibilityQuitAndToggle)
{
    ASSERT_EQ(createGlWindow(&m_window), 1);

    EXPECT_TRUE(handleWindowEvent(&m_window, {plat::EventKind::Minimized, 0, 0}));
    EXPECT_EQ(m_window.m_visible, 0);
    EXPECT_TRUE(handleWindowEvent(&m_window, {plat::EventKind::Shown, 800, 600}));
    EXPECT_EQ(m_window.m_visible, 1);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);  // the projection follows the new client size
    EXPECT_EQ(viewport[3], 600);
    EXPECT_FALSE(handleWindowEvent(&m_window, {plat::EventKind::Other, 0, 0}));

    // The toggle ends the loop but keeps the show running in the other mode.
    g_fullscreenRequest = 1;
    EXPECT_TRUE(handleWindowEvent(&m_window, {plat::EventKind::ToggleFullscreen, 0, 0}));
    EXPECT_EQ(g_fullscreenRequest, 0);
    EXPECT_EQ(g_keepRunning, 1);
    EXPECT_FALSE(runLoopPass(&m_window));
    EXPECT_TRUE(handleWindowEvent(&m_window, {plat::EventKind::ToggleFullscreen, 0, 0}));
    EXPECT_EQ(g_fullscreenRequest, 1);
    EXPECT_FALSE(runLoopPass(&m_window));

    // Closing ends the loop and the show.
    EXPECT_TRUE(handleWindowEvent(&m_window, {plat::EventKind::Close, 0, 0}));
    EXPECT_EQ(g_keepRunning, 0);
    EXPECT_FALSE(runLoopPass(&m_window));
}

TEST_F(ShellWindow, ToggleSignalBecomesOneToggleMessage)
{
    ASSERT_EQ(createGlWindow(&m_window), 1);
    plat::installToggleSignal();
    plat::Event event;
    while (plat::peekEvent(m_window.m_hWnd, &event))
        ASSERT_NE(event.kind, plat::EventKind::ToggleFullscreen);
    raise(SIGUSR1);
    bool toggled = false;
    while (plat::peekEvent(m_window.m_hWnd, &event))
        toggled = toggled || event.kind == plat::EventKind::ToggleFullscreen;
    EXPECT_TRUE(toggled);
    while (plat::peekEvent(m_window.m_hWnd, &event))
        ASSERT_NE(event.kind, plat::EventKind::ToggleFullscreen);  // once per signal

    // A toggle sent before the window exists has no receiver.
    destroyGlWindow(&m_window);
    raise(SIGUSR1);
    ASSERT_EQ(createGlWindow(&m_window), 1);
    while (plat::peekEvent(m_window.m_hWnd, &event))
        ASSERT_NE(event.kind, plat::EventKind::ToggleFullscreen);
}

TEST(ShellPicture, LiveWindowsKeepTheShowsFourByThreeBetweenBars)
{
    struct {
        int drawWidth, drawHeight;
        int width, height, x, y;
    } cases[] = {
        {1920, 1080, 1440, 1080, 240, 0},  // a 16:9 screen: bars left and right
        {3840, 2160, 2880, 2160, 480, 0},  // HiDPI: the drawable's own pixels
        {1024, 768, 1024, 768, 0, 0},      // a classic mode fills the window
        {800, 800, 800, 600, 0, 100},      // taller: bars top and bottom
        {1281, 720, 960, 720, 160, 0},     // an odd margin rounds down on the left
        {64, 64, 64, 48, 0, 8},
    };
    for (const auto& c : cases) {
        GlWindow window;
        std::memset(&window, 0, sizeof(window));
        window.m_fitPicture = 1;
        fitPicture(&window, c.drawWidth, c.drawHeight);
        EXPECT_EQ(window.m_width, c.width) << c.drawWidth << "x" << c.drawHeight;
        EXPECT_EQ(window.m_height, c.height) << c.drawWidth << "x" << c.drawHeight;
        EXPECT_EQ(window.m_viewX, c.x) << c.drawWidth << "x" << c.drawHeight;
        EXPECT_EQ(window.m_viewY, c.y) << c.drawWidth << "x" << c.drawHeight;
        EXPECT_EQ(pictureHasBars(&window), c.width != c.drawWidth || c.height != c.drawHeight);
    }
    // Offline pictures are what was asked for, whatever their shape.
    GlWindow offline;
    std::memset(&offline, 0, sizeof(offline));
    offline.m_width = 1920;
    offline.m_height = 1080;
    fitPicture(&offline, 1920, 1080);
    EXPECT_EQ(offline.m_width, 1920);
    EXPECT_EQ(offline.m_viewX, 0);
    EXPECT_FALSE(pictureHasBars(&offline));
}
