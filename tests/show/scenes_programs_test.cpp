// SPDX-License-Identifier: MIT
// Scene programs, rendered offscreen at chosen music times: the background
// colour where nothing is drawn, the letterbox bars, the credits portrait by
// cut cycle, the covering overlay of the closing scene, the fade out of black
// after a switch, flicker layers at opacity 0; the warm-up of every scene,
// which leaves the show and the next picture as they were; and the
// music-time pacing of the flicker and jitter values.
#include "show/DemoScenes.h"
#include "show/DemoTimeline.h"
#include "effects/CiCameraGL.h"
#include "effects/CiCelShaderGL.h"
#include "effects/CiDesignLinesGL.h"
#include "effects/CiFaderGL.h"
#include "render/CiHelpGL.h"
#include "render/CiRendererGL.h"
#include "render/CiTexManagerGL.h"
#include "render/CiTextureFontGL.h"
#include "scene/CiScene.h"
#include "services/CiRandom.h"
#include "support/TestSupport.h"
#include "../render/GlFeedback.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <vector>

namespace {

const int W = 640;
const int H = 480;

void expectColour(const PixelRgb& got, const PixelRgb& want, const char* what)
{
    EXPECT_NEAR(got.r, want.r, 2) << what;
    EXPECT_NEAR(got.g, want.g, 2) << what;
    EXPECT_NEAR(got.b, want.b, 2) << what;
}

// The whole show's objects on a hidden context: empty scenes (so only the
// programs' own passes draw) and solid-colour pictures in the slots the
// programs use.
class ScenePrograms : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ensureGlContext(W, H));
        texManager.m_screenWidth = W;
        texManager.m_screenHeight = H;
        texManager.init();
        font.m_pTexManager = &texManager;
        font.m_width = W;
        font.m_height = H;
        font.init();
        renderer.m_pTexManager = &texManager;
        renderer.m_width = W;
        renderer.m_height = H;
        renderer.init();
        for (int s = 0; s < TIMELINE_SCENE_COUNT; ++s) {
            scenes[s] = new CiScene();
            scenes[s]->m_pTexManager = &texManager;
            scenes[s]->init();
            scenes[s]->setIndex(s);
        }
        // Bands without opacity: the design lines draw nothing over the
        // background, while the programs still set their colours.
        for (int i = 0; i < CiDesignLinesGL::LINE_COUNT; ++i)
            renderer.m_pDesignLines->m_lineColour[i][3] = 0.0f;

        clearTimelineFlags();
        g_currentScene = 0;
        g_cutCycle = 0;
        g_flash = 0.0f;
    }
    void TearDown() override
    {
        for (CiScene*& scene : scenes) {
            delete scene;
            scene = nullptr;
        }
        for (GLuint name : made) glDeleteTextures(1, &name);
    }

    void solidPicture(int slot, unsigned char r, unsigned char g, unsigned char b)
    {
        unsigned char texels[4 * 4 * 3];
        for (int i = 0; i < 16; ++i) {
            texels[i * 3] = r;
            texels[i * 3 + 1] = g;
            texels[i * 3 + 2] = b;
        }
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
        texManager.m_textures[slot] = name;
        made.push_back(name);
    }

    // One frame as the show renders it: the frame time handed out, the
    // timeline step at the music time, the current scene's program.
    void frame(int timeMs, float deltaMs)
    {
        renderer.m_time = static_cast<float>(timeMs);
        renderer.m_frameDelta = deltaMs;
        renderer.m_pCamera->m_frameDelta = deltaMs;
        renderer.m_pHelp->m_frameDelta = deltaMs;
        timelineStep(timeMs, scenes, renderer.m_pFader);
        renderSceneProgram(g_currentScene, scenes, &renderer, &font);
        glFinish();
    }

    TempDir dir;
    CiTexManagerGL texManager;
    CiTextureFontGL font;
    CiRendererGL renderer;
    CiScene* scenes[TIMELINE_SCENE_COUNT] = {};
    std::vector<GLuint> made;
};

TEST_F(ScenePrograms, BackgroundsAndLetterbox)
{
    struct Case {
        int scene;
        PixelRgb centre;
        bool letterbox;
    };
    const Case cases[] = {
        {0, {128, 128, 255}, false},  // the frame's first clear stands
        {3, {255, 255, 255}, false},
        {9, {77, 77, 102}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        g_currentScene = c.scene;
        renderer.m_pFader->m_fadeFromActive = false;
        frame(1000, 16.0f);
        expectColour(readPixel(W / 2, H / 2), c.centre, "centre");
        PixelRgb top = readPixel(W / 2, H - 2);
        PixelRgb bottom = readPixel(W / 2, 1);
        if (c.letterbox) {
            expectColour(top, {0, 0, 0}, "upper bar");
            expectColour(bottom, {0, 0, 0}, "lower bar");
        } else {
            expectColour(top, c.centre, "top row");
            expectColour(bottom, c.centre, "bottom row");
        }
    }
}

TEST_F(ScenePrograms, CreditsShowThePortraitOfTheCutCycle)
{
    // Portraits 5, 6, 7 in red, green, blue; their masks black, so each
    // replaces the whole frame.
    solidPicture(8197, 255, 0, 0);
    solidPicture(8198, 0, 255, 0);
    solidPicture(8199, 0, 0, 255);
    for (int slot = 8453; slot <= 8455; ++slot) solidPicture(slot, 0, 0, 0);
    const PixelRgb portraits[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

    g_currentScene = 12;
    renderer.m_pFader->m_fadeFromActive = false;
    for (int cycle = 0; cycle < 3; ++cycle) {
        g_cutCycle = cycle;
        frame(152000, 16.0f);
        expectColour(readPixel(W / 2, H / 2), portraits[cycle], "portrait");
        expectColour(readPixel(5, 5), portraits[cycle], "corner");
    }
    // The red of the credits' design lines, opacities left alone.
    EXPECT_FLOAT_EQ(renderer.m_pDesignLines->m_lineColour[0][0], 0.9f);
    EXPECT_FLOAT_EQ(renderer.m_pDesignLines->m_lineColour[63][2], 0.1f);
    EXPECT_FLOAT_EQ(renderer.m_pDesignLines->m_lineColour[5][3], 0.0f);

    // A cut during the credits moves on to the next portrait.
    g_cutCycle = 0;
    frame(152681, 16.0f);  // cut 126
    EXPECT_EQ(g_currentScene, 12);
    EXPECT_EQ(g_cutCycle, 1);
    expectColour(readPixel(W / 2, H / 2), portraits[1], "after cut");
}

TEST_F(ScenePrograms, VigilPictureFrom90408Ms)
{
    solidPicture(8194, 200, 40, 40);  // picture 2
    solidPicture(8450, 0, 0, 0);      // its mask: the picture replaces the frame
    g_currentScene = 9;
    g_eventFired[267] = 1;  // the switch into scene 9 has happened already
    renderer.m_pFader->m_fadeFromActive = false;
    struct Case {
        int timeMs;
        PixelRgb centre;
    };
    const Case cases[] = {{90407, {77, 77, 102}}, {90408, {200, 40, 40}}};
    for (const Case& c : cases) {
        g_flash = 0.2f;
        frame(c.timeMs, 16.0f);
        expectColour(readPixel(W / 2, H / 2), c.centre, "centre");
    }
}

TEST_F(ScenePrograms, ClosingSceneCoversItsSceneWithThePicture)
{
    solidPicture(PICTURE_VIGILY, 40, 200, 90);
    g_currentScene = 14;
    renderer.m_pFader->m_fadeFromActive = false;
    frame(215000, 16.0f);
    expectColour(readPixel(W / 2, H / 2), {40, 200, 90}, "picture");
}

TEST_F(ScenePrograms, SwitchOpensOutOfBlackIn200Ms)
{
    // The opening switch at t = 50: scene 3 on white under an opaque layer
    // that loses 0.005 per ms, drawn with the opacity before each step.
    frame(50, 0.0f);
    EXPECT_EQ(g_currentScene, 3);
    expectColour(readPixel(W / 2, H / 2), {0, 0, 0}, "switch frame");
    frame(150, 100.0f);  // draws 1.0, then 0.5 remains
    expectColour(readPixel(W / 2, H / 2), {0, 0, 0}, "still opaque");
    frame(150, 0.0f);
    expectColour(readPixel(W / 2, H / 2), {128, 128, 128}, "half way");
    frame(250, 100.0f);  // draws 0.5, then runs out
    frame(260, 10.0f);
    expectColour(readPixel(W / 2, H / 2), {255, 255, 255}, "faded in");
    EXPECT_FALSE(renderer.m_pFader->m_fadeFromActive);
}

// The flicker layers at opacity 0 (their values until the first re-draw) add
// exactly nothing: the frame is the one drawn with layers from black
// pictures, which add nothing either; from bright pictures they show.
TEST_F(ScenePrograms, FlickerLayersAtOpacityZeroChangeNoPixel)
{
    // Every picture dark, so nothing saturates; the masks stay empty.
    for (int slot = 12288; slot <= 12306; ++slot) solidPicture(slot, 10, 10, 10);
    for (int slot = 8192; slot <= 8200; ++slot) solidPicture(slot, 0, 0, 0);
    auto render = [&](int scene, float alpha, unsigned char grey) {
        solidPicture(PICTURE_KRISEL1, grey, grey, grey);
        solidPicture(PICTURE_KRISEL2, grey, grey / 2, grey);
        g_flickerTimer = 0.0f;  // no re-draw in a 16 ms frame
        g_jitterTimer = 0.0f;
        g_flickerAlpha[0] = g_flickerAlpha[1] = alpha;
        g_flickerGrow[0] = 0.3f;
        g_flickerGrow[1] = 0.1f;
        g_flickerGrow[2] = 0.0f;
        g_flickerGrow[3] = 0.4f;
        ciSeedRandom(11);  // the scan lines
        g_currentScene = scene;
        renderer.m_pFader->m_fadeFromActive = false;
        frame(1000, 16.0f);
        return readPictureRgb(W, H);
    };
    auto primitives = [&](int scene, float alpha) {
        return captureFeedback([&] { render(scene, alpha, 200); }).size();
    };
    for (int scene : {5, 6, 10}) {
        SCOPED_TRACE(scene);
        const std::vector<unsigned char> clear = render(scene, 0.0f, 200);
        EXPECT_TRUE(clear == render(scene, 0.2f, 0));
        EXPECT_FALSE(clear == render(scene, 0.2f, 200));
        // Left out, not drawn invisibly.
        EXPECT_LT(primitives(scene, 0.0f), primitives(scene, 0.2f));
    }
}

// Every scene drawn once before the music starts: afterwards the picture the
// step left is drawn exactly as before, from the same GL state, matrices and
// renderer mode, the generator has not moved and the back buffer is clear.
TEST_F(ScenePrograms, WarmUpLeavesTheShowAndTheNextPictureAsTheyWere)
{
    for (int slot = 12288; slot <= 12306; ++slot) solidPicture(slot, 90, 40, 160);
    ciSeedRandom(5);
    for (int t = 11200; t <= 11300; t += 17) frame(t, 17.0f);  // into scene 5, after a switch
    ASSERT_EQ(g_currentScene, 5);
    auto picture = [&] {
        drawSceneProgram(g_currentScene, scenes, &renderer, &font);
        glFinish();
        return readPictureRgb(W, H);
    };
    // The GL state a picture starts from, as numbers.
    auto glState = [] {
        std::vector<float> st(3 * 16 + 4 + 4);
        glGetFloatv(GL_MODELVIEW_MATRIX, &st[0]);
        glGetFloatv(GL_PROJECTION_MATRIX, &st[16]);
        glGetFloatv(GL_TEXTURE_MATRIX, &st[32]);
        glGetFloatv(GL_CURRENT_COLOR, &st[48]);
        GLint matrixMode = 0, texture = 0;
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        st[52] = static_cast<float>(matrixMode);
        st[53] = static_cast<float>(texture);
        st[54] = glIsEnabled(GL_BLEND) ? 1.0f : 0.0f;
        st[55] = glIsEnabled(GL_DEPTH_TEST) ? 1.0f : 0.0f;
        return st;
    };
    const std::vector<unsigned char> before = picture();
    const uint32_t random = g_randomState;
    const int mode = renderer.m_mode;
    const int celScene = renderer.m_pCelShader->m_sceneIndex;
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    int64_t drawUs[TIMELINE_SCENE_COUNT];
    std::fill(drawUs, drawUs + TIMELINE_SCENE_COUNT, -1);
    warmUpScenePrograms(scenes, TIMELINE_SCENE_COUNT, &renderer, &font, drawUs);
    for (int s = 0; s < TIMELINE_SCENE_COUNT; ++s) EXPECT_GT(drawUs[s], 0) << "scene " << s;
    const PixelRgb cleared = {static_cast<int>(clear[0] * 255.0f + 0.5f), static_cast<int>(clear[1] * 255.0f + 0.5f),
                              static_cast<int>(clear[2] * 255.0f + 0.5f)};
    expectColour(readPixel(W / 2, H / 2), cleared, "the back buffer cleared");
    EXPECT_EQ(g_randomState, random);
    EXPECT_EQ(g_currentScene, 5);
    EXPECT_EQ(renderer.m_mode, mode);
    EXPECT_EQ(renderer.m_pCelShader->m_sceneIndex, celScene);
    EXPECT_TRUE(picture() == before);

    // A state no scene leaves behind is kept too.
    glMatrixMode(GL_TEXTURE);
    glTranslatef(0.25f, 0.5f, 0.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    const std::vector<float> state = glState();
    warmUpScenePrograms(scenes, TIMELINE_SCENE_COUNT, &renderer, &font, drawUs);
    EXPECT_EQ(glState(), state);
    // And it did draw, each scene a second time when its cost is asked for.
    const size_t once =
        captureFeedback([&] { warmUpScenePrograms(scenes, TIMELINE_SCENE_COUNT, &renderer, &font, nullptr); }).size();
    EXPECT_GT(once, 0u);
    EXPECT_EQ(captureFeedback([&] { warmUpScenePrograms(scenes, TIMELINE_SCENE_COUNT, &renderer, &font, drawUs); })
                  .size(),
              2 * once);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

TEST(SceneProgramPacing, FlickerAndJitterRedrawEvery50MsOfMusic)
{
    struct Case {
        float frameDelta;
        int frames;
        int redraws;
    };
    const Case cases[] = {{16.0f, 12, 3}, {60.0f, 5, 5}, {0.0f, 10, 0}};
    for (const Case& c : cases) {
        g_flickerTimer = 0.0f;
        g_jitterTimer = 0.0f;
        int flickerChanges = 0, jitterChanges = 0;
        for (int k = 0; k < c.frames; ++k) {
            float grow = g_flickerGrow[0], alpha = g_flickerAlpha[1], jitter = g_jitter[0];
            unsigned int stateBefore = g_randomState;
            advanceFlicker(c.frameDelta);
            if (g_randomState != stateBefore) {
                ++flickerChanges;
                EXPECT_TRUE(g_flickerGrow[0] >= 0.0f && g_flickerGrow[0] <= 1.0f);
                EXPECT_TRUE(g_flickerAlpha[1] >= 0.0f && g_flickerAlpha[1] <= 0.2f);
            } else {
                EXPECT_EQ(grow, g_flickerGrow[0]);
                EXPECT_EQ(alpha, g_flickerAlpha[1]);
            }
            stateBefore = g_randomState;
            advanceJitter(c.frameDelta, 0.01f);
            if (g_randomState != stateBefore) {
                ++jitterChanges;
                EXPECT_LE(std::abs(g_jitter[0]), 0.01f);
            } else {
                EXPECT_EQ(jitter, g_jitter[0]);
            }
        }
        EXPECT_EQ(flickerChanges, c.redraws) << "delta " << c.frameDelta;
        EXPECT_EQ(jitterChanges, c.redraws) << "delta " << c.frameDelta;
    }

    // The draw order: four grow values, then two opacities, each from a
    // signed value made of two draws.
    ciSeedRandom(7);
    g_flickerTimer = 49.0f;
    advanceFlicker(1.0f);
    ciSeedRandom(7);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(g_flickerGrow[i], (ciSignedRandom() + 1.0f) * 0.5f);
    for (int i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(g_flickerAlpha[i], (ciSignedRandom() + 1.0f) * 0.1f);
}

TEST(SceneProgramPacing, SideStripsScrollOppositeWays)
{
    g_stripScroll[0] = g_stripScroll[1] = 0.0f;
    advanceStripScroll(1000.0f);
    EXPECT_FLOAT_EQ(g_stripScroll[0], 0.15f);
    EXPECT_FLOAT_EQ(g_stripScroll[1], -0.1f);
}

TEST(SceneProgramPacing, CelShadedScenes)
{
    for (int s = 0; s < TIMELINE_SCENE_COUNT; ++s) {
        bool cel = s == 5 || s == 7 || s == 8 || s == 9 || s == 10 || s == 13 || s == 14;
        EXPECT_EQ(sceneIsCelShaded(s), cel) << s;
    }
}

}  // namespace
