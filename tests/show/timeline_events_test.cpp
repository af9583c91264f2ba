// SPDX-License-Identifier: MIT
// The show's timeline: the window table as transcribed, the window bounds,
// the firing of cuts and switches frame by frame (including the windows a
// long frame has passed over), whole-show replays at several frame rates, the
// closing thresholds and the per-frame flash and spin step.
#include "show/DemoTimeline.h"
#include "effects/CiFaderGL.h"
#include "scene/CiScene.h"
#include "services/ShowLength.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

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
        if (i > 0) {
            EXPECT_LT(g_timelineEvents[i - 1].m_index, event.m_index) << "row " << i;
        }
        EXPECT_LT(event.m_start, event.m_end) << "event " << event.m_index;
        EXPECT_EQ(event.m_inclusiveStart, event.m_index == 162) << "event " << event.m_index;
        if (event.m_kind == TIMELINE_CUT) {
            EXPECT_EQ(event.m_scene, -1);
        } else {
            EXPECT_TRUE(event.m_scene >= 0 && event.m_scene < TIMELINE_SCENE_COUNT);
        }
    }
    EXPECT_EQ(switches, 35);
    EXPECT_EQ(cuts, 266);
    EXPECT_EQ(g_timelineEvents[0].m_index, 0);
    EXPECT_EQ(g_timelineEvents[TIMELINE_EVENT_COUNT - 1].m_index, 301);
    EXPECT_EQ(findEvent(298), nullptr);
}

TEST(TimelineTable, SampleEntries)
{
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
        ASSERT_NE(event, nullptr) << "event " << row.index;
        EXPECT_EQ(event->m_kind, row.kind) << "event " << row.index;
        EXPECT_EQ(event->m_start, row.start) << "event " << row.index;
        EXPECT_EQ(event->m_end, row.end) << "event " << row.index;
        EXPECT_EQ(event->m_scene, row.scene) << "event " << row.index;
    }
}

TEST(TimelineTable, WindowBounds)
{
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

// A window counts as passed over only when all of its positions lie strictly
// between the two frames; one that holds either frame's position does not.
TEST(TimelineTable, WindowBetweenFrames)
{
    struct Case { int index, afterMs, beforeMs; bool between, dueWithPrevious, dueAlone; };
    const Case cases[] = {
        // event 0 holds 22266..22365
        {0, 22265, 22366, true, true, false},
        {0, 22200, 23000, true, true, false},
        {0, 22266, 22400, false, false, false},   // the previous frame was inside
        {0, 22200, 22365, false, true, true},     // this frame is inside
        {0, 22300, 22200, false, false, false},   // time running backwards
        {0, 22366, 23000, false, false, false},   // already behind both
        // the opening switch holds 0..99
        {162, -1, 100, true, true, false},
        {162, 0, 100, false, false, false},
        // cut 174, 84 ms wide, holds 125816..125899
        {174, 125800, 125900, true, true, false},
        {174, 125815, 125899, false, true, true},
    };
    for (const Case& c : cases) {
        const CiTimelineEvent& event = *findEvent(c.index);
        EXPECT_EQ(timelineWindowBetween(event, c.afterMs, c.beforeMs), c.between)
            << "event " << c.index << " from " << c.afterMs << " to " << c.beforeMs;
        EXPECT_EQ(timelineEventDue(event, true, c.afterMs, c.beforeMs), c.dueWithPrevious)
            << "event " << c.index << " from " << c.afterMs << " to " << c.beforeMs;
        EXPECT_EQ(timelineEventDue(event, false, c.afterMs, c.beforeMs), c.dueAlone)
            << "event " << c.index << " at " << c.beforeMs << " without a previous frame";
    }
}

// Fifteen scenes with a few cameras each (scene 9 has none) and a fader,
// with the timeline state as at process start.
class TimelineRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int s = 0; s < TIMELINE_SCENE_COUNT; ++s) {
            scenes[s] = new CiScene();
            if (s != 9) scenes[s]->setCameraCount(s == 4 ? 2 : 3);
        }
        clearTimelineFlags();
        g_timelineMs = 0;
        g_currentScene = 0;
        g_flash = 0.0f;
        g_cutCycle = 0;
        g_spinSpeed[0] = 0.05f;
        g_spinSpeed[1] = 0.075f;
        g_spinSpeed[2] = 0.1f;
        g_spinAngle[0] = g_spinAngle[1] = g_spinAngle[2] = 0.0f;
    }
    void TearDown() override
    {
        for (CiScene*& scene : scenes) {
            delete scene;
            scene = nullptr;
        }
    }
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
        std::vector<int> fired;
        for (int e = 0; e < TIMELINE_FLAG_COUNT; ++e)
            if (g_eventFired[e]) fired.push_back(e);
        return fired;
    }

    CiScene* scenes[TIMELINE_SCENE_COUNT] = {};
    CiFaderGL fader;
};

// One frame after another through the opening of the show, with gaps wider
// than a window: what fires, where the show stands afterwards.
TEST_F(TimelineRun, FramesFireTheirWindowsOnceInTheOrderOfASteadyRun)
{
    struct Frame {
        int timeMs;
        std::vector<int> newlyFired;
        int scene, camera, cutCycle;
        float flash;
        float spinSign;
    };
    const Frame frames[] = {
        {50, {162}, 3, 0, 0, 0.0f, 1.0f},         // opening switch
        {60, {}, 3, 0, 0, 0.0f, 1.0f},            // fires once only
        {11300, {163}, 5, 0, 0, 0.0f, 1.0f},
        {13400, {299}, 5, 1, 1, 0.2f, -1.0f},
        // 22265 is inside cut 240 only (event 0's start is exclusive); the
        // windows of 300, 301, 164, 237, 238 and 239 lie wholly behind it and
        // are caught up. As in a steady run, cuts 300 and 301 move scene 5,
        // then the switch to scene 13 and four cuts there (camera 1).
        {22265, {164, 237, 238, 239, 240, 300, 301}, 13, 1, 1, 0.2f, -1.0f},
        {22266, {0}, 13, 2, 2, 0.2f, 1.0f},
        {22300, {}, 13, 2, 2, 0.0f, 1.0f},
        // Passed over: cuts 241..243, 1, 244, switch 2, cuts 245, 3, 246, 4,
        // 5; inside: cut 6 and switch 260, which open together, cut first.
        // Five cuts on scene 13, six on scene 7, then scene 4 at camera 0.
        {32000, {1, 2, 3, 4, 5, 6, 241, 242, 243, 244, 245, 246, 260}, 4, 0, 1, 0.2f, -1.0f},
        {32400, {247}, 4, 1, 2, 0.2f, 1.0f},
    };
    std::vector<int> before;
    for (const Frame& f : frames) {
        clearRestarts();
        g_flash = 0.0f;
        timelineStep(f.timeMs, scenes, &fader);
        std::vector<int> now = firedSet();
        std::vector<int> added;
        for (int e : now)
            if (std::find(before.begin(), before.end(), e) == before.end()) added.push_back(e);
        std::sort(added.begin(), added.end());
        EXPECT_EQ(added, f.newlyFired) << "t=" << f.timeMs;
        EXPECT_EQ(g_timelineMs, f.timeMs);
        EXPECT_EQ(g_currentScene, f.scene) << "t=" << f.timeMs;
        EXPECT_EQ(scenes[g_currentScene]->m_currentCamera, f.camera) << "t=" << f.timeMs;
        EXPECT_EQ(g_cutCycle, f.cutCycle) << "t=" << f.timeMs;
        EXPECT_FLOAT_EQ(g_flash, f.flash) << "t=" << f.timeMs;
        for (int i = 0; i < 3; ++i) EXPECT_GT(g_spinSpeed[i] * f.spinSign, 0.0f) << "t=" << f.timeMs;
        // Whatever fired left the new current camera's tracks restarting.
        const CiCamera& camera = scenes[g_currentScene]->m_pCameras[f.camera];
        EXPECT_EQ(camera.m_positionTrack.m_restart, !added.empty()) << "t=" << f.timeMs;
        EXPECT_EQ(camera.m_targetTrack.m_restart, !added.empty()) << "t=" << f.timeMs;
        before = now;
    }
    // Cuts 299, 300 and 301 moved scene 5 before it was left (three
    // cameras: back to camera 0); the scenes left by switches 2 and 260 kept
    // the cameras the cuts before them gave them.
    EXPECT_EQ(scenes[5]->m_currentCamera, 0);
    EXPECT_EQ(scenes[13]->m_currentCamera, 1);
    EXPECT_EQ(scenes[7]->m_currentCamera, 0);
    // Nothing ahead of the last frame has fired.
    EXPECT_FALSE(g_eventFired[248]);
    EXPECT_FALSE(g_eventFired[261]);
}

// The first frame after a new start has no previous frame: even when the
// last run stopped early, nothing before the first frame is caught up.
TEST_F(TimelineRun, FirstFrameOfAStartCatchesNothingUp)
{
    timelineStep(50, scenes, &fader);
    EXPECT_TRUE(g_eventFired[162]);
    clearTimelineFlags();
    EXPECT_FALSE(g_timelineHasPrevious);

    timelineStep(30000, scenes, &fader);
    EXPECT_EQ(firedSet(), std::vector<int>{});
    // From then on the windows between frames count again.
    timelineStep(31000, scenes, &fader);
    EXPECT_EQ(firedSet(), std::vector<int>{5});
}

// A frame inside both cut 31 (55605..55704) and switch 264 (55600..55699):
// the cut, listed first, moves the old scene on, and the switch's camera 0
// stands. Off the 60 fps grid this is the common case; a frame at 55600
// alone meets only the switch, and the cut then moves the new scene.
TEST_F(TimelineRun, OverlappingWindowsInOneFrameFireInIndexOrder)
{
    struct Case {
        std::vector<int> frames;
        int lornCamera, greetingsCamera;
    };
    const Case cases[] = {
        {{55500, 55650}, 1, 0},
        {{55500, 55699}, 1, 0},
        {{55500, 55600, 55616}, 0, 1},
    };
    for (const Case& c : cases) {
        clearTimelineFlags();
        g_currentScene = 4;
        scenes[4]->m_currentCamera = 1;  // cut 30 (55477..55576) moves it to 0
        scenes[8]->m_currentCamera = 2;
        for (int t : c.frames) timelineStep(t, scenes, &fader);
        EXPECT_TRUE(g_eventFired[31] && g_eventFired[264]);
        EXPECT_EQ(g_currentScene, 8);
        EXPECT_EQ(scenes[4]->m_currentCamera, c.lornCamera) << "last frame at " << c.frames.back();
        EXPECT_EQ(scenes[8]->m_currentCamera, c.greetingsCamera) << "last frame at " << c.frames.back();
    }
}

// Frame times of an offline run of the whole show.
std::vector<int> offlineFrames(int fps)
{
    std::vector<int> frames;
    for (int64_t k = 0; k <= showLastFrame(fps); ++k) frames.push_back(static_cast<int>(virtualFrameMs(k, fps)));
    return frames;
}

// A live run with uneven frames: about 60 fps, a frame in which the music
// stood still, very short frames, a 3.3 s stall over a switch and five cuts,
// about 22 fps, a 28 s stall over the busiest stretch of the show, then about
// 30 fps to the end.
std::vector<int> irregularFrames()
{
    std::vector<int> frames;
    for (int t = 0; t < 20000; t += 16) frames.push_back(t);
    frames.push_back(20000);
    frames.push_back(20000);
    for (int t = 20007; t < 40000; t += 7) frames.push_back(t);
    for (int t = 43300; t < 100000; t += 45) frames.push_back(t);
    for (int t = 128000; t <= SHOW_END_MS; t += 33) frames.push_back(t);
    return frames;
}

int firstPosition(const CiTimelineEvent& e) { return e.m_inclusiveStart ? e.m_start : e.m_start + 1; }
int lastPosition(const CiTimelineEvent& e) { return e.m_end - 1; }

// The frame that fires an event when a window a frame passes over counts as
// hit: the first frame whose time reaches the window, except that the first
// frame of a run fires only what it lies inside. -1: never.
int firingFrameWithCatchUp(const std::vector<int>& frames, const CiTimelineEvent& e)
{
    for (size_t k = 0; k < frames.size(); ++k) {
        if (frames[k] < firstPosition(e)) continue;
        if (frames[k] <= lastPosition(e) || k > 0) return static_cast<int>(k);
        return -1;
    }
    return -1;
}

// The frame that fires it when only a frame inside the window counts.
int firingFrameInsideOnly(const std::vector<int>& frames, const CiTimelineEvent& e)
{
    for (size_t k = 0; k < frames.size(); ++k)
        if (frames[k] >= firstPosition(e) && frames[k] <= lastPosition(e)) return static_cast<int>(k);
    return -1;
}

// Whole shows replayed frame by frame. Every frame must fire exactly the
// events the catch-up rule gives it, and leave the current scene, every
// scene's camera and the portrait cycle where applying them leaves them:
// first those caught up, in the order of a steady 60 fps run (by the frame of
// that run that fires them, then by index), then those whose window holds the
// frame's time, by index. At 10 fps and above the firing frames must be
// those of a timeline without catch-up, except the listed events.
TEST_F(TimelineRun, ReplayedShowsFireEveryEventOnceInTheRuleOrder)
{
    struct Exception { int index, firingMs; };  // fires only with catch-up, at firingMs
    struct Run {
        const char* name;
        std::vector<int> frames;
        bool sameAsInsideOnly;
        std::vector<Exception> exceptions;
        int missedInsideOnly;  // events a timeline without catch-up would lose
    };
    const Run runs[] = {
        {"1 fps", offlineFrames(1), false, {}, 269},
        {"5 fps", offlineFrames(5), false, {}, 153},
        // Cut 174's window holds 125816..125899, no multiple of 100 ms.
        {"10 fps", offlineFrames(10), true, {{174, 125900}}, 1},
        {"30 fps", offlineFrames(30), true, {}, 0},
        {"60 fps", offlineFrames(60), true, {}, 0},
        {"irregular with stalls", irregularFrames(), false, {}, 47},
    };
    // A live clock off the 60 fps grid: most of its frames meet two
    // overlapping windows in another frame than the grid does.
    std::vector<Run> shifted;
    for (int shift = 1; shift <= 16; ++shift) {
        std::vector<int> frames;
        for (int t : offlineFrames(60)) frames.push_back(t + shift);
        shifted.push_back({"60 fps shifted", frames, true, {}, 0});
    }

    // The frame in which a steady 60 fps run fires each event.
    const std::vector<int> steady = offlineFrames(60);
    std::vector<int> steadyFrame(TIMELINE_FLAG_COUNT, -1);
    for (const CiTimelineEvent& e : g_timelineEvents)
        steadyFrame[static_cast<size_t>(e.m_index)] = firingFrameWithCatchUp(steady, e);

    std::vector<Run> all(std::begin(runs), std::end(runs));
    all.insert(all.end(), shifted.begin(), shifted.end());
    for (const Run& run : all) {
        SCOPED_TRACE(std::string(run.name) + " from " + std::to_string(run.frames[0]) + " ms");
        clearTimelineFlags();
        g_currentScene = 0;
        g_cutCycle = 0;
        for (CiScene* scene : scenes) scene->m_currentCamera = 0;

        std::vector<std::vector<int>> due(run.frames.size());
        int missed = 0;
        for (const CiTimelineEvent& e : g_timelineEvents) {
            const int k = firingFrameWithCatchUp(run.frames, e);
            ASSERT_NE(k, -1) << "event " << e.m_index << " never fires";
            due[k].push_back(e.m_index);
            const int inside = firingFrameInsideOnly(run.frames, e);
            if (inside == -1) ++missed;
            if (!run.sameAsInsideOnly) continue;
            bool excepted = false;
            for (const Exception& x : run.exceptions) {
                if (x.index != e.m_index) continue;
                excepted = true;
                EXPECT_EQ(inside, -1) << "event " << e.m_index;
                EXPECT_EQ(run.frames[k], x.firingMs) << "event " << e.m_index;
            }
            if (!excepted) {
                EXPECT_EQ(k, inside) << "event " << e.m_index;
            }
        }
        EXPECT_EQ(missed, run.missedInsideOnly);

        // Caught up first, in the steady run's order; then the windows that
        // hold the frame's time, by index.
        for (size_t k = 0; k < due.size(); ++k)
            std::sort(due[k].begin(), due[k].end(), [&](int a, int b) {
                const bool insideA = timelineWindowContains(*findEvent(a), run.frames[k]);
                const bool insideB = timelineWindowContains(*findEvent(b), run.frames[k]);
                if (insideA != insideB) return insideB;
                const int frameA = insideA ? 0 : steadyFrame[static_cast<size_t>(a)];
                const int frameB = insideB ? 0 : steadyFrame[static_cast<size_t>(b)];
                return frameA != frameB ? frameA < frameB : a < b;
            });

        int scene = 0, cycle = 0;
        int camera[TIMELINE_SCENE_COUNT] = {};
        std::vector<bool> fired(TIMELINE_FLAG_COUNT, false);
        for (size_t k = 0; k < run.frames.size(); ++k) {
            timelineStep(run.frames[k], scenes, &fader);
            std::vector<int> added;
            for (int e = 0; e < TIMELINE_FLAG_COUNT; ++e)
                if (g_eventFired[e] && !fired[e]) {
                    fired[e] = true;
                    added.push_back(e);
                }
            std::sort(added.begin(), added.end());
            std::vector<int> dueSet = due[k];
            std::sort(dueSet.begin(), dueSet.end());
            ASSERT_EQ(added, dueSet) << "t=" << run.frames[k];
            for (int index : due[k]) {
                const CiTimelineEvent& e = *findEvent(index);
                if (e.m_kind == TIMELINE_SWITCH) {
                    scene = e.m_scene;
                    camera[scene] = 0;
                } else {
                    const int count = scenes[scene]->m_cameraCount;
                    camera[scene] = count > 0 ? (camera[scene] + 1) % count : 0;
                    cycle = (cycle + 1) % 3;
                }
            }
            ASSERT_EQ(g_currentScene, scene) << "t=" << run.frames[k];
            ASSERT_EQ(g_cutCycle, cycle) << "t=" << run.frames[k];
            for (int s = 0; s < TIMELINE_SCENE_COUNT; ++s)
                ASSERT_EQ(scenes[s]->m_currentCamera, camera[s]) << "scene " << s << " t=" << run.frames[k];
        }
    }
}

// What a viewer sees after a frame: the current scene, its camera, the
// portrait cycle.
struct ShowState {
    int scene, camera, cycle;
};

// A whole show from a new start through the given frame times; the state
// after each frame.
std::vector<ShowState> playShow(const std::vector<int>& frames, CiScene* const* scenes, CiFaderGL* pFader)
{
    clearTimelineFlags();
    g_currentScene = 0;
    g_cutCycle = 0;
    for (int s = 0; s < TIMELINE_SCENE_COUNT; ++s) scenes[s]->m_currentCamera = 0;
    std::vector<ShowState> states;
    for (int timeMs : frames) {
        timelineStep(timeMs, scenes, pFader);
        states.push_back({g_currentScene, scenes[g_currentScene]->m_currentCamera, g_cutCycle});
    }
    return states;
}

// A replay that runs slower than the show, or a show that stalls, must stand
// where a steady 60 fps run stands at the same moment. Every frame of these
// runs falls on a 60 fps frame time (the rates divide 60, and the stalls drop
// 60 fps frames), so each is compared with the 60 fps run's own frame at that
// time. A frame between two 60 fps frames could not be: it may see a window
// that opened after the 60 fps run's last frame.
TEST_F(TimelineRun, SlowerRunsStandWhereASteady60FpsRunStands)
{
    // Two to five cameras, so that a cut taken on the wrong scene or on the
    // wrong side of a switch shows in the camera and not only in the cycle.
    for (int s = 0; s < TIMELINE_SCENE_COUNT; ++s) scenes[s]->setCameraCount(2 + s % 4);

    const std::vector<int> steady = offlineFrames(60);
    const std::vector<ShowState> reference = playShow(steady, scenes, &fader);

    // 60 fps with stalls over a switch that the cuts just before and after it
    // straddle: 16 s to 22.3 s (cuts 300, 301, switch 164, cuts 237..239)
    // and 25 s to 32 s (cuts 1, 244, switch 2, cuts 245, 3, 246, 4, 5).
    std::vector<int> stalling;
    for (int timeMs : steady)
        if (!(timeMs > 16000 && timeMs < 22300) && !(timeMs > 25000 && timeMs < 32000)) stalling.push_back(timeMs);

    struct Run {
        const char* name;
        std::vector<int> frames;
    };
    const Run runs[] = {
        // The lowest rate a replay or a seek uses.
        {"10 fps", offlineFrames(10)},
        // Switch 295 and cut 234 open 8 ms apart in one 60 fps frame (at
        // 208683, cut first) and are caught up together at 208800.
        {"5 fps", offlineFrames(5)},
        // A caught-up switch between caught-up cuts (switch 2 at 27000).
        {"1 fps", offlineFrames(1)},
        {"60 fps with two stalls", stalling},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        const std::vector<ShowState> states = playShow(run.frames, scenes, &fader);
        int mismatches = 0;
        for (size_t k = 0; k < run.frames.size(); ++k) {
            const auto at = std::lower_bound(steady.begin(), steady.end(), run.frames[k]);
            ASSERT_TRUE(at != steady.end() && *at == run.frames[k]) << "no 60 fps frame at " << run.frames[k];
            const ShowState& want = reference[static_cast<size_t>(at - steady.begin())];
            const ShowState& got = states[k];
            if (got.scene == want.scene && got.camera == want.camera && got.cycle == want.cycle) continue;
            ADD_FAILURE() << "t=" << run.frames[k] << ": scene " << got.scene << " camera " << got.camera
                          << " cycle " << got.cycle << ", at 60 fps scene " << want.scene << " camera "
                          << want.camera << " cycle " << want.cycle;
            if (++mismatches == 5) break;
        }
    }
}

TEST_F(TimelineRun, SwitchStartsFadeFromBlackWithoutTouchingItsOpacity)
{
    EXPECT_FALSE(fader.m_fadeFromActive);
    timelineStep(0, scenes, &fader);
    EXPECT_EQ(g_currentScene, 3);
    EXPECT_TRUE(fader.m_fadeFromActive);
    EXPECT_FLOAT_EQ(fader.m_fadeFromSpeed, 0.005f);
    EXPECT_FLOAT_EQ(fader.m_fadeFromAlpha, 1.0f);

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
    g_currentScene = 2;
    const float flashBefore[] = {0.0f, 0.15f, 0.7f};
    const int cycles[] = {1, 2, 0};
    const int cameras[] = {1, 2, 0};
    for (int k = 0; k < 3; ++k) {
        g_flash = flashBefore[k];
        cutCamera(100 + k, scenes);
        EXPECT_EQ(g_cutCycle, cycles[k]);
        EXPECT_EQ(scenes[2]->m_currentCamera, cameras[k]);
        EXPECT_FLOAT_EQ(g_flash, 0.2f);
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
    cutCamera(62, scenes);
    EXPECT_EQ(scenes[9]->m_currentCamera, 0);
    EXPECT_EQ(g_cutCycle, 1);

    // A new start clears the flags: the opening switch fires again.
    clearTimelineFlags();
    timelineStep(10, scenes, &fader);
    EXPECT_EQ(g_currentScene, 3);
    EXPECT_TRUE(g_eventFired[162]);
}

// The live clock's look ahead: the nearest switch in time (the table is in
// index order, not time order) among those that have not fired.
TEST_F(TimelineRun, NextSceneSwitchIsTheNearestUnfiredOneAhead)
{
    struct Case {
        int afterMs;
        int atMs;
        int scene;
    };
    const Case cases[] = {
        {-1, 0, 3},             // the opening switch's window includes its start
        {0, 11222, 5},          // windows exclude their start
        {11221, 11222, 5},
        {21200, 26475, 7},      // listed far before its neighbours in time
        {210000, 210158, 5},
        {210953, 210954, 14},   // the last switch
        {210954, -1, -1},
    };
    for (const Case& c : cases) {
        int scene = -1;
        EXPECT_EQ(nextSceneSwitchMs(c.afterMs, &scene), c.atMs) << c.afterMs;
        EXPECT_EQ(scene, c.scene) << c.afterMs;
    }

    // Fired switches no longer count, whatever the position asked about.
    timelineStep(10, scenes, &fader);
    timelineStep(11250, scenes, &fader);
    int scene = -1;
    EXPECT_EQ(nextSceneSwitchMs(-1, &scene), 21111);
    EXPECT_EQ(scene, 13);
    clearTimelineFlags();
    EXPECT_EQ(nextSceneSwitchMs(-1, &scene), 0);
}

TEST(TimelineEnd, Thresholds)
{
    struct Case { int timeMs; bool fading, quit; };
    const Case cases[] = {
        {229999, false, false}, {230000, true, false}, {232999, true, false}, {233000, true, true},
    };
    for (const Case& c : cases) {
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
    const float expected[] = {0.15f, 0.1f, 0.05f, 0.0f, 0.0f};
    for (float flash : expected) {
        timelineAdvance(100.0f);
        EXPECT_NEAR(g_flash, flash, 1e-6f);
        EXPECT_GE(g_flash, 0.0f);
    }
    EXPECT_FLOAT_EQ(g_spinAngle[0], 25.0f);
    EXPECT_FLOAT_EQ(g_spinAngle[1], -37.5f);
    EXPECT_FLOAT_EQ(g_spinAngle[2], 50.0f);

    // A frame in which the music did not move moves nothing.
    g_flash = 0.1f;
    timelineAdvance(0.0f);
    EXPECT_FLOAT_EQ(g_flash, 0.1f);
    EXPECT_FLOAT_EQ(g_spinAngle[0], 25.0f);
}

}  // namespace
