// SPDX-License-Identifier: MIT
#include "effects/Ci2dOverlayGL.h"
#include "effects/CiBezierPatchGL.h"
#include "effects/CiBezierSplineGL.h"
#include "effects/CiBlurGL.h"
#include "effects/CiCameraGL.h"
#include "effects/CiCelShaderGL.h"
#include "effects/CiDesignLinesGL.h"
#include "effects/CiFaderGL.h"
#include "effects/CiFrustumGL.h"
#include "effects/CiInterlaceLines.h"
#include "effects/CiParticleSystemGL.h"
#include "effects/CiTvSnowGL.h"
#include "effects/CiVolumetricLightGL.h"
#include "effects/unused/Ci3dFontGL.h"
#include "effects/unused/CiAviGL.h"
#include "effects/unused/CiBitmapFontGL.h"
#include "effects/unused/CiBumpEmbossGL.h"
#include "effects/unused/CiDiffusionGL.h"
#include "effects/unused/CiDynLightGL.h"
#include "effects/unused/CiFlagGL.h"
#include "effects/unused/CiFogGL.h"
#include "effects/unused/CiHideTrackGL.h"
#include "effects/unused/CiInterferenceCircleGL.h"
#include "effects/unused/CiKefrenBarsGL.h"
#include "effects/unused/CiLensFlareGL.h"
#include "effects/unused/CiMirrorGL.h"
#include "effects/unused/CiPlanesGL.h"
#include "effects/unused/CiPlasmaGL.h"
#include "effects/unused/CiQuadraticsGL.h"
#include "effects/unused/CiRipplePicGL.h"
#include "effects/unused/CiScannerLinesGL.h"
#include "effects/unused/CiShadowGL.h"
#include "effects/unused/CiSkyBoxGL.h"
#include "effects/unused/CiSkyDomeGL.h"
#include "effects/unused/CiSplitScreenGL.h"
#include "effects/unused/CiTunnelGL.h"
#include "effects/unused/CiUnderwaterCausticsGL.h"
#include "effects/unused/CiUpScrollerGL.h"
#include "effects/unused/CiWheelGL.h"
#include "render/CiHelpGL.h"
#include "render/CiRendererGL.h"
#include "render/CiTexManagerGL.h"
#include "services/CiRandom.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// The class names of the "deleting '<class>'" lines, in log order, without the renderer's own.
std::vector<std::string> deletedClasses(const std::vector<std::string>& lines)
{
    std::vector<std::string> names;
    // The marker ends in the opening quote, so the class name starts right after it. The closing
    // "deleted '...'" lines do not contain the marker, which keeps an object that logs both lines
    // from being listed twice.
    const std::string marker = "deleting '";
    for (const std::string& line : lines) {
        const size_t at = line.find(marker);
        // rfind with position 0 can match only at the very start, so this is a prefix test that
        // leaves out the renderer's own lines.
        if (at == std::string::npos || line.rfind("RDGL:", 0) == 0)
            continue;
        const size_t start = at + marker.size();
        // The name runs to the next quote: a line holding deleting 'CiBlurGL' yields the 8
        // characters between the quotes.
        names.push_back(line.substr(start, line.find('\'', start) - start));
    }
    return names;
}

// These are the fourteen classes that init() creates. Both the creation log and the deletion log
// are checked against this one list, so an effect added to init() needs its name here, at its
// slot's place.
const std::vector<std::string> kCreatedInSlotOrder = {
    "CiHelpGL",         "CiFrustumGL",      "CiCelShaderGL",       "CiCameraGL",
    "CiParticleSystemGL", "CiTvSnowGL",     "CiFaderGL",           "CiBlurGL",
    "CiDesignLinesGL",  "CiBezierSplineGL", "CiBezierPatchGL",     "CiVolumetricLightGL",
    "Ci2dOverlayGL",    "CiInterlaceLines",
};

} // namespace

// logExtensions() is called without init(), so the strings come from the test and not from the
// driver. A name counts only once a blank ends it, so "GL_A GL_B" gives 1 and the unfinished GL_B
// is dropped.
TEST(RendererExtensions, OnlyNamesFollowedByABlankAreCounted)
{
    struct Case {
        const char* text;
        // The last entry is the summary line, so the expected return value is the number of lines
        // minus one.
        std::vector<std::string> lines;
    };
    const std::string longName(300, 'E');
    // The cases keep only a pointer to this text, so it has to be a named string that lives as
    // long as they do.
    const std::string longText = longName + " GL_B ";
    // Two blanks in a row end an empty name that takes a number of its own, which is why "GL_A
    // GL_B " counts 3. For the 300-letter name, the 45 letters past the buffer vanish without
    // becoming a second name, so GL_B is still number 02.
    const Case cases[] = {
        {"GL_A GL_B ", {"RDGL: 01. GL_A", "RDGL: 02. GL_B", "RDGL: found 2 extensions"}},
        {"GL_A GL_B", {"RDGL: 01. GL_A", "RDGL: found 1 extensions"}},
        {"", {"RDGL: found 0 extensions"}},
        {"GL_ONLY", {"RDGL: found 0 extensions"}},
        {"GL_A  GL_B ", {"RDGL: 01. GL_A", "RDGL: 02. ", "RDGL: 03. GL_B", "RDGL: found 3 extensions"}},
        // A name longer than the 255-character buffer is cut.
        {longText.c_str(), {"RDGL: 01. " + longName.substr(0, 255), "RDGL: 02. GL_B", "RDGL: found 2 extensions"}},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        CiRendererGL renderer;
        renderer.m_pLog = &capture.log;
        const int count = renderer.logExtensions(c.text);
        EXPECT_EQ(count, static_cast<int>(c.lines.size()) - 1) << c.text;
        EXPECT_EQ(capture.lines(), c.lines) << c.text;
        // The destructor logs two lines of its own when it has a log. Detaching it here keeps them
        // out of the capture.
        renderer.m_pLog = nullptr;
    }
}

TEST(RendererExtensions, TenAndMoreUseTheirDigits)
{
    std::string text;
    // One hundred names take the numbering through one, two and three digits. The leading zero
    // pads to two places only, giving 01, 10 and 100.
    for (int i = 0; i < 100; ++i)
        text += "G ";
    LogCapture capture;
    CiRendererGL renderer;
    renderer.m_pLog = &capture.log;
    EXPECT_EQ(renderer.logExtensions(text.c_str()), 100);
    const auto lines = capture.lines();
    // One hundred names plus the summary line. The assert stops the test before the indexing below
    // could run past the end.
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_EQ(lines[0], "RDGL: 01. G");
    EXPECT_EQ(lines[9], "RDGL: 10. G");
    EXPECT_EQ(lines[99], "RDGL: 100. G");
    renderer.m_pLog = nullptr;
}

TEST(RendererDefaults, SwingPhasesStartThirtyApartAndNoSlotIsFilled)
{
    LogCapture capture;
    {
        // The inner scope ends the renderer's life before the log is read, so the two destructor
        // lines are in the capture by then.
        CiRendererGL renderer;
        renderer.m_pLog = &capture.log;
        EXPECT_EQ(renderer.m_mode, 0);
        EXPECT_EQ(renderer.m_spinAngle, 0.0f);
        EXPECT_EQ(renderer.m_width, 640);
        EXPECT_EQ(renderer.m_height, 480);
        for (int k = 0; k < CiRendererGL::SWING_COUNT; ++k) {
            // The phases are 0, 30, 60 and so on in whole steps, so slot 3 starts at 90.
            EXPECT_EQ(renderer.m_swingPhase[k], 30 * k);
            EXPECT_EQ(renderer.m_swingSpeed[k], 0.15f);
        }
    }
    // Nothing was created, so nothing but the renderer's own lines is logged.
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"RDGL: +++ deleting 'CiRendererGL'",
                                                         "RDGL: --- deleted 'CiRendererGL'"}));
}

// The fixture supplies a GL context and a texture manager for the renderers that the tests build.
// A renderer gets only a plain pointer to the manager, so it must be gone before the fixture is;
// the tests ensure this by holding it in a local variable.
class RendererGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        // init() queries GL strings and so needs a current context. A fatal failure in SetUp makes
        // the test framework skip the test body.
        ASSERT_TRUE(ensureGlContext());
        texManager.reset(new CiTexManagerGL());
    }

    std::unique_ptr<CiRendererGL> makeRenderer(CiLog* pLog)
    {
        // The members are set before init() because init() passes the manager and the screen size
        // on to the effects it creates. A value set afterwards would not take part in that
        // hand-over.
        std::unique_ptr<CiRendererGL> renderer(new CiRendererGL());
        renderer->m_pLog = pLog;
        renderer->m_pTexManager = texManager.get();
        // The size differs from the 640 x 480 default on purpose: an effect that shows 800 or 600
        // must have got it from this renderer.
        renderer->m_width = 800;
        renderer->m_height = 600;
        renderer->init();
        return renderer;
    }

    TempDir dir;  // no data folder: every picture load fails quietly into the log
    std::unique_ptr<CiTexManagerGL> texManager;
};

TEST_F(RendererGl, InitReportsTheImplementationAndExtensions)
{
    LogCapture capture;
    auto renderer = makeRenderer(&capture.log);
    const auto lines = capture.lines();

    // The expected strings come from the same context that init() queried, so the test holds on
    // any driver that provides them.
    const std::string renderer_ = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // The checks below index fixed positions, so a log that is too short has to end the test here.
    ASSERT_GT(lines.size(), 8u);
    EXPECT_EQ(lines[0], "RDGL: +++ creating 'CiRendererGL'");
    EXPECT_EQ(lines[1], "RDGL: detecting renderer...");
    EXPECT_EQ(lines[2], "RDGL: renderer '" + renderer_ + "'");
    EXPECT_EQ(lines[3], "RDGL: vendor   '" + vendor + "'");
    EXPECT_EQ(lines[4], "RDGL: version  '" + version + "'");
    EXPECT_EQ(lines[5], "RDGL: detecting extensions...");
    EXPECT_STREQ(renderer->m_extensions, extensions.c_str());
    EXPECT_EQ(std::string(renderer->m_glRenderer), renderer_);

    // Every name that a blank ends, numbered from 01.
    std::vector<std::string> names;
    // This repeats the counting rule of logExtensions() independently: text after the last blank
    // is not a name. Starting again at blank + 1 means that two blanks in a row give an empty name
    // here too.
    for (size_t start = 0, blank; (blank = extensions.find(' ', start)) != std::string::npos; start = blank + 1)
        names.push_back(extensions.substr(start, blank - start));
    ASSERT_GT(names.size(), 2u);
    // Six lines come before the names and four after them are read by index. With 3 names the last
    // index read is 12, so at least 13 lines are needed.
    ASSERT_GT(lines.size(), 6 + names.size() + 3);
    EXPECT_EQ(lines[6], "RDGL: 01. " + names[0]);
    EXPECT_EQ(lines[6 + names.size() - 1], "RDGL: " + std::to_string(names.size()) + ". " + names.back());
    size_t at = 6 + names.size();
    EXPECT_EQ(lines[at++], "RDGL: found " + std::to_string(names.size()) + " extensions");

    EXPECT_EQ(lines[at++], "RDGL: try to init GL_ARB_multitexture");
    ASSERT_NE(renderer->m_pActiveTextureARB, nullptr);
    ASSERT_NE(renderer->m_pMultiTexCoord2fARB, nullptr);
    GLint units = 0;
    // The number of texture units depends on the driver, so it is queried and not written into the
    // test.
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    EXPECT_EQ(renderer->m_textureUnits, units);
    EXPECT_EQ(lines[at++], "RDGL: success to init GL_ARB_multitexture");
    EXPECT_EQ(lines[at++], "RDGL: texture units = " + std::to_string(units));
    EXPECT_EQ(lines.back(), "RDGL: --- created 'CiRendererGL'");

    // The effects are created in their fixed order, each logging its class.
    size_t previous = at;
    for (const std::string& name : kCreatedInSlotOrder) {
        // Looking only from the previous match onwards is what checks the order. If a class is
        // absent, the position stays at the end of the log and the names after it fail as well, so
        // the first failure is the one to read.
        size_t found = previous;
        while (found < lines.size() && lines[found].find("'" + name + "'") == std::string::npos)
            ++found;
        EXPECT_LT(found, lines.size()) << name << " logged nothing after the one before it";
        previous = found;
    }
}

TEST_F(RendererGl, InitHandsEveryEffectItsReferences)
{
    // A null log is passed here, so init() also has to get through without one.
    auto r = makeRenderer(nullptr);
    ASSERT_NE(r->m_pHelp, nullptr);
    EXPECT_EQ(r->m_pHelp->m_pTexManager, texManager.get());
    EXPECT_EQ(r->m_pHelp->m_width, 800);
    EXPECT_EQ(r->m_pHelp->m_height, 600);
    EXPECT_EQ(r->m_pCelShader->m_pFrustum, r->m_pFrustum);
    EXPECT_EQ(r->m_pCelShader->m_pTexManager, texManager.get());
    // There is no data folder, so no picture can have filled this slot. A texture name here means
    // that the ramp was made without one.
    EXPECT_NE(texManager->m_textures[CiCelShaderGL::RAMP_SLOT], 0u);
    EXPECT_EQ(r->m_pCamera->m_width, 800);
    EXPECT_EQ(r->m_pCamera->m_up.y, 1.0f);  // reset ran after create
    EXPECT_EQ(r->m_pParticles->m_pTexManager, texManager.get());
    EXPECT_EQ(r->m_pTvSnow->m_pHelp, r->m_pHelp);
    EXPECT_EQ(r->m_pFader->m_pHelp, r->m_pHelp);
    EXPECT_EQ(r->m_pBlur->m_pHelp, r->m_pHelp);
    EXPECT_EQ(r->m_pDesignLines->m_pHelp, r->m_pHelp);
    EXPECT_NE(r->m_pBezierSpline->m_pCubic, nullptr);
    EXPECT_NE(r->m_pBezierPatch->m_displayList, 0u);
    EXPECT_EQ(r->m_pVolumetricLight->m_pHelp, r->m_pHelp);
    EXPECT_EQ(r->m_pVolumetricLight->m_pQuadrics, nullptr);
    EXPECT_EQ(r->m_p2dOverlay->m_pBezierPatch, r->m_pBezierPatch);
    EXPECT_EQ(r->m_pInterlaceLines->m_height, 600);
    // These two slots stay empty after init(), in keeping with kCreatedInSlotOrder, which names
    // neither class.
    EXPECT_EQ(r->m_pQuadratics, nullptr);
    EXPECT_EQ(r->m_pSkyDome, nullptr);
}

TEST_F(RendererGl, ParticlePoolIsTheSameInEveryRun)
{
    // Both "runs" start from the generator's initial state; the TV snow's
    // time seed comes after the pool, so it cannot change it.
    g_randomState = 1;
    auto first = makeRenderer(nullptr);
    // Seeding in between disturbs the generator, so the second pool can match the first only if
    // the reset of g_randomState below is enough to restart the sequence.
    ciSeedRandom(12345);
    g_randomState = 1;
    auto second = makeRenderer(nullptr);
    // The pools are compared byte by byte, so even a difference in the last bit of one value
    // fails.
    EXPECT_EQ(std::memcmp(first->m_pParticles->m_particles, second->m_pParticles->m_particles,
                          sizeof(first->m_pParticles->m_particles)),
              0);
    // A pool created on its own from the same state must match as well. It would not if an effect
    // that init() creates before the particles drew a random number first.
    CiParticleSystemGL alone;
    g_randomState = 1;
    alone.create();
    EXPECT_EQ(std::memcmp(alone.m_particles, first->m_pParticles->m_particles, sizeof(alone.m_particles)), 0);
}

TEST_F(RendererGl, DestructorDeletesTheCreatedEffectsInSlotOrder)
{
    LogCapture capture;
    auto renderer = makeRenderer(&capture.log);
    // This drops the creation lines, so the first line left is the first one the destructor
    // writes.
    capture.clear();
    renderer.reset();
    const auto lines = capture.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "RDGL: +++ deleting 'CiRendererGL'");
    EXPECT_EQ(lines.back(), "RDGL: --- deleted 'CiRendererGL'");
    // Deletion runs in the same order as creation, not in reverse.
    EXPECT_EQ(deletedClasses(lines), kCreatedInSlotOrder);
}

TEST_F(RendererGl, DestructorEmptiesAllFortySlotsInSlotOrder)
{
    LogCapture capture;
    {
        CiRendererGL r;
        r.m_pLog = &capture.log;
        // Every slot filled, as if each effect had been made.
        auto fill = [&](auto*& slot) {
            // The slot is taken by reference, so the new object lands in the renderer's own
            // member, and the class is deduced from the pointer's type. The renderer then owns the
            // object and its destructor deletes it.
            slot = new std::remove_reference_t<decltype(*slot)>();
            // The deletion lines are written through the effect's own log pointer. An effect
            // without one would be missing from the list below.
            slot->m_pLog = &capture.log;
        };
        fill(r.m_pHelp); fill(r.m_pQuadratics); fill(r.m_pFrustum); fill(r.m_pCelShader);
        fill(r.m_pMirror); fill(r.m_pShadow); fill(r.m_pCamera); fill(r.m_pParticles);
        fill(r.m_pLensFlare); fill(r.m_pAvi); fill(r.m_p3dFont); fill(r.m_pFog);
        fill(r.m_pDynLight); fill(r.m_pTvSnow); fill(r.m_pWheel); fill(r.m_pFader);
        fill(r.m_pBlur); fill(r.m_pDesignLines); fill(r.m_pScannerLines); fill(r.m_pSkyBox);
        fill(r.m_pSkyDome); fill(r.m_pBezierSpline); fill(r.m_pBezierPatch); fill(r.m_pKefrenBars);
        fill(r.m_pInterferenceCircle); fill(r.m_pUnderwaterCaustics); fill(r.m_pVolumetricLight);
        fill(r.m_pHideTrack); fill(r.m_pSplitScreen); fill(r.m_pBumpEmboss); fill(r.m_pUpScroller);
        fill(r.m_pDiffusion); fill(r.m_p2dOverlay); fill(r.m_pPlanes); fill(r.m_pTunnel);
        fill(r.m_pFlag); fill(r.m_pBitmapFont); fill(r.m_pPlasma); fill(r.m_pRipplePic);
        fill(r.m_pInterlaceLines);
    }
    // These forty classes are the fourteen that init() creates and twenty-six that it leaves out,
    // so the destructor's order is checked for slots that stay empty in normal use.
    EXPECT_EQ(deletedClasses(capture.lines()),
              (std::vector<std::string>{
                  "CiHelpGL", "CiQuadraticsGL", "CiFrustumGL", "CiCelShaderGL", "CiMirrorGL",
                  "CiShadowGL", "CiCameraGL", "CiParticleSystemGL", "CiLensFlareGL", "CiAviGL",
                  "Ci3dFontGL", "CiFogGL", "CiDynLightGL", "CiTvSnowGL", "CiWheelGL", "CiFaderGL",
                  "CiBlurGL", "CiDesignLinesGL", "CiScannerLinesGL", "CiSkyBoxGL", "CiSkyDomeGL",
                  "CiBezierSplineGL", "CiBezierPatchGL", "CiKefrenBarsGL", "CiInterferenceCircleGL",
                  "CiUnderwaterCausticsGL", "CiVolumetricLightGL", "CiHideTrackGL", "CiSplitScreenGL",
                  "CiBumpEmbossGL", "CiUpScrollerGL", "CiDiffusionGL", "Ci2dOverlayGL", "CiPlanesGL",
                  "CiTunnelGL", "CiFlagGL", "CiBitmapFontGL", "CiPlasmaGL", "CiRipplePicGL",
                  "CiInterlaceLines",
              }));
}
