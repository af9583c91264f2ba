// SPDX-License-Identifier: MIT
#include "services/CiDirectInput.h"

#include "platform/PlatMessageBox.h"
#include "services/CiLog.h"

#include <cstdio>
#include <cstring>

namespace {
// Opens a keyboard and a mouse through the platform layer, copies their state into member buffers
// at each poll, and answers key queries from that copy. The owner sets m_hWnd before init, because
// both devices are bound to it. Each init step records its outcome in m_hr, and the first failure
// ends init through fail. The release method closes only what is open, so it serves a partial
// init, a device lost in poll and the destructor alike.
const char kCaption[] = "DirectInput Error";
}

CiDirectInput::CiDirectInput()
    : m_hWnd(nullptr), m_pLog(nullptr), m_pDirectInput(nullptr), m_pKeyboard(nullptr), m_pMouse(nullptr),
      m_hr(true)
{
    std::memset(&m_mouseState, 0, sizeof(m_mouseState));
    std::memset(m_keyState, 0, sizeof(m_keyState));
    std::memset(m_keyLatch, 0, sizeof(m_keyLatch));
    std::snprintf(m_tag, sizeof(m_tag), "%s", "DXIN:");
}

// Closing open devices writes log lines, so a log writer set in m_pLog must outlive this object
// unless release has already run.
CiDirectInput::~CiDirectInput()
{
    release();
}

void CiDirectInput::log(const char* format)
{
    // The tag is the only argument, so format may hold one %s and no other conversion.
    ciLogLine(m_pLog, format, m_tag);
}

// Returns false so that init can report and leave in one statement. Handles from earlier steps
// stay set until release.
bool CiDirectInput::fail(const char* logFormat, const char* boxText)
{
    log(logFormat);
    plat::showMessageBox(boxText, kCaption, plat::BoxIcon::Error);
    return false;
}

bool CiDirectInput::init()
{
    log("%s try to create direct input main object");
    m_pDirectInput = plat::createInputSystem();
    m_hr = m_pDirectInput != nullptr;
    if (!m_hr)
        return fail("%s failed to create direct input main object", "Could not create main DInput object");
    log("%s success to create direct input main object");

    log("%s try to create keyboard main object");
    m_pKeyboard = plat::createKeyboard(m_pDirectInput);
    m_hr = m_pKeyboard != nullptr;
    if (!m_hr)
        return fail("%s failed to create keyboard main object", "Could not create Keyboard DInput object");
    log("%s success to create keyboard main object");

    log("%s try to set keyboard data format");
    m_hr = plat::setDataFormat(m_pKeyboard);
    if (!m_hr)
        return fail("%s failed to set keyboard data format", "Could not set Keyboard dataformat");
    log("%s success to set keyboard data format");

    log("%s try to set keyboard coop level");
    m_hr = plat::bindWindow(m_pKeyboard, m_hWnd);
    if (!m_hr)
        return fail("%s failed to set keyboard coop level", "Could not set Keyboard Coop Level");
    log("%s success to set keyboard coop level");

    log("%s try to create mouse main object");
    m_pMouse = plat::createMouse(m_pDirectInput);
    m_hr = m_pMouse != nullptr;
    if (!m_hr)
        return fail("%s failed to create mouse main object", "Could not create Mouse DInput object");
    log("%s success to create mouse main object");

    log("%s try to set mouse data format");
    m_hr = plat::setDataFormat(m_pMouse);
    if (!m_hr)
        return fail("%s failed to set mouse data format", "Could not set Mouse dataformat");
    log("%s success to set mouse data format");

    log("%s try to set mouse coop level");
    m_hr = plat::bindWindow(m_pMouse, m_hWnd);
    if (!m_hr)
        return fail("%s failed to set mouse coop level", "Could not set Mouse Coop Level");
    log("%s success to set mouse coop level");

    // The outcome of this first read goes only into m_hr; init succeeds even when the read fails.
    m_hr = plat::readMouse(m_pMouse, &m_mouseState) == plat::ReadResult::Ok;
    return true;
}

void CiDirectInput::poll()
{
    if (m_pKeyboard) {
        m_hr = plat::readKeyboard(m_pKeyboard, m_keyState) == plat::ReadResult::Ok;
        if (!m_hr) {
            log("%s keyboard has been lost");
            // A successful rebind sets m_hr back to true, but the keys are not read again until
            // the next poll.
            m_hr = plat::reacquire(m_pKeyboard);
            if (!m_hr) {
                plat::showMessageBox("Keyboard has been lost", kCaption, plat::BoxIcon::Error);
                // This also nulls m_pMouse, so the mouse block below is skipped and later polls do
                // nothing until init runs again.
                release();
            }
        }
    }
    if (m_pMouse) {
        m_hr = plat::readMouse(m_pMouse, &m_mouseState) == plat::ReadResult::Ok;
        if (!m_hr) {
            log("%s mouse has been lost");
            m_hr = plat::reacquire(m_pMouse);
            if (!m_hr) {
                plat::showMessageBox("Mouse has been lost", kCaption, plat::BoxIcon::Error);
                release();
            }
        }
    }
}

int CiDirectInput::isKeyDown(int code)
{
    // The mask keeps the index in 0..255, so code 257 reads entry 1. Only the top bit counts: 0x80
    // gives 1, 0x7F gives 0.
    return static_cast<unsigned char>(m_keyState[code & 0xFF]) >> 7;
}

void CiDirectInput::release()
{
    // Devices go before the input system they were created from; nulling each pointer makes a
    // repeated call do nothing.
    if (m_pKeyboard) {
        log("%s kill keyboard");
        plat::releaseDevice(m_pKeyboard);
        m_pKeyboard = nullptr;
    }
    if (m_pMouse) {
        log("%s kill mouse");
        plat::releaseDevice(m_pMouse);
        m_pMouse = nullptr;
    }
    if (m_pDirectInput) {
        log("%s release direct input main object");
        plat::releaseInputSystem(m_pDirectInput);
        m_pDirectInput = nullptr;
    }
}
