// SPDX-License-Identifier: MIT
#include "assets/CiLoader_t3d.h"

#include "assets/Archive.h"
#include "assets/ChunkFile.h"
#include "assets/DataPath.h"
#include "scene/CiScene.h"
#include "services/CiLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

const char kSignature[] = "Tessaron3D v0.1";  // 15 characters and the zero byte: 16 bytes

// readChunk first picks out the light, key, camera and end ids one by one and then sorts the rest
// by id >> 8. A new id in the 0x10, 0x20 or 0x30 family therefore belongs in that family's
// function, and one outside them needs a case of its own in readChunk.
enum : uint32_t {
    T3D_SCENE_OBJECTNUM = 0x1000,
    T3D_SCENE_LIGHTNUM = 0x1001,
    T3D_SCENE_MATERIALNUM = 0x1002,
    T3D_SCENE_CAMERANUM = 0x1003,
    T3D_OBJECT = 0x2000,
    T3D_OBJECT_NAME = 0x2001,
    T3D_OBJECT_VERTEXNUM = 0x2002,
    T3D_OBJECT_FACENUM = 0x2003,
    T3D_OBJECT_TVERTEXNUM = 0x2004,
    T3D_OBJECT_MATERIALID = 0x2005,
    T3D_OBJECT_POSITION = 0x2006,
    T3D_OBJECT_ROTATION = 0x2007,
    T3D_OBJECT_SCALING = 0x2008,
    T3D_MATERIAL = 0x3000,
    T3D_MATERIAL_NAME = 0x3001,
    T3D_MATERIAL_COLOR = 0x3002,
    T3D_MATERIAL_TRANSPARENT = 0x3003,
    T3D_MATERIAL_TEXTURE = 0x3004,
    T3D_MATERIAL_ENVIRONMENT = 0x3005,
    T3D_MATERIAL_SPECULAR = 0x3006,
    T3D_LIGHT = 0x4000,
    T3D_KEY_POSITION = 0x5000,
    T3D_KEY_ROTATION = 0x5001,
    T3D_CAMERA = 0x6000,
    T3D_CAMERA_KEY_POSITION = 0x6001,
    T3D_SCENE_END = 0xFFFF,
};

// Tells readKeys where its keys go; the three chunk types share one layout.
enum { KEYS_POSITION, KEYS_ROTATION, KEYS_CAMERA };

} // namespace

// m_pObject starts null so that haveObject can recognise object data that comes before the first
// T3D_OBJECT. The data folder is copied here, so a later change of g_dataDir does not reach this
// loader.
CiLoader_t3d::CiLoader_t3d()
    : m_objectCount(0), m_lightCount(0), m_pLog(nullptr), m_pObject(nullptr), m_pScene(nullptr)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "LT3D:");
    std::snprintf(m_dataDir, sizeof(m_dataDir), "%s", g_dataDir);
}

CiLoader_t3d::~CiLoader_t3d()
{
    ciLogLine(m_pLog, "%s deleting 'CiLoader_t3d'", m_tag);
}

void CiLoader_t3d::init()
{
    ciLogLine(m_pLog, "%s creating 'CiLoader_t3d'", m_tag);
}

bool CiLoader_t3d::writeFile(const char* path, const void* data, unsigned int count)
{
    return ciWriteSceneFile(m_pLog, m_tag, path, data, count);
}

// Guards each use of m_pObject. A false result means "drop the data", not "stop reading": the
// callers still read the payload, because otherwise its bytes would be taken for the next chunk
// id.
bool CiLoader_t3d::haveObject(uint32_t id)
{
    if (m_pObject)
        return true;
    ciLogLine(m_pLog, "%s chunk %.8x before any T3D_OBJECT; dropped", m_tag, id);
    return false;
}

// Derives the object's normals, radius, planes and connectivity. readFaces calls it once all faces
// are stored, and a vertex chunk that arrives after the faces does not run it again.
void CiLoader_t3d::prepareObject(CiObject* object)
{
    ciLogLine(m_pLog, "%s calculating normals", m_tag);
    object->computeNormals();
    ciLogLine(m_pLog, "%s done", m_tag);
    ciLogLine(m_pLog, "%s calculating radius", m_tag);
    object->computeRadius();
    ciLogLine(m_pLog, "%s done: %f", m_tag, static_cast<double>(object->m_radius));
    ciLogLine(m_pLog, "%s calculating planes", m_tag);
    object->computePlanes();
    ciLogLine(m_pLog, "%s done", m_tag);
    ciLogLine(m_pLog, "%s set connectivity", m_tag);
    object->computeConnectivity();
    ciLogLine(m_pLog, "%s done", m_tag);
}

// Reads a count and then that many keys of four floats, for an object's position or rotation or
// for a camera. False means the file could not supply the data; keys without an owner are read,
// logged and dropped, and the result is still true.
bool CiLoader_t3d::readKeys(uint32_t id, int kind)
{
    int32_t n;
    // One key is four floats of 4 bytes, hence 16.
    if (!m_file.readCount(id, n, 16))
        return false;
    CiScene* scene = m_pScene;
    bool keep = true;
    if (kind == KEYS_CAMERA) {
        // Camera keys carry no camera number, so they go with the camera that readCamera counted
        // last in m_loadCamera.
        keep = scene->setCameraKeyCount(n);
        if (!keep)
            ciLogLine(m_pLog, "%s chunk %.8x: camera %i does not exist; keys dropped", m_tag, id, scene->m_loadCamera);
    } else if (haveObject(id)) {
        keep = kind == KEYS_POSITION ? m_pObject->setPositionKeyCount(n) : m_pObject->setRotationKeyCount(n);
    } else {
        keep = false;
    }
    // The loop runs even when keep is false: three dropped keys still have 48 bytes in the file
    // that must be passed over.
    for (int i = 0; i < n; ++i) {
        float v[4];
        if (!m_file.readFloats(id, v, 4))
            return false;
        if (keep) {
            if (kind == KEYS_CAMERA)
                scene->setCameraKey(i, v[0], v[1], v[2], v[3]);
            else if (kind == KEYS_POSITION)
                m_pObject->setPositionKey(i, v[0], v[1], v[2], v[3]);
            else
                m_pObject->setRotationKey(i, v[0], v[1], v[2], v[3]);
        }
        ciLogLine(m_pLog, "%f, %f, %f, %f", static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2]),
             static_cast<double>(v[3]));
    }
    const char* name = kind == KEYS_CAMERA ? "T3D_CAMERA_KEY_POSITION"
                       : kind == KEYS_POSITION ? "T3D_KEY_POSITION"
                                               : "T3D_KEY_ROTATION";
    ciLogLine(m_pLog, "%s found %s: %i", m_tag, name, n);
    return true;
}

// Returns true so that an unknown id does not count as a failed read. Nothing after the id is
// consumed here, since its payload length is not known.
bool CiLoader_t3d::unknownChunk(uint32_t id)
{
    ciLogLine(m_pLog, "%s %.8x unknown chunk", m_tag, id);
    return true;
}

// Material and camera numbers make room in the scene, so they have to come before the materials
// and cameras themselves. The object and light numbers are only noted: objects are added one by
// one by T3D_OBJECT, and load works out the light count from m_currentLight.
bool CiLoader_t3d::readSceneChunk(uint32_t id)
{
    CiScene* scene = m_pScene;
    int32_t n = 0;
    switch (id) {
    case T3D_SCENE_OBJECTNUM:
        if (!m_file.readInts(id, &n, 1))
            return false;
        m_objectCount = n;
        ciLogLine(m_pLog, "%s found T3D_SCENE_OBJECTNUM: %i", m_tag, n);
        return true;
    case T3D_SCENE_LIGHTNUM:
        if (!m_file.readInts(id, &n, 1))
            return false;
        m_lightCount = n;
        ciLogLine(m_pLog, "%s found T3D_SCENE_LIGHTNUM: %i", m_tag, n);
        return true;
    case T3D_SCENE_MATERIALNUM:
        // Every announced material needs at least its T3D_MATERIAL chunk.
        if (!m_file.readCount(id, n, 4))
            return false;
        // A refusal is logged but does not end the load; readMaterialChunk later compares each
        // material with the count the scene really has.
        if (!scene->setMaterialCount(n))
            ciLogLine(m_pLog, "%s cannot make %i materials", m_tag, n);
        ciLogLine(m_pLog, "%s found T3D_SCENE_MATERIALNUM: %ld", m_tag, static_cast<long>(scene->m_materialCount));
        return true;
    case T3D_SCENE_CAMERANUM:
        // 4 bytes is a lower bound for a camera, which also brings two names and three floats.
        if (!m_file.readCount(id, n, 4))
            return false;
        if (!scene->setCameraCount(n))
            ciLogLine(m_pLog, "%s cannot make %i cameras", m_tag, n);
        ciLogLine(m_pLog, "%s found T3D_SCENE_CAMERANUM: %i", m_tag, n);
        return true;
    default:
        return unknownChunk(id);
    }
}

// Reads n vertices of three floats, 12 bytes each, into the current object. Without an object the
// same bytes are read and thrown away.
bool CiLoader_t3d::readVertices(uint32_t id)
{
    int32_t n = 0;
    if (!m_file.readCount(id, n, 12))
        return false;
    CiObject* object = haveObject(id) ? m_pObject : nullptr;
    if (object) {
        object->setVertexCount(n);
        ciLogLine(m_pLog, "%s found T3D_OBJECT_VERTEXNUM: %ld", m_tag, static_cast<long>(object->m_vertexCount));
    }
    ciLogLine(m_pLog, "%s reading vertices", m_tag);
    for (int i = 0; i < n; ++i) {
        float f[3];
        if (!m_file.readFloats(id, f, 3))
            return false;
        if (object)
            object->setVertex(i, f[0], f[1], f[2]);
    }
    ciLogLine(m_pLog, "%s done", m_tag);
    return true;
}

// Reads n faces of three vertex indices, 12 bytes each. The vertices should already be loaded,
// because the corners are checked against them and prepareObject runs at the end.
bool CiLoader_t3d::readFaces(uint32_t id)
{
    int32_t n = 0;
    if (!m_file.readCount(id, n, 12))
        return false;
    CiObject* object = haveObject(id) ? m_pObject : nullptr;
    if (object) {
        object->setFaceCount(n);
        ciLogLine(m_pLog, "%s found T3D_OBJECT_FACENUM: %ld", m_tag, static_cast<long>(object->m_faceCount));
    }
    ciLogLine(m_pLog, "%s reading faces", m_tag);
    int outside = 0;
    for (int i = 0; i < n; ++i) {
        int32_t v[3];
        if (!m_file.readInts(id, v, 3))
            return false;
        // Comes after the read on purpose, so a face without an object is still taken out of the
        // file.
        if (!object)
            continue;
        object->setFace(i, v[0], v[1], v[2]);
        // Faces with bad corners keep their place, so the numbering of the others does not shift;
        // counting them gives one log line instead of one per face.
        if (!object->faceCornersValid(i))
            ++outside;
    }
    if (object) {
        if (outside > 0)
            ciLogLine(m_pLog, "%s %i faces name vertices outside the %i vertices; they are not drawn", m_tag, outside,
                 object->m_vertexCount);
        // Reached only when every face was read; a file that ends among the faces returns earlier
        // and leaves the object without this derived data.
        prepareObject(object);
    }
    ciLogLine(m_pLog, "%s done", m_tag);
    return true;
}

bool CiLoader_t3d::readTexCoords(uint32_t id)
{
    // 3n pairs of two floats.
    int32_t n = 0;
    // n counts faces, not pairs. A face has three corners with two 4-byte floats each, which makes
    // 24 bytes: n = 12 means 36 pairs in 288 bytes.
    if (!m_file.readCount(id, n, 24))
        return false;
    CiObject* object = haveObject(id) ? m_pObject : nullptr;
    if (object) {
        object->setTexCoordCount(3 * n);
        ciLogLine(m_pLog, "%s found T3D_OBJECT_TVERTEXNUM: %ld", m_tag, static_cast<long>(object->m_texCoordCount));
    }
    ciLogLine(m_pLog, "%s reading uv coordinates", m_tag);
    for (int i = 0; i < 3 * n; ++i) {
        float f[2];
        if (!m_file.readFloats(id, f, 2))
            return false;
        if (object)
            object->setTexCoord(i, f[0], f[1]);
    }
    if (object) {
        object->numberTexCoordsByFace();
        // This compares with the faces known so far, so it tells something only when the face
        // chunk came before this one. A mismatch is logged and the load goes on.
        if (n != object->m_faceCount)
            ciLogLine(m_pLog, "%s texture coordinates for %i faces on an object with %i faces; corners without a pair get "
                 "(0, 0)",
                 m_tag, n, object->m_faceCount);
    }
    ciLogLine(m_pLog, "%s done", m_tag);
    return true;
}

// Handles the position, rotation and scaling chunks, which are all three floats. The floats are
// read before haveObject is asked, so a dropped chunk is still consumed in full.
bool CiLoader_t3d::readPlacement(uint32_t id)
{
    float f[3];
    if (!m_file.readFloats(id, f, 3))
        return false;
    if (!haveObject(id))
        return true;
    const CiVector* v = nullptr;
    const char* name = nullptr;
    if (id == T3D_OBJECT_POSITION) {
        m_pObject->setPosition(f[0], f[1], f[2]);
        // v points at the object's own field, so the log line shows the value as stored rather
        // than as read.
        v = &m_pObject->m_position;
        name = "T3D_OBJECT_POSITION";
    } else if (id == T3D_OBJECT_ROTATION) {
        m_pObject->setRotation(f[0], f[1], f[2]);
        v = &m_pObject->m_rotation;
        name = "T3D_OBJECT_ROTATION";
    } else {
        // readObjectChunk sends only three ids here, so what remains is T3D_OBJECT_SCALING.
        m_pObject->setScaling(f[0], f[1], f[2]);
        v = &m_pObject->m_scaling;
        name = "T3D_OBJECT_SCALING";
    }
    ciLogLine(m_pLog, "%s found %s: %.2f, %.2f, %.2f", m_tag, name, static_cast<double>(v->x), static_cast<double>(v->y),
         static_cast<double>(v->z));
    return true;
}

bool CiLoader_t3d::readObjectChunk(uint32_t id)
{
    int32_t n = 0;
    char text[256];
    switch (id) {
    case T3D_OBJECT:
        // The new object becomes the target of the object and object key chunks that follow, until
        // the next T3D_OBJECT. If addObject gives null, haveObject drops those chunks.
        m_pObject = m_pScene->addObject();
        ciLogLine(m_pLog, "%s found T3D_OBJECT", m_tag);
        return true;
    case T3D_OBJECT_NAME:
        if (!m_file.readName(id, text))
            return false;
        if (haveObject(id)) {
            m_pObject->setName(text);
            ciLogLine(m_pLog, "%s found T3D_OBJECT_NAME: %s", m_tag, m_pObject->m_name);
        }
        return true;
    case T3D_OBJECT_VERTEXNUM:
        return readVertices(id);
    case T3D_OBJECT_FACENUM:
        return readFaces(id);
    case T3D_OBJECT_TVERTEXNUM:
        return readTexCoords(id);
    case T3D_OBJECT_MATERIALID:
        if (!m_file.readInts(id, &n, 1))
            return false;
        if (haveObject(id)) {
            m_pObject->m_materialId = n;
            ciLogLine(m_pLog, "%s found T3D_OBJECT_MATERIALID: %ld", m_tag, static_cast<long>(m_pObject->m_materialId));
        }
        return true;
    case T3D_OBJECT_POSITION:
    case T3D_OBJECT_ROTATION:
    case T3D_OBJECT_SCALING:
        return readPlacement(id);
    default:
        return unknownChunk(id);
    }
}

// T3D_MATERIAL moves on to the next material and the other chunks describe it. The setters take no
// index, so the order in the file decides which material a value belongs to.
bool CiLoader_t3d::readMaterialChunk(uint32_t id)
{
    CiScene* scene = m_pScene;
    float f[3];
    char text[256];
    switch (id) {
    case T3D_MATERIAL:
        // Counted up even past the announced number, so the chunks of a surplus material do not
        // overwrite the last real one. With 2 announced, indices 0 and 1 exist and reaching 2 is
        // logged.
        ++scene->m_currentMaterial;
        ciLogLine(m_pLog, "%s found T3D_MATERIAL: %i", m_tag, scene->m_currentMaterial);
        if (scene->m_currentMaterial >= scene->m_materialCount)
            ciLogLine(m_pLog, "%s material %i does not exist (%i announced); its chunks are dropped", m_tag,
                 scene->m_currentMaterial, scene->m_materialCount);
        return true;
    case T3D_MATERIAL_NAME:
        if (!m_file.readName(id, text))
            return false;
        scene->setMaterialName(text);
        ciLogLine(m_pLog, "%s found T3D_MATERIAL_NAME: %s", m_tag, text);
        return true;
    case T3D_MATERIAL_COLOR:
        if (!m_file.readFloats(id, f, 3))
            return false;
        scene->setMaterialColour(f[0], f[1], f[2]);
        ciLogLine(m_pLog, "%s found T3D_MATERIAL_COLOR: %.2f %.2f %.2f", m_tag, static_cast<double>(f[0]),
             static_cast<double>(f[1]), static_cast<double>(f[2]));
        return true;
    case T3D_MATERIAL_TRANSPARENT:
        if (!m_file.readFloats(id, f, 1))
            return false;
        scene->setMaterialTransparency(f[0]);
        // The log shows the complement of the value handed to the scene: 0.25 in the file is
        // logged as 0.75.
        ciLogLine(m_pLog, "%s found T3D_MATERIAL_TRANSPARENT: %.2f", m_tag, static_cast<double>(1.0f - f[0]));
        return true;
    case T3D_MATERIAL_TEXTURE:
        if (!m_file.readName(id, text))
            return false;
        scene->setMaterialTexture(text);
        ciLogLine(m_pLog, "%s found T3D_MATERIAL_TEXTURE: %s", m_tag, text);
        return true;
    case T3D_MATERIAL_ENVIRONMENT:
        // This chunk has no payload; its presence alone is the setting, so nothing is read.
        scene->setMaterialEnvironment();
        ciLogLine(m_pLog, "%s found T3D_MATERIAL_ENVIRONMENT", m_tag);
        return true;
    case T3D_MATERIAL_SPECULAR:
        if (!m_file.readFloats(id, f, 1))
            return false;
        scene->setMaterialSpecular(f[0]);
        ciLogLine(m_pLog, "%s found T3D_MATERIAL_SPECULAR: %.2f", m_tag, static_cast<double>(f[0]));
        return true;
    default:
        return unknownChunk(id);
    }
}

// Reads the name, position and colour completely before the scene is changed, so a chunk cut short
// by the end of the file adds no light.
bool CiLoader_t3d::readLight(uint32_t id)
{
    CiScene* scene = m_pScene;
    char text[256];
    float p[3], c[3];
    if (!m_file.readName(id, text) || !m_file.readFloats(id, p, 3) || !m_file.readFloats(id, c, 3))
        return false;
    // Goes on counting beyond the last slot; load limits the resulting light count afterwards.
    ++scene->m_currentLight;
    if (scene->setLightName(text)) {
        scene->setLightPosition(p[0], p[1], p[2]);
        scene->setLightColour(c[0], c[1], c[2]);
    }
    ciLogLine(m_pLog, "%s found T3D_LIGHT: %s, pos:%.2f, %.2f, %.2f, col:%.2f, %.2f, %.2f", m_tag, text,
         static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2]),
         static_cast<double>(c[0]), static_cast<double>(c[1]), static_cast<double>(c[2]));
    // The log line counts lights from 1 while m_currentLight is an index from 0, hence the + 1.
    if (scene->m_currentLight >= CiScene::LIGHT_SLOTS)
        ciLogLine(m_pLog, "%s light %i is beyond the %i light slots; dropped", m_tag, scene->m_currentLight + 1,
             CiScene::LIGHT_SLOTS);
    return true;
}

// Reads the camera's name, its target's name and the eye position, and changes the scene only when
// all of them were there.
bool CiLoader_t3d::readCamera(uint32_t id)
{
    CiScene* scene = m_pScene;
    char text[256];
    char target[256];
    float f[3];
    if (!m_file.readName(id, text) || !m_file.readName(id, target))
        return false;
    if (!m_file.readFloats(id, f, 3))
        return false;
    // Advances even for a camera that does not exist, so key chunks after a surplus camera are not
    // given to the one before it.
    ++scene->m_loadCamera;
    // Must succeed before m_pCameras is indexed below; a camera beyond the announced ones takes
    // the other branch, which logs the values from the file instead.
    if (scene->setCameraNames(scene->m_loadCamera, text, target)) {
        scene->setCameraEye(scene->m_loadCamera, f[0], f[1], f[2]);
        const CiCamera& cam = scene->m_pCameras[scene->m_loadCamera];
        ciLogLine(m_pLog, "%s found T3D_CAMERA: %s (%.2f, %.2f, %.2f) -> %s", m_tag, cam.m_name,
             static_cast<double>(cam.m_fixedEye.x), static_cast<double>(cam.m_fixedEye.y),
             static_cast<double>(cam.m_fixedEye.z), cam.m_targetName);
    } else {
        ciLogLine(m_pLog, "%s found T3D_CAMERA: %s (%.2f, %.2f, %.2f) -> %s", m_tag, text, static_cast<double>(f[0]),
             static_cast<double>(f[1]), static_cast<double>(f[2]), target);
        ciLogLine(m_pLog, "%s camera %i does not exist (%i announced); dropped", m_tag, scene->m_loadCamera,
             scene->m_cameraCount);
    }
    return true;
}

// Called through readChunks for a chunk id; the function chosen here reads the payload. False
// stands for a payload that could not be read, while unknown or dropped chunks give true.
bool CiLoader_t3d::readChunk(uint32_t id)
{
    switch (id) {
    // A zero id is passed over without a log line.
    case 0:
        return true;
    case T3D_LIGHT:
        return readLight(id);
    case T3D_KEY_POSITION:
        return readKeys(id, KEYS_POSITION);
    case T3D_KEY_ROTATION:
        return readKeys(id, KEYS_ROTATION);
    case T3D_CAMERA:
        return readCamera(id);
    case T3D_CAMERA_KEY_POSITION:
        return readKeys(id, KEYS_CAMERA);
    case T3D_SCENE_END:
        ciLogLine(m_pLog, "%s found T3D_SCENE_END '%s'", m_tag, m_pScene->m_name);
        return true;
    default:
        break;
    }
    // The high byte of an id names its family.
    switch (id >> 8) {
    // 0x2006 >> 8 is 0x20, an object chunk. Higher bits are not masked off, so 0x12006 gives 0x120
    // and counts as unknown.
    case 0x10:
        return readSceneChunk(id);
    case 0x20:
        return readObjectChunk(id);
    case 0x30:
        return readMaterialChunk(id);
    default:
        return unknownChunk(id);
    }
}

// Gives two results: the return value tells whether the file opened and had the right signature,
// and complete whether readChunks succeeded. A damaged file can thus return true with complete
// false, and what was read up to then stays in the scene.
bool CiLoader_t3d::readFile(const char* path, bool& complete)
{
    complete = false;
    ciLogLine(m_pLog, "%s try to open '%s'", m_tag, path);
    m_file.report(m_pLog, m_tag, 8);
    if (!m_file.open(path)) {
        ciLogLine(m_pLog, "%s failed to open '%s'", m_tag, path);
        return false;
    }
    ciLogLine(m_pLog, "%s success to open '%s'", m_tag, path);
    ciLogLine(m_pLog, "%s check if '%s' is a '%s' file", m_tag, path, kSignature);
    char signature[16];
    // The zero byte is compared too, so a longer text such as "Tessaron3D v0.10" is refused.
    if (!m_file.readBytes(signature, 16) || std::memcmp(signature, kSignature, 16) != 0) {
        ciLogLine(m_pLog, "%s '%s' is not a '%s' file", m_tag, path, kSignature);
        m_file.close();
        return false;
    }
    ciLogLine(m_pLog, "%s '%s' is a valid '%s' file", m_tag, path, kSignature);

    complete = m_file.readChunks(this, &CiLoader_t3d::readChunk);
    m_file.close();
    return true;
}

// Tries to unpack the scene from its archive, reads the .t3d file in the data folder, and then has
// the scene load textures and build display lists. For "boxen" that means the entry boxen.t3d in
// boxen.rar. The result is true only when the chunks were read completely.
bool CiLoader_t3d::load(const char* name, CiScene* scene)
{
    m_pScene = scene;
    char entryName[256];
    char archivePath[256];
    char path[256];
    if (!formatPath(entryName, sizeof(entryName), "%s.t3d", name) ||
        !formatPath(archivePath, sizeof(archivePath), "%s%s.rar", m_dataDir, name) ||
        !formatPath(path, sizeof(path), "%s%s.t3d", m_dataDir, name)) {
        ciLogLine(m_pLog, "%s scene name '%s' is too long for a path", m_tag, name);
        return false;
    }
    if (m_pLog)
        formatPath(m_pLog->m_text, sizeof(m_pLog->m_text), "%s", path);
    scene->setName(path);

    ciLogLine(m_pLog, "%s try to extract '%s' from '%s'", m_tag, entryName, archivePath);
    unsigned char* data = nullptr;
    unsigned int count = 0;
    // Only a file this load unpacked is deleted after reading, whether it
    // could be read or not: a plain file that was already there belongs to
    // whoever put it there. A failed write leaves nothing of its own behind.
    bool unpacked = false;
    if (extractArchiveEntry(&data, &count, entryName, archivePath, archivePassphrase(), m_pLog)) {
        ciLogLine(m_pLog, "%s success to extract '%s'", m_tag, entryName);
        unpacked = writeFile(path, data, count);
        std::free(data);
    } else {
        // Not the end of the load: a plain .t3d file in the data folder is still tried below.
        ciLogLine(m_pLog, "%s failed to extract '%s'", m_tag, entryName);
    }

    bool complete = false;
    const bool read = readFile(path, complete);
    if (unpacked) {
        ciLogLine(m_pLog, "%s deleting '%s'", m_tag, path);
        ::unlink(path);
    }
    if (!read)
        return false;

    // m_currentLight is the index of the last light, so the count is one more: index 2 means 3
    // lights, and -1 means none.
    scene->m_lightCount = scene->m_currentLight + 1;
    if (scene->m_lightCount > CiScene::LIGHT_SLOTS)
        scene->m_lightCount = CiScene::LIGHT_SLOTS;
    // Also done when complete is false, so the part of a damaged file that was read gets its
    // textures and display lists while the caller is still told of the failure.
    scene->loadTextures();
    scene->buildDisplayLists();
    return complete;
}
