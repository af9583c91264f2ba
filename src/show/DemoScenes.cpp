// SPDX-License-Identifier: MIT
// Scene programs of the frame render. See DemoScenes.h.
//
// The programs set only the GL switches they rely on; everything else comes
// from the earlier steps of the same frame or, at the start of a frame, from
// the closing steps of the previous one (additive blending on, depth test
// off, colour white). A background picture drawn without its own blend
// set-up is therefore added onto the cleared colour: that is intended.
#include "show/DemoScenes.h"

#include "show/DemoTimeline.h"
#include "effects/Ci2dOverlayGL.h"
#include "effects/CiBlurGL.h"
#include "effects/CiCameraGL.h"
#include "effects/CiCelShaderGL.h"
#include "effects/CiDesignLinesGL.h"
#include "effects/CiFaderGL.h"
#include "effects/CiInterlaceLines.h"
#include "effects/CiTvSnowGL.h"
#include "render/CiHelpGL.h"
#include "render/CiRendererGL.h"
#include "render/CiTextureFontGL.h"
#include "scene/CiScene.h"
#include "services/CiRandom.h"

#include <GL/gl.h>

#include <chrono>

float g_stripScroll[2] = {0.0f, 0.0f};
float g_flickerTimer = 0.0f;
float g_flickerGrow[4] = {0.0f, 0.0f, 0.0f, 0.0f};
float g_flickerAlpha[2] = {0.0f, 0.0f};
float g_jitterTimer = 0.0f;
float g_jitter[2] = {0.0f, 0.0f};

namespace {

// Flicker and jitter values are re-drawn at this pace of music time, so their
// rate does not depend on the frame rate.
const float REDRAW_INTERVAL_MS = 50.0f;
const float STRIP_SCROLL_LEFT_PER_MS = 0.00015f;
const float STRIP_SCROLL_RIGHT_PER_MS = -0.0001f;
const int VIGIL_OVERLAY_FROM_MS = 90407;

// Overlay pictures (slot 8192 + n, mask 8448 + n).
const int OVERLAY_LORN_BM = 1;
const int OVERLAY_VIGIL = 2;
const int OVERLAY_A = 3;
const int OVERLAY_CREDITS_OL1 = 4;
const int OVERLAY_CREDITS_PORTRAIT = 5;  // 5, 6, 7 by the cut cycle
const int OVERLAY_KIND = 8;

// Everything a program reaches, gathered once per frame.
struct Stage {
    CiRendererGL* renderer;
    CiHelpGL* help;
    CiCameraGL* camera;
    Ci2dOverlayGL* overlay;
    CiInterlaceLines* scanLines;
    CiTvSnowGL* snow;
    CiDesignLinesGL* designLines;
};

void clearTo(float r, float g, float b)
{
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void additiveBlend()
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
}

void fieldOfView(const Stage& st, float degrees)
{
    if (st.camera) st.camera->setPerspective(degrees);
}

void screenPicture(const Stage& st, int slot)
{
    if (!st.help) return;
    st.help->bindTexture(slot);
    st.help->drawScreenQuad();
}

void letterbox(const Stage& st)
{
    if (st.help) st.help->drawLetterbox();
}

void scanLines(const Stage& st)
{
    if (st.scanLines) st.scanLines->draw();
}

void designLines(const Stage& st)
{
    if (st.designLines) st.designLines->draw();
}

// Sets red, green and blue of every band; the opacities stay.
void designLineColour(const Stage& st, float r, float g, float b)
{
    if (!st.designLines) return;
    for (int i = 0; i < CiDesignLinesGL::LINE_COUNT; ++i) {
        st.designLines->m_lineColour[i][0] = r;
        st.designLines->m_lineColour[i][1] = g;
        st.designLines->m_lineColour[i][2] = b;
    }
}

// Two copies of the strip picture down the left and right quarter of the
// window, scrolling vertically in opposite directions.
void sideStrips(const Stage& st)
{
    if (!st.help) return;
    st.help->bindTexture(PICTURE_LORN_RAND);
    st.help->drawPercentRect(0, 0, 25, 100, 1.0f, g_stripScroll[0]);
    st.help->bindTexture(PICTURE_LORN_RAND);
    st.help->drawPercentRect(75, 0, 100, 100, 1.0f, g_stripScroll[1]);
}

// One flicker picture, added (blending set by the caller) at the given
// opacity. At opacity 0 it adds exactly nothing (the values start at 0 and
// stay there until the first re-draw): its colour, texture and matrix are set
// all the same, only the quad is left out.
void flickerLayer(const Stage& st, float alpha, int picture, float growX, float growY)
{
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    st.help->bindTexture(picture);
    if (alpha <= 0.0f)
        st.help->placeViewQuad(0.0f, 0.0f);
    else
        st.help->drawGrownViewQuad(growX, growY);
}

void flickerLayers(const Stage& st)
{
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    additiveBlend();
    glEnable(GL_TEXTURE_2D);
    if (!st.help) return;
    flickerLayer(st, g_flickerAlpha[0], PICTURE_KRISEL1, g_flickerGrow[0], g_flickerGrow[1]);
    flickerLayer(st, g_flickerAlpha[1], PICTURE_KRISEL2, g_flickerGrow[2], g_flickerGrow[3]);
}

void jitteredOverlay(const Stage& st, int picture)
{
    if (st.overlay) st.overlay->drawShifted(picture, g_jitter[0], g_jitter[1]);
}

void backgroundPass(const Stage& st, int scene)
{
    switch (scene) {
    case 1:  // ziravav
        clearTo(0.0f, 0.0f, 0.0f);
        screenPicture(st, PICTURE_ZIRAVAV_BG);
        fieldOfView(st, 45.0f);
        letterbox(st);
        break;
    case 2:  // kamera: the picture replaces the clear, the strips add on top
        glDisable(GL_BLEND);
        screenPicture(st, PICTURE_KAMERA_BG);
        additiveBlend();
        glColor4f(1.0f, 1.0f, 1.0f, 0.25f);
        sideStrips(st);
        break;
    case 3:  // sunstar
        clearTo(1.0f, 1.0f, 1.0f);
        fieldOfView(st, 45.0f);
        break;
    case 4:  // lorn1
        clearTo(0.0f, 0.0f, 0.0f);
        screenPicture(st, PICTURE_LORN_BG);
        additiveBlend();
        glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
        sideStrips(st);
        fieldOfView(st, 45.0f);
        break;
    case 5:  // kind
        fieldOfView(st, 45.0f);
        clearTo(0.0f, 0.0f, 0.0f);
        screenPicture(st, PICTURE_KIND_BG);
        flickerLayers(st);
        letterbox(st);
        fieldOfView(st, 45.0f);
        break;
    case 6:  // boxen
        clearTo(0.0f, 0.2f, 0.3f);
        scanLines(st);
        break;
    case 7:  // headphone
        clearTo(0.0f, 0.0f, 0.0f);
        screenPicture(st, PICTURE_HEADPHONES_BG);
        break;
    case 8:  // greetings
        clearTo(0.0f, 0.0f, 0.0f);
        fieldOfView(st, 45.0f);
        break;
    case 9:  // vigil
        clearTo(0.3f, 0.3f, 0.4f);
        fieldOfView(st, 90.0f);
        break;
    case 10:  // quadshit
        fieldOfView(st, 45.0f);
        clearTo(0.95f, 0.4f, 0.0f);
        flickerLayers(st);
        scanLines(st);
        letterbox(st);
        fieldOfView(st, 90.0f);
        break;
    case 11:  // a
        clearTo(0.0f, 0.0f, 0.0f);
        screenPicture(st, PICTURE_A_BG);
        fieldOfView(st, 45.0f);
        letterbox(st);
        break;
    case 13:  // frauheadphone
        clearTo(0.0f, 0.0f, 0.0f);
        fieldOfView(st, 45.0f);
        screenPicture(st, PICTURE_HEADPHONES_BG);
        break;
    case 14:  // ende
        clearTo(0.0f, 0.0f, 0.0f);
        fieldOfView(st, 45.0f);
        break;
    default:  // 0 loading, 12 credits: the frame's first clear stands
        break;
    }
}

// One rotating layer of the credits, about the view axis at depth 1.5.
void beginCreditsLayer(float angle)
{
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -1.5f);
    glRotatef(angle, 0.0f, 0.0f, 1.0f);
}

void creditsSequence(const Stage& st)
{
    clearTo(0.0f, 0.0f, 0.0f);
    screenPicture(st, PICTURE_CREDITS_BG);

    beginCreditsLayer(g_spinAngle[0]);
    additiveBlend();
    glColor4f(1.0f, 1.0f, 1.0f, 0.4f);
    if (st.help) {
        st.help->bindTexture(PICTURE_CREDITS_OL2);
        st.help->drawUnitQuad();
    }
    glPopMatrix();

    beginCreditsLayer(g_spinAngle[1]);
    additiveBlend();
    glColor4f(1.0f, 1.0f, 1.0f, 0.6f);
    if (st.help) {
        st.help->bindTexture(PICTURE_CREDITS_OL2);
        st.help->drawUnitQuad();
    }
    glPopMatrix();

    beginCreditsLayer(g_spinAngle[2]);
    if (st.overlay) st.overlay->drawInPlace(OVERLAY_CREDITS_OL1);
    glPopMatrix();

    designLines(st);
    // Each camera cut moves on to the next portrait.
    if (st.overlay) st.overlay->drawFullScreen(OVERLAY_CREDITS_PORTRAIT + g_cutCycle);
}

void overlayPass(const Stage& st, int scene)
{
    switch (scene) {
    case 1:
        scanLines(st);
        designLines(st);
        break;
    case 2:
        if (st.snow) st.snow->draw();
        letterbox(st);
        break;
    case 4:
        jitteredOverlay(st, OVERLAY_LORN_BM);
        break;
    case 5:
        // This picture has no mask: the masking step leaves the frame as it
        // is and the picture is added over the whole quad.
        jitteredOverlay(st, OVERLAY_KIND);
        break;
    case 6:
        flickerLayers(st);
        letterbox(st);
        break;
    case 8:
        letterbox(st);
        break;
    case 9:
        letterbox(st);
        designLines(st);
        if (g_timelineMs > VIGIL_OVERLAY_FROM_MS && st.overlay)
            st.overlay->drawGrown(OVERLAY_VIGIL, g_flash, g_flash);
        break;
    case 10:
        additiveBlend();
        glColor4f(1.0f, 1.0f, 1.0f, 0.75f);
        screenPicture(st, PICTURE_QUADSHIT_OVERLAY);
        break;
    case 11:
        jitteredOverlay(st, OVERLAY_A);
        break;
    case 12:
        creditsSequence(st);
        break;
    case 14:
        // The 3D scene is covered: the frame is the jittering picture alone.
        clearTo(0.0f, 0.0f, 0.0f);
        glDisable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        if (st.help) {
            st.help->bindTexture(PICTURE_VIGILY);
            st.help->drawViewQuad(g_jitter[0], g_jitter[1]);
        }
        break;
    default:  // 0, 3, 7, 13
        break;
    }
}

// Shake translation, look-at from where the frame's update put the camera;
// then the optional render-target viewport.
void viewSetUp(const Stage& st)
{
    if (st.camera) {
        CiCameraGL* camera = st.camera;
        glTranslatef(camera->m_shakeOffset.x, camera->m_shakeOffset.y, camera->m_shakeOffset.z);
        camera->apply();
    }
    CiBlurGL* blur = st.renderer->m_pBlur;
    if (blur && blur->m_active && st.help) st.help->setTextureViewport();
}

Stage stageOf(CiRendererGL* pRenderer)
{
    Stage st;
    st.renderer = pRenderer;
    st.help = pRenderer->m_pHelp;
    st.camera = pRenderer->m_pCamera;
    st.overlay = pRenderer->m_p2dOverlay;
    st.scanLines = pRenderer->m_pInterlaceLines;
    st.snow = pRenderer->m_pTvSnow;
    st.designLines = pRenderer->m_pDesignLines;
    return st;
}

CiScene* sceneAt(CiScene* const* scenes, int scene)
{
    return (scenes && scene >= 0 && scene < TIMELINE_SCENE_COUNT) ? scenes[scene] : nullptr;
}

void stepScanLines(const Stage& st)
{
    if (st.scanLines) st.scanLines->step();
}

}  // namespace

bool sceneIsCelShaded(int scene)
{
    switch (scene) {
    case 5: case 7: case 8: case 9: case 10: case 13: case 14:
        return true;
    default:
        return false;
    }
}

void advanceFlicker(float frameDelta)
{
    g_flickerTimer += frameDelta;
    if (g_flickerTimer < REDRAW_INTERVAL_MS) return;
    g_flickerTimer = 0.0f;
    for (int i = 0; i < 4; ++i) g_flickerGrow[i] = (ciSignedRandom() + 1.0f) * 0.5f;
    for (int i = 0; i < 2; ++i) g_flickerAlpha[i] = (ciSignedRandom() + 1.0f) * 0.1f;
}

void advanceJitter(float frameDelta, float amplitude)
{
    g_jitterTimer += frameDelta;
    if (g_jitterTimer < REDRAW_INTERVAL_MS) return;
    g_jitterTimer = 0.0f;
    g_jitter[0] = ciSignedRandom() * amplitude;
    g_jitter[1] = ciSignedRandom() * amplitude;
}

void advanceStripScroll(float frameDelta)
{
    g_stripScroll[0] += STRIP_SCROLL_LEFT_PER_MS * frameDelta;
    g_stripScroll[1] += STRIP_SCROLL_RIGHT_PER_MS * frameDelta;
}

namespace {
// The renderer's and the cel shader's idea of the scene drawn.
void selectSceneProgram(int scene, CiRendererGL* pRenderer)
{
    pRenderer->m_mode = scene;
    if (pRenderer->m_pCelShader) pRenderer->m_pCelShader->m_sceneIndex = scene;
}
}  // namespace

void stepSceneProgram(int scene, CiScene* const* scenes, CiRendererGL* pRenderer)
{
    if (!pRenderer) return;
    const Stage st = stageOf(pRenderer);
    CiScene* pScene = sceneAt(scenes, scene);
    const float delta = pRenderer->m_frameDelta;

    selectSceneProgram(scene, pRenderer);

    // What the background pass takes from the generator, in its order.
    switch (scene) {
    case 5:
        advanceFlicker(delta);
        break;
    case 6:
        stepScanLines(st);
        break;
    case 10:
        advanceFlicker(delta);
        stepScanLines(st);
        break;
    default:
        break;
    }

    // The view follows the scene's current camera at the frame's music time.
    if (st.camera && !st.camera->m_hold && pScene && pScene->m_pCameras && pScene->m_cameraCount > 0)
        st.camera->followSceneCamera(pScene, pRenderer->m_time);

    // What the overlay pass takes from the generator and sets, in its order.
    switch (scene) {
    case 1:
        stepScanLines(st);
        break;
    case 2:
        if (st.snow) st.snow->step();
        break;
    case 4:
        advanceJitter(delta, 0.005f);
        break;
    case 5:
    case 11:
    case 14:
        advanceJitter(delta, 0.01f);
        break;
    case 6:
        advanceFlicker(delta);
        break;
    case 9:
        designLineColour(st, 0.0f, 0.0f, 0.0f);
        break;
    case 12:
        designLineColour(st, 0.9f, 0.1f, 0.1f);
        break;
    default:
        break;
    }
}

void drawSceneProgram(int scene, CiScene* const* scenes, CiRendererGL* pRenderer, CiTextureFontGL* pFont)
{
    if (!pRenderer) return;
    const Stage st = stageOf(pRenderer);
    CiScene* pScene = sceneAt(scenes, scene);

    clearTo(0.5f, 0.5f, 1.0f);
    fieldOfView(st, 90.0f);
    glPushMatrix();
    pRenderer->setDefaultLight();
    glPopMatrix();

    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    backgroundPass(st, scene);
    viewSetUp(st);

    // The projection is the one the background pass left.
    if (pScene) {
        if (sceneIsCelShaded(scene)) {
            if (pRenderer->m_pCelShader) pRenderer->m_pCelShader->draw(pScene);
        } else {
            pRenderer->paintScene(pScene);
        }
    }

    fieldOfView(st, 45.0f);
    overlayPass(st, scene);

    if (pRenderer->m_pFader) {
        pRenderer->m_pFader->drawFadeFrom();
        pRenderer->m_pFader->drawFadeTo();
    }

    // The state every next frame starts from.
    fieldOfView(st, 45.0f);
    additiveBlend();
    glDisable(GL_CULL_FACE);
    if (pFont) pFont->print(0, 0, "", 0);
}

void warmUpScenePrograms(CiScene* const* scenes, int count, CiRendererGL* pRenderer, CiTextureFontGL* pFont,
                         int64_t* drawUs)
{
    if (!pRenderer) return;
    const int mode = pRenderer->m_mode;
    const int celScene = pRenderer->m_pCelShader ? pRenderer->m_pCelShader->m_sceneIndex : 0;
    // The matrices are read back, not pushed: a projection stack may be two deep.
    const GLenum matrixModes[3] = {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE};
    const GLenum matrixReads[3] = {GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX, GL_TEXTURE_MATRIX};
    GLfloat matrices[3][16];
    GLint matrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    for (int i = 0; i < 3; ++i) glGetFloatv(matrixReads[i], matrices[i]);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);

    for (int scene = 0; scene < count; ++scene) {
        selectSceneProgram(scene, pRenderer);
        drawSceneProgram(scene, scenes, pRenderer, pFont);
    }
    glFinish();
    for (int scene = 0; drawUs && scene < count; ++scene) {
        const auto start = std::chrono::steady_clock::now();
        selectSceneProgram(scene, pRenderer);
        drawSceneProgram(scene, scenes, pRenderer, pFont);
        glFinish();
        drawUs[scene] = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                            .count();
    }

    glPopClientAttrib();
    glPopAttrib();
    for (int i = 0; i < 3; ++i) {
        glMatrixMode(matrixModes[i]);
        glLoadMatrixf(matrices[i]);
    }
    glMatrixMode(static_cast<GLenum>(matrixMode));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    pRenderer->m_mode = mode;
    if (pRenderer->m_pCelShader) pRenderer->m_pCelShader->m_sceneIndex = celScene;
}

void finishSceneProgram(int scene, CiScene* const* scenes, CiRendererGL* pRenderer)
{
    if (!pRenderer) return;
    const Stage st = stageOf(pRenderer);
    CiScene* pScene = sceneAt(scenes, scene);

    if ((scene == 2 || scene == 4) && st.help) advanceStripScroll(st.help->m_frameDelta);
    if (pScene && !sceneIsCelShaded(scene)) pRenderer->advanceScene(pScene);
    if ((scene == 1 || scene == 9 || scene == 12) && st.designLines)
        st.designLines->drift(st.designLines->m_pHelp ? st.designLines->m_pHelp->m_frameDelta : 0.0f);
    if (st.camera) st.camera->updateShake();
    if (pRenderer->m_pFader) {
        pRenderer->m_pFader->advanceFadeFrom();
        pRenderer->m_pFader->advanceFadeTo();
    }
}

void renderSceneProgram(int scene, CiScene* const* scenes, CiRendererGL* pRenderer,
                        CiTextureFontGL* pFont)
{
    stepSceneProgram(scene, scenes, pRenderer);
    drawSceneProgram(scene, scenes, pRenderer, pFont);
    finishSceneProgram(scene, scenes, pRenderer);
}
