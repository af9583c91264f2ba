// SPDX-License-Identifier: MIT
#include "show/ShowStart.h"

#include "show/Demo.h"
#include "show/DemoScenes.h"
#include "show/DemoTimeline.h"
#include "effects/Ci2dOverlayGL.h"
#include "effects/CiCameraGL.h"
#include "effects/CiCelShaderGL.h"
#include "effects/CiDesignLinesGL.h"
#include "effects/CiFaderGL.h"
#include "effects/CiInterlaceLines.h"
#include "effects/CiParticleSystemGL.h"
#include "effects/CiTvSnowGL.h"
#include "effects/CiVolumetricLightGL.h"
#include "render/CiHelpGL.h"
#include "render/CiRendererGL.h"
#include "scene/CiCamera.h"
#include "scene/CiScene.h"
#include "services/CiRandom.h"
#include "services/CiTimer.h"

#include <cstring>

// Copies the show's changing state out as raw bytes and writes it back, so that playback can
// return to an earlier moment. save() builds a list of addresses and sizes together with one
// packed buffer, and gather() and scatter() walk that same list to fill or write back any buffer
// of this layout. noteFrame() collects more such buffers in time order; restoreBefore() picks one
// of them or falls back to the buffer from save(). All of it relies on the recorded addresses, so
// the listed objects must stay in place while the list is in use.
ShowStart* g_pShowStart = nullptr;

namespace {
// The size comes from the pointer's declared type, so it follows the member's declaration; the
// pointer itself is not read.
template <class T>
size_t sizeOf(const T*)
{
    return sizeof(T);
}
}

ShowStart::ShowStart() : m_pLeftOut(nullptr) {}

ShowStart::~ShowStart() {}

void ShowStart::keep(void* where, size_t size)
{
    // Null and zero-sized pieces are dropped here, which lets save() pass effect objects that do
    // not exist.
    if (!where || size == 0 || where == m_pLeftOut)
        return;
    // The offset is the buffer length before this piece is appended: after pieces of 8 and 4 bytes
    // the third starts at 12.
    Piece piece = {where, size, m_bytes.size()};
    m_pieces.push_back(piece);
    const unsigned char* from = static_cast<const unsigned char*>(where);
    m_bytes.insert(m_bytes.end(), from, from + size);
}

void ShowStart::save()
{
    m_pieces.clear();
    m_bytes.clear();
    keep(&g_randomState, sizeof(g_randomState));

    keep(&g_timelineMs, sizeof(g_timelineMs));
    keep(&g_timelinePreviousMs, sizeof(g_timelinePreviousMs));
    keep(&g_timelineHasPrevious, sizeof(g_timelineHasPrevious));
    keep(g_eventFired, sizeof(g_eventFired));
    keep(&g_currentScene, sizeof(g_currentScene));
    keep(&g_flash, sizeof(g_flash));
    keep(&g_cutCycle, sizeof(g_cutCycle));
    keep(g_spinSpeed, sizeof(g_spinSpeed));
    keep(g_spinAngle, sizeof(g_spinAngle));

    keep(g_stripScroll, sizeof(g_stripScroll));
    keep(&g_flickerTimer, sizeof(g_flickerTimer));
    keep(g_flickerGrow, sizeof(g_flickerGrow));
    keep(g_flickerAlpha, sizeof(g_flickerAlpha));
    keep(&g_jitterTimer, sizeof(g_jitterTimer));
    keep(g_jitter, sizeof(g_jitter));

    if (g_pTimer)
        keep(g_pTimer, sizeof(*g_pTimer));
    if (CiRendererGL* r = g_pRenderer) {
        // This copies the renderer's pointers but not what they point to, so the effect objects
        // need pieces of their own.
        keep(r, sizeof(*r));
        // The effect objects that a frame moves (spins, shake, fades, line
        // drift, pulses); the others hold only what their creation made.
        keep(r->m_pHelp, r->m_pHelp ? sizeOf(r->m_pHelp) : 0);
        keep(r->m_pCamera, r->m_pCamera ? sizeOf(r->m_pCamera) : 0);
        keep(r->m_pFader, r->m_pFader ? sizeOf(r->m_pFader) : 0);
        keep(r->m_pDesignLines, r->m_pDesignLines ? sizeOf(r->m_pDesignLines) : 0);
        keep(r->m_pVolumetricLight, r->m_pVolumetricLight ? sizeOf(r->m_pVolumetricLight) : 0);
        keep(r->m_pTvSnow, r->m_pTvSnow ? sizeOf(r->m_pTvSnow) : 0);
        keep(r->m_pParticles, r->m_pParticles ? sizeOf(r->m_pParticles) : 0);
        keep(r->m_pCelShader, r->m_pCelShader ? sizeOf(r->m_pCelShader) : 0);
        keep(r->m_p2dOverlay, r->m_p2dOverlay ? sizeOf(r->m_p2dOverlay) : 0);
        keep(r->m_pInterlaceLines, r->m_pInterlaceLines ? sizeOf(r->m_pInterlaceLines) : 0);
    }
    for (CiScene* scene : g_scenes) {
        if (!scene)
            continue;
        keep(scene, sizeof(*scene));
        // The scene's own bytes hold just the pointer to this array, so the cameras are a separate
        // piece.
        if (scene->m_pCameras && scene->m_cameraCount > 0)
            keep(scene->m_pCameras, sizeof(CiCamera) * static_cast<size_t>(scene->m_cameraCount));
    }
}

void ShowStart::gather(std::vector<unsigned char>* bytes) const
{
    // Same length as the buffer from save(), so each piece's offset is valid in both.
    bytes->resize(m_bytes.size());
    for (const Piece& piece : m_pieces)
        std::memcpy(bytes->data() + piece.m_offset, piece.m_pWhere, piece.m_size);
}

void ShowStart::scatter(const std::vector<unsigned char>& bytes) const
{
    for (const Piece& piece : m_pieces)
        std::memcpy(piece.m_pWhere, bytes.data() + piece.m_offset, piece.m_size);
}

bool ShowStart::restore()
{
    // Without a list there is nothing to write back, and the live state stays as it is.
    if (m_pieces.empty())
        return false;
    scatter(m_bytes);
    return true;
}

void ShowStart::noteFrame(int ms)
{
    // The first stretch needs no waypoint, because the state from save() already serves it.
    if (m_pieces.empty() || ms < WAYPOINT_MS)
        return;
    // One waypoint per stretch of WAYPOINT_MS: the first frame in it.
    const int stretch = ms / WAYPOINT_MS;
    // Integer division names the stretch: 12345 and 19999 both give 1, 20000 gives 2.
    for (Waypoint& waypoint : m_waypoints) {
        if (waypoint.m_ms / WAYPOINT_MS != stretch)
            continue;
        if (waypoint.m_ms <= ms)
            return;
        // A replay after a seek back reaches this stretch earlier: its state.
        waypoint.m_ms = ms;
        // The earlier time is still in the same stretch, so the list stays in ascending order.
        gather(&waypoint.m_bytes);
        return;
    }
    Waypoint waypoint;
    waypoint.m_ms = ms;
    gather(&waypoint.m_bytes);
    // After a jump the new waypoint may belong in the middle: 20003 goes between 10010 and 30005.
    size_t at = 0;
    while (at < m_waypoints.size() && m_waypoints[at].m_ms < ms)
        ++at;
    m_waypoints.insert(m_waypoints.begin() + static_cast<long>(at), waypoint);
}

bool ShowStart::keeps(const void* where, size_t size) const
{
    const unsigned char* from = static_cast<const unsigned char*>(where);
    for (const Piece& piece : m_pieces) {
        const unsigned char* begin = static_cast<const unsigned char*>(piece.m_pWhere);
        // The range must fit in one piece; a range across two neighbouring pieces does not count.
        if (from >= begin && from + size <= begin + piece.m_size)
            return true;
    }
    return false;
}

void ShowStart::leaveOut(const void* where)
{
    m_pLeftOut = where;
}

int ShowStart::restoreBefore(int targetMs)
{
    const Waypoint* best = nullptr;
    // The list ascends, so the last match is the latest. A waypoint exactly at targetMs is passed
    // over.
    for (const Waypoint& waypoint : m_waypoints)
        if (waypoint.m_ms < targetMs)
            best = &waypoint;
    if (!best) {
        restore();
        return -1;
    }
    scatter(best->m_bytes);
    return best->m_ms;
}
