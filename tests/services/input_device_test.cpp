// SPDX-License-Identifier: MIT
// Keyboard and mouse input: the set-1 scan codes, key bits, the log lines of
// opening the devices, state changing only through a read, taps shorter than
// a frame, and what happens when the window a device was bound to goes away.
#include "platform/PlatEvents.h"
#include "platform/PlatInput.h"
#include "platform/PlatWindow.h"
#include "services/CiDirectInput.h"
#include "support/TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// The full log of a successful init, in order, as try and success pairs. The test without a window
// takes the first seven entries, up to the try line for the keyboard coop level, so a line added
// or moved near the top shifts that count.
const std::vector<std::string> kOpenLines = {
    "DXIN: try to create direct input main object", "DXIN: success to create direct input main object",
    "DXIN: try to create keyboard main object",     "DXIN: success to create keyboard main object",
    "DXIN: try to set keyboard data format",        "DXIN: success to set keyboard data format",
    "DXIN: try to set keyboard coop level",         "DXIN: success to set keyboard coop level",
    "DXIN: try to create mouse main object",        "DXIN: success to create mouse main object",
    "DXIN: try to set mouse data format",           "DXIN: success to set mouse data format",
    "DXIN: try to set mouse coop level",            "DXIN: success to set mouse coop level",
};

// Logged when a device object is destroyed after a full open, and also when a failed reacquire
// tears everything down: keyboard first, then mouse, and the main object last.
const std::vector<std::string> kReleaseLines = {"DXIN: kill keyboard", "DXIN: kill mouse",
                                                "DXIN: release direct input main object"};

// Queues one key change and pumps it through at once. This brings the change only as far as the
// platform layer; the tests still have to call poll before isKeyDown shows it.
void pushKey(SDL_Scancode code, bool down)
{
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = code;
    SDL_PushEvent(&event);
    plat::pumpInput();
}

struct KeyEvent {
    SDL_Scancode code;
    bool down;
    bool repeat;
};

// Events arriving during a frame, taken by the message loop as the shell
// takes them (peekEvent feeds the key state).
void arriveDuringFrame(const std::vector<KeyEvent>& events)
{
    // The whole batch is queued before anything is taken, so a press and its release both go
    // through between two polls. Pushing and polling one by one would not test short taps.
    for (const KeyEvent& key : events) {
        SDL_Event event = {};
        event.type = key.down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = key.down ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = key.repeat ? 1 : 0;
        event.key.keysym.scancode = key.code;
        SDL_PushEvent(&event);
    }
    plat::Event taken;
    // The body is empty because the call itself does the work; the loop runs until the queue has
    // nothing left, and the taken events are dropped.
    while (plat::peekEvent(plat::currentGlWindow(), &taken)) {
    }
}

class InputDevice : public ::testing::Test {
protected:
    // The tests bind devices to plat::currentGlWindow(), so a context must exist first. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(ensureGlContext()); }
};
}

TEST(InputScanCodes, SdlKeysMapToSetOneCodes)
{
    // Keys of the extended block carry bit 7 on top of the base code: Return is 28 (0x1C) and
    // keypad Enter is 0x1C + 0x80 = 0x9C. Mute pins the result 0.
    struct {
        SDL_Scancode sdl;
        int set1;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 1}, {SDL_SCANCODE_S, 31},       {SDL_SCANCODE_A, 30},         {SDL_SCANCODE_Q, 16},
        {SDL_SCANCODE_M, 50},     {SDL_SCANCODE_1, 2},        {SDL_SCANCODE_0, 11},         {SDL_SCANCODE_RETURN, 28},
        {SDL_SCANCODE_SPACE, 57}, {SDL_SCANCODE_F1, 59},      {SDL_SCANCODE_F12, 88},       {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_UP, 0xC8},  {SDL_SCANCODE_RCTRL, 0x9D}, {SDL_SCANCODE_DELETE, 0xD3},  {SDL_SCANCODE_MUTE, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::scanCodeFromSdl(c.sdl), c.set1) << SDL_GetScancodeName(c.sdl);
}

TEST(InputKeyState, OnlyBitSevenMeansDown)
{
    // No init here: the test writes the state bytes itself, so it needs neither a window nor the
    // fixture.
    CiDirectInput input;
    struct {
        unsigned char byte;
        // 0x7F has every bit but the seventh set and still counts as up. The down result is
        // exactly 1, not the masked 0x80, since the comparison is by value.
        int down;
    } cases[] = {{0x00, 0}, {0x01, 0}, {0x7F, 0}, {0x80, 1}, {0x81, 1}, {0xFF, 1}};
    for (const auto& c : cases) {
        input.m_keyState[31] = c.byte;
        EXPECT_EQ(input.isKeyDown(31), c.down) << int(c.byte);
    }
    CiDirectInput fresh;
    for (int code = 0; code < 256; ++code)
        ASSERT_EQ(fresh.isKeyDown(code), 0) << code;  // up before the first read
}

TEST_F(InputDevice, OpensBothDevicesAndReleasesThem)
{
    LogCapture capture;
    {
        // The inner scope ends the device's life while the capture still exists: the destructor
        // writes the release lines through m_pLog, so the log must outlive the device.
        CiDirectInput input;
        input.m_pLog = &capture.log;
        input.m_hWnd = plat::currentGlWindow();
        EXPECT_TRUE(input.init());
        EXPECT_EQ(capture.lines(), kOpenLines);
        // Drops the opening lines, so the comparison after the scope sees only what the destructor
        // logged.
        capture.clear();
    }
    EXPECT_EQ(capture.lines(), kReleaseLines);
}

TEST_F(InputDevice, NoWindowStopsAtTheKeyboardCoopLevel)
{
    LogCapture capture;
    // m_hWnd stays unset on purpose; the coop level is the first step that fails without a window,
    // after the keyboard object and its data format have succeeded.
    CiDirectInput input;
    input.m_pLog = &capture.log;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(input.init());
    std::string box = testing::internal::GetCapturedStderr();
    std::vector<std::string> expected(kOpenLines.begin(), kOpenLines.begin() + 7);
    expected.push_back("DXIN: failed to set keyboard coop level");
    EXPECT_EQ(capture.lines(), expected);  // the mouse is never opened
    EXPECT_NE(box.find("DirectInput Error: Could not set Keyboard Coop Level"), std::string::npos) << box;
    EXPECT_EQ(input.m_pMouse, nullptr);
    input.poll();  // the keyboard exists but is bound to nothing: counts as lost
    EXPECT_EQ(input.isKeyDown(1), 0);
}

TEST_F(InputDevice, KeysChangeOnlyThroughARead)
{
    CiDirectInput input;
    input.m_hWnd = plat::currentGlWindow();
    ASSERT_TRUE(input.init());
    // A first read with no key pushed gives the baseline that the later changes are measured
    // against.
    input.poll();
    EXPECT_EQ(input.isKeyDown(31), 0);

    pushKey(SDL_SCANCODE_S, true);
    EXPECT_EQ(input.isKeyDown(31), 0);  // not read yet
    input.poll();
    EXPECT_EQ(input.isKeyDown(31), 1);
    input.poll();
    EXPECT_EQ(input.isKeyDown(31), 1);  // held

    // Changes of two different keys between polls are both visible at the next one; only repeated
    // changes of the same key are spread over several polls.
    pushKey(SDL_SCANCODE_ESCAPE, true);
    pushKey(SDL_SCANCODE_S, false);
    input.poll();
    EXPECT_EQ(input.isKeyDown(31), 0);
    EXPECT_EQ(input.isKeyDown(1), 1);
    pushKey(SDL_SCANCODE_ESCAPE, false);
    input.poll();
    EXPECT_EQ(input.isKeyDown(1), 0);
}

TEST_F(InputDevice, TapsShorterThanAFrameAreSeenOnceAtTenFramesPerSecond)
{
    const KeyEvent sDown = {SDL_SCANCODE_S, true, false};
    const KeyEvent sUp = {SDL_SCANCODE_S, false, false};
    const KeyEvent sRepeat = {SDL_SCANCODE_S, true, true};
    const KeyEvent escDown = {SDL_SCANCODE_ESCAPE, true, false};
    const KeyEvent escUp = {SDL_SCANCODE_ESCAPE, false, false};
    // One poll of the simulated show: what arrives before it and what it must then report for
    // Escape (code 1) and S (code 31).
    struct Frame {
        std::vector<KeyEvent> events;  // arriving between the previous poll and this one
        int escape, s;                 // isKeyDown at this frame's poll
    };
    // A poll shows at most one change per key, and the rest wait for later polls. With two taps in
    // one frame, the four changes down, up, down, up read as 1, 0, 1, 0 over four polls. Each key
    // has its own sequence, so an Escape tap does not disturb a held S. Every case ends with both
    // keys up.
    struct {
        const char* name;
        std::vector<Frame> frames;
    } cases[] = {
        {"tap inside one frame", {{{sDown, sUp}, 0, 1}, {{}, 0, 0}, {{}, 0, 0}}},
        {"held across polls", {{{sDown}, 0, 1}, {{}, 0, 1}, {{}, 0, 1}, {{sUp}, 0, 0}, {{}, 0, 0}}},
        // A second press shows an up poll first, so a caller that acts on
        // the change to down acts once per press.
        {"taps in two frames in a row", {{{sDown, sUp}, 0, 1}, {{sDown, sUp}, 0, 0}, {{}, 0, 1}, {{}, 0, 0}}},
        {"two taps inside one frame", {{{sDown, sUp, sDown, sUp}, 0, 1}, {{}, 0, 0}, {{}, 0, 1}, {{}, 0, 0}}},
        {"released and pressed again", {{{sDown}, 0, 1}, {{sUp, sDown}, 0, 0}, {{}, 0, 1}, {{sUp}, 0, 0}}},
        {"key repeat is no new press", {{{sDown}, 0, 1}, {{sRepeat, sRepeat, sUp}, 0, 0}, {{}, 0, 0}}},
        {"escape tapped while S is held",
         {{{sDown}, 0, 1}, {{escDown, escUp}, 1, 1}, {{}, 0, 1}, {{sUp}, 0, 0}}},
    };
    for (const auto& c : cases) {
        // A new device for each case, with one read before the first frame, so poll 0 in a failure
        // message is the first poll that can see the case's events.
        CiDirectInput input;
        input.m_hWnd = plat::currentGlWindow();
        ASSERT_TRUE(input.init());
        input.poll();
        // Polls 100 ms apart; the events come in the middle of the frame.
        for (size_t f = 0; f < c.frames.size(); ++f) {
            SDL_Delay(40);
            arriveDuringFrame(c.frames[f].events);
            SDL_Delay(60);
            input.poll();
            EXPECT_EQ(input.isKeyDown(1), c.frames[f].escape) << c.name << ", poll " << f;
            EXPECT_EQ(input.isKeyDown(31), c.frames[f].s) << c.name << ", poll " << f;
        }
    }
}

TEST_F(InputDevice, TapBeforeTheDeviceWasOpenedIsNotReported)
{
    // Both changes are taken before init. Since a tap is otherwise held back until a poll has
    // shown it, opening the device has to leave out what came earlier, or this Escape would appear
    // at the first poll.
    arriveDuringFrame({{SDL_SCANCODE_ESCAPE, true, false}, {SDL_SCANCODE_ESCAPE, false, false}});
    CiDirectInput input;
    input.m_hWnd = plat::currentGlWindow();
    ASSERT_TRUE(input.init());
    input.poll();
    EXPECT_EQ(input.isKeyDown(1), 0);
}

TEST_F(InputDevice, MouseReportsMotionSinceTheLastRead)
{
    CiDirectInput input;
    input.m_hWnd = plat::currentGlWindow();
    ASSERT_TRUE(input.init());
    // Reads once before the motion is pushed, so that the sums below hold only these events.
    input.poll();
    // Motion adds up between reads: three events of (5, -2) give x = 15 and y = -6. The wheel step
    // pushed after them arrives as z = 1.
    for (int i = 0; i < 3; ++i) {
        SDL_Event event = {};
        event.type = SDL_MOUSEMOTION;
        event.motion.xrel = 5;
        event.motion.yrel = -2;
        SDL_PushEvent(&event);
    }
    SDL_Event wheel = {};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    SDL_PushEvent(&wheel);
    plat::pumpInput();
    input.poll();
    EXPECT_EQ(input.m_mouseState.x, 15);
    EXPECT_EQ(input.m_mouseState.y, -6);
    EXPECT_EQ(input.m_mouseState.z, 1);
    input.poll();
    EXPECT_EQ(input.m_mouseState.x, 0);  // relative: nothing moved since
    EXPECT_EQ(input.m_mouseState.z, 0);
}

TEST_F(InputDevice, LostWindowIsReacquiredOnTheDrawingWindow)
{
    // A second window, apart from the one that holds the GL context, so that destroying it takes
    // away the devices' window but leaves one to fall back on.
    plat::WindowHandle other = plat::createWindow("other", 64, 64, false);
    ASSERT_NE(other, nullptr);
    LogCapture capture;
    CiDirectInput input;
    input.m_pLog = &capture.log;
    input.m_hWnd = other;
    ASSERT_TRUE(input.init());
    plat::destroyWindow(other);
    capture.clear();

    // The poll that finds the loss logs one line for each device and rebinds them; the next poll
    // reads without logging anything.
    input.poll();
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"DXIN: keyboard has been lost", "DXIN: mouse has been lost"}));
    capture.clear();
    pushKey(SDL_SCANCODE_S, true);
    input.poll();  // reads normally from the window the program draws to
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(input.isKeyDown(31), 1);
    pushKey(SDL_SCANCODE_S, false);
    input.poll();
}

TEST_F(InputDevice, FailedReacquireReleasesEverythingAndKeepsTheLastState)
{
    // Kept to make the context current again further down; the other tests of this fixture draw on
    // the same one.
    SDL_Window* drawing = SDL_GL_GetCurrentWindow();
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    plat::WindowHandle other = plat::createWindow("other", 64, 64, false);
    ASSERT_NE(other, nullptr);
    LogCapture capture;
    CiDirectInput input;
    input.m_pLog = &capture.log;
    input.m_hWnd = other;
    ASSERT_TRUE(input.init());
    // S is held and read before the window goes, so there is a state other than all keys up to
    // check for at the end.
    pushKey(SDL_SCANCODE_S, true);
    input.poll();
    ASSERT_EQ(input.isKeyDown(31), 1);
    plat::destroyWindow(other);
    SDL_GL_MakeCurrent(nullptr, nullptr);  // no window to fall back on
    capture.clear();

    testing::internal::CaptureStderr();
    input.poll();
    std::string boxes = testing::internal::GetCapturedStderr();
    // Restored before the checks. An ASSERT between the two SDL_GL_MakeCurrent calls could return
    // early and leave later tests without a current context.
    SDL_GL_MakeCurrent(drawing, context);
    // There is no line about a lost mouse: the failed keyboard reacquire releases both devices
    // before the mouse is looked at.
    std::vector<std::string> expected = {"DXIN: keyboard has been lost"};
    expected.insert(expected.end(), kReleaseLines.begin(), kReleaseLines.end());
    EXPECT_EQ(capture.lines(), expected);
    EXPECT_NE(boxes.find("DirectInput Error: Keyboard has been lost"), std::string::npos) << boxes;
    EXPECT_EQ(input.m_pKeyboard, nullptr);
    EXPECT_EQ(input.m_pMouse, nullptr);

    capture.clear();
    // S is really released here, yet isKeyDown stays 1 because no device is left to read the
    // change.
    pushKey(SDL_SCANCODE_S, false);
    input.poll();
    input.poll();
    EXPECT_TRUE(capture.lines().empty());  // no device left: nothing read, nothing logged
    EXPECT_EQ(input.isKeyDown(31), 1);     // the last state that was read
}
