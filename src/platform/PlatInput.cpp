// SPDX-License-Identifier: MIT
#include "platform/PlatInput.h"

#include <SDL.h>
#include <cstring>

struct plat::InputSystem {
    bool eventsStarted;
};

struct plat::InputDevice {
    bool isKeyboard;
    bool formatSet;
    Uint32 windowId;
    uint32_t pressesRead[256];  // presses of s_presses this keyboard has reported
    bool reportedDown[256];     // what its last read said
};

namespace {
// Key and mouse state as the events left it; read out by the devices.
unsigned char s_keys[256];
// Presses per key since the process started (wrapping). A keyboard reports
// each press it has not reported yet as down, even when the key is already up
// again: a tap between two reads is not lost however long a frame is.
uint32_t s_presses[256];
int32_t s_motionX = 0;
int32_t s_motionY = 0;
int32_t s_wheel = 0;
// Buttons pressed since the mouse's last read: a click between two reads
// reads as down once.
Uint32 s_buttonPresses = 0;

struct ScanCodePair {
    SDL_Scancode sdl;
    unsigned char set1;
};

// PC scan codes (set 1), extended keys with bit 7 set as DirectInput numbers them.
const ScanCodePair kScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09}, {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B}, {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F}, {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33}, {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36}, {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39}, {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42}, {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D}, {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53}, {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58}, {SDL_SCANCODE_F13, 0x64}, {SDL_SCANCODE_F14, 0x65}, {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D}, {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_RALT, 0xB8}, {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7}, {SDL_SCANCODE_UP, 0xC8}, {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB}, {SDL_SCANCODE_RIGHT, 0xCD}, {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0}, {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3}, {SDL_SCANCODE_LGUI, 0xDB}, {SDL_SCANCODE_RGUI, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0xDD},
};

unsigned char mouseButtonByte(Uint32 mask, Uint32 button)
{
    return (mask & SDL_BUTTON(button)) ? 0x80 : 0x00;
}
}

namespace plat {

int scanCodeFromSdl(int sdlScancode)
{
    for (const ScanCodePair& pair : kScanCodes)
        if (pair.sdl == sdlScancode)
            return pair.set1;
    return 0;
}

void feedInputEvent(const void* sdlEvent)
{
    const SDL_Event* event = static_cast<const SDL_Event*>(sdlEvent);
    switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int code = scanCodeFromSdl(event->key.keysym.scancode);
        if (code == 0)
            break;
        s_keys[code] = event->type == SDL_KEYDOWN ? 0x80 : 0x00;
        if (event->type == SDL_KEYDOWN && !event->key.repeat)
            ++s_presses[code];
        break;
    }
    case SDL_MOUSEMOTION:
        s_motionX += event->motion.xrel;
        s_motionY += event->motion.yrel;
        break;
    case SDL_MOUSEWHEEL:
        s_wheel += event->wheel.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
        s_buttonPresses |= SDL_BUTTON(event->button.button);
        break;
    default:
        break;
    }
}

void pumpInput()
{
    SDL_PumpEvents();
    SDL_Event events[64];
    int count;
    while ((count = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_KEYDOWN, SDL_MOUSEWHEEL)) > 0)
        for (int i = 0; i < count; ++i)
            feedInputEvent(&events[i]);
}

InputSystem* createInputSystem()
{
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        return nullptr;
    InputSystem* system = new InputSystem;
    system->eventsStarted = true;
    return system;
}

void releaseInputSystem(InputSystem* system)
{
    if (!system)
        return;
    if (system->eventsStarted)
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    delete system;
}

static InputDevice* createDevice(InputSystem* system, bool keyboard)
{
    // Keyboard and mouse events come from the video subsystem.
    if (!system || !SDL_WasInit(SDL_INIT_VIDEO))
        return nullptr;
    InputDevice* device = new InputDevice;
    device->isKeyboard = keyboard;
    device->formatSet = false;
    device->windowId = 0;
    // Presses made before the device existed (in the setup dialog, in the
    // show before a restart) are not this device's to report.
    std::memcpy(device->pressesRead, s_presses, sizeof(s_presses));
    std::memset(device->reportedDown, 0, sizeof(device->reportedDown));
    return device;
}

InputDevice* createKeyboard(InputSystem* system)
{
    return createDevice(system, true);
}

InputDevice* createMouse(InputSystem* system)
{
    return createDevice(system, false);
}

bool setDataFormat(InputDevice* device)
{
    if (!device)
        return false;
    device->formatSet = true;
    return true;
}

bool bindWindow(InputDevice* device, WindowHandle window)
{
    Uint32 id = window ? SDL_GetWindowID(static_cast<SDL_Window*>(window)) : 0;
    if (!device || id == 0)
        return false;
    device->windowId = id;
    return true;
}

bool reacquire(InputDevice* device)
{
    return bindWindow(device, SDL_GL_GetCurrentWindow());
}

void releaseDevice(InputDevice* device)
{
    delete device;
}

ReadResult readKeyboard(InputDevice* device, unsigned char state[256])
{
    if (!device->formatSet || !SDL_GetWindowFromID(device->windowId))
        return ReadResult::Lost;
    for (int code = 0; code < 256; ++code) {
        bool down;
        if (s_presses[code] == device->pressesRead[code]) {
            down = s_keys[code] != 0;
        } else if (device->reportedDown[code]) {
            // Pressed again since a read that saw it down, so released in
            // between: this read shows the release, the next one the press.
            // Callers that count presses by the change to down see each one.
            down = false;
        } else {
            down = true;
            ++device->pressesRead[code];
        }
        device->reportedDown[code] = down;
        state[code] = down ? 0x80 : 0x00;
    }
    return ReadResult::Ok;
}

ReadResult readMouse(InputDevice* device, MouseState* state)
{
    if (!device->formatSet || !SDL_GetWindowFromID(device->windowId))
        return ReadResult::Lost;
    Uint32 mask = SDL_GetMouseState(nullptr, nullptr) | s_buttonPresses;
    s_buttonPresses = 0;
    state->x = s_motionX;
    state->y = s_motionY;
    state->z = s_wheel;
    state->buttons[0] = mouseButtonByte(mask, SDL_BUTTON_LEFT);
    state->buttons[1] = mouseButtonByte(mask, SDL_BUTTON_RIGHT);
    state->buttons[2] = mouseButtonByte(mask, SDL_BUTTON_MIDDLE);
    state->buttons[3] = mouseButtonByte(mask, SDL_BUTTON_X1);
    s_motionX = 0;
    s_motionY = 0;
    s_wheel = 0;
    return ReadResult::Ok;
}

} // namespace plat
