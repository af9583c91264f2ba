// SPDX-License-Identifier: MIT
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
#include "support/TestSupport.h"
#include "../render/GlFeedback.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Creates and destroys effect objects and checks the traces they leave: the exact log lines, the
// display lists that are gone afterwards and the lists that must survive. The fixture asks for a
// GL context before each test, and a failed assertion there keeps the test body from running.
// Tests fill public members directly to put an object into the wanted state, then let its
// destructor run. The log test uses the lifetime() helper for this, while the display list tests
// use short-lived stack objects. The last test checks drawing instead, by reading back the
// projected vertices.
class SlotClasses : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ensureGlContext()); }
};

// Constructs, hands over the log writer, lets the test prepare the object,
// then destroys it.
template <class T>
std::function<void(CiLog*)> lifetime(std::function<void(T&)> prepare = nullptr)
{
    // The lambda keeps its own copy of prepare, because the returned function is called long after
    // lifetime() has returned.
    return [prepare](CiLog* log) {
        T* object = new T;
        // The log writer is attached after the constructor has finished, so the captured lines
        // come from prepare and the destructor. It has to be set before prepare runs, since the
        // quadrics row calls create() there and expects its line.
        object->m_pLog = log;
        // Rows without a preparation step leave prepare empty, and calling an empty std::function
        // would throw.
        if (prepare)
            prepare(*object);
        delete object;
    };
}

} // namespace

TEST_F(SlotClasses, EachDestructorWritesItsDeletingLine)
{
    // Each row lists the complete output in order, because the whole vector is compared: an extra,
    // lost or swapped line fails the row. Most rows expect one line; the open video adds a closing
    // line after the deleting one, and the quadrics row logs its create() first.
    const struct {
        const char* what;
        std::function<void(CiLog*)> run;
        std::vector<std::string> lines;
    } cases[] = {
        {"3d font", lifetime<Ci3dFontGL>([](Ci3dFontGL& f) { std::strcpy(f.m_fontName, "Arial"); }),
         {"3FGL: deleting 'Ci3dFontGL' -> 'Arial'"}},
        {"closed video", lifetime<CiAviGL>(), {"AVGL: deleting 'CiAviGL'"}},
        {"open video",
         lifetime<CiAviGL>([](CiAviGL& a) {
             // The flag and the file name are set by hand, so the closing line can be tested
             // without opening a video. The "closed video" row above skips this step and expects
             // the deleting line alone.
             a.m_open = true;
             std::strcpy(a.m_fileName, "data/intro.avi");
         }),
         {"AVGL: deleting 'CiAviGL'", "AVGL: closing 'data/intro.avi'"}},
        {"bitmap font", lifetime<CiBitmapFontGL>(), {"BMGL: deleting 'CiBitmapFontGL'"}},
        {"bump emboss", lifetime<CiBumpEmbossGL>(), {"BEGL: deleting 'CiBumpEmbossGL'"}},
        {"diffusion", lifetime<CiDiffusionGL>([](CiDiffusionGL& d) { d.m_pBuffer = new unsigned char[64]; }),
         {"DFGL: deleting 'CiDiffusionGL'"}},
        {"dyn light", lifetime<CiDynLightGL>(), {"DYGL: deleting 'CiDynLightGL'"}},
        {"flag", lifetime<CiFlagGL>(), {"FLGL: deleting 'CiFlagGL'"}},
        {"fog", lifetime<CiFogGL>(), {"FGGL: deleting 'CiFogGL'"}},
        {"hide track", lifetime<CiHideTrackGL>([](CiHideTrackGL& h) { h.m_pBuffer = new unsigned char[64]; }),
         {"HTGL: deleting 'CiHideTrackGL'"}},
        {"interference", lifetime<CiInterferenceCircleGL>(), {"ICGL: deleting 'CiInterferenceCircleGL'"}},
        {"kefren bars", lifetime<CiKefrenBarsGL>(), {"KBGL: deleting 'CiKefrenBarsGL'"}},
        {"lens flare", lifetime<CiLensFlareGL>(), {"LFGL: deleting 'CiLensFlareGL'"}},
        {"mirror", lifetime<CiMirrorGL>([](CiMirrorGL& m) { m.m_pBuffer = new unsigned char[64]; }),
         {"MRGL: deleting 'CiMirrorGL'"}},
        {"planes", lifetime<CiPlanesGL>(), {"PLGL: deleting 'CiPlanesGL'"}},
        {"plasma", lifetime<CiPlasmaGL>(), {"PMGL: deleting 'CiPlasmaGL'"}},
        {"quadrics", lifetime<CiQuadraticsGL>([](CiQuadraticsGL& q) { q.create(); }),
         {"QDGL: creating 'CiQuadraticsGL'", "QDGL: deleting 'CiQuadraticsGL'"}},
        {"ripple picture", lifetime<CiRipplePicGL>(), {"RPGL: deleting 'CiRipplePicGL'"}},
        {"scanner lines", lifetime<CiScannerLinesGL>(), {"SLGL: deleting 'CiScannerLinesGL'"}},
        {"shadow", lifetime<CiShadowGL>(), {"SHGL: deleting 'CiShadowGL'"}},
        {"sky box", lifetime<CiSkyBoxGL>(), {"SBGL: deleting 'CiSkyBoxGL'"}},
        {"sky dome", lifetime<CiSkyDomeGL>([](CiSkyDomeGL& s) { s.m_pBuffer = new unsigned char[64]; }),
         {"SDGL: deleting 'CiSkyDomeGL'"}},
        {"split screen", lifetime<CiSplitScreenGL>(), {"SSGL: deleting 'CiSplitScreenGL'"}},
        {"tunnel", lifetime<CiTunnelGL>(), {"TNGL: deleting 'CiTunnelGL'"}},
        {"caustics", lifetime<CiUnderwaterCausticsGL>(), {"UCGL: deleting 'CiUnderwaterCausticsGL'"}},
        {"up scroller", lifetime<CiUpScrollerGL>(), {"USGL: deleting 'CiUpScrollerGL'"}},
        {"wheel", lifetime<CiWheelGL>(), {"WHGL: deleting 'CiWheelGL'"}},
    };
    for (const auto& c : cases) {
        // A fresh capture for each row keeps the lines of one class out of the next comparison.
        LogCapture capture;
        // run builds a new object on each call, so the second call below repeats the full life
        // cycle, preparation included, and not a second delete of the same object.
        c.run(&capture.log);
        EXPECT_EQ(capture.lines(), c.lines) << c.what;
        // Without a log writer the same tear-down runs silently.
        c.run(nullptr);
    }
}

TEST_F(SlotClasses, DestructorsDeleteTheirDisplayLists)
{
    // Each destroy function builds a local object, hands it the list name and returns; the
    // destructor runs at the closing brace of the lambda.
    const struct {
        const char* what;
        GLsizei count;  // lists the object owns
        std::function<void(GLuint)> destroy;
    } cases[] = {
        {"3d font", 256, [](GLuint base) { Ci3dFontGL f; f.m_listBase = base; }},
        {"bitmap font", 96, [](GLuint base) { CiBitmapFontGL f; f.m_listBase = base; }},
        {"diffusion", 1, [](GLuint list) { CiDiffusionGL d; d.m_displayList = list; }},
        {"sky dome", 1, [](GLuint list) { CiSkyDomeGL s; s.m_displayList = list; }},
    };
    for (const auto& c : cases) {
        // One list more than the object owns is reserved, directly behind its block. For the 3d
        // font that is 257 names: base to base + 255 belong to the font, and base + 256 is the
        // guard that must survive.
        const GLuint base = glGenLists(c.count + 1);
        // The loop includes i == c.count, so the guard gets a compiled list like the others.
        for (GLsizei i = 0; i <= c.count; ++i) {
            glNewList(base + i, GL_COMPILE);
            glEndList();
        }
        c.destroy(base);
        // Checking the first and the last list of the block catches a range that is too short, and
        // the guard below catches one that is too long. With a count of 1 both checks look at the
        // same list.
        EXPECT_FALSE(glIsList(base)) << c.what;
        EXPECT_FALSE(glIsList(base + c.count - 1)) << c.what;
        EXPECT_TRUE(glIsList(base + c.count)) << c.what << ": the list after the block belongs to others";
        // The guard is still alive here and has to be removed by the test, or each row would leave
        // a list behind in the context.
        glDeleteLists(base + c.count, 1);
    }
}

TEST_F(SlotClasses, FontsWithoutListsLeaveOtherListsAlone)
{
    // A list inside the range that a base of 0 would cover.
    const GLuint other = 50;
    // The name 50 is picked by hand instead of coming from glGenLists, so it must be free first;
    // glNewList would otherwise replace a list that is already there.
    ASSERT_FALSE(glIsList(other));
    glNewList(other, GL_COMPILE);
    glEndList();
    ASSERT_TRUE(glIsList(other));
    {
        // None of the three objects is given a list. With a base of 0, deleting 256 or 96 lists
        // would reach name 50, so the fonts must skip the deletion. The inner scope makes the
        // destructors run before the check.
        Ci3dFontGL font3d;
        CiBitmapFontGL bitmapFont;
        CiSkyDomeGL skyDome;
    }
    EXPECT_TRUE(glIsList(other));
    glDeleteLists(other, 1);
}

TEST_F(SlotClasses, QuadricsDrawASphereOnlyOnceCreated)
{
    CiQuadraticsGL quadrics;
    // Before create() the call has to be harmless and emit no primitives.
    EXPECT_TRUE(captureFeedback([&] { quadrics.drawSphere(1.0f, 8, 6); }).empty());
    quadrics.create();
    ASSERT_NE(quadrics.m_pQuadric, nullptr);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Four units span the 400 pixel viewport, which gives 100 pixels per unit with the centre at
    // 200. The depth range of -2 to 2 also holds the whole sphere, so nothing is clipped.
    glOrtho(-2, 2, -2, 2, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Culled polygons never reach the feedback buffer, so culling is switched off to receive both
    // the front and the back of the sphere.
    glDisable(GL_CULL_FACE);
    glViewport(0, 0, 400, 400);
    const auto prims = captureFeedback([&] { quadrics.drawSphere(1.5f, 8, 6); });
    ASSERT_FALSE(prims.empty());
    // Every vertex lies on the sphere of radius 1.5: in this view 150 pixels
    // from the centre in x and y (z is squeezed into the depth range).
    float maxX = 0;
    // The largest horizontal distance from the centre is the projected radius: 1.5 units times 100
    // pixels is 150. The absolute value lets vertices on either side count.
    for (const FbPrimitive& p : prims)
        for (const FbVertex& v : p.vertices)
            maxX = std::max(maxX, std::fabs(v.x - 200.0f));
    EXPECT_NEAR(maxX, 150.0f, 1.0f);
}
