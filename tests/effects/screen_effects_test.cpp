// SPDX-License-Identifier: MIT
#include "effects/Ci2dOverlayGL.h"
#include "effects/CiBlurGL.h"
#include "effects/CiFaderGL.h"
#include "effects/CiInterlaceLines.h"
#include "effects/CiTvSnowGL.h"
#include "render/CiHelpGL.h"
#include "render/CiTexManagerGL.h"
#include "services/CiRandom.h"
#include "support/TestSupport.h"
#include "../render/GlFeedback.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the full-window effects: picture overlays, colour fades, scan lines and television noise.
// A test wires an effect to the shared helper and texture manager, draws, and then looks at
// pixels, at the primitives caught in GL feedback mode, or at the GL state left behind. Several
// tests compare two ways of drawing the same thing, and for these the window pattern and a
// deliberately strange GL state are set up again before each run. Effects that use random numbers
// are checked by seeding the generator twice and replaying its draws.
class ScreenEffects : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ensureGlContext());
        glViewport(0, 0, 640, 480);
        resetGlMatrices();
        texManager = std::make_unique<CiTexManagerGL>();
        help.m_pTexManager = texManager.get();
        // Fades stand still unless a test sets a frame time of its own.
        help.m_frameDelta = 0.0f;
    }

    // The names are collected in a list of their own because a test may overwrite a slot, as the
    // white-mask test does with 0, and the name could then no longer be found there.
    void TearDown() override
    {
        for (GLuint name : made)
            glDeleteTextures(1, &name);
    }

    // A 2 x 1 texture (left texel, right texel), sampled without filtering.
    void putTexture(int slot, std::array<unsigned char, 3> left, std::array<unsigned char, 3> right)
    {
        // Two texels take six bytes; the last two are filler that is not read with an unpack
        // alignment of 1.
        const unsigned char pixels[8] = {left[0], left[1], left[2], right[0], right[1], right[2], 0, 0};
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        // The default minification filter expects mipmaps. With only level 0 loaded the texture
        // would be incomplete and would not be applied at all.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
        // Puts back GL's default alignment, so that later uploads are not affected by this one.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        texManager->m_textures[slot] = name;
        made.push_back(name);
    }

    // Declared before the helper that points to it, so it is also destroyed after the helper.
    std::unique_ptr<CiTexManagerGL> texManager;
    CiHelpGL help;
    std::vector<GLuint> made;
};

std::array<int, 3> rgbAt(int x, int y)
{
    const PixelRgb p = readPixel(x, y);
    return {p.r, p.g, p.b};
}

// Allows one step of difference per channel for the rounding of blended colours.
void expectRgbNear(std::array<int, 3> actual, std::array<int, 3> expected, const std::string& what)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[c], expected[c], 1) << what << ", channel " << c;
}

GLint getInt(GLenum which)
{
    GLint value = 0;
    glGetIntegerv(which, &value);
    return value;
}

// The same size as the viewport set in the fixture, so the pattern and the pictures read back
// cover the whole window.
const int kWidth = 640;
const int kHeight = 480;

// Covers the window with a pattern that holds every byte value in every
// channel, so a blend that rounds any value somewhere shows.
void fillPattern()
{
    // The cast keeps the value modulo 256. Because 7 is odd, any 256 neighbouring pixels in a row
    // run through all 256 values in each channel; at y = 0 and channel 0, x = 37 gives 259, stored
    // as 3.
    std::vector<unsigned char> pixels(kWidth * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 4; ++c)
                pixels[(y * kWidth + x) * 4 + c] = static_cast<unsigned char>(x * 7 + y * 13 + c * 101);
    // Pixels written by glDrawPixels still pass through texturing, blending and the depth test, so
    // each of these would change the pattern.
    for (GLenum cap : {GL_TEXTURE_2D, GL_TEXTURE_1D, GL_BLEND, GL_DEPTH_TEST, GL_LIGHTING})
        glDisable(cap);
    // The raster position goes through the current matrices. Under identity, (-1, -1) is the lower
    // left corner; a position outside the view would be invalid and nothing would be drawn.
    resetGlMatrices();
    glRasterPos2f(-1.0f, -1.0f);
    glDrawPixels(kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}

// Counts the positions at which two pictures differ, over the length of the shorter one.
int differingBytes(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    int count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        count += a[i] != b[i];
    return count;
}

// A state unlike anything the effects leave: every switch they touch on,
// a blend and colour of its own, a moved model-view matrix, the projection
// matrix selected.
void foreignState()
{
    for (GLenum cap : {GL_LIGHTING, GL_TEXTURE_2D, GL_TEXTURE_1D, GL_DEPTH_TEST, GL_CULL_FACE})
        glEnable(cap);
    // Blending off and a factor pair that simply replaces the pixel: an effect that forgets to set
    // either would show in the picture or in the recorded state.
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    glBindTexture(GL_TEXTURE_2D, 0);
    resetGlMatrices();
    glTranslatef(1.0f, 2.0f, 3.0f);
    // The projection matrix is left selected on purpose, so an effect that loads or moves the
    // model-view matrix has to select it first.
    glMatrixMode(GL_PROJECTION);
}

// What a draw leaves for the draws after it.
struct GlState {
    // Holds the six switches first, then the blend factors, the matrix mode and the bound texture.
    // Two states can be compared as whole vectors because the order is fixed.
    std::vector<GLint> ints;
    std::vector<float> colour, modelView, projection;
};

GlState glState()
{
    GlState st;
    for (GLenum cap : {GL_LIGHTING, GL_TEXTURE_2D, GL_TEXTURE_1D, GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND})
        st.ints.push_back(glIsEnabled(cap));
    for (GLenum which : {GL_BLEND_SRC, GL_BLEND_DST, GL_MATRIX_MODE, GL_TEXTURE_BINDING_2D})
        st.ints.push_back(getInt(which));
    // glGetFloatv writes straight into these buffers, so they need their full size beforehand: 4
    // for the colour and 16 for a matrix.
    st.colour.resize(4);
    st.modelView.resize(16);
    st.projection.resize(16);
    glGetFloatv(GL_CURRENT_COLOR, st.colour.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, st.modelView.data());
    glGetFloatv(GL_PROJECTION_MATRIX, st.projection.data());
    return st;
}

// Compares exactly, without tolerance, since both states should come from the same calls. The
// opacity of the current colour is left out on request, for runs that differ only in opacity.
void expectSameState(const GlState& got, const GlState& want, bool sameAlpha, const std::string& what)
{
    EXPECT_EQ(got.ints, want.ints) << what;
    EXPECT_EQ(got.modelView, want.modelView) << what;
    EXPECT_EQ(got.projection, want.projection) << what;
    for (int c = 0; c < (sameAlpha ? 4 : 3); ++c)
        EXPECT_EQ(got.colour[c], want.colour[c]) << what << ", colour " << c;
}

} // namespace

TEST_F(ScreenEffects, OverlayMultipliesByTheMaskThenAddsThePicture)
{
    const int n = 3;
    // Mask: the frame shows through on the left, is cut out on the right.
    putTexture(Ci2dOverlayGL::MASK_SLOT_BASE + n, {255, 255, 255}, {0, 0, 0});
    // Picture: blue on the left (added to the frame), red on the right.
    putTexture(Ci2dOverlayGL::PICTURE_SLOT_BASE + n, {0, 0, 255}, {255, 0, 0});
    Ci2dOverlayGL overlay;
    overlay.m_pHelp = &help;

    // On the left the white mask keeps (0, 128, 0) and the picture adds blue, giving (0, 128,
    // 255). On the right the black mask clears the frame and only the picture's red remains.
    const std::array<int, 3> frame = {0, 128, 0}, left = {0, 128, 255}, right = {255, 0, 0};
    const struct {
        const char* name;
        std::function<void()> draw;
        std::vector<std::pair<std::array<int, 2>, std::array<int, 3>>> pixels;
    } variants[] = {
        {"full screen", [&] { overlay.drawFullScreen(n); }, {{{20, 240}, left}, {{620, 240}, right}}},
        {"shifted right on the view plane",
         [&] {
             // The left edge moves to -0.553 + 0.3 = -0.253, about pixel 173, and the seam between
             // the texels to about pixel 494. So 20 still shows the frame, 300 the left texel and
             // 600 the right one.
             setScenePerspective();
             overlay.drawShifted(n, 0.3f, 0.0f);
         },
         {{{20, 240}, frame}, {{300, 240}, left}, {{600, 240}, right}}},
        {"grown by nothing covers the view",
         [&] {
             setScenePerspective();
             overlay.drawGrown(n, 0.0f, 0.0f);
         },
         {{{1, 1}, left}, {{638, 478}, right}}},
        {"grown by a negative amount shrinks",
         [&] {
             // The second point lies in the middle column near the bottom, so the vertical shrink
             // is checked apart from the horizontal one.
             setScenePerspective();
             overlay.drawGrown(n, -0.2f, -0.1f);
         },
         {{{20, 240}, frame}, {{320, 20}, frame}, {{200, 240}, left}, {{440, 240}, right}}},
        {"in place under the caller's transform",
         [&] {
             resetGlMatrices();
             // A window-sized quad scaled by 0.8 ends at pixels 64 and 576, which leaves x = 20
             // uncovered.
             glScalef(0.8f, 0.8f, 1.0f);
             overlay.drawInPlace(n);
         },
         {{{20, 240}, frame}, {{160, 240}, left}, {{480, 240}, right}}},
    };
    for (const auto& v : variants) {
        // 128 / 255 gives exactly the byte 128 that the expected colours are worked out from.
        glClearColor(0.0f, 128.0f / 255.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_LIGHTING);
        glEnable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_TEXTURE_1D);
        // A dim current colour would darken the textures if the overlay did not set a colour of
        // its own.
        glColor4f(0.2f, 0.2f, 0.2f, 0.2f);
        v.draw();
        for (const auto& p : v.pixels)
            expectRgbNear(rgbAt(p.first[0], p.first[1]), p.second,
                          std::string(v.name) + " at " + std::to_string(p.first[0]) + "," + std::to_string(p.first[1]));
        // These are the factors of the second, adding pass; the mask pass before it needs
        // different ones.
        EXPECT_EQ(getInt(GL_BLEND_SRC), GL_ONE) << v.name;
        EXPECT_EQ(getInt(GL_BLEND_DST), GL_ONE) << v.name;
        EXPECT_TRUE(glIsEnabled(GL_BLEND)) << v.name;
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)) << v.name;
        for (GLenum cap : {GL_LIGHTING, GL_CULL_FACE, GL_DEPTH_TEST, GL_TEXTURE_1D})
            EXPECT_FALSE(glIsEnabled(cap)) << v.name << " " << cap;
        // The picture is bound last, after the mask.
        EXPECT_EQ(getInt(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texManager->m_textures[Ci2dOverlayGL::PICTURE_SLOT_BASE + n]));
    }
    // The view-plane variants leave their translation in the model-view matrix.
    setScenePerspective();
    overlay.drawShifted(n, 0.004f, -0.005f);
    float mv[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    // Elements 12 to 14 are the translation column. The offsets -0.553 and -0.416 are the lower
    // left corner of the view plane at depth 1, slightly beyond the visible edge, and the shift is
    // added to them.
    EXPECT_FLOAT_EQ(mv[12], 0.004f - 0.553f);
    EXPECT_FLOAT_EQ(mv[13], -0.005f - 0.416f);
    EXPECT_FLOAT_EQ(mv[14], -1.0f);
}

// The step is 100 x 0.004 = 0.4, so the opacity goes 1, 0.6, 0.2 and then below 0. At that point
// the layer switches itself off and goes back to 1, ready for the next fade. The third frame is
// still drawn at 0.2, which leaves 204 of 255.
TEST_F(ScreenEffects, FadeFromDrawsThenClearsAndResetsToOpaque)
{
    CiFaderGL fader;
    fader.m_pHelp = &help;
    help.m_frameDelta = 100.0f;
    fader.m_fadeFromSpeed = 0.004f;
    fader.m_fadeFromColour = {0.0f, 0.0f, 0.0f};
    fader.m_fadeFromActive = true;
    // Each frame draws with the opacity it had before the frame's step.
    const struct {
        int white;  // what is left of a white frame
        float alphaAfter;
        bool activeAfter;
    } frames[] = {{0, 0.6f, true}, {102, 0.2f, true}, {204, 1.0f, false}, {255, 1.0f, false}};
    for (size_t i = 0; i < sizeof(frames) / sizeof(frames[0]); ++i) {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_TEXTURE_2D);
        fader.renderFadeFrom();
        EXPECT_NEAR(rgbAt(320, 240)[0], frames[i].white, 1) << "frame " << i;
        EXPECT_NEAR(fader.m_fadeFromAlpha, frames[i].alphaAfter, 1e-5) << "frame " << i;
        EXPECT_EQ(fader.m_fadeFromActive, frames[i].activeAfter) << "frame " << i;
    }
    // The drawing frames left the fade's state behind.
    fader.m_fadeFromActive = true;
    fader.renderFadeFrom();
    EXPECT_EQ(getInt(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(getInt(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(getInt(GL_MATRIX_MODE), GL_MODELVIEW);
}

// Here the opacity rises from 0 by 0.3 a frame. After the fourth frame it would be 1.2, so the
// layer turns off and returns to 0. That frame is still drawn at 0.9, which leaves 25 of 255.
TEST_F(ScreenEffects, FadeToStartsClearAndRestartsWhenKeptOn)
{
    CiFaderGL fader;
    fader.m_pHelp = &help;
    help.m_frameDelta = 1000.0f;  // 0.3 opacity per frame at the default speed
    const struct {
        int white;
        float alphaAfter;
        bool activeAfter;
    } frames[] = {{255, 0.3f, true}, {178, 0.6f, true}, {102, 0.9f, true}, {25, 0.0f, false}, {255, 0.3f, true}};
    for (size_t i = 0; i < sizeof(frames) / sizeof(frames[0]); ++i) {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Set again in every pass, so the fifth frame starts a second fade from clear instead of
        // staying off.
        fader.m_fadeToActive = true;  // what the frame render does near the end
        fader.renderFadeTo();
        EXPECT_NEAR(rgbAt(320, 240)[0], frames[i].white, 1) << "frame " << i;
        EXPECT_NEAR(fader.m_fadeToAlpha, frames[i].alphaAfter, 1e-5) << "frame " << i;
        EXPECT_EQ(fader.m_fadeToActive, frames[i].activeAfter) << "frame " << i;
    }
}

TEST_F(ScreenEffects, FaderLayersKeepTheirOwnColoursAndOpacities)
{
    CiFaderGL fader;
    fader.m_pHelp = &help;
    fader.m_fadeFromColour = {1.0f, 0.0f, 0.0f};
    fader.m_fadeFromAlpha = 0.5f;
    fader.m_fadeFromActive = true;
    fader.m_fadeToColour = {0.0f, 0.0f, 1.0f};
    fader.m_fadeToAlpha = 0.5f;
    fader.m_fadeToActive = true;
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    fader.renderFadeFrom();
    fader.renderFadeTo();
    // White, then half red (255, 128, 128), then half blue over that.
    expectRgbNear(rgbAt(10, 10), {128, 64, 191}, "both layers");

    // Neither layer draws while it is off.
    fader.m_fadeFromActive = false;
    fader.m_fadeToActive = false;
    // In feedback mode GL returns the primitives instead of drawing them, so an empty list proves
    // that no geometry was sent, not merely that nothing was visible.
    EXPECT_TRUE(captureFeedback([&] {
                    fader.renderFadeFrom();
                    fader.renderFadeTo();
                }).empty());
}

// A height of 480 with a line every 4 pixels gives 120 lines. The opacity (s + 1) / 8 of a signed
// draw s lies between 0 and 0.25.
TEST_F(ScreenEffects, ScanLinesEveryFourPixelsWithRandomOpacity)
{
    CiInterlaceLines lines;
    lines.m_pHelp = &help;
    ciSeedRandom(77);
    const auto prims = captureFeedback([&] { lines.render(); });
    ASSERT_EQ(prims.size(), 120u);
    // The same seed again, so the loop can repeat the draws that render() made, line by line from
    // the top.
    ciSeedRandom(77);
    for (size_t i = 0; i < prims.size(); ++i) {
        const float expectedAlpha = (ciSignedRandom() + 1.0f) / 8.0f;
        const FbVertex& a = prims[i].vertices[0];
        const FbVertex& b = prims[i].vertices[1];
        EXPECT_EQ(prims[i].kind, static_cast<GLenum>(GL_LINE_TOKEN));
        EXPECT_NEAR(480.0f - a.y, 4.0f * i, 1e-3) << "line " << i;
        EXPECT_NEAR(480.0f - b.y, 4.0f * i, 1e-3) << "line " << i;
        EXPECT_NEAR(a.x, 0.0f, 1e-3);
        EXPECT_NEAR(b.x, 640.0f, 1e-3);
        EXPECT_NEAR(a.a, expectedAlpha, 1e-6) << "line " << i;
        EXPECT_EQ(a.r, 0.0f);
    }
    // Exactly one signed draw (two numbers) per line.
    const uint32_t after = g_randomState;
    // 120 lines with two numbers each make 240 draws. Comparing the end state also catches draws
    // that did not reach a line.
    ciSeedRandom(77);
    for (int i = 0; i < 240; ++i)
        ciRandom();
    EXPECT_EQ(after, g_randomState);
    EXPECT_EQ(getInt(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(getInt(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(ScreenEffects, ScanLinesWithNothingToDrawStillPairTheOrtho)
{
    // No height, no spacing and a negative spacing. Stepping down the window by 0 or by -3 would
    // never reach the bottom, so such values must end the drawing before it starts.
    const struct {
        int height, spacing;
    } cases[] = {{0, 4}, {480, 0}, {480, -3}};
    for (const auto& c : cases) {
        CiInterlaceLines lines;
        lines.m_pHelp = &help;
        lines.m_height = c.height;
        lines.m_spacing = c.spacing;
        resetGlMatrices();
        glTranslatef(1, 2, 3);
        float before[16], after[16], projection[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, before);
        // Leaves the wrong matrix selected, so finding model-view selected afterwards shows that
        // render() went through its matrix setup and back.
        glMatrixMode(GL_PROJECTION);
        EXPECT_TRUE(captureFeedback([&] { lines.render(); }).empty()) << c.height << " " << c.spacing;
        EXPECT_EQ(getInt(GL_MATRIX_MODE), GL_MODELVIEW);
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        // Both matrices must come back: the z translation of 3 in the model-view and the identity
        // in the projection.
        EXPECT_EQ(after[14], before[14]);
        EXPECT_EQ(projection[0], 1.0f);
    }
}

TEST_F(ScreenEffects, TvSnowSeedsTheGeneratorWithTheCalendarTime)
{
    // A state of 1 is far below any present calendar time, so a constructor that did not seed
    // would fail the lower bound.
    ciSeedRandom(1);
    // The clock is read on both sides of the constructor, because a second may pass in between.
    const uint32_t start = static_cast<uint32_t>(std::time(nullptr));
    CiTvSnowGL snow;
    const uint32_t end = static_cast<uint32_t>(std::time(nullptr));
    EXPECT_GE(g_randomState, start);
    EXPECT_LE(g_randomState, end);
}

TEST_F(ScreenEffects, TvSnowNoiseIsGreyAndFavoursTheLowValues)
{
    CiTvSnowGL snow;
    snow.m_pTexManager = texManager.get();
    snow.m_pHelp = &help;
    snow.create();
    ASSERT_NE(snow.m_pSnowBuffer, nullptr);
    snow.fillNoise(4242);
    // fillNoise() seeds the generator with its argument, so seeding it here again gives the same
    // run of numbers, one per pixel.
    ciSeedRandom(4242);
    std::vector<int> counts(256, 0);
    for (int i = 0; i < 65536; ++i) {
        const unsigned char* pixel = snow.m_pSnowBuffer + 3 * i;
        // The draw is scaled to 0 to 499 and then wrapped into a byte: 20000 gives 305 and then
        // 49. Values 0 to 243 are reached in two ways, 244 to 255 in only one.
        const int expected = (ciRandom() * 500 / 32768) % 256;
        ASSERT_EQ(pixel[0], expected) << "pixel " << i;
        ASSERT_EQ(pixel[1], pixel[0]);
        ASSERT_EQ(pixel[2], pixel[0]);
        counts[pixel[0]]++;
    }
    double low = 0, high = 0;
    for (int v = 0; v < 244; ++v)
        low += counts[v];
    for (int v = 244; v < 256; ++v)
        high += counts[v];
    // Average count per value in each group. Two ways against one make the ratio about 2, and the
    // limits leave room for random spread.
    const double ratio = (low / 244.0) / (high / 12.0);
    EXPECT_GT(ratio, 1.7);
    EXPECT_LT(ratio, 2.3);
}

TEST_F(ScreenEffects, TvSnowUploadsFreshNoiseEveryFrameAndDrawsAQuarterLayer)
{
    LogCapture capture;
    {
        CiTvSnowGL snow;
        snow.m_pLog = &capture.log;
        snow.m_pTexManager = texManager.get();
        snow.m_pHelp = &help;
        snow.create();
        const GLuint name = texManager->m_textures[CiTvSnowGL::SNOW_SLOT];
        ASSERT_NE(name, 0u);

        // Empty for the first frame, which therefore differs in any case; the real comparison is
        // the second frame with the first.
        std::vector<unsigned char> previous;
        for (int frame = 0; frame < 2; ++frame) {
            glEnable(GL_LIGHTING);
            glEnable(GL_DEPTH_TEST);
            // Lighting and depth test are turned on before each frame, so their being off at the
            // end comes from render().
            snow.render();
            std::vector<unsigned char> uploaded(CiTvSnowGL::SNOW_BUFFER_BYTES);
            glBindTexture(GL_TEXTURE_2D, name);
            // Rows are read back without padding, to match the tightly packed noise buffer byte
            // for byte.
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, uploaded.data());
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            EXPECT_EQ(uploaded, std::vector<unsigned char>(snow.m_pSnowBuffer,
                                                           snow.m_pSnowBuffer + CiTvSnowGL::SNOW_BUFFER_BYTES));
            EXPECT_NE(uploaded, previous);
            previous = uploaded;
        }
        GLint width = 0, minFilter = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        EXPECT_EQ(width, 256);
        EXPECT_EQ(minFilter, GL_LINEAR);
        EXPECT_EQ(getInt(GL_BLEND_SRC), GL_SRC_ALPHA);
        EXPECT_EQ(getInt(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        float colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_FLOAT_EQ(colour[0], 1.0f);
        // A quarter opacity lets three quarters of the frame below show through the noise.
        EXPECT_FLOAT_EQ(colour[3], 0.25f);
    }
    // One line about the texture for two rendered frames: the upload in each frame is not logged.
    const std::vector<std::string> expected = {"TVGL: creating 'CiTvSnowGL'",
                                               "TVGL: 'CiTvSnowGL' applied to texture [5888]",
                                               "TVGL: deleting 'CiTvSnowGL'"};
    EXPECT_EQ(capture.lines(), expected);
}

TEST_F(ScreenEffects, TvSnowWithoutABufferDrawsNothing)
{
    CiTvSnowGL snow;
    snow.m_pTexManager = texManager.get();
    snow.m_pHelp = &help;
    // Seeded after construction, since the constructor sets the state itself. With create() not
    // called there is no buffer, and render() must not use up random numbers either.
    ciSeedRandom(5);
    EXPECT_TRUE(captureFeedback([&] { snow.render(); }).empty());
    EXPECT_EQ(g_randomState, 5u);
}

TEST_F(ScreenEffects, EachEffectLogsItsCreationAndDeletion)
{
    const struct {
        std::string cls, tag;
        // Runs a whole life of one effect: the object dies at the end of the function, so both log
        // lines exist when it returns.
        std::function<void(CiLog*)> lifetime;
    } effects[] = {
        {"Ci2dOverlayGL", "OLGL:", [](CiLog* log) { Ci2dOverlayGL e; e.m_pLog = log; e.create(); }},
        {"CiFaderGL", "FDGL:", [](CiLog* log) { CiFaderGL e; e.m_pLog = log; e.create(); }},
        {"CiInterlaceLines", "ILGL:", [](CiLog* log) { CiInterlaceLines e; e.m_pLog = log; e.create(); }},
        {"CiBlurGL", "BLGL:", [](CiLog* log) {
             CiBlurGL e;
             // The blur has to start switched off.
             EXPECT_FALSE(e.m_active);
             e.m_pLog = log;
             e.create();
         }},
    };
    for (const auto& e : effects) {
        LogCapture capture;
        e.lifetime(&capture.log);
        EXPECT_EQ(capture.lines(), (std::vector<std::string>{e.tag + " creating '" + e.cls + "'",
                                                             e.tag + " deleting '" + e.cls + "'"}));
        // A missing log writer is no reason to crash.
        e.lifetime(nullptr);
    }
}

// A fade layer at opacity 0 leaves every pixel as it was, exactly as the quad
// drawn at opacity 0 does; it sets the state a drawn layer sets (only the
// opacity of the colour differs) and its fade moves on.
TEST_F(ScreenEffects, FadeLayerAtOpacityZeroKeepsThePixelsAndSetsTheState)
{
    // From opacity 0 the fade-from layer steps by 0.5 below zero, so it ends at once and goes back
    // to 1. The fade-to layer gains 100 x 0.0003 = 0.03 and stays on.
    const struct {
        const char* name;
        bool to;
        float alphaAfter;  // from 0 after 100 ms
        bool activeAfter;
    } layers[] = {{"fade-from", false, 1.0f, false}, {"fade-to", true, 0.03f, true}};
    help.m_frameDelta = 100.0f;
    for (const auto& layer : layers) {
        // Draws one frame of the chosen layer at the given opacity. Everything else is the same
        // for all runs, so two runs differ only in opacity.
        auto run = [&](CiFaderGL& fader, float alpha) {
            fader.m_pHelp = &help;
            fader.m_fadeFromColour = {0.3f, 0.6f, 0.9f};
            fader.m_fadeToColour = {0.3f, 0.6f, 0.9f};
            fader.m_fadeFromSpeed = 0.005f;
            if (layer.to) {
                fader.m_fadeToAlpha = alpha;
                fader.m_fadeToActive = true;
                fader.renderFadeTo();
            } else {
                fader.m_fadeFromAlpha = alpha;
                fader.m_fadeFromActive = true;
                fader.renderFadeFrom();
            }
        };
        fillPattern();
        const std::vector<unsigned char> before = readPictureRgb(kWidth, kHeight);

        CiFaderGL drawn;
        foreignState();
        // The reference run with a visible layer. Its state is what the clear layer has to match,
        // and the pixel check makes sure that the layer really shows.
        run(drawn, 0.5f);
        const GlState drawnState = glState();
        EXPECT_GT(differingBytes(readPictureRgb(kWidth, kHeight), before), 0) << layer.name << " at 0.5 shows";

        fillPattern();
        CiFaderGL clear;
        foreignState();
        run(clear, 0.0f);
        EXPECT_EQ(differingBytes(readPictureRgb(kWidth, kHeight), before), 0) << layer.name;
        const GlState clearState = glState();
        // The current colour keeps the opacity of the layer, 0.5 in one run and 0 in the other, so
        // that channel is left out here and checked on the next line.
        expectSameState(clearState, drawnState, false, layer.name);
        EXPECT_EQ(clearState.colour[3], 0.0f) << layer.name;
        EXPECT_NEAR(layer.to ? clear.m_fadeToAlpha : clear.m_fadeFromAlpha, layer.alphaAfter, 1e-6) << layer.name;
        EXPECT_EQ(layer.to ? clear.m_fadeToActive : clear.m_fadeFromActive, layer.activeAfter) << layer.name;

        // A third fader, because the run before has already moved the opacity of the other one.
        CiFaderGL quiet;
        foreignState();
        EXPECT_TRUE(captureFeedback([&] { run(quiet, 0.0f); }).empty()) << layer.name;

        // The quad itself, drawn in that state at opacity 0, changes nothing
        // either: leaving it out gives the same frame.
        fillPattern();
        CiFaderGL state;
        foreignState();
        run(state, 0.0f);
        // The run just above has left the blending and the clear colour in place, so this quad is
        // drawn exactly as the layer would have drawn it.
        help.beginOrtho();
        help.drawScreenRect();
        help.endOrtho();
        EXPECT_EQ(differingBytes(readPictureRgb(kWidth, kHeight), before), 0) << layer.name << " drawn at 0";
    }
}

// Without a mask picture the mask step multiplies by exactly one; leaving its
// quad out gives the frame and the state a white mask gives.
TEST_F(ScreenEffects, OverlayWithoutAMaskDrawsAsWithAWhiteMask)
{
    const int n = 8;
    // Uneven channel values, so that a rounding difference between the two ways of drawing can
    // show.
    putTexture(Ci2dOverlayGL::PICTURE_SLOT_BASE + n, {0, 40, 200}, {90, 0, 17});
    Ci2dOverlayGL overlay;
    overlay.m_pHelp = &help;
    const struct {
        const char* name;
        std::function<void()> draw;
    } variants[] = {
        {"full screen", [&] { overlay.drawFullScreen(n); }},
        {"shifted", [&] { setScenePerspective(); overlay.drawShifted(n, 0.01f, -0.007f); }},
        {"grown", [&] { setScenePerspective(); overlay.drawGrown(n, 0.2f, 0.2f); }},
        {"in place", [&] {
             resetGlMatrices();
             glScalef(0.8f, 0.8f, 1.0f);
             overlay.drawInPlace(n);
         }},
    };
    const int maskSlot = Ci2dOverlayGL::MASK_SLOT_BASE + n;
    for (const auto& v : variants) {
        fillPattern();
        const std::vector<unsigned char> before = readPictureRgb(kWidth, kHeight);
        // Texture name 0 in the slot stands for no mask picture.
        texManager->m_textures[maskSlot] = 0;
        foreignState();
        v.draw();
        const std::vector<unsigned char> withoutMask = readPictureRgb(kWidth, kHeight);
        const GlState withoutMaskState = glState();
        // The draw before has changed the state, so it is set up again. Feedback mode writes no
        // pixels, and the pictures already read are not touched by this count.
        foreignState();
        const size_t quadsWithout = captureFeedback(v.draw).size();

        fillPattern();
        // The texture is made before foreignState(), because making it leaves it bound and the
        // recorded state includes the binding.
        putTexture(maskSlot, {255, 255, 255}, {255, 255, 255});
        foreignState();
        v.draw();
        EXPECT_EQ(differingBytes(withoutMask, readPictureRgb(kWidth, kHeight)), 0) << v.name;
        expectSameState(withoutMaskState, glState(), true, v.name);
        foreignState();
        const size_t quadsWith = captureFeedback(v.draw).size();

        // Guards against an empty success: two runs that draw nothing would also agree with each
        // other.
        EXPECT_GT(differingBytes(withoutMask, before), 0) << v.name << ": the picture shows";
        EXPECT_GT(quadsWithout, 0u) << v.name;
        // With a mask each quad is sent twice, once to multiply and once to add; without one only
        // the adding pass is left.
        EXPECT_EQ(quadsWith, 2 * quadsWithout) << v.name << ": one pass without a mask";
        texManager->m_textures[maskSlot] = 0;
    }
}
