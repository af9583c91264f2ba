#include "assets/CpLoader_g3d.h"

#include "scene/CiScene.h"
#include "services/CiLog.h"

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

CpLoader_g3d::CpLoader_g3d()
    : m_pLog(nullptr), m_pScene(nullptr), m_pTrack(nullptr), m_pObject(nullptr), m_materialIndex(-1),
      m_maxCoordinate(-FLT_MAX), m_reflectionActive(false), m_diffuseActive(false), m_cameraIndex(-1),
      m_path("")
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "LG3D:");
}

CpLoader_g3d::~CpLoader_g3d()
{
    ciLogLine(m_pLog, "%s deleting 'CpLoader_g3d'", m_tag);
}

void CpLoader_g3d::init()
{
    ciLogLine(m_pLog, "%s creating 'CpLoader_g3d'", m_tag);
}

bool CpLoader_g3d::truncated(uint32_t id)
{
    ciLogLine(m_pLog, "%s '%s' ends inside chunk %x; reading stops", m_tag, m_path, id);
    return false;
}

bool CpLoader_g3d::badCount(uint32_t id, int32_t n)
{
    ciLogLine(m_pLog, "%s chunk %x: count %i does not fit the %ld bytes left of '%s'; reading stops", m_tag, id, n,
         m_file.remaining(), m_path);
    return false;
}

bool CpLoader_g3d::readCount(uint32_t id, int32_t& n, long itemBytes)
{
    if (!m_file.readInt(n))
        return truncated(id);
    if (!m_file.countFits(n, itemBytes))
        return badCount(id, n);
    return true;
}

void CpLoader_g3d::noteCoordinate(float v)
{
    if (v > m_maxCoordinate)
        m_maxCoordinate = v;
}

bool CpLoader_g3d::readTransform(uint32_t id, float position[3])
{
    float values[10];
    for (float& v : values)
        if (!m_file.readFloat(v))
            return truncated(id);
    for (int i = 0; i < 3; ++i) {
        position[i] = values[4 + i];
        noteCoordinate(position[i]);
    }
    return true;
}

bool CpLoader_g3d::readName(uint32_t id, char out[256])
{
    bool cut = false;
    if (!m_file.readString(out, cut))
        return truncated(id);
    if (cut)
        ciLogLine(m_pLog, "%s chunk %x: name longer than 255 characters, cut to '%s'", m_tag, id, out);
    return true;
}

bool CpLoader_g3d::haveObject(uint32_t id)
{
    if (m_pObject)
        return true;
    ciLogLine(m_pLog, "%s chunk %x before any object; dropped", m_tag, id);
    return false;
}

bool CpLoader_g3d::readChunk(uint32_t id)
{
    CiScene* scene = m_pScene;
    int32_t n = 0;
    float f[3];
    switch (id) {
    case 0x1000:
        if (!m_file.readInt(n))
            return truncated(id);
        ciLogLine(m_pLog, "G3DLOAD: number of objects: %i", n);
        return true;
    case 0x1001:
        // Every announced camera needs at least its camera chunk.
        if (!readCount(id, n, 4))
            return false;
        // The camera array is replaced: nothing may point into the old one.
        m_pTrack = nullptr;
        if (!scene->setCameraCount(n))
            ciLogLine(m_pLog, "%s chunk %x: cannot make %i cameras", m_tag, id, n);
        ciLogLine(m_pLog, "G3DLOAD: number of cameras: %i", scene->m_cameraCount);
        return true;
    case 0x1002:
        if (!readCount(id, n, 4))
            return false;
        if (!scene->setMaterialCount(n))
            ciLogLine(m_pLog, "%s chunk %x: cannot make %i materials", m_tag, id, n);
        ciLogLine(m_pLog, "G3DLOAD: number of materials in this world: %i", scene->m_materialCount);
        return true;
    case 0x1003:
        if (!m_file.readInt(n))
            return truncated(id);
        ciLogLine(m_pLog, "G3DLOAD: number of shapes: %i", n);
        return true;
    case 0x1004: {
        int32_t fps, frames, start;
        if (!m_file.readInt(fps) || !m_file.readInt(frames) || !m_file.readInt(start))
            return truncated(id);
        ciLogLine(m_pLog, "G3DLOAD: world animation info chunk\n | startFrame: %i \n | numOfFrames: %i \n | framesPerSecond: %i ",
             start, frames, fps);
        return true;
    }
    case 0x1005:
        if (!m_file.readInt(n))
            return truncated(id);
        ciLogLine(m_pLog, "lightnum %i", n);
        return true;

    case 0x3100:
        m_pObject = scene->addObject();
        ciLogLine(m_pLog, "[_] a new body!");
        return true;
    case 0x3101: {
        if (!readCount(id, n, 12))
            return false;
        ciLogLine(m_pLog, " |  reading vertices...");
        CiObject* object = haveObject(id) ? m_pObject : nullptr;
        if (object && !object->setVertexCount(n))
            ciLogLine(m_pLog, "%s chunk %x: cannot make %i vertices", m_tag, id, n);
        for (int i = 0; i < n; ++i) {
            if (!m_file.readFloat(f[0]) || !m_file.readFloat(f[1]) || !m_file.readFloat(f[2]))
                return truncated(id);
            noteCoordinate(f[0]);
            noteCoordinate(f[1]);
            noteCoordinate(f[2]);
            if (object)
                object->setVertex(i, f[0], f[1], f[2]);
        }
        ciLogLine(m_pLog, " |  finished.");
        return true;
    }
    case 0x3102: {
        if (!readCount(id, n, 16))
            return false;
        ciLogLine(m_pLog, " |  reading faces...");
        CiObject* object = haveObject(id) ? m_pObject : nullptr;
        if (object && !object->setFaceCount(n))
            ciLogLine(m_pLog, "%s chunk %x: cannot make %i faces", m_tag, id, n);
        int outside = 0;
        for (int i = 0; i < n; ++i) {
            int32_t skipped, v[3];
            if (!m_file.readInt(skipped) || !m_file.readInt(v[0]) || !m_file.readInt(v[1]) || !m_file.readInt(v[2]))
                return truncated(id);
            if (!object)
                continue;
            object->setFace(i, v[0], v[1], v[2]);
            for (int j = 0; j < 3; ++j)
                if (v[j] < 0 || v[j] >= object->m_vertexCount) {
                    ++outside;
                    break;
                }
        }
        if (outside > 0)
            ciLogLine(m_pLog, "%s chunk %x: %i faces name vertices outside the %i vertices; they are not drawn", m_tag, id,
                 outside, object->m_vertexCount);
        ciLogLine(m_pLog, " |  finished.");
        return true;
    }
    case 0x3103: {
        if (!readCount(id, n, 8))
            return false;
        ciLogLine(m_pLog, " |  reading textureVertices...");
        ciLogLine(m_pLog, "num:%i", n);
        CiObject* object = haveObject(id) ? m_pObject : nullptr;
        if (object && !object->setTexCoordCount(n))
            ciLogLine(m_pLog, "%s chunk %x: cannot make %i texture coordinates", m_tag, id, n);
        for (int i = 0; i < n; ++i) {
            if (!m_file.readFloat(f[0]) || !m_file.readFloat(f[1]))
                return truncated(id);
            if (object)
                object->setTexCoord(i, f[0], f[1]);
        }
        ciLogLine(m_pLog, " |  finished.");
        return true;
    }
    case 0x3104: {
        // One triple per face of the current object; without an object the
        // payload's length is unknown and reading cannot go on.
        if (!m_pObject) {
            ciLogLine(m_pLog, "%s chunk %x before any object: its length is unknown; reading stops", m_tag, id);
            return false;
        }
        const int faces = m_pObject->m_faceCount;
        if (!m_file.countFits(faces, 12))
            return truncated(id);
        ciLogLine(m_pLog, " |  reading textureFaces...");
        int outside = 0;
        for (int i = 0; i < faces; ++i) {
            int32_t t[3];
            if (!m_file.readInt(t[0]) || !m_file.readInt(t[1]) || !m_file.readInt(t[2]))
                return truncated(id);
            m_pObject->setFaceTexCoords(i, t[0], t[1], t[2]);
            for (int j = 0; j < 3; ++j)
                if (t[j] < 0 || t[j] >= m_pObject->m_texCoordCount) {
                    ++outside;
                    break;
                }
        }
        if (outside > 0)
            ciLogLine(m_pLog, "%s chunk %x: %i faces name texture coordinates outside the %i pairs; those corners get (0, 0)",
                 m_tag, id, outside, m_pObject->m_texCoordCount);
        ciLogLine(m_pLog, " |  finished.");
        return true;
    }
    case 0x3105:
        if (!readTransform(id, f))
            return false;
        ciLogLine(m_pLog, " |  object transform");
        if (haveObject(id))
            m_pObject->setPosition(f[0], f[1], f[2]);
        return true;
    case 0x3106:
        if (!m_file.readInt(n))
            return truncated(id);
        ciLogLine(m_pLog, " |  setting material: %i", n);
        if (haveObject(id)) {
            m_pObject->m_materialId = n;
            if (n < 0 || n >= scene->m_materialCount)
                ciLogLine(m_pLog, "%s chunk %x: material %i does not exist; the object draws with default settings", m_tag, id,
                     n);
        }
        return true;
    case 0x3107: {
        ciLogLine(m_pLog, " | objectname...");
        char name[256];
        if (!readName(id, name))
            return false;
        if (haveObject(id)) {
            m_pObject->setName(name);
            ciLogLine(m_pLog, "%s", m_pObject->m_name);
        } else {
            ciLogLine(m_pLog, "%s", name);
        }
        return true;
    }
    case 0x3108:
        ciLogLine(m_pLog, " | cast shadow");
        if (haveObject(id))
            m_pObject->m_castShadow = true;
        return true;

    case 0x3200:
        ++m_cameraIndex;
        m_pTrack = nullptr;
        ciLogLine(m_pLog, "[_] camera chunk ");
        if (!scene->camera(m_cameraIndex))
            ciLogLine(m_pLog, "%s camera %i does not exist (%i announced); its chunks are dropped", m_tag, m_cameraIndex,
                 scene->m_cameraCount);
        return true;
    case 0x3201:
    case 0x3202: {
        if (!readTransform(id, f))
            return false;
        CiCamera* camera = scene->camera(m_cameraIndex);
        if (id == 0x3201) {
            ciLogLine(m_pLog, "eyechunk");
            if (camera) {
                scene->setCameraEye(m_cameraIndex, f[0], f[1], f[2]);
                m_pTrack = &camera->m_positionTrack;
            }
        } else {
            ciLogLine(m_pLog, "camera target ignored.........");
            ciLogLine(m_pLog, "eyechunk");
            if (camera) {
                scene->setCameraTarget(m_cameraIndex, f[0], f[1], f[2]);
                m_pTrack = &camera->m_targetTrack;
            }
        }
        if (!camera) {
            m_pTrack = nullptr;
            ciLogLine(m_pLog, "%s chunk %x: camera %i does not exist; dropped", m_tag, id, m_cameraIndex);
        }
        return true;
    }
    case 0x3203:
        if (!m_file.skip(4))
            return truncated(id);
        ciLogLine(m_pLog, "fov ignored...");
        return true;

    case 0x3300:
        ++m_materialIndex;
        scene->m_currentMaterial = m_materialIndex;
        ciLogLine(m_pLog, "[_] material chunk !");
        if (m_materialIndex >= scene->m_materialCount)
            ciLogLine(m_pLog, "%s material %i does not exist (%i announced); its chunks are dropped", m_tag, m_materialIndex,
                 scene->m_materialCount);
        return true;
    case 0x3301: {
        ciLogLine(m_pLog, " | material name...");
        char name[256];
        if (!readName(id, name))
            return false;
        scene->setMaterialName(name);
        ciLogLine(m_pLog, "%s", name);
        return true;
    }
    case 0x3302:
        if (!m_file.skip(12))
            return truncated(id);
        ciLogLine(m_pLog, " | reading ambient color ... ignored");
        return true;
    case 0x3303:
        if (!m_file.readFloat(f[0]) || !m_file.readFloat(f[1]) || !m_file.readFloat(f[2]))
            return truncated(id);
        scene->setMaterialColour(f[0], f[1], f[2]);
        ciLogLine(m_pLog, " | diffuse color");
        return true;
    case 0x3304:
        if (!m_file.readFloat(f[0]))
            return truncated(id);
        scene->setMaterialTransparency(1.0f - f[0]);
        ciLogLine(m_pLog, " | opacity");
        return true;
    case 0x3307:
        ciLogLine(m_pLog, "material wired chunk ignored...");
        return true;
    case 0x330A:
        m_diffuseActive = true;
        m_reflectionActive = false;
        ciLogLine(m_pLog, "[_] CHUNK diffusemap!");
        return true;
    case 0x330B:
        m_reflectionActive = true;
        m_diffuseActive = false;
        ciLogLine(m_pLog, "[_] CHUNK reflectionmap!");
        return true;
    case 0x330D:
        if (!m_file.skip(12))
            return truncated(id);
        ciLogLine(m_pLog, " | speculatiry... ignored");
        return true;
    case 0x330E:
        ciLogLine(m_pLog, " ! faceted ignored");
        return true;
    case 0x330F:
        if (!m_file.skip(4))
            return truncated(id);
        ciLogLine(m_pLog, " ! shiny... ignored");
        return true;
    case 0x3310:
        if (!m_file.skip(4))
            return truncated(id);
        ciLogLine(m_pLog, " ! glossy... ignored");
        return true;
    case 0x3400: {
        char name[256];
        if (!readName(id, name))
            return false;
        ciLogLine(m_pLog, " | readingmapname...");
        return true;
    }
    case 0x3401: {
        // Carries a payload only while a map chunk is active.
        if (!m_diffuseActive && !m_reflectionActive)
            return true;
        char name[256];
        if (!readName(id, name))
            return false;
        ciLogLine(m_pLog, " | reading mapfilename...");
        if (m_diffuseActive) {
            scene->setMaterialTexture(name);
            ciLogLine(m_pLog, " | diffuse...");
        } else {
            scene->setMaterialEnvironment();
            ciLogLine(m_pLog, " | reflection...");
        }
        if (CiMaterial* m = (scene->m_currentMaterial >= 0 && scene->m_currentMaterial < scene->m_materialCount)
                                ? &scene->m_pMaterials[scene->m_currentMaterial]
                                : nullptr)
            ciLogLine(m_pLog, "%s", m->m_textureName);
        ciLogLine(m_pLog, "%s", name);
        return true;
    }
    case 0x3402:
        if (!m_diffuseActive && !m_reflectionActive)
            return true;
        if (!m_file.readFloat(f[0]) || !m_file.readFloat(f[1]))
            return truncated(id);
        if (m_diffuseActive)
            scene->setMaterialTiling(f[1], f[0]);
        ciLogLine(m_pLog, "map uvtiling ignored....");
        return true;
    case 0x3403:
        if (!m_diffuseActive && !m_reflectionActive)
            return true;
        if (!m_file.skip(8))
            return truncated(id);
        return true;

    case 0x3700:
        return true;
    case 0x3701:
    case 0x3708:
        return m_file.skip(4) ? true : truncated(id);
    case 0x3702:
        if (!m_file.skip(40))
            return truncated(id);
        ciLogLine(m_pLog, " | light eye chunk");
        return true;
    case 0x3703:
        return m_file.skip(40) ? true : truncated(id);
    case 0x3707:
        return m_file.skip(12) ? true : truncated(id);

    case 0x3800: {
        if (!readCount(id, n, 16))
            return false;
        CiCameraTrack* track = m_pTrack;
        CiCameraKey* keys = nullptr;
        if (track) {
            keys = new (std::nothrow) CiCameraKey[static_cast<size_t>(n > 0 ? n : 1)]();
            if (!keys) {
                ciLogLine(m_pLog, "%s chunk %x: cannot make %i keys", m_tag, id, n);
                track = nullptr;
            }
        } else {
            ciLogLine(m_pLog, "%s chunk %x: samples without a camera eye or target; dropped", m_tag, id);
        }
        for (int i = 0; i < n; ++i) {
            int32_t frame;
            if (!m_file.readInt(frame) || !m_file.readFloat(f[0]) || !m_file.readFloat(f[1]) ||
                !m_file.readFloat(f[2])) {
                delete[] keys;
                return truncated(id);
            }
            noteCoordinate(f[0]);
            noteCoordinate(f[1]);
            noteCoordinate(f[2]);
            // Files list the samples last frame first.
            const int slot = n - 1 - i;
            if (keys)
                keys[slot] = CiCameraKey{frame, f[0], f[1], f[2]};
            ciLogLine(m_pLog, " | possamples: %i %f,%f,%f", slot, f[0], f[1], f[2]);
        }
        if (track) {
            delete[] track->m_pKeys;
            track->m_pKeys = keys;
            track->m_keyCount = n;
        }
        ciLogLine(m_pLog, "pos_samples....ignored...");
        return true;
    }
    case 0x8000:
        ciLogLine(m_pLog, "G3DLOAD: reached the end of the world! (which is very good)");
        return true;
    case 0:
        return true;
    default:
        ciLogLine(m_pLog, " | UNIDENTIFIED CHUNK %x!!!!", id);
        return true;
    }
}

bool CpLoader_g3d::load(const char* path, CiScene* scene)
{
    m_pScene = scene;
    m_path = path;
    if (!m_file.open(path)) {
        ciLogLine(m_pLog, "g3dfile not found: %s", path);
        return false;
    }
    bool complete = true;
    char header[24];
    if (m_file.readBytes(header, 24)) {
        ciLogLine(m_pLog, "version string: (%.*s)", static_cast<int>(strnlen(header, 24)), header);
        for (;;) {
            int32_t id;
            if (!m_file.readInt(id))
                break;  // the end of the file, or a few stray bytes where an id would be
            if (!readChunk(static_cast<uint32_t>(id))) {
                complete = false;
                break;
            }
        }
    } else {
        ciLogLine(m_pLog, "%s '%s' is shorter than its 24-byte header", m_tag, path);
        complete = false;
    }
    m_file.close();

    scene->loadTextures();
    // A divisor that is not a positive finite number would turn the scene into
    // zeros, infinities or a mirror image: such a scene stays as read.
    if (m_maxCoordinate > 0.0f && std::isfinite(m_maxCoordinate))
        scene->scale(m_maxCoordinate);
    else if (scene->m_objectCount > 0 || scene->m_cameraCount > 0)
        ciLogLine(m_pLog, "%s largest coordinate %f is no usable divisor; the scene is left unscaled", m_tag,
             m_maxCoordinate == -FLT_MAX ? 0.0 : static_cast<double>(m_maxCoordinate));
    for (CiObject* object = scene->m_pFirstObject; object; object = object->m_pNext) {
        ciLogLine(m_pLog, "%s calculating normals", m_tag);
        object->computeNormals();
        ciLogLine(m_pLog, "%s done", m_tag);
        ciLogLine(m_pLog, "%s calculating radius", m_tag);
        object->computeRadius();
        ciLogLine(m_pLog, "%s done: %f", m_tag, static_cast<double>(object->m_radius));
        if (object->m_castShadow) {
            ciLogLine(m_pLog, "%s calculating planes", m_tag);
            object->computePlanes();
            ciLogLine(m_pLog, "%s done", m_tag);
            ciLogLine(m_pLog, "%s set connectivity", m_tag);
            object->computeConnectivity();
            ciLogLine(m_pLog, "%s done", m_tag);
        }
    }
    scene->buildDisplayLists();
    return complete;
}
