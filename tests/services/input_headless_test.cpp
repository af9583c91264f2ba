// SPDX-License-Identifier: MIT
// Input in a process without a video subsystem: there is no keyboard, so
// opening stops at the keyboard with its message, the mouse is never opened,
// and every key reads as up.
#include "services/CiDirectInput.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(InputHeadless, NoKeyboardStopsBeforeTheMouse)
{
    LogCapture capture;
    {
        CiDirectInput input;
        input.m_pLog = &capture.log;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(input.init());
        std::string box = testing::internal::GetCapturedStderr();
        EXPECT_NE(box.find("DirectInput Error: Could not create Keyboard DInput object"), std::string::npos) << box;
        input.poll();
        for (int code = 0; code < 256; ++code)
            ASSERT_EQ(input.isKeyDown(code), 0);
    }
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                   "DXIN: try to create direct input main object",
                                   "DXIN: success to create direct input main object",
                                   "DXIN: try to create keyboard main object",
                                   "DXIN: failed to create keyboard main object",
                                   "DXIN: release direct input main object",
                               }));
}
