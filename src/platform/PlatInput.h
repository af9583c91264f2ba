// SPDX-License-Identifier: MIT
// Keyboard and mouse for the demo's input object, on SDL2 events. Keys are
// reported as PC scan codes (set 1: Escape 1, S 31, ...) in a 256-byte state
// with bit 7 set while a key is down; the mouse as relative motion, wheel and
// four button bytes, 16 bytes in all. A key pressed since the keyboard's last
// read reads as down even if it was released again before the read, so short
// taps survive slow frames; a second press that came before the first was seen
// released reads as up once, then down. Likewise a mouse button pressed since
// the last read reads as down. A device is bound to a window and
// counts as lost when that window is gone.
#pragma once

#include "platform/PlatWindow.h"

#include <cstdint>

namespace plat {

struct MouseState {
    int32_t x;
    int32_t y;
    int32_t z;
    unsigned char buttons[4];
};
static_assert(sizeof(MouseState) == 16, "mouse state is 16 bytes");

struct InputSystem;
struct InputDevice;

enum class ReadResult { Ok, Lost };

// The event subsystem; null when it cannot start.
InputSystem* createInputSystem();
void releaseInputSystem(InputSystem* system);

// Null when the device does not exist (no video subsystem: no keyboard or mouse).
InputDevice* createKeyboard(InputSystem* system);
InputDevice* createMouse(InputSystem* system);
// Chooses the state layout; false if the device cannot deliver it.
bool setDataFormat(InputDevice* device);
// Binds the device to a window; false for a window that does not exist.
bool bindWindow(InputDevice* device, WindowHandle window);
// Binds a lost device to the window the program now draws to.
bool reacquire(InputDevice* device);
void releaseDevice(InputDevice* device);

// Keys down now, or pressed since this device's previous read (or its
// creation); every press is reported as a change to down, one per read at most.
ReadResult readKeyboard(InputDevice* device, unsigned char state[256]);
ReadResult readMouse(InputDevice* device, MouseState* state);

// Reads pending SDL events into the key and mouse state (peekEvent does this
// for the events it takes; this is for callers that do not run a loop).
void pumpInput();

// Set-1 scan code of an SDL scan code; 0 when the key has none.
int scanCodeFromSdl(int sdlScancode);

// Feeds one SDL event (passed as const void* to keep SDL out of this header).
void feedInputEvent(const void* sdlEvent);

} // namespace plat
