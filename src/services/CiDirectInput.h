// SPDX-License-Identifier: MIT
// The demo's only input: once per frame it reads all 256 keys (PC scan codes,
// set 1: Escape 1, S 31) and the mouse, and answers whether a key is down.
// A key tapped between two reads is down at the next read, and each press
// shows as a change to down, so Escape and S work however slow the frames are.
// Devices are opened for the GL window without exclusive access; a device
// whose window is gone counts as lost and is bound again to the window the
// program now draws to, or released when there is none.
#pragma once

#include "platform/PlatInput.h"

#include <cstdint>

class CiLog;

class CiDirectInput {
public:
    CiDirectInput();
    ~CiDirectInput();

    bool init();
    void poll();
    int isKeyDown(int code);
    void release();

    plat::WindowHandle m_hWnd;
    plat::MouseState m_mouseState;
    unsigned char m_keyState[256];
    uint32_t m_keyLatch[256];
    CiLog* m_pLog;
    plat::InputSystem* m_pDirectInput;
    plat::InputDevice* m_pKeyboard;
    plat::InputDevice* m_pMouse;
    bool m_hr;  // result of the most recent recorded step
    char m_tag[8];

private:
    bool fail(const char* logFormat, const char* boxText);
    void log(const char* format);
};
