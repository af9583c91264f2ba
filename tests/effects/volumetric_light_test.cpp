// SPDX-License-Identifier: MIT
#include "effects/CiVolumetricLightGL.h"
#include "render/CiHelpGL.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Checks the light's brightness cycle: create() fills a lookup table, and update() moves a phase
// through it and copies the entry found there into the intensity. The phase grows by a quarter of
// the frame time and goes back to 0 when it leaves the 1024-entry period. The tests call create()
// before they read the table or update, and they set the frame time through the shared help
// object.
TEST(VolumetricLight, TableIsOnePeriodOfSinOfSin)
{
    CiVolumetricLightGL light;
    light.create();
    struct Case {
        int index;
        float value;
    };
    // Entry i is sin(sin(2 * pi * i / 1024)) + 1. The quarter points give the middle, the peak and
    // the trough, and entry 128 checks the curve between them: about 1.650, where a plain sine
    // would give 1.707.
    const Case cases[] = {
        {0, 1.0f},
        {256, static_cast<float>(std::sin(1.0) + 1.0)},   // about 1.841
        {512, 1.0f},
        {768, static_cast<float>(1.0 - std::sin(1.0))},   // about 0.159
        {128, static_cast<float>(std::sin(std::sin(M_PI / 4)) + 1.0)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(light.m_intensityTable[c.index], c.value, 1e-6f) << c.index;
    for (float v : light.m_intensityTable) {
        EXPECT_GE(v, light.m_intensityTable[768]);
        EXPECT_LE(v, light.m_intensityTable[256]);
    }
}

TEST(VolumetricLight, UpdateAdvancesWrapsAndHolds)
{
    // The helper is declared before the light, so it is destroyed after it and m_pHelp stays valid
    // for the light's whole life.
    CiHelpGL help;
    CiVolumetricLightGL light;
    light.m_pHelp = &help;
    light.create();

    struct Step {
        float delta;
        bool active;
        float phase;
        int entry;  // -1: intensity unchanged
    };
    // The rows build on each other, as the phase carries over: 100 / 4 = 25, then 25 + 0.5 = 25.5,
    // then 25.5 + 750 = 775.5. In the 4096 row the phase lands exactly on 1024, which must already
    // wrap, since the last entry is 1023.
    const Step steps[] = {
        {100.0f, true, 25.0f, 25},
        {2.0f, true, 25.5f, 25},     // truncated toward zero
        {3000.0f, true, 775.5f, 775},
        {1000.0f, true, 0.0f, 0},    // 1025.5 wraps to 0, not to the remainder
        {4096.0f, true, 0.0f, 0},    // a whole period in one frame: intensity 1.0
        {400.0f, false, 0.0f, -1},   // inactive: nothing moves
    };
    float previous = light.m_intensity;
    for (const Step& s : steps) {
        help.m_frameDelta = s.delta;
        light.m_active = s.active;
        light.update();
        EXPECT_FLOAT_EQ(light.m_phase, s.phase) << s.delta;
        if (s.entry >= 0)
            EXPECT_EQ(light.m_intensity, light.m_intensityTable[s.entry]) << s.delta;
        else
            EXPECT_EQ(light.m_intensity, previous);
        previous = light.m_intensity;
    }
    EXPECT_FLOAT_EQ(light.m_intensity, 1.0f);
}

TEST(VolumetricLight, NegativeFrameTimeRestartsThePeriod)
{
    CiHelpGL help;
    CiVolumetricLightGL light;
    light.m_pHelp = &help;
    light.create();
    // The phase would become 0 - 2.5 = -2.5, which cannot be used as an index, so it is expected
    // to return to 0.
    help.m_frameDelta = -10.0f;
    light.update();
    EXPECT_EQ(light.m_phase, 0.0f);
    EXPECT_EQ(light.m_intensity, light.m_intensityTable[0]);
}

TEST(VolumetricLight, LogLines)
{
    LogCapture capture;
    {
        // The inner scope destroys the light before the lines are compared, so the deleting line
        // is already in the capture.
        CiVolumetricLightGL light;
        light.m_pLog = &capture.log;
        light.create();
    }
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"VLGL: creating 'CiVolumetricLightGL'",
                                                         "VLGL: deleting 'CiVolumetricLightGL'"}));
}
