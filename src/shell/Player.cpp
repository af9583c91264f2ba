// SPDX-License-Identifier: MIT
#include "shell/Player.h"

#include "shell/ShellWindow.h"
#include "platform/PlatEvents.h"
#include "platform/PlatWindow.h"
#include "render/CiTexManagerGL.h"
#include "platform/PlatPresent.h"
#include "render/CiTextureFontGL.h"
#include "services/CiDirectInput.h"
#include "services/CiLog.h"
#include "services/CiSound.h"
#include "services/CiTimer.h"
#include "services/ShowLength.h"
#include "show/Demo.h"
#include "show/DemoTimeline.h"
#include "show/GlWindow.h"
#include "show/ShowReplay.h"
#include "show/ShowStart.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <initializer_list>

namespace {

// PC scan codes (set 1) of the player's keys, in the order of m_keyDown.
const int kPlayerKeys[PLAYER_KEY_COUNT] = {0x39, 0xCB, 0xCD, 0xC7, 0x34, 0x33};  // Space, Left, Right, Home, '.', ','
enum PlayerKey {
    KEY_NONE = -1,
    KEY_PAUSE = 0,
    KEY_BACK = 1,
    KEY_FORWARD = 2,
    KEY_HOME = 3,
    KEY_STEP_FORWARD = 4,
    KEY_STEP_BACK = 5
};
const int kStepFps = 60;
const int kLeftButton = 0;

int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int nextPowerOfTwo(int n)
{
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// The first player key pressed since the last read (one per pass).
int readPlayerKey(Player* player)
{
    int pressed = KEY_NONE;
    for (int i = 0; i < PLAYER_KEY_COUNT; ++i) {
        const bool down = g_pInput && g_pInput->isKeyDown(kPlayerKeys[i]);
        if (down && !player->m_keyDown[i] && pressed == KEY_NONE)
            pressed = i;
        player->m_keyDown[i] = down;
    }
    return pressed;
}

int positionMs()
{
    return g_pSound ? g_pSound->getTimeMs() : 0;
}

bool overlayShown(const Player* player)
{
    return player->m_paused || nowMs() < player->m_overlayUntilMs;
}

// Drawing of the player's own layers keeps every GL state of the show.
void beginLayer(const GlWindow* window)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, window->m_width, 0.0, window->m_height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(window->m_viewX, window->m_viewY, window->m_width, window->m_height);
    for (GLenum cap : {GL_DEPTH_TEST, GL_LIGHTING, GL_CULL_FACE, GL_STENCIL_TEST, GL_ALPHA_TEST, GL_FOG,
                       GL_TEXTURE_1D, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q,
                       GL_BLEND, GL_TEXTURE_2D})
        glDisable(cap);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void endLayer()
{
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

// Keeps the finished picture, before anything of the player is drawn on it.
void holdPicture(const GlWindow* window, Player* player)
{
    const int texWidth = nextPowerOfTwo(window->m_width);
    const int texHeight = nextPowerOfTwo(window->m_height);
    if (!player->m_heldTexture)
        glGenTextures(1, &player->m_heldTexture);
    glPushAttrib(GL_TEXTURE_BIT);
    glBindTexture(GL_TEXTURE_2D, player->m_heldTexture);
    if (texWidth != player->m_heldWidth || texHeight != player->m_heldHeight) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, texWidth, texHeight, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        player->m_heldWidth = texWidth;
        player->m_heldHeight = texHeight;
    }
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, window->m_viewX, window->m_viewY, window->m_width,
                        window->m_height);
    glPopAttrib();
    player->m_held = true;
}

void drawHeldPicture(const GlWindow* window, const Player* player)
{
    if (!player->m_held)
        return;
    beginLayer(window);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, player->m_heldTexture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const float s = static_cast<float>(window->m_width) / static_cast<float>(player->m_heldWidth);
    const float t = static_cast<float>(window->m_height) / static_cast<float>(player->m_heldHeight);
    const float w = static_cast<float>(window->m_width);
    const float h = static_cast<float>(window->m_height);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(s, 0.0f);
    glVertex2f(w, 0.0f);
    glTexCoord2f(s, t);
    glVertex2f(w, h);
    glTexCoord2f(0.0f, t);
    glVertex2f(0.0f, h);
    glEnd();
    endLayer();
}

// The position bar and its text along the picture's bottom edge.
void drawOverlay(const GlWindow* window, int position)
{
    const float w = static_cast<float>(window->m_width);
    const float strip = static_cast<float>(PLAYER_BAR_HEIGHT);
    const float margin = static_cast<float>(PLAYER_BAR_MARGIN);
    const float fraction =
        position <= 0 ? 0.0f : position >= SHOW_END_MS ? 1.0f : static_cast<float>(position) / SHOW_END_MS;
    beginLayer(window);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_QUADS);
    glColor4f(0.0f, 0.0f, 0.0f, 0.6f);  // a dark strip under the bar and the text
    glVertex2f(0.0f, 0.0f);
    glVertex2f(w, 0.0f);
    glVertex2f(w, strip);
    glVertex2f(0.0f, strip);
    glColor4f(1.0f, 1.0f, 1.0f, 0.3f);  // the whole show
    glVertex2f(margin, 23.0f);
    glVertex2f(w - margin, 23.0f);
    glVertex2f(w - margin, 26.0f);
    glVertex2f(margin, 26.0f);
    const float end = margin + (w - 2.0f * margin) * fraction;  // how much of it has played
    glColor4f(1.0f, 1.0f, 1.0f, 0.9f);
    glVertex2f(margin, 23.0f);
    glVertex2f(end, 23.0f);
    glVertex2f(end, 26.0f);
    glVertex2f(margin, 26.0f);
    glEnd();
    endLayer();
    if (g_pFont) {
        char text[32];
        formatPlayerTime(position, SHOW_END_MS, text, sizeof(text));
        beginLayer(window);
        g_pFont->print(8, 4, text, 0);
        endLayer();
    }
}

void drawTimeMarker(const GlWindow* window, int musicMs)
{
    const uint32_t value = musicMs < 0 ? 0u : static_cast<uint32_t>(musicMs);
    const float cell = static_cast<float>(TIME_MARKER_CELL);
    const float top = static_cast<float>(window->m_height);
    beginLayer(window);
    glBegin(GL_QUADS);
    for (int row = 1; row <= 2; ++row) {
        for (int bit = 0; bit < TIME_MARKER_BITS; ++bit) {
            const float level = (value >> (TIME_MARKER_BITS - 1 - bit)) & 1u ? 1.0f : 0.0f;
            const float x = bit * cell;
            const float y = top - row * cell;
            glColor3f(level, level, level);
            glVertex2f(x, y);
            glVertex2f(x + cell, y);
            glVertex2f(x + cell, y + cell);
            glVertex2f(x, y + cell);
        }
    }
    glEnd();
    endLayer();
}

// Shows the frame in the back buffer, with the bar when it is due; the back
// buffer is then the clean picture again, for a screenshot.
void present(GlWindow* window, Player* player, bool overlay)
{
    if (overlay) {
        holdPicture(window, player);
        drawOverlay(window, player->m_paused ? positionMs() : g_timelineMs);
    }
    if (player->m_timeMarker && g_pTimer)
        drawTimeMarker(window, static_cast<int>(g_pTimer->m_now));
    plat::swapWindow(window->m_hWnd);
    if (overlay)
        drawHeldPicture(window, player);
}

void logPlayer(const char* format, int ms)
{
    if (g_pLog)
        g_pLog->write(format, ms);
}

void pause(Player* player)
{
    if (!g_pSound)
        return;
    g_pSound->pause();
    player->m_paused = true;
    logPlayer("LOOP: paused at %d ms", g_pSound->getTimeMs());
}

void resume(Player* player)
{
    if (!g_pSound)
        return;
    g_pSound->resume();
    player->m_paused = false;
    logPlayer("LOOP: resumed at %d ms", g_pSound->getTimeMs());
    beginPlayerLoop(player);
}

// A seek lands on its frame at once: paused, the new frame is shown and held.
void seek(GlWindow* window, Player* player, int targetMs)
{
    seekShow(window, player->m_pumpEvents, targetMs, PLAYER_SEEK_FPS);
    player->m_overlayUntilMs = nowMs() + PLAYER_OVERLAY_MS;
    if (window->m_quitPosted)
        return;
    if (player->m_paused) {
        beginPictureFrame(window);
        advanceFrameTime();
        renderFrame();
        present(window, player, true);
    }
    beginPlayerLoop(player);
}

void act(GlWindow* window, Player* player, int key)
{
    const int position = positionMs();
    switch (key) {
    case KEY_PAUSE:
        if (player->m_paused)
            resume(player);
        else
            pause(player);
        break;
    case KEY_BACK:
        seek(window, player, position - PLAYER_SEEK_STEP_MS);
        break;
    case KEY_FORWARD:
        seek(window, player, position + PLAYER_SEEK_STEP_MS);
        break;
    case KEY_HOME:
        seek(window, player, 0);
        break;
    case KEY_STEP_FORWARD:
    case KEY_STEP_BACK:
        // Frame by frame is for a held picture; playing, the keys do nothing.
        if (player->m_paused)
            seek(window, player, playerStepMs(position, key == KEY_STEP_FORWARD ? 1 : -1));
        break;
    default:
        break;
    }
}

// The mouse: any movement shows the bar; a press on the bar's strip seeks
// there and starts a drag, which seeks again wherever the pointer goes until
// the button is let go. The music holds during a drag. True when it sought.
bool followMouse(GlWindow* window, Player* player)
{
    if (!g_pInput || window->m_quitPosted)
        return false;
    const plat::MouseState& mouse = g_pInput->m_mouseState;
    if (mouse.x != 0 || mouse.y != 0)
        player->m_overlayUntilMs = nowMs() + PLAYER_OVERLAY_MS;
    const bool down = (mouse.buttons[kLeftButton] & 0x80) != 0;
    const bool pressed = down && !player->m_buttonDown;
    player->m_buttonDown = down;

    // In full screen the pointer shows only with the bar.
    const bool showPointer = overlayShown(player) || player->m_dragging;
    if (window->m_fullscreen && showPointer != player->m_cursorShown) {
        plat::showCursor(showPointer);
        player->m_cursorShown = showPointer;
    }

    int x = 0, y = 0;
    const bool over = plat::pointerPosition(window->m_hWnd, &x, &y);
    x -= window->m_viewX;
    y -= window->m_viewY;
    if (!player->m_dragging) {
        const bool onBar = over && x >= 0 && x < window->m_width && y >= 0 && y < PLAYER_BAR_HEIGHT;
        if (!pressed || !onBar || !overlayShown(player))
            return false;
        player->m_dragging = true;
        player->m_resumeAfterDrag = !player->m_paused;
        if (!player->m_paused)
            pause(player);
        player->m_dragMs = -1;
    }
    if (!down) {
        player->m_dragging = false;
        if (player->m_resumeAfterDrag && player->m_paused)
            resume(player);
        return false;
    }
    const int target = playerBarMs(x, window->m_width);
    if (target == player->m_dragMs)
        return false;
    player->m_dragMs = target;
    seek(window, player, target);
    return true;
}

} // namespace

int playerBarMs(int x, int width)
{
    const int span = width - 2 * PLAYER_BAR_MARGIN;
    if (span <= 0)
        return 0;
    const double fraction = static_cast<double>(x - PLAYER_BAR_MARGIN) / span;
    if (fraction <= 0.0)
        return 0;
    if (fraction >= 1.0)
        return SHOW_END_MS;
    return static_cast<int>(fraction * SHOW_END_MS + 0.5);
}

int playerStepMs(int ms, int direction)
{
    if (direction > 0)
        return static_cast<int>(virtualFrameMs(firstFrameAt(static_cast<int64_t>(ms) + 1, kStepFps), kStepFps));
    const int64_t before = firstFrameAt(ms, kStepFps) - 1;
    return before <= 0 ? 0 : static_cast<int>(virtualFrameMs(before, kStepFps));
}

void formatPlayerTime(int positionMs, int lengthMs, char* text, int size)
{
    const int at = positionMs < 0 ? 0 : positionMs / 1000;
    const int length = lengthMs < 0 ? 0 : lengthMs / 1000;
    std::snprintf(text, static_cast<size_t>(size), "%d:%02d / %d:%02d", at / 60, at % 60, length / 60, length % 60);
}

int64_t noteDisplayLeadUs(DisplayLead* lead, int64_t frameUs)
{
    lead->m_frameUs[lead->m_next] = frameUs > 0 ? frameUs : 0;
    lead->m_next = (lead->m_next + 1) % DISPLAY_LEAD_FRAMES;
    if (lead->m_count < DISPLAY_LEAD_FRAMES)
        ++lead->m_count;
    int64_t sorted[DISPLAY_LEAD_FRAMES];
    std::copy(lead->m_frameUs, lead->m_frameUs + lead->m_count, sorted);
    // The smaller middle one: right after a restart the first frame of a
    // scene may carry one-time costs (textures, shaders) the next ones do not.
    const int middle = (lead->m_count - 1) / 2;
    std::nth_element(sorted, sorted + middle, sorted + lead->m_count);
    lead->m_leadUs = sorted[middle];
    return lead->m_leadUs;
}

void restartDisplayLead(DisplayLead* lead)
{
    lead->m_count = 0;
    lead->m_next = 0;
}

int64_t nextSceneLeadUs(int64_t leadUs, const int64_t* sceneDrawUs, int from, int to)
{
    if (from < 0 || from >= SCENE_COUNT || to < 0 || to >= SCENE_COUNT)
        return leadUs;
    const int64_t lead = leadUs + sceneDrawUs[to] - sceneDrawUs[from];
    return lead > 0 ? lead : 0;
}

void initPlayer(Player* player, void (*pumpEvents)(GlWindow* window), bool timeMarker)
{
    *player = Player();
    player->m_pumpEvents = pumpEvents;
    player->m_timeMarker = timeMarker;
    player->m_leadScene = -1;
}

void beginPlayerLoop(Player* player)
{
    discardEarlyKeys();
    for (int i = 0; i < PLAYER_KEY_COUNT; ++i)
        player->m_keyDown[i] = g_pInput && g_pInput->isKeyDown(kPlayerKeys[i]);
    player->m_buttonDown = g_pInput && (g_pInput->m_mouseState.buttons[kLeftButton] & 0x80) != 0;
}

void releasePlayer(Player* player)
{
    if (player->m_heldTexture)
        glDeleteTextures(1, &player->m_heldTexture);
    player->m_heldTexture = 0;
    player->m_heldWidth = 0;
    player->m_heldHeight = 0;
    player->m_held = false;
}

namespace {
// Tells the clock, before the frame reads it, where the next scene begins
// and the lead its first frame will take: that frame is drawn for the music
// heard when it is seen, not when the last scene's frames were.
void nameNextScene(Player* player)
{
    if (!g_pSound)
        return;
    int scene = -1;
    g_pSound->m_nextSceneMs = nextSceneSwitchMs(g_timelineMs, &scene);
    const int64_t leadUs =
        nextSceneLeadUs(player->m_displayLead.m_leadUs, player->m_sceneDrawUs, g_currentScene, scene);
    g_pSound->m_nextSceneLeadMs = static_cast<int>((leadUs + 500) / 1000);
}
}  // namespace

void runPlayerPass(GlWindow* window, Player* player)
{
    if (player->m_paused) {
        // Nothing advances: the keys only (Escape, S on the held picture,
        // which the back buffer holds again since the last swap).
        handleShowKeys();
        if (g_pTexManager)
            g_pTexManager->takeRequestedScreenshot();
        const int key = readPlayerKey(player);
        if (key != KEY_NONE && !window->m_quitPosted)
            act(window, player, key);
        else if (!followMouse(window, player))
            plat::waitEvent(20);
        return;
    }
    beginPictureFrame(window);
    const int64_t readUs = nowUs();
    updateFrame();
    const int key = window->m_quitPosted ? KEY_NONE : readPlayerKey(player);
    nameNextScene(player);
    renderFrame();
    if (g_pShowStart)
        g_pShowStart->noteFrame(g_timelineMs);
    present(window, player, key == KEY_PAUSE || overlayShown(player));
    plat::waitForDisplayServer(window->m_hWnd);
    // The swap has handed the frame over: from now on the music time of the
    // next frame is read this far before it will be seen.
    if (g_currentScene != player->m_leadScene) {
        // This frame is the first of a scene, whose frames cost what they
        // cost: a switch from one that draws in 1 ms to one that draws in
        // 14 ms put three frames behind the sound while the old ones counted.
        restartDisplayLead(&player->m_displayLead);
        player->m_leadScene = g_currentScene;
    }
    const int64_t leadUs = noteDisplayLeadUs(&player->m_displayLead, nowUs() - readUs);
    if (g_pSound)
        g_pSound->m_displayLeadMs = static_cast<int>((leadUs + 500) / 1000);
    if (key != KEY_NONE && !window->m_quitPosted)
        act(window, player, key);
    else
        followMouse(window, player);
}

void redrawPlayer(GlWindow* window, Player* player)
{
    if (!player->m_paused || !player->m_held)
        return;
    beginPictureFrame(window);
    drawHeldPicture(window, player);
    present(window, player, true);
}
