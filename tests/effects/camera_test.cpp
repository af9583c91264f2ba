// SPDX-License-Identifier: MIT
#include "effects/CiCameraGL.h"
#include "scene/CiScene.h"
#include "support/TestSupport.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class CameraGL : public testing::Test {
protected:
    void SetUp() override
    {
        // GL state outlives a single test, so the matrices are reset here to keep one test's
        // transforms out of the next.
        ASSERT_TRUE(ensureGlContext());
        resetGlMatrices();
    }
};

std::vector<float> matrix(GLenum which)
{
    // GL returns the 16 values column by column, so a translation sits in elements 12 to 14. The
    // comparisons rely on both sides using this order.
    std::vector<float> m(16);
    glGetFloatv(which, m.data());
    return m;
}

// The matrix GL builds from a call sequence of our own, on a scratch stack slot.
std::vector<float> reference(GLenum mode, void (*build)())
{
    glMatrixMode(mode);
    // The push and pop leave the caller's matrix as it was, so a reference can be built in the
    // middle of a comparison. The current matrix mode, however, is GL_MODELVIEW afterwards.
    glPushMatrix();
    glLoadIdentity();
    // build is a plain function pointer, so the lambdas passed in cannot capture; this is why the
    // tests repeat the camera's numbers as literals.
    build();
    std::vector<float> m = matrix(mode == GL_PROJECTION ? GL_PROJECTION_MATRIX : GL_MODELVIEW_MATRIX);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    return m;
}

void expectMatrixNear(const std::vector<float>& actual, const std::vector<float>& expected)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5) << "element " << i;
}

const std::vector<float> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace

TEST(CameraShake, ProfileIsABigHumpThenASmallOne)
{
    CiCameraGL camera;
    camera.create();
    // The 1024 entries span one full sine period, so entry 256 is the peak of the first half and
    // 768 that of the second. Both humps are positive although the sine is negative in the second
    // half.
    const double k = 2.0 * M_PI / 1024.0;
    const struct {
        int index;
        double expected;
    } entries[] = {
        {0, 0.0},
        {128, 3.0 * std::sin(std::sin(128 * k))},
        {256, 3.0 * std::sin(1.0)},  // about 2.524
        {511, 3.0 * std::sin(std::sin(511 * k))},
        {512, 0.0},
        {768, 0.5 * std::sin(1.0)},  // about 0.421
        {1023, 0.5 * std::sin(std::sin(511 * k))},
    };
    for (const auto& e : entries)
        EXPECT_NEAR(camera.m_shakeTable[e.index], e.expected, 1e-6) << "entry " << e.index;
    // A literal check beside the formulas: sin(1) is about 0.84147, and three times that is
    // 2.5244.
    EXPECT_NEAR(camera.m_shakeTable[256], 2.524, 1e-3);
}

TEST(CameraShake, ModesWriteTheirAxesWithTheirSigns)
{
    // '+' writes v, '-' writes -v, '.' keeps the old value.
    const char* signs[] = {
        "+..", "-..", ".-.", ".+.", "..+", "..-", "+-.", "++.", "+.+", "+.-", "--.", "-+.", "-.+",
        "-.-", ".-+", ".--", ".++", ".+-", "+-+", "+--", "+++", "++-", "--+", "---", "-++", "-+-",
    };
    // -1 and 26 lie just outside the 26 known modes; they must leave the offset alone while the
    // phase still advances.
    for (int mode = -1; mode <= 26; ++mode) {
        CiCameraGL camera;
        camera.create();
        camera.m_shakeActive = true;
        camera.m_shakeMode = mode;
        camera.m_shakePhase = 256.7f;  // truncated to entry 256
        camera.m_frameDelta = 10.0f;
        // 7 cannot be mistaken for a written value, as v is only about 0.05 * 2.524 = 0.126. An
        // axis still at 7 was not touched.
        camera.m_shakeOffset = {7.0f, 7.0f, 7.0f};
        camera.updateShake();
        const float v = 0.05f * camera.m_shakeTable[256];
        const char* expected = (mode >= 0 && mode <= 25) ? signs[mode] : "...";
        const float actual[3] = {camera.m_shakeOffset.x, camera.m_shakeOffset.y, camera.m_shakeOffset.z};
        for (int axis = 0; axis < 3; ++axis) {
            // Mode 6, "+-.", for example, expects about (0.126, -0.126, 7).
            const float want = expected[axis] == '+' ? v : expected[axis] == '-' ? -v : 7.0f;
            EXPECT_FLOAT_EQ(actual[axis], want) << "mode " << mode << " axis " << axis;
        }
        // The phase gains two table entries per millisecond, here 20, whatever the mode. It
        // reaches 276.7, short of the end, so the shake is still running.
        EXPECT_FLOAT_EQ(camera.m_shakePhase, 256.7f + 2.0f * 10.0f) << "mode " << mode;
    }
}

TEST(CameraShake, LastsJustOver512MillisecondsAtAnyFrameRate)
{
    const struct {
        float frameDelta;
        int framesWhileRunning;  // frames after which the shake still runs
    } rates[] = {{16.0f, 32}, {20.0f, 25}, {1.0f, 512}, {600.0f, 0}};
    // At 16 ms, 32 frames bring the phase to exactly 1024, which still runs; the next frame passes
    // it and stops. At 20 ms, 25 frames reach 1000 and the 26th reaches 1040. One 600 ms frame
    // jumps to 1200 and stops at once.
    for (const auto& rate : rates) {
        CiCameraGL camera;
        camera.create();
        camera.m_shakeActive = true;
        camera.m_shakeMode = 20;
        camera.m_frameDelta = rate.frameDelta;
        for (int i = 0; i < rate.framesWhileRunning; ++i)
            camera.updateShake();
        EXPECT_TRUE(camera.m_shakeActive) << rate.frameDelta;
        camera.updateShake();
        EXPECT_FALSE(camera.m_shakeActive) << rate.frameDelta;
        EXPECT_EQ(camera.m_shakePhase, 0.0f);
        // The offset returns to zero when the shake ends, since a leftover value would keep the
        // view displaced.
        EXPECT_EQ(camera.m_shakeOffset.x, 0.0f);
        EXPECT_EQ(camera.m_shakeOffset.y, 0.0f);
        EXPECT_EQ(camera.m_shakeOffset.z, 0.0f);
        // Stopped: further frames change nothing.
        camera.updateShake();
        EXPECT_EQ(camera.m_shakePhase, 0.0f);
    }
}

TEST(CameraShake, PhasePastTheTableReadsTheLastEntry)
{
    CiCameraGL camera;
    camera.create();
    camera.m_shakeActive = true;
    camera.m_shakeMode = 0;
    // Truncation gives entry 1023; rounding would index 1024, one past the end of the table.
    camera.m_shakePhase = 1023.9f;
    // With no time passing, the phase stays below the limit, so the shake does not end and clear
    // the offset before it is checked.
    camera.m_frameDelta = 0.0f;
    // The computed entry is only about 0.003, so a larger value is planted: 0.05 * 4 = 0.2.
    camera.m_shakeTable[1023] = 4.0f;
    camera.updateShake();
    EXPECT_FLOAT_EQ(camera.m_shakeOffset.x, 0.2f);
}

TEST_F(CameraGL, LogsCreationAndDeletion)
{
    LogCapture capture;
    {
        CiCameraGL camera;
        camera.m_pLog = &capture.log;
        camera.create();
    }
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"CMGL: creating 'CiCameraGL'", "CMGL: deleting 'CiCameraGL'"}));
}

TEST_F(CameraGL, PerspectiveLeavesItsProjectionAndAnIdentityView)
{
    CiCameraGL camera;
    // The translation and the projection mode are left in place to show that setPerspective does
    // not depend on the state it is called in.
    glTranslatef(1.0f, 2.0f, 3.0f);
    glMatrixMode(GL_PROJECTION);
    camera.setPerspective(90.0f);
    // The second call must replace the first projection. Were it multiplied on, the result would
    // differ from a plain 45-degree one.
    camera.setPerspective(45.0f);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    expectMatrixNear(matrix(GL_MODELVIEW_MATRIX), kIdentity);
    expectMatrixNear(matrix(GL_PROJECTION_MATRIX),
                     reference(GL_PROJECTION, [] { gluPerspective(45.0, 640.0 / 480.0, 0.01, 1000.0); }));

    // The aspect ratio comes from these two fields: 800 / 400 gives the 2.0 used in the reference,
    // against 640 / 480 by default.
    camera.m_width = 800;
    camera.m_height = 400;
    camera.setPerspective(90.0f);
    expectMatrixNear(matrix(GL_PROJECTION_MATRIX),
                     reference(GL_PROJECTION, [] { gluPerspective(90.0, 2.0, 0.01, 1000.0); }));
}

TEST_F(CameraGL, ResetLooksDownMinusZAndApplyMultipliesTheCurrentMatrix)
{
    CiCameraGL camera;
    camera.reset();
    EXPECT_FLOAT_EQ(camera.m_target.z, -1.0f);
    EXPECT_FLOAT_EQ(camera.m_up.y, 1.0f);
    expectMatrixNear(matrix(GL_MODELVIEW_MATRIX), kIdentity);

    // The shake translation stands before the look-at; apply must keep it.
    resetGlMatrices();
    glTranslatef(0.5f, 0.0f, 0.0f);
    // Projection is current on purpose: apply must switch to the modelview matrix itself, and the
    // last check shows the projection still untouched.
    glMatrixMode(GL_PROJECTION);
    // Only eye and target change; the up vector (0, 1, 0) set by reset stays in force and appears
    // in the reference look-at.
    camera.m_eye = {3.0f, 2.0f, 5.0f};
    camera.m_target = {0.0f, 1.0f, 0.0f};
    camera.apply();
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    expectMatrixNear(matrix(GL_MODELVIEW_MATRIX), reference(GL_MODELVIEW, [] {
                         glTranslatef(0.5f, 0.0f, 0.0f);
                         gluLookAt(3.0, 2.0, 5.0, 0.0, 1.0, 0.0, 0.0, 1.0, 0.0);
                     }));
    expectMatrixNear(matrix(GL_PROJECTION_MATRIX), kIdentity);
}

TEST_F(CameraGL, FollowsTheCurrentSceneCameraTracksOrFixedPositions)
{
    CiScene scene;
    ASSERT_TRUE(scene.setCameraCount(2));
    scene.setCameraEye(0, 1, 1, 1);
    scene.setCameraTarget(0, 2, 2, 2);
    scene.setCameraEye(1, 3, 4, 5);
    scene.setCameraTarget(1, 6, 7, 8);
    CiCameraTrack& path = scene.m_pCameras[1].m_positionTrack;
    path.m_keyCount = 2;
    // A key is a frame number followed by x, y and z. At 30 frames per second, frame 30 is one
    // second after the path starts.
    path.m_pKeys = new CiCameraKey[2]{{0, 0, 0, 0}, {30, 0, 0, -10}};

    CiCameraGL camera;
    scene.m_currentCamera = 1;
    // The first call makes 2000 ms the path's time zero; 500 ms later the eye is at frame 15,
    // halfway to z = -10.
    camera.followSceneCamera(&scene, 2000.0f);
    camera.followSceneCamera(&scene, 2500.0f);
    // Eye along the path from the cut's time, target fixed.
    EXPECT_FLOAT_EQ(camera.m_eye.z, -5.0f);
    EXPECT_FLOAT_EQ(camera.m_target.x, 6.0f);
    EXPECT_FLOAT_EQ(camera.m_target.z, 8.0f);
    EXPECT_EQ(path.m_startTime, 2000);
    // A track without keys is bypassed in favour of the fixed position, so its restart flag is
    // still set.
    EXPECT_TRUE(scene.m_pCameras[1].m_targetTrack.m_restart);  // never evaluated

    // The other camera has no keys: its fixed positions, every frame.
    scene.m_currentCamera = 0;
    camera.followSceneCamera(&scene, 3000.0f);
    EXPECT_FLOAT_EQ(camera.m_eye.x, 1.0f);
    EXPECT_FLOAT_EQ(camera.m_target.y, 2.0f);

    // A camera number the scene does not have leaves the view as it was.
    scene.m_currentCamera = 5;
    camera.followSceneCamera(&scene, 3100.0f);
    EXPECT_FLOAT_EQ(camera.m_eye.x, 1.0f);
}
