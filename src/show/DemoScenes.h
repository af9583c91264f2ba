// SPDX-License-Identifier: MIT
// The fifteen scene programs of the frame render: for the current scene a
// background pass (clear, full-window pictures, flicker layers, scan lines,
// field of view), the view from the scene's current camera, the scene drawn by
// the renderer or the cel shader, an overlay pass (masked pictures, noise,
// design lines, letterbox bars, the credits sequence), then the fades and the
// state the next frame inherits. The animated values below are shared by the
// scenes that use them and survive scene switches and new starts.
#pragma once

#include <cstdint>

class CiRendererGL;
class CiTextureFontGL;
class CiScene;

extern float g_stripScroll[2];
extern float g_flickerTimer;
extern float g_flickerGrow[4];
extern float g_flickerAlpha[2];
extern float g_jitterTimer;
extern float g_jitter[2];

// Texture slots of the fixed pictures the programs draw.
enum CiShowPicture {
    PICTURE_ZIRAVAV_BG = 12288,
    PICTURE_LORN_BG = 12289,
    PICTURE_LORN_RAND = 12290,
    PICTURE_KRISEL1 = 12291,
    PICTURE_KRISEL2 = 12292,
    PICTURE_QUADSHIT_OVERLAY = 12293,
    PICTURE_A_BG = 12294,
    PICTURE_CREDITS_BG = 12295,
    PICTURE_CREDITS_OL2 = 12296,
    PICTURE_HEADPHONES_BG = 12297,
    PICTURE_KIND_BG = 12304,
    PICTURE_KAMERA_BG = 12305,
    PICTURE_VIGILY = 12306,
};

// True for the scenes the cel shader draws; the renderer draws the others.
bool sceneIsCelShaded(int scene);

// Steps 2 to 12 of a frame render for scene slot `scene` of `scenes`: clear,
// default light, background pass, view, scene, overlay pass, fades, and the
// closing state (45-degree projection, additive blending, font state). The
// three parts below, in this order.
void renderSceneProgram(int scene, CiScene* const* scenes, CiRendererGL* pRenderer,
                        CiTextureFontGL* pFont);

// What the program changes before its picture, without a GL call: the
// renderer's mode, every random draw of the frame in the order the picture
// uses them (flicker, scan lines, noise, jitter), the camera following the
// scene's current camera, the design lines' colour.
void stepSceneProgram(int scene, CiScene* const* scenes, CiRendererGL* pRenderer);
// The picture: GL calls only, from the state as the step left it. It changes
// nothing of the show, so a frame that is not drawn leaves the show as one
// that is.
void drawSceneProgram(int scene, CiScene* const* scenes, CiRendererGL* pRenderer, CiTextureFontGL* pFont);
// Every scene's picture once, in the back buffer, with the GL state (matrices
// included) as it was before and the buffer cleared after: the GL driver's
// one-time work for a scene's first picture is then done before the music
// starts. With drawUs, every scene is drawn a second time and what that
// took, to the end of the GL work, is kept in drawUs[scene], microseconds:
// what each scene's picture costs once the one-time work is done. It
// changes nothing of the show.
void warmUpScenePrograms(CiScene* const* scenes, int count, CiRendererGL* pRenderer, CiTextureFontGL* pFont,
                         int64_t* drawUs);
// What the program moves on after its picture, without a GL call: the strips
// scroll, the swings and spin, the design lines drift, the shake, the fades.
void finishSceneProgram(int scene, CiScene* const* scenes, CiRendererGL* pRenderer);

// The shared animated values and their per-frame steps; exposed so that their
// pacing by music time can be checked on its own.
void advanceFlicker(float frameDelta);
void advanceJitter(float frameDelta, float amplitude);
void advanceStripScroll(float frameDelta);
