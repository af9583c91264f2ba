// The show's timeline: the window table as transcribed, the window bounds,
// the firing of cuts and switches frame by frame, the closing thresholds and
// the per-frame flash and spin step.
#include "app/DemoTimeline.h"
#include "effects/CiFaderGL.h"
#include "scene/CiScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Checks the table of timed camera cuts and scene switches, and the code that fires them as the
// music time moves on. The table tests read g_timelineEvents directly or through findEvent(),
// which searches by event number, because numbers and rows do not match throughout, and returns
// null for an absent number. The TimelineRun tests start from fresh scenes and reset globals, then
// step through chosen times and look at the scene, camera, flash, spin and fader that result. The
// last two tests cover the end of the show and the movement between events.
const CiTimelineEvent* findEvent(int index)
{
    for (const CiTimelineEvent& event : g_timelineEvents)
        if (event.m_index == index) return &event;
    return nullptr;
}

TEST(TimelineTable, CountsAndIndexOrder)
{
    int switches = 0, cuts = 0;
    for (int i = 0; i < TIMELINE_EVENT_COUNT; ++i) {
        const CiTimelineEvent& event = g_timelineEvents[i];
        if (event.m_kind == TIMELINE_SWITCH) ++switches;
        if (event.m_kind == TIMELINE_CUT) ++cuts;
        // Strictly ascending, so no event number appears twice.
        if (i > 0) {
            EXPECT_LT(g_timelineEvents[i - 1].m_index, event.m_index) << "row " << i;
        }
        EXPECT_LT(event.m_start, event.m_end) << "event " << event.m_index;
        // Event 162 is the opening switch. It alone includes its start, so that a first frame at
        // time 0 fires it.
        EXPECT_EQ(event.m_inclusiveStart, event.m_index == 162) << "event " << event.m_index;
        // A cut has no scene of its own, as it acts on whichever scene is current.
        if (event.m_kind == TIMELINE_CUT) {
            EXPECT_EQ(event.m_scene, -1);
        } else {
            EXPECT_TRUE(event.m_scene >= 0 && event.m_scene < TIMELINE_SCENE_COUNT);
        }
    }
    // 35 + 266 = 301 rows over the numbers 0 to 301, which leaves exactly one gap, 298.
    EXPECT_EQ(switches, 35);
    EXPECT_EQ(cuts, 266);
    EXPECT_EQ(g_timelineEvents[0].m_index, 0);
    EXPECT_EQ(g_timelineEvents[TIMELINE_EVENT_COUNT - 1].m_index, 301);
    EXPECT_EQ(findEvent(298), nullptr);
}

TEST(TimelineTable, SampleEntries)
{
    // The windows differ in length, so an end cannot be worked out from its start: cut 0 lasts 101
    // ms, cut 38 lasts 838 ms and switch 160 lasts 1101 ms.
    struct Row { int index, kind, start, end, scene; };
    const Row rows[] = {
        {162, TIMELINE_SWITCH, 0, 100, 3},
        {2, TIMELINE_SWITCH, 26474, 26575, 7},
        {260, TIMELINE_SWITCH, 31999, 32100, 4},
        {273, TIMELINE_SWITCH, 165940, 166041, 13},
        {297, TIMELINE_SWITCH, 210157, 210258, 5},
        {160, TIMELINE_SWITCH, 210953, 212054, 14},
        {0, TIMELINE_CUT, 22265, 22366, -1},
        {299, TIMELINE_CUT, 13311, 13412, -1},
        {32, TIMELINE_CUT, 58382, 58561, -1},
        {38, TIMELINE_CUT, 64980, 65818, -1},
        {169, TIMELINE_CUT, 122440, 122583, -1},
        {182, TIMELINE_CUT, 127207, 127308, -1},
        {280, TIMELINE_CUT, 75399, 75500, -1},
        {236, TIMELINE_CUT, 210149, 210250, -1},
        {161, TIMELINE_CUT, 222376, 222477, -1},
    };
    for (const Row& row : rows) {
        const CiTimelineEvent* event = findEvent(row.index);
        // The checks below read through the pointer, so a missing event has to end the test here.
        ASSERT_NE(event, nullptr) << "event " << row.index;
        EXPECT_EQ(event->m_kind, row.kind) << "event " << row.index;
        EXPECT_EQ(event->m_start, row.start) << "event " << row.index;
        EXPECT_EQ(event->m_end, row.end) << "event " << row.index;
        EXPECT_EQ(event->m_scene, row.scene) << "event " << row.index;
    }
}

TEST(TimelineTable, WindowBounds)
{
    // Both bounds are normally exclusive: event 0 runs from 22265 to 22366 and accepts 22266 to
    // 22365. Event 162 accepts its start as well, so 0 is inside and 100 is not.
    struct Case { int index, timeMs; bool inside; };
    const Case cases[] = {
        {0, 22265, false}, {0, 22266, true}, {0, 22365, true}, {0, 22366, false},
        {162, -1, false}, {162, 0, true}, {162, 99, true}, {162, 100, false},
        {163, 11221, false}, {163, 11222, true}, {163, 11321, true}, {163, 11322, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(timelineWindowContains(*findEvent(c.index), c.timeMs), c.inside)
            << "event " << c.index << " at " << c.timeMs;
}

// Fifteen scenes with a few cameras each (scene 9 has none) and a fader,
// with the timeline state as at process start.
class TimelineRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int s = 0; s < TIMELINE_SCENE_COUNT; ++s) {
            scenes[s] = new CiScene();
            // Scene 4 gets two cameras, so camera counts differ between scenes; scene 9 keeps none
            // for the test of an empty scene.
            if (s != 9) scenes[s]->setCameraCount(s == 4 ? 2 : 3);
        }
        // The timeline state is global and outlives a test, so each test has to begin by resetting
        // it.
        clearTimelineFlags();
        g_timelineMs = 0;
        g_currentScene = 0;
        g_flash = 0.0f;
        g_cutCycle = 0;
        // All three speeds start positive and differ, so a change of sign by a cut is easy to
        // tell.
        g_spinSpeed[0] = 0.05f;
        g_spinSpeed[1] = 0.075f;
        g_spinSpeed[2] = 0.1f;
        g_spinAngle[0] = g_spinAngle[1] = g_spinAngle[2] = 0.0f;
    }
    void TearDown() override
    {
        // Taken by reference, so that the array slot itself is cleared after the delete.
        for (CiScene*& scene : scenes) {
            delete scene;
            scene = nullptr;
        }
    }
    // Lowers the restart flags of all camera tracks, so that a flag found set after the next step
    // was set by that step.
    void clearRestarts()
    {
        for (CiScene* scene : scenes)
            for (int c = 0; c < scene->m_cameraCount; ++c) {
                scene->m_pCameras[c].m_positionTrack.m_restart = false;
                scene->m_pCameras[c].m_targetTrack.m_restart = false;
            }
    }
    std::vector<int> firedSet() const
    {
        // Collects the numbers of all flags set so far, in ascending order. A caller that wants
        // one frame's events has to subtract the earlier set.
        std::vector<int> fired;
        for (int e = 0; e < TIMELINE_FLAG_COUNT; ++e)
            if (g_eventFired[e]) fired.push_back(e);
        return fired;
    }

    // Starts out all null, so TearDown() can delete every slot even if SetUp() did not fill it.
    CiScene* scenes[TIMELINE_SCENE_COUNT] = {};
    CiFaderGL fader;
};

// One frame after another through the opening of the show, with gaps wider
// than a window: what fires, where the show stands afterwards.
TEST_F(TimelineRun, FramesFireTheirWindowsOnceInIndexOrder)
{
    // newlyFired holds what this frame adds; the other fields are the state after the frame.
    // spinSign is the sign shared by the three spin speeds, which turns with each cut.
    struct Frame {
        int timeMs;
        std::vector<int> newlyFired;
        int scene, camera, cutCycle;
        float flash;
        float spinSign;
    };
    // The cycle runs 1, 2, 0, 1, 2 over the five cuts, and switches leave it alone. At 32000 two
    // windows are open: cut 6 moves scene 5 from camera 0 to 1, then switch 260 makes scene 4
    // current. In the reverse order the cut would have moved scene 4.
    const Frame frames[] = {
        {50, {162}, 3, 0, 0, 0.0f, 1.0f},         // opening switch
        {60, {}, 3, 0, 0, 0.0f, 1.0f},            // fires once only
        {11300, {163}, 5, 0, 0, 0.0f, 1.0f},
        {13400, {299}, 5, 1, 1, 0.2f, -1.0f},
        {22265, {240}, 5, 2, 2, 0.2f, 1.0f},      // event 0's start is exclusive
        {22266, {0}, 5, 0, 0, 0.2f, -1.0f},       // three cameras wrap
        {22300, {}, 5, 0, 0, 0.0f, -1.0f},
        // cut 6 acts on scene 5 first, then switch 260 takes scene 4 at camera 0
        {32000, {6, 260}, 4, 0, 1, 0.2f, 1.0f},
        {32400, {247}, 4, 1, 2, 0.2f, -1.0f},
    };
    std::vector<int> before;
    for (const Frame& f : frames) {
        clearRestarts();
        // Cleared each time, so a flash of 0.2 can come only from a cut in this very frame.
        g_flash = 0.0f;
        timelineStep(f.timeMs, scenes, &fader);
        std::vector<int> now = firedSet();
        std::vector<int> added;
        // The difference from the previous set gives this frame's events, so one that fired
        // earlier does not show up again.
        for (int e : now)
            if (std::find(before.begin(), before.end(), e) == before.end()) added.push_back(e);
        std::sort(added.begin(), added.end());
        EXPECT_EQ(added, f.newlyFired) << "t=" << f.timeMs;
        EXPECT_EQ(g_timelineMs, f.timeMs);
        EXPECT_EQ(g_currentScene, f.scene) << "t=" << f.timeMs;
        EXPECT_EQ(scenes[g_currentScene]->m_currentCamera, f.camera) << "t=" << f.timeMs;
        EXPECT_EQ(g_cutCycle, f.cutCycle) << "t=" << f.timeMs;
        EXPECT_FLOAT_EQ(g_flash, f.flash) << "t=" << f.timeMs;
        // The product is positive exactly when the speed has the expected sign: after the cut at
        // 13400 the speeds are negative, and so is spinSign.
        for (int i = 0; i < 3; ++i) EXPECT_GT(g_spinSpeed[i] * f.spinSign, 0.0f) << "t=" << f.timeMs;
        // Whatever fired left the new current camera's tracks restarting.
        const CiCamera& camera = scenes[g_currentScene]->m_pCameras[f.camera];
        // Holds both ways: a frame in which nothing fired must leave the tracks running.
        EXPECT_EQ(camera.m_positionTrack.m_restart, !added.empty()) << "t=" << f.timeMs;
        EXPECT_EQ(camera.m_targetTrack.m_restart, !added.empty()) << "t=" << f.timeMs;
        before = now;
    }
    // Events whose windows no frame hit (e.g. 164, 2) stay unfired.
    EXPECT_FALSE(g_eventFired[164]);
    EXPECT_FALSE(g_eventFired[2]);
    // The scene left by switch 260 kept the camera cut 6 gave it.
    EXPECT_EQ(scenes[5]->m_currentCamera, 1);
}

TEST_F(TimelineRun, SwitchStartsFadeFromBlackWithoutTouchingItsOpacity)
{
    EXPECT_FALSE(fader.m_fadeFromActive);
    // Time 0 lies in the window of event 162, which switches to scene 3.
    timelineStep(0, scenes, &fader);
    EXPECT_EQ(g_currentScene, 3);
    EXPECT_TRUE(fader.m_fadeFromActive);
    EXPECT_FLOAT_EQ(fader.m_fadeFromSpeed, 0.005f);
    EXPECT_FLOAT_EQ(fader.m_fadeFromAlpha, 1.0f);

    // A second switch during a running fade sets the speed back to 0.005 but leaves the opacity at
    // 0.4, so the picture does not jump to black.
    fader.m_fadeFromAlpha = 0.4f;  // a fade half-way through
    fader.m_fadeFromSpeed = 0.0005f;
    timelineStep(11250, scenes, &fader);
    EXPECT_EQ(g_currentScene, 5);
    EXPECT_FLOAT_EQ(fader.m_fadeFromAlpha, 0.4f);
    EXPECT_FLOAT_EQ(fader.m_fadeFromSpeed, 0.005f);
    // A switch neither flashes nor moves the cycle or the spins.
    EXPECT_EQ(g_flash, 0.0f);
    EXPECT_EQ(g_cutCycle, 0);
    EXPECT_FLOAT_EQ(g_spinSpeed[0], 0.05f);
}

TEST_F(TimelineRun, CutsCycleFlashAndSpin)
{
    // Scene 2 has three cameras, so the third cut brings the camera back to 0 together with the
    // cycle.
    g_currentScene = 2;
    // A cut sets the flash to 0.2 whatever it was: 0.15 is neither kept nor added to, and 0.7
    // comes down.
    const float flashBefore[] = {0.0f, 0.15f, 0.7f};
    const int cycles[] = {1, 2, 0};
    const int cameras[] = {1, 2, 0};
    for (int k = 0; k < 3; ++k) {
        g_flash = flashBefore[k];
        cutCamera(100 + k, scenes);
        EXPECT_EQ(g_cutCycle, cycles[k]);
        EXPECT_EQ(scenes[2]->m_currentCamera, cameras[k]);
        EXPECT_FLOAT_EQ(g_flash, 0.2f);
        // Each cut negates the speed: 0.1 becomes -0.1, then 0.1, then -0.1.
        EXPECT_FLOAT_EQ(g_spinSpeed[2], k % 2 == 0 ? -0.1f : 0.1f);
    }
    // An event that has fired stays fired.
    cutCamera(100, scenes);
    EXPECT_EQ(g_cutCycle, 0);
    EXPECT_EQ(scenes[2]->m_currentCamera, 0);
}

TEST_F(TimelineRun, SceneWithoutCamerasAndClearedFlags)
{
    switchScene(267, 9, scenes, &fader);  // scene 9 has no cameras here
    EXPECT_EQ(g_currentScene, 9);
    EXPECT_EQ(scenes[9]->m_currentCamera, 0);
    // With no cameras there is nothing to step to, so the camera stays 0, yet the cut still counts
    // in the cycle.
    cutCamera(62, scenes);
    EXPECT_EQ(scenes[9]->m_currentCamera, 0);
    EXPECT_EQ(g_cutCycle, 1);

    // A new start clears the flags: the opening switch fires again.
    clearTimelineFlags();
    // Time 10 is inside the opening window of 0 to 99, so only the flag decides whether the switch
    // fires.
    timelineStep(10, scenes, &fader);
    EXPECT_EQ(g_currentScene, 3);
    EXPECT_TRUE(g_eventFired[162]);
}

TEST(TimelineEnd, Thresholds)
{
    // Both thresholds are inclusive: the fade starts at 230000 and the show ends 3000 ms later, at
    // 233000.
    struct Case { int timeMs; bool fading, quit; };
    const Case cases[] = {
        {229999, false, false}, {230000, true, false}, {232999, true, false}, {233000, true, true},
    };
    for (const Case& c : cases) {
        // A new fader for each time, so that a fade started by an earlier row cannot hide a
        // missing one.
        CiFaderGL fader;
        EXPECT_EQ(timelineEndStep(c.timeMs, &fader), c.quit) << c.timeMs;
        EXPECT_EQ(fader.m_fadeToActive, c.fading) << c.timeMs;
    }
}

TEST(TimelineAdvance, FlashDecaysToZeroAndSpinsFollowSpeed)
{
    g_spinSpeed[0] = 0.05f;
    g_spinSpeed[1] = -0.075f;
    g_spinSpeed[2] = 0.1f;
    g_spinAngle[0] = g_spinAngle[1] = g_spinAngle[2] = 0.0f;
    g_flash = 0.2f;
    // The flash loses 0.0005 per ms, so each step of 100 ms takes 0.05. The fourth step reaches
    // zero and the fifth must stay there, not go below.
    const float expected[] = {0.15f, 0.1f, 0.05f, 0.0f, 0.0f};
    for (float flash : expected) {
        timelineAdvance(100.0f);
        EXPECT_NEAR(g_flash, flash, 1e-6f);
        EXPECT_GE(g_flash, 0.0f);
    }
    // Five steps of 100 ms at 0.05 per ms make 25; the negative speed turns the other way, to
    // -37.5.
    EXPECT_FLOAT_EQ(g_spinAngle[0], 25.0f);
    EXPECT_FLOAT_EQ(g_spinAngle[1], -37.5f);
    EXPECT_FLOAT_EQ(g_spinAngle[2], 50.0f);

    // A frame in which the music did not move moves nothing.
    g_flash = 0.1f;
    // Both movements scale with the elapsed time, so an elapsed time of zero leaves them
    // unchanged.
    timelineAdvance(0.0f);
    EXPECT_FLOAT_EQ(g_flash, 0.1f);
    EXPECT_FLOAT_EQ(g_spinAngle[0], 25.0f);
}

}  // namespace
