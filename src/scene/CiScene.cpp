// SPDX-License-Identifier: MIT
#include "scene/CiScene.h"

#include "render/CiTexManagerGL.h"
#include "services/CiLog.h"

#include <GL/gl.h>

#include <cstdio>
#include <new>

// Owns everything a scene is made of and turns its objects into OpenGL display lists. Loading
// sizes the arrays first, then fills them: material and light setters write to the entry chosen by
// m_currentMaterial or m_currentLight, the camera key setters to the one chosen by m_loadCamera.
// After that loadTextures, scale and buildDisplayLists work on the filled scene; scaling has to
// come before the lists, which keep the vertex values they were compiled with. The destructor
// frees the lists, the objects and all arrays.
CiScene::CiScene()
    : m_index(0), m_objectCount(0), m_pFirstObject(nullptr), m_pLastObject(nullptr), m_materialCount(0),
      m_currentMaterial(-1), m_pMaterials(nullptr), m_lightCount(0), m_currentLight(-1), m_lights(nullptr),
      m_staticLightCount(0), m_pStaticLights(nullptr), m_dynamicLightCount(0), m_pDynamicLights(nullptr),
      m_fogSphereCount(0), m_pFogSpheres(nullptr), m_cameraCount(0), m_currentCamera(0), m_loadCamera(-1),
      m_pCameras(nullptr), m_displayListBase(0), m_pTexManager(nullptr), m_pLog(nullptr)
{
    ciCopyName(m_name, "Nameless Scene");
    // The light array has a fixed size and exists from the start, so the light setters check
    // against LIGHT_SLOTS and not m_lightCount.
    m_lights = new CiLight[LIGHT_SLOTS];
    std::snprintf(m_tag, sizeof(m_tag), "%s", "SCEN:");
}

// m_pLog is still null while the constructor runs, so the creation message waits until here; set
// m_pLog before calling.
void CiScene::init()
{
    ciLogLine(m_pLog, "%s creating 'CiScene'", m_tag);
}

// Uses m_pLog throughout, so the log has to outlive the scene. If display lists were built, the GL
// context that holds them must be current.
CiScene::~CiScene()
{
    ciLogLine(m_pLog, "%s deleting 'CiScene' '%s'", m_tag, m_name);

    ciLogLine(m_pLog, "%s deleting display lists", m_tag);
    // A scene whose lists were never built has no GL names to give back (and
    // maybe no GL context either).
    if (m_displayListBase != 0 && m_objectCount > 0)
        glDeleteLists(m_displayListBase, m_objectCount);

    ciLogLine(m_pLog, "%s deleting 'CiObject' linked list", m_tag);
    CiObject* object = m_pFirstObject;
    while (object) {
        // Read before the delete, because the link is part of the object being freed.
        CiObject* next = object->m_pNext;
        ciLogLine(m_pLog, "%s deleting '%s'", m_tag, object->m_name);
        delete object;
        object = next;
    }
    m_pFirstObject = m_pLastObject = nullptr;

    ciLogLine(m_pLog, "%s deleting 'CiMaterial' all %i materials", m_tag, m_materialCount);
    delete[] m_pMaterials;
    m_pMaterials = nullptr;

    ciLogLine(m_pLog, "%s deleting 'CiLight' all %i lights", m_tag, m_lightCount);
    delete[] m_lights;
    m_lights = nullptr;

    ciLogLine(m_pLog, "%s deleting 'CiStaticLight' all %i lights", m_tag, m_staticLightCount);
    delete[] m_pStaticLights;
    m_pStaticLights = nullptr;

    ciLogLine(m_pLog, "%s deleting 'CiDynamicLight' all %i lights", m_tag, m_dynamicLightCount);
    delete[] m_pDynamicLights;
    m_pDynamicLights = nullptr;

    ciLogLine(m_pLog, "%s deleting 'CiFogSphere' all %i fog spheres", m_tag, m_fogSphereCount);
    delete[] m_pFogSpheres;
    m_pFogSpheres = nullptr;

    ciLogLine(m_pLog, "%s deleting 'CiCamera' %i all cameras", m_tag, m_cameraCount);
    // Runs each camera's destructor, which frees its path keys and both tracks' keys.
    delete[] m_pCameras;
    m_pCameras = nullptr;

    ciLogLine(m_pLog, "%s deleted 'CiScene' '%s'", m_tag, m_name);
}

void CiScene::setName(const char* name) { ciCopyName(m_name, name); }
void CiScene::setIndex(int index) { m_index = index; }

// Appends at the tail, so list order is the order of the calls, and buildDisplayLists numbers the
// lists by it. The scene keeps ownership of the returned object. The object takes the log pointer
// the scene has at this moment; a later change of m_pLog doesn't reach it.
CiObject* CiScene::addObject()
{
    CiObject* object = new CiObject();
    object->m_pLog = m_pLog;
    if (!m_pFirstObject) {
        m_pFirstObject = object;
    } else {
        CiObject* last = m_pFirstObject;
        while (last->m_pNext)
            last = last->m_pNext;
        last->m_pNext = object;
    }
    m_pLastObject = object;
    ++m_objectCount;
    return object;
}

// Discards the old materials, so pointers obtained from materialFor become invalid.
// m_currentMaterial keeps its value and is checked against the new count on each use.
bool CiScene::setMaterialCount(int n)
{
    delete[] m_pMaterials;
    m_pMaterials = nullptr;
    m_materialCount = 0;
    if (n < 0)
        return false;
    if (n > 0) {
        m_pMaterials = new (std::nothrow) CiMaterial[static_cast<size_t>(n)];
        if (!m_pMaterials)
            return false;
    }
    m_materialCount = n;
    return true;
}

namespace {

// An index outside the array yields null, which lets -1 stand for no material selected; the
// setters then return false and change nothing.
CiMaterial* materialAt(CiMaterial* materials, int count, int index)
{
    return (index >= 0 && index < count) ? &materials[index] : nullptr;
}

} // namespace

bool CiScene::setMaterialName(const char* name)
{
    CiMaterial* m = materialAt(m_pMaterials, m_materialCount, m_currentMaterial);
    if (!m)
        return false;
    ciCopyName(m->m_name, name);
    return true;
}

bool CiScene::setMaterialColour(float r, float g, float b)
{
    CiMaterial* m = materialAt(m_pMaterials, m_materialCount, m_currentMaterial);
    if (!m)
        return false;
    m->m_colour = {r, g, b};
    return true;
}

// Transparency is stored as its opposite, opacity: t = 0.25 gives alpha 0.75. The material is
// marked transparent even for t = 0.
bool CiScene::setMaterialTransparency(float t)
{
    CiMaterial* m = materialAt(m_pMaterials, m_materialCount, m_currentMaterial);
    if (!m)
        return false;
    m->m_transparent = true;
    m->m_alpha = 1.0f - t;
    return true;
}

bool CiScene::setMaterialSpecular(float s)
{
    CiMaterial* m = materialAt(m_pMaterials, m_materialCount, m_currentMaterial);
    if (!m)
        return false;
    m->m_hasSpecular = true;
    m->m_specular = s;
    return true;
}

// Only records the name; the image is loaded later by loadTextures, which skips materials without
// this flag.
bool CiScene::setMaterialTexture(const char* name)
{
    CiMaterial* m = materialAt(m_pMaterials, m_materialCount, m_currentMaterial);
    if (!m)
        return false;
    m->m_textured = true;
    ciCopyName(m->m_textureName, name);
    return true;
}

bool CiScene::setMaterialTiling(float u, float v)
{
    CiMaterial* m = materialAt(m_pMaterials, m_materialCount, m_currentMaterial);
    if (!m)
        return false;
    m->m_uTiling = u;
    m->m_vTiling = v;
    return true;
}

bool CiScene::setMaterialEnvironment()
{
    CiMaterial* m = materialAt(m_pMaterials, m_materialCount, m_currentMaterial);
    if (!m)
        return false;
    m->m_environment = true;
    return true;
}

bool CiScene::setLightName(const char* name)
{
    if (m_currentLight < 0 || m_currentLight >= LIGHT_SLOTS)
        return false;
    ciCopyName(m_lights[m_currentLight].m_name, name);
    return true;
}

bool CiScene::setLightPosition(float x, float y, float z)
{
    if (m_currentLight < 0 || m_currentLight >= LIGHT_SLOTS)
        return false;
    m_lights[m_currentLight].m_position = {x, y, z};
    return true;
}

bool CiScene::setLightColour(float r, float g, float b)
{
    if (m_currentLight < 0 || m_currentLight >= LIGHT_SLOTS)
        return false;
    m_lights[m_currentLight].m_colour = {r, g, b};
    return true;
}

// Replaces all cameras along with their names and keys, so pointers returned by camera() become
// invalid. On a negative count or failed allocation the scene is left with no cameras.
bool CiScene::setCameraCount(int n)
{
    delete[] m_pCameras;
    m_pCameras = nullptr;
    m_cameraCount = 0;
    if (n < 0)
        return false;
    if (n > 0) {
        m_pCameras = new (std::nothrow) CiCamera[static_cast<size_t>(n)];
        if (!m_pCameras)
            return false;
    }
    m_cameraCount = n;
    return true;
}

CiCamera* CiScene::camera(int index) const
{
    return (index >= 0 && index < m_cameraCount) ? &m_pCameras[index] : nullptr;
}

// Objects start with material id 0, so one that was never given an id resolves to the first
// material, or to null if the scene has none.
CiMaterial* CiScene::materialFor(const CiObject* object) const
{
    return object ? materialAt(m_pMaterials, m_materialCount, object->m_materialId) : nullptr;
}

// Takes the camera index directly, unlike the key setters, which go by m_loadCamera.
bool CiScene::setCameraNames(int index, const char* name, const char* targetName)
{
    CiCamera* c = camera(index);
    if (!c)
        return false;
    ciCopyName(c->m_name, name);
    ciCopyName(c->m_targetName, targetName);
    return true;
}

bool CiScene::setCameraEye(int index, float x, float y, float z)
{
    CiCamera* c = camera(index);
    if (!c)
        return false;
    c->m_fixedEye = {x, y, z};
    return true;
}

bool CiScene::setCameraTarget(int index, float x, float y, float z)
{
    CiCamera* c = camera(index);
    if (!c)
        return false;
    c->m_fixedTarget = {x, y, z};
    return true;
}

// Acts on the camera chosen by m_loadCamera, which starts at -1 and so must be set first.
// m_hasKeys becomes true before the count is examined and stays true if the count is refused;
// m_keyCount tells whether keys are there.
bool CiScene::setCameraKeyCount(int n)
{
    CiCamera* c = camera(m_loadCamera);
    if (!c)
        return false;
    c->m_hasKeys = true;
    delete[] c->m_pKeys;
    c->m_pKeys = nullptr;
    c->m_keyCount = 0;
    if (n < 0)
        return false;
    if (n > 0) {
        // The trailing parentheses zero the keys, so one that setCameraKey never fills reads as
        // zeros.
        c->m_pKeys = new (std::nothrow) CiPathKey[static_cast<size_t>(n)]();
        if (!c->m_pKeys)
            return false;
    }
    c->m_keyCount = n;
    return true;
}

bool CiScene::setCameraKey(int i, float a, float b, float c, float d)
{
    CiCamera* cam = camera(m_loadCamera);
    if (!cam)
        return false;
    cam->m_hasKeys = true;
    if (i < 0 || i >= cam->m_keyCount)
        return false;
    cam->m_pKeys[i] = CiPathKey{{a, b, c, d}};
    return true;
}

void CiScene::loadTextures()
{
    if (!m_pTexManager)
        return;
    // Each scene has a block of 256 slots: material 5 of scene 2 goes to slot 517. More than 256
    // materials would run into the next scene's block, and scene 16 would begin at 4096, the slot
    // of the font's glyph sheet.
    for (int i = 0; i < m_materialCount; ++i)
        if (m_pMaterials[i].m_textured)
            m_pTexManager->loadTexture(m_pMaterials[i].m_textureName, m_index * 256 + i, TEX_LINEAR, 0);
}

// Divides fixed camera points, track keys, object vertices and object positions by the same value,
// so their proportions hold. The path keys in m_pKeys and in the objects are not touched. The
// divisor must not be 0, and a second call scales again.
void CiScene::scale(float divisor)
{
    for (int c = 0; c < m_cameraCount; ++c) {
        CiCamera& cam = m_pCameras[c];
        CiVector* fixed[2] = {&cam.m_fixedEye, &cam.m_fixedTarget};
        for (CiVector* v : fixed) {
            v->x /= divisor;
            v->y /= divisor;
            v->z /= divisor;
        }
        CiCameraTrack* tracks[2] = {&cam.m_positionTrack, &cam.m_targetTrack};
        for (CiCameraTrack* track : tracks) {
            // Only the coordinates change; the frame numbers stay, so the timing of the camera
            // move is the same.
            for (int k = 0; k < track->m_keyCount; ++k) {
                track->m_pKeys[k].x /= divisor;
                track->m_pKeys[k].y /= divisor;
                track->m_pKeys[k].z /= divisor;
            }
        }
    }
    for (CiObject* object = m_pFirstObject; object; object = object->m_pNext) {
        object->scale(divisor);
        object->m_position.x /= divisor;
        object->m_position.y /= divisor;
        object->m_position.z /= divisor;
    }
}

// Needs a current GL context and finished normals. Vertices are compiled in object coordinates,
// without the object's position, rotation or scaling, so whoever calls a list has to apply those.
void CiScene::buildDisplayLists()
{
    // The names are consecutive, so object k gets base + k: with base 100 the third object has
    // list 102. The destructor relies on this to free them all as one range.
    m_displayListBase = glGenLists(m_objectCount);
    int k = 0;
    for (CiObject* object = m_pFirstObject; object; object = object->m_pNext, ++k) {
        const CiMaterial* material = materialFor(object);
        // Without a material the texture coordinates pass through unscaled.
        const float uTiling = material ? material->m_uTiling : 1.0f;
        const float vTiling = material ? material->m_vTiling : 1.0f;
        const unsigned int list = m_displayListBase + static_cast<unsigned int>(k);
        glNewList(list, GL_COMPILE);
        glBegin(GL_TRIANGLES);
        for (int f = 0; f < object->m_faceCount; ++f) {
            // A face that names a missing vertex is left out rather than read
            // past the array.
            if (!object->faceCornersValid(f))
                continue;
            const CiFace& face = object->m_pFaces[f];
            for (int j = 0; j < 3; ++j) {
                const CiVertex& v = object->m_pVertices[face.m_vertex[j]];
                glNormal3f(v.m_normal.x, v.m_normal.y, v.m_normal.z);
                if (object->m_pTexCoords) {
                    const int t = face.m_texCoord[j];
                    // A bad texture index costs only the coordinate, not the face. Valid ones are
                    // multiplied by the tiling: u = 0.5 with a tiling of 4 becomes 2.0.
                    if (t >= 0 && t < object->m_texCoordCount)
                        glTexCoord2f(object->m_pTexCoords[t].u * uTiling, object->m_pTexCoords[t].v * vTiling);
                    else
                        glTexCoord2f(0.0f, 0.0f);
                }
                // Has to come last, because glVertex3f emits the corner with the normal and
                // texture coordinate current at that moment.
                glVertex3f(v.m_position.x, v.m_position.y, v.m_position.z);
            }
        }
        glEnd();
        glEndList();
        object->m_displayList = list;
        ciLogLine(m_pLog, "%s display list %i for object '%s'", m_tag, static_cast<int>(list), object->m_name);
    }
}
