// SPDX-License-Identifier: MIT
#include "render/CiRendererGL.h"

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
// Classes of the slots that stay empty: deleted here, created nowhere.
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
#include "platform/PlatGl.h"
#include "render/CiHelpGL.h"
#include "render/CiTexManagerGL.h"
#include "scene/CiObject.h"
#include "scene/CiScene.h"
#include "services/CiRandom.h"
#include "services/CiLog.h"

#include <cstring>

namespace {

// Takes the pointer by reference so the member itself becomes null; an empty slot passes through
// harmlessly because deleting null does nothing. T must be a complete type here, which is why the
// headers of classes that are never created are still included: without them their destructors
// would not run.
template <class T>
void deleteSlot(T*& pSlot)
{
    delete pSlot;
    pSlot = nullptr;
}

// glGetString returns null when it fails, for instance without a current context. The empty string
// keeps the log's %s and the strlen and strcpy in init() valid.
const char* textOrEmpty(const GLubyte* text)
{
    return text ? reinterpret_cast<const char*>(text) : "";
}

} // namespace

// Makes no GL calls, so the object may exist before the context does. The size, log, texture
// manager and optional fixed seed have to be set between construction and init(), because
// createEffects copies them into the effects.
CiRendererGL::CiRendererGL()
    : m_fixedSeedGiven(false), m_fixedSeed(0), m_width(640), m_height(480), m_glRenderer(nullptr), m_glVendor(nullptr),
      m_glVersion(nullptr), m_extensions(nullptr), m_textureUnits(0),
      m_pMultiTexCoord2fARB(nullptr), m_pActiveTextureARB(nullptr), m_spinAngle(0.0f), m_mode(0),
      m_time(0.0f), m_frameDelta(0.0f), m_pTexManager(nullptr), m_pHelp(nullptr),
      m_pQuadratics(nullptr), m_pFrustum(nullptr), m_pCelShader(nullptr), m_pMirror(nullptr),
      m_pShadow(nullptr), m_pCamera(nullptr), m_pParticles(nullptr), m_pLensFlare(nullptr),
      m_pAvi(nullptr), m_p3dFont(nullptr), m_pFog(nullptr), m_pDynLight(nullptr),
      m_pTvSnow(nullptr), m_pWheel(nullptr), m_pFader(nullptr), m_pBlur(nullptr),
      m_pDesignLines(nullptr), m_pScannerLines(nullptr), m_pSkyBox(nullptr), m_pSkyDome(nullptr),
      m_pBezierSpline(nullptr), m_pBezierPatch(nullptr), m_pKefrenBars(nullptr),
      m_pInterferenceCircle(nullptr), m_pUnderwaterCaustics(nullptr),
      m_pVolumetricLight(nullptr), m_pHideTrack(nullptr), m_pSplitScreen(nullptr),
      m_pBumpEmboss(nullptr), m_pUpScroller(nullptr), m_pDiffusion(nullptr),
      m_p2dOverlay(nullptr), m_pPlanes(nullptr), m_pTunnel(nullptr), m_pFlag(nullptr),
      m_pBitmapFont(nullptr), m_pPlasma(nullptr), m_pRipplePic(nullptr),
      m_pInterlaceLines(nullptr), m_pLog(nullptr)
{
    std::memset(m_lightPosition, 0, sizeof(m_lightPosition));
    std::memset(m_lightAmbient, 0, sizeof(m_lightAmbient));
    std::memset(m_lightDiffuse, 0, sizeof(m_lightDiffuse));
    // Phases start 30 apart so that several swinging objects are out of step.
    for (int k = 0; k < SWING_COUNT; ++k) {
        m_swingSpeed[k] = 0.15f;
        // A phase is an index into CiHelpGL's swing table, so 30 * k has to stay below the table
        // size for the largest k. Phases 0 and 30 start at 0 and about 33 degrees.
        m_swingPhase[k] = 30 * k;
    }
    std::strcpy(m_tag, "RDGL:");
}

// The log and the texture manager are not deleted here, and the log is written to after the last
// slot is gone, so it must outlive the renderer. m_pHelp goes first although several effects still
// hold a pointer to it; their destructors therefore must not use it.
CiRendererGL::~CiRendererGL()
{
    ciLogLine(m_pLog, "%s +++ deleting 'CiRendererGL'", m_tag);
    deleteSlot(m_pHelp);
    deleteSlot(m_pQuadratics);
    deleteSlot(m_pFrustum);
    deleteSlot(m_pCelShader);
    deleteSlot(m_pMirror);
    deleteSlot(m_pShadow);
    deleteSlot(m_pCamera);
    deleteSlot(m_pParticles);
    deleteSlot(m_pLensFlare);
    deleteSlot(m_pAvi);
    deleteSlot(m_p3dFont);
    deleteSlot(m_pFog);
    deleteSlot(m_pDynLight);
    deleteSlot(m_pTvSnow);
    deleteSlot(m_pWheel);
    deleteSlot(m_pFader);
    deleteSlot(m_pBlur);
    deleteSlot(m_pDesignLines);
    deleteSlot(m_pScannerLines);
    deleteSlot(m_pSkyBox);
    deleteSlot(m_pSkyDome);
    deleteSlot(m_pBezierSpline);
    deleteSlot(m_pBezierPatch);
    deleteSlot(m_pKefrenBars);
    deleteSlot(m_pInterferenceCircle);
    deleteSlot(m_pUnderwaterCaustics);
    deleteSlot(m_pVolumetricLight);
    deleteSlot(m_pHideTrack);
    deleteSlot(m_pSplitScreen);
    deleteSlot(m_pBumpEmboss);
    deleteSlot(m_pUpScroller);
    deleteSlot(m_pDiffusion);
    deleteSlot(m_p2dOverlay);
    deleteSlot(m_pPlanes);
    deleteSlot(m_pTunnel);
    deleteSlot(m_pFlag);
    deleteSlot(m_pBitmapFont);
    deleteSlot(m_pPlasma);
    deleteSlot(m_pRipplePic);
    deleteSlot(m_pInterlaceLines);
    delete[] m_extensions;
    m_extensions = nullptr;
    ciLogLine(m_pLog, "%s --- deleted 'CiRendererGL'", m_tag);
}

// Call with the GL context current: the strings, the entry points and the effects' GL objects all
// come from it. createEffects runs last.
void CiRendererGL::init()
{
    if (m_pLog) {
        m_pLog->write("%s +++ creating 'CiRendererGL'", m_tag);
        m_pLog->write("%s detecting renderer...", m_tag);
    }
    // These three pointers refer to strings owned by GL, or to a literal, and are never freed;
    // only the extension list is copied and owned.
    m_glRenderer = textOrEmpty(glGetString(GL_RENDERER));
    m_glVendor = textOrEmpty(glGetString(GL_VENDOR));
    m_glVersion = textOrEmpty(glGetString(GL_VERSION));
    if (m_pLog) {
        m_pLog->write("%s renderer '%s'", m_tag, m_glRenderer);
        m_pLog->write("%s vendor   '%s'", m_tag, m_glVendor);
        m_pLog->write("%s version  '%s'", m_tag, m_glVersion);
        m_pLog->write("%s detecting extensions...", m_tag);
    }

    const char* extensions = textOrEmpty(glGetString(GL_EXTENSIONS));
    // Frees an earlier copy before the new one is made; the extra byte holds the terminator.
    delete[] m_extensions;
    m_extensions = new char[std::strlen(extensions) + 1];
    std::strcpy(m_extensions, extensions);
    logExtensions(m_extensions);

    // Looked up and reported only; nothing draws with a second texture unit.
    ciLogLine(m_pLog, "%s try to init GL_ARB_multitexture", m_tag);
    m_pActiveTextureARB =
        reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>(plat::glProcAddress("glActiveTextureARB"));
    m_pMultiTexCoord2fARB =
        reinterpret_cast<PFNGLMULTITEXCOORD2FARBPROC>(plat::glProcAddress("glMultiTexCoord2fARB"));
    if (m_pActiveTextureARB && m_pMultiTexCoord2fARB) {
        ciLogLine(m_pLog, "%s success to init GL_ARB_multitexture", m_tag);
        // Starts at 0 so that a failing query, which leaves the variable untouched, reports no
        // units.
        GLint units = 0;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
        m_textureUnits = units;
        ciLogLine(m_pLog, "%s texture units = %i", m_tag, m_textureUnits);
    } else if (m_pLog) {
        m_pLog->write("%s failed to init GL_ARB_multitexture", m_tag);
    }

    createEffects();

    ciLogLine(m_pLog, "%s --- created 'CiRendererGL'", m_tag);
}

// Walks the space-separated list and logs each name as the space after it is reached, returning
// how many were logged. A null or empty list logs a count of 0.
int CiRendererGL::logExtensions(const char* extensions)
{
    int count = 0;
    if (extensions) {
        const char* pStart = extensions;
        for (const char* p = extensions; *p; ++p) {
            if (*p != ' ')
                continue;
            char name[256];
            std::memset(name, 0, sizeof(name));
            size_t length = static_cast<size_t>(p - pStart);
            // Names longer than 255 characters are cut for the log; the zeroed last byte then ends
            // the string.
            if (length > sizeof(name) - 1)
                length = sizeof(name) - 1;
            std::memcpy(name, pStart, length);
            ++count;
            ciLogLine(m_pLog, "%s %.2i. %s", m_tag, count, name);
            pStart = p + 1;
        }
    }
    ciLogLine(m_pLog, "%s found %i extensions", m_tag, count);
    return count;
}

void CiRendererGL::createEffects()
{
    // The order matters beyond the references: the particle pool draws its
    // random numbers before the TV snow's constructor seeds the generator
    // with the time, so the pool is the same in every run and everything
    // created after the snow is not.
    m_pHelp = new CiHelpGL();
    // Every effect follows this pattern: construct, fill in the shared pointers, then create(),
    // which may already use them. Here create() needs the texture manager, without which the
    // render target is silently left out.
    m_pHelp->m_pLog = m_pLog;
    m_pHelp->m_pTexManager = m_pTexManager;
    // The size is copied, so a later change of the renderer's m_width or m_height does not reach
    // the effects.
    m_pHelp->m_width = m_width;
    m_pHelp->m_height = m_height;
    m_pHelp->create();

    m_pFrustum = new CiFrustumGL();
    m_pFrustum->m_pLog = m_pLog;
    m_pFrustum->create();

    m_pCelShader = new CiCelShaderGL();
    m_pCelShader->m_pLog = m_pLog;
    m_pCelShader->m_pTexManager = m_pTexManager;
    // The cel shader shares the frustum that paintScene tests objects against, so the frustum has
    // to be created first.
    m_pCelShader->m_pFrustum = m_pFrustum;
    m_pCelShader->create();

    m_pCamera = new CiCameraGL();
    m_pCamera->m_pLog = m_pLog;
    m_pCamera->m_width = m_width;
    m_pCamera->m_height = m_height;
    m_pCamera->create();
    m_pCamera->reset();

    m_pParticles = new CiParticleSystemGL();
    m_pParticles->m_pLog = m_pLog;
    m_pParticles->m_pTexManager = m_pTexManager;
    m_pParticles->create();

    m_pTvSnow = new CiTvSnowGL();
    // The noise's constructor seeded the shared generator from the calendar;
    // a fixed seed takes its place before anything draws from it.
    if (m_fixedSeedGiven)
        ciSeedRandom(m_fixedSeed);
    m_pTvSnow->m_pLog = m_pLog;
    m_pTvSnow->m_pTexManager = m_pTexManager;
    m_pTvSnow->m_pHelp = m_pHelp;
    m_pTvSnow->create();

    m_pFader = new CiFaderGL();
    m_pFader->m_pLog = m_pLog;
    m_pFader->m_pHelp = m_pHelp;
    m_pFader->create();

    m_pBlur = new CiBlurGL();
    m_pBlur->m_pLog = m_pLog;
    m_pBlur->m_pHelp = m_pHelp;
    m_pBlur->create();

    m_pDesignLines = new CiDesignLinesGL();
    m_pDesignLines->m_pLog = m_pLog;
    m_pDesignLines->m_pHelp = m_pHelp;
    m_pDesignLines->create();

    m_pBezierSpline = new CiBezierSplineGL();
    m_pBezierSpline->m_pLog = m_pLog;
    m_pBezierSpline->create();

    m_pBezierPatch = new CiBezierPatchGL();
    m_pBezierPatch->m_pLog = m_pLog;
    m_pBezierPatch->m_pTexManager = m_pTexManager;
    m_pBezierPatch->create();

    m_pVolumetricLight = new CiVolumetricLightGL();
    m_pVolumetricLight->m_pLog = m_pLog;
    m_pVolumetricLight->m_pTexManager = m_pTexManager;
    m_pVolumetricLight->m_pQuadrics = m_pQuadratics;  // empty slot
    m_pVolumetricLight->m_pHelp = m_pHelp;
    m_pVolumetricLight->create();

    m_p2dOverlay = new Ci2dOverlayGL();
    m_p2dOverlay->m_pLog = m_pLog;
    m_p2dOverlay->m_pTexManager = m_pTexManager;
    m_p2dOverlay->m_pHelp = m_pHelp;
    // The overlay borrows the patch made above; moving this block before it would hand over a null
    // pointer.
    m_p2dOverlay->m_pBezierPatch = m_pBezierPatch;
    m_p2dOverlay->create();

    m_pInterlaceLines = new CiInterlaceLines();
    m_pInterlaceLines->m_pLog = m_pLog;
    m_pInterlaceLines->m_pHelp = m_pHelp;
    m_pInterlaceLines->m_width = m_width;
    m_pInterlaceLines->m_height = m_height;
    m_pInterlaceLines->create();
}

// Selects the values of m_mode in which paintScene adds cel-shader outlines. Any number not
// listed, negative ones included, draws without them.
bool CiRendererGL::modeHasOutlines(int mode)
{
    switch (mode) {
    case 1: case 2: case 4: case 7: case 9: case 10: case 11: case 13:
        return true;
    default:
        return false;
    }
}

// Sets depth, blending, colour, texture and coordinate generation for one object. Objects are
// drawn in list order with no state restored between them, so each path has to set whatever an
// earlier object may have changed.
void CiRendererGL::applyMaterial(const CiScene* pScene, const CiObject* pObject)
{
    // An object that names a material the scene does not have is drawn with
    // a white, opaque, untextured one instead of reading past the array.
    const int id = pObject->m_materialId;
    const bool known = pScene->m_pMaterials && id >= 0 && id < pScene->m_materialCount;
    // Declared outside the if because the reference taken below may refer to it until the function
    // returns.
    CiMaterial fallback;
    if (!known) {
        fallback.m_colour = {1.0f, 1.0f, 1.0f};
        fallback.m_transparent = false;
        fallback.m_alpha = 1.0f;
        fallback.m_textured = false;
        fallback.m_environment = false;
    }
    const CiMaterial& material = known ? pScene->m_pMaterials[id] : fallback;
    const CiColour& c = material.m_colour;

    glEnable(GL_DEPTH_TEST);
    if (material.m_transparent) {
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(c.r, c.g, c.b, material.m_alpha);
    } else {
        glEnable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glColor3f(c.r, c.g, c.b);
    }

    if (material.m_textured) {
        // White leaves the picture's colours unchanged under GL's default modulate mode; the
        // material colour set above would tint them.
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glEnable(GL_CULL_FACE);
        glEnable(GL_TEXTURE_2D);
        // A slot holding 0 binds no picture: the object comes out white.
        const int slot = pScene->m_index * 256 + id;
        GLuint texture = 0;
        if (m_pTexManager && slot >= 0 && slot < CiTexManagerGL::SLOT_COUNT)
            texture = m_pTexManager->m_textures[slot];
        glBindTexture(GL_TEXTURE_2D, texture);
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        // Sphere mapping computes s and t from the normals and overrides the coordinates in the
        // display list. The other branch turns generation off, so that an ordinary texture uses
        // its own coordinates.
        if (material.m_environment)
            setTexGen(2);
        else
            disableTexGen();
    } else {
        glEnable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glColor3f(c.r, c.g, c.b);
    }
}

// Paints first, so the picture shows the phases as they were before this frame's step. paintScene
// changes no animation state; a scene can be painted repeatedly without moving faster, as long as
// advanceScene runs once.
void CiRendererGL::drawScene(CiScene* pScene)
{
    paintScene(pScene);
    advanceScene(pScene);
}

void CiRendererGL::paintScene(CiScene* pScene)
{
    if (!pScene)
        return;
    glEnable(GL_COLOR_MATERIAL);
    if (m_pFrustum)
        m_pFrustum->extractPlanes();

    const bool spin = m_mode == SPIN_SCENE;
    const bool outlines = modeHasOutlines(m_mode);
    // Counts the swinging objects met so far and thereby assigns phases by list order: the first
    // uses m_swingPhase[0], the second m_swingPhase[1].
    int swings = 0;
    for (CiObject* pObject = pScene->m_pFirstObject; pObject; pObject = pObject->m_pNext) {
        // The first letter of the name steers drawing: x swings the object, y keeps it free of
        // outlines. An empty name starts with the terminator and does neither.
        const bool swinging = pObject->m_name[0] == 'x';
        // Stays true when there is no frustum or culling is switched off, so that everything is
        // drawn.
        bool visible = true;
        if (m_pFrustum && m_pFrustum->m_enabled)
            visible = m_pFrustum->sphereInFrustum(pObject->m_position.x, pObject->m_position.y,
                                                  pObject->m_position.z, pObject->m_radius);
        // Swinging objects must not be skipped here: a culled one would not raise the counter, and
        // those after it would take over its phase and jump. In the spinning mode nothing is
        // culled.
        if (!visible && !swinging && !spin)
            continue;

        glPushMatrix();
        // GL applies the last transformation first, so the object is turned about its own origin
        // and then moved into place.
        glTranslatef(pObject->m_position.x, pObject->m_position.y, pObject->m_position.z);
        // Only the first SWING_COUNT swinging objects have a phase; later ones stand still.
        if (swinging && swings < SWING_COUNT) {
            // The table holds degrees already; phase 256 turns the object by about 180. The index
            // is not checked here: the constructor and advanceScene have to keep it in range.
            const float angle = m_pHelp ? m_pHelp->m_swingTable[m_swingPhase[swings]] : 0.0f;
            glRotatef(angle, 0.0f, 1.0f, 0.0f);
            ++swings;
        }
        // Swing and spin turn about the same axis, so for an object with both the two angles
        // simply add up.
        if (spin)
            glRotatef(m_spinAngle, 0.0f, 1.0f, 0.0f);

        applyMaterial(pScene, pObject);

        glDisable(GL_LIGHTING);
        glCallList(pObject->m_displayList);
        // Generation is switched off before the outline, so that neither it nor a later object
        // inherits sphere mapping.
        disableTexGen();

        // The outline is drawn before the matrix is popped so that it gets the same position and
        // rotation as its object.
        if (outlines && pObject->m_name[0] != 'y' && m_pCelShader)
            m_pCelShader->drawOutline(pObject);
        glPopMatrix();
    }
}

// Moves the animation on by m_frameDelta. Phases and spin angle belong to the renderer, not to the
// scene, so advancing two scenes in one frame moves their shared phases twice.
void CiRendererGL::advanceScene(const CiScene* pScene)
{
    if (!pScene)
        return;
    // Every swinging object is drawn, seen or not; the first SWING_COUNT of
    // them have a phase.
    int swings = 0;
    // Has to pick swinging objects by the same test as paintScene, so that exactly the phases in
    // use move on. It stops early once SWING_COUNT are found.
    for (const CiObject* pObject = pScene->m_pFirstObject; pObject && swings < SWING_COUNT; pObject = pObject->m_pNext)
        if (pObject->m_name[0] == 'x')
            ++swings;
    // The phase grows by the truncated step, so short frames do not move it.
    for (int k = 0; k < swings; ++k) {
        // With a speed of 0.15, a delta of 20 takes phase 30 to 33, while a delta of 5 gives
        // 30.75, which is cut back to 30.
        int phase = static_cast<int>(static_cast<float>(m_swingPhase[k]) + m_frameDelta * m_swingSpeed[k]);
        // Running off either end restarts at 0 instead of carrying the rest over. SWING_PHASES
        // must not exceed CiHelpGL::SWING_TABLE_SIZE, since the phase is used directly as an
        // index.
        if (phase >= SWING_PHASES || phase < 0)
            phase = 0;
        m_swingPhase[k] = phase;
    }
    // A delta of 20 adds one degree. The angle grows in every mode, so a switch to SPIN_SCENE
    // begins at whatever has built up by then.
    m_spinAngle += m_frameDelta * 0.05f;
}

// Mode 0 projects from eye space, 1 from object space and 2 is the sphere map that applyMaterial
// uses. Any other value still enables generation but keeps the function set earlier.
void CiRendererGL::setTexGen(int mode)
{
    GLint generation = 0;
    switch (mode) {
    case 0: generation = GL_EYE_LINEAR; break;
    case 1: generation = GL_OBJECT_LINEAR; break;
    case 2: generation = GL_SPHERE_MAP; break;
    default: break;
    }
    if (generation != 0) {
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, generation);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, generation);
    }
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
}

void CiRendererGL::disableTexGen()
{
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

void CiRendererGL::applyLight(int light)
{
    // GL guarantees eight lights, numbered 0 to 7; other numbers are ignored.
    if (light < 0 || light > 7)
        return;
    const GLenum id = static_cast<GLenum>(GL_LIGHT0 + light);
    glLightfv(id, GL_AMBIENT, m_lightAmbient);
    glLightfv(id, GL_DIFFUSE, m_lightDiffuse);
    // GL transforms the position by the model-view matrix current at this call, so the matrix has
    // to be set up beforehand.
    glLightfv(id, GL_POSITION, m_lightPosition);
    // Enables this one light but not GL_LIGHTING. paintScene draws with lighting off, so scene
    // objects do not show its effect.
    glEnable(id);
}

void CiRendererGL::setDefaultLight()
{
    // The last component, 1, makes this a light at a point, five units along z, rather than a
    // direction.
    const float position[4] = {0.0f, 0.0f, 5.0f, 1.0f};
    const float ambient[4] = {0.25f, 0.25f, 0.25f, 1.0f};
    const float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The members' sizes set the byte counts, so these local arrays must never be shorter than the
    // members.
    std::memcpy(m_lightPosition, position, sizeof(m_lightPosition));
    std::memcpy(m_lightAmbient, ambient, sizeof(m_lightAmbient));
    std::memcpy(m_lightDiffuse, diffuse, sizeof(m_lightDiffuse));
    applyLight(7);
}
