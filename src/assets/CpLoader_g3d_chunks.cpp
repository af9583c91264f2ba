// SPDX-License-Identifier: MIT
// The G3D reader's chunks, one reader per family of ids (the id's high byte):
// scene counts, objects, cameras and their samples, materials, maps, lights.
#include "assets/CpLoader_g3d.h"

#include "scene/CiScene.h"
#include "services/CiLog.h"

#include <cstdint>
#include <new>

// Decodes chunk payloads into calls on the scene. readChunk picks a reader by id, and the readers
// share a running context: current object, camera index, camera track, material index and active
// map kind. A chunk that opens an object, camera, material or map must therefore come before the
// chunks that fill it. Readers consume a payload even when its data is dropped, because the next
// id is found only by reading exactly up to it. Returning false ends the reading; an unknown id
// returns true and consumes nothing, as its length cannot be known.
bool CpLoader_g3d::unknownChunk(uint32_t id)
{
    ciLogLine(m_pLog, " | UNIDENTIFIED CHUNK %x!!!!", id);
    return true;
}

// Only the camera and material counts change the scene; the other values are read to get past them
// and logged.
bool CpLoader_g3d::readSceneChunk(uint32_t id)
{
    CiScene* scene = m_pScene;
    int32_t n = 0;
    switch (id) {
    // Not used to reserve anything: objects are added one by one as their 0x3100 chunks arrive.
    case 0x1000:
        if (!m_file.readInts(id, &n, 1))
            return false;
        ciLogLine(m_pLog, "G3DLOAD: number of objects: %i", n);
        return true;
    case 0x1001:
        // Every announced camera needs at least its camera chunk.
        if (!m_file.readCount(id, n, 4))
            return false;
        // The camera array is replaced: nothing may point into the old one.
        m_pTrack = nullptr;
        // A failure here does not stop the reading. Later camera chunks look their camera up and
        // drop their data when it is missing, and the next message shows the count the scene
        // really has.
        if (!scene->setCameraCount(n))
            ciLogLine(m_pLog, "%s chunk %x: cannot make %i cameras", m_tag, id, n);
        ciLogLine(m_pLog, "G3DLOAD: number of cameras: %i", scene->m_cameraCount);
        return true;
    // Material chunks and object material numbers are checked against this count, so it has to
    // come before them. At four bytes for each material, 50 materials need at least 200 more bytes
    // in the file.
    case 0x1002:
        if (!m_file.readCount(id, n, 4))
            return false;
        if (!scene->setMaterialCount(n))
            ciLogLine(m_pLog, "%s chunk %x: cannot make %i materials", m_tag, id, n);
        ciLogLine(m_pLog, "G3DLOAD: number of materials in this world: %i", scene->m_materialCount);
        return true;
    case 0x1003:
        if (!m_file.readInts(id, &n, 1))
            return false;
        ciLogLine(m_pLog, "G3DLOAD: number of shapes: %i", n);
        return true;
    case 0x1004: {
        int32_t info[3];  // frames per second, frame count, first frame
        if (!m_file.readInts(id, info, 3))
            return false;
        // The message lists the values in reverse of the file order: 25, 100, 0 in the file is
        // logged as start frame 0, 100 frames, 25 frames per second.
        ciLogLine(m_pLog, "G3DLOAD: world animation info chunk\n | startFrame: %i \n | numOfFrames: %i \n | framesPerSecond: %i ",
             info[2], info[1], info[0]);
        return true;
    }
    case 0x1005:
        if (!m_file.readInts(id, &n, 1))
            return false;
        ciLogLine(m_pLog, "lightnum %i", n);
        return true;
    default:
        return unknownChunk(id);
    }
}

// The payload is a count and then three floats, 12 bytes, for each vertex. Coordinates are noted
// for the scene's divisor even when there is no object to take them.
bool CpLoader_g3d::readVertices(uint32_t id)
{
    int32_t n = 0;
    if (!m_file.readCount(id, n, 12))
        return false;
    ciLogLine(m_pLog, " |  reading vertices...");
    // A null object means read and drop: the loop below still runs to move past the payload.
    CiObject* object = haveObject(id) ? m_pObject : nullptr;
    if (object && !object->setVertexCount(n))
        ciLogLine(m_pLog, "%s chunk %x: cannot make %i vertices", m_tag, id, n);
    for (int i = 0; i < n; ++i) {
        float f[3];
        if (!m_file.readFloats(id, f, 3))
            return false;
        noteCoordinate(f[0]);
        noteCoordinate(f[1]);
        noteCoordinate(f[2]);
        if (object)
            object->setVertex(i, f[0], f[1], f[2]);
    }
    ciLogLine(m_pLog, " |  finished.");
    return true;
}

// Each face takes 16 bytes, four 32-bit integers. The corners are checked against the object's
// present vertex count, so the vertices chunk has to come first or the faces are reported as
// outside.
bool CpLoader_g3d::readFaces(uint32_t id)
{
    int32_t n = 0;
    if (!m_file.readCount(id, n, 16))
        return false;
    ciLogLine(m_pLog, " |  reading faces...");
    CiObject* object = haveObject(id) ? m_pObject : nullptr;
    if (object && !object->setFaceCount(n))
        ciLogLine(m_pLog, "%s chunk %x: cannot make %i faces", m_tag, id, n);
    int outside = 0;
    for (int i = 0; i < n; ++i) {
        int32_t w[4];  // a word the reader has no use for, then the three corners
        if (!m_file.readInts(id, w, 4))
            return false;
        const int32_t* v = w + 1;
        if (!object)
            continue;
        object->setFace(i, v[0], v[1], v[2]);
        // The break counts a face once however many of its corners are wrong. With 8 vertices the
        // valid indexes are 0 to 7, so a face 2, 8, 9 adds one to the count, not two.
        for (int j = 0; j < 3; ++j)
            if (v[j] < 0 || v[j] >= object->m_vertexCount) {
                ++outside;
                break;
            }
    }
    // The count rises only in passes that have an object, so the object cannot be null inside this
    // branch.
    if (outside > 0)
        ciLogLine(m_pLog, "%s chunk %x: %i faces name vertices outside the %i vertices; they are not drawn", m_tag, id,
             outside, object->m_vertexCount);
    ciLogLine(m_pLog, " |  finished.");
    return true;
}

// Works like readVertices with 8 bytes for each pair, but the values are not passed to
// noteCoordinate: they are positions in a texture and must not affect the scale of the scene.
bool CpLoader_g3d::readTexCoords(uint32_t id)
{
    int32_t n = 0;
    if (!m_file.readCount(id, n, 8))
        return false;
    ciLogLine(m_pLog, " |  reading textureVertices...");
    ciLogLine(m_pLog, "num:%i", n);
    CiObject* object = haveObject(id) ? m_pObject : nullptr;
    if (object && !object->setTexCoordCount(n))
        ciLogLine(m_pLog, "%s chunk %x: cannot make %i texture coordinates", m_tag, id, n);
    for (int i = 0; i < n; ++i) {
        float f[2];
        if (!m_file.readFloats(id, f, 2))
            return false;
        if (object)
            object->setTexCoord(i, f[0], f[1]);
    }
    ciLogLine(m_pLog, " |  finished.");
    return true;
}

bool CpLoader_g3d::readTextureFaces(uint32_t id)
{
    // One triple per face of the current object; without an object the
    // payload's length is unknown and reading cannot go on.
    if (!m_pObject) {
        ciLogLine(m_pLog, "%s chunk %x before any object: its length is unknown; reading stops", m_tag, id);
        return false;
    }
    // The chunk carries no count of its own, so the faces chunk must already have set this one. An
    // object with 12 faces makes the payload 144 bytes; a wrong face count would leave the reader
    // in the middle of the data.
    const int faces = m_pObject->m_faceCount;
    if (!m_file.countFits(faces, 12))
        return m_file.truncated(id);
    ciLogLine(m_pLog, " |  reading textureFaces...");
    int outside = 0;
    for (int i = 0; i < faces; ++i) {
        int32_t t[3];
        if (!m_file.readInts(id, t, 3))
            return false;
        m_pObject->setFaceTexCoords(i, t[0], t[1], t[2]);
        // As for vertex indexes, a face counts once. The pairs must have been read before this
        // chunk for the check to pass.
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

bool CpLoader_g3d::readObjectChunk(uint32_t id)
{
    int32_t n = 0;
    float f[3];
    switch (id) {
    // The new object receives the object chunks that follow until the next 0x3100. Should
    // addObject give null, haveObject makes those chunks drop their data.
    case 0x3100:
        m_pObject = m_pScene->addObject();
        ciLogLine(m_pLog, "[_] a new body!");
        return true;
    case 0x3101:
        return readVertices(id);
    case 0x3102:
        return readFaces(id);
    case 0x3103:
        return readTexCoords(id);
    case 0x3104:
        return readTextureFaces(id);
    // The transform is read before the object is checked, so a dropped chunk still leaves the file
    // at the next id. The position also counts towards the scene's divisor.
    case 0x3105:
        if (!readTransform(id, f))
            return false;
        ciLogLine(m_pLog, " |  object transform");
        if (haveObject(id))
            m_pObject->setPosition(f[0], f[1], f[2]);
        return true;
    // The number is a zero-based index, so with 3 materials 0 to 2 are valid. It is stored even
    // when out of range, and the check sees only the material count announced so far.
    case 0x3106:
        if (!m_file.readInts(id, &n, 1))
            return false;
        ciLogLine(m_pLog, " |  setting material: %i", n);
        if (haveObject(id)) {
            m_pObject->m_materialId = n;
            if (n < 0 || n >= m_pScene->m_materialCount)
                ciLogLine(m_pLog, "%s chunk %x: material %i does not exist; the object draws with default settings", m_tag, id,
                     n);
        }
        return true;
    case 0x3107: {
        ciLogLine(m_pLog, " | objectname...");
        char name[256];
        if (!m_file.readName(id, name))
            return false;
        if (haveObject(id)) {
            m_pObject->setName(name);
            ciLogLine(m_pLog, "%s", m_pObject->m_name);
        } else {
            ciLogLine(m_pLog, "%s", name);
        }
        return true;
    }
    // Has no payload; its presence is the flag. It makes load compute planes and connectivity for
    // this object.
    case 0x3108:
        ciLogLine(m_pLog, " | cast shadow");
        if (haveObject(id))
            m_pObject->m_castShadow = true;
        return true;
    default:
        return unknownChunk(id);
    }
}

bool CpLoader_g3d::readCameraChunk(uint32_t id)
{
    CiScene* scene = m_pScene;
    switch (id) {
    case 0x3200:
        // The index starts at -1, so the first camera chunk selects camera 0. It also advances
        // past missing cameras, which keeps later chunks matched to their own number. Clearing the
        // track stops samples that arrive before an eye or target chunk from landing in the
        // previous camera.
        ++m_cameraIndex;
        m_pTrack = nullptr;
        ciLogLine(m_pLog, "[_] camera chunk ");
        if (!scene->camera(m_cameraIndex))
            ciLogLine(m_pLog, "%s camera %i does not exist (%i announced); its chunks are dropped", m_tag, m_cameraIndex,
                 scene->m_cameraCount);
        return true;
    // Eye and target share one payload layout. Besides setting the position, the chunk selects the
    // track that the next 0x3800 chunk fills, so the order is camera, eye or target, then samples.
    case 0x3201:
    case 0x3202: {
        float f[3];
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
        if (!m_file.skipBytes(id, 4))
            return false;
        ciLogLine(m_pLog, "fov ignored...");
        return true;
    default:
        return unknownChunk(id);
    }
}

// Each sample takes 16 bytes: a frame number and three floats. The keys are collected in a local
// array and given to the track only when complete, so a file that breaks off leaves the track's
// earlier keys in place.
bool CpLoader_g3d::readSamples(uint32_t id)
{
    int32_t n = 0;
    if (!m_file.readCount(id, n, 16))
        return false;
    CiCameraTrack* track = m_pTrack;
    CiCameraKey* keys = nullptr;
    if (track) {
        // At least one element is allocated, so zero samples give an empty track with a valid
        // array. With nothrow a failed allocation yields null, and the samples are then read and
        // dropped.
        keys = new (std::nothrow) CiCameraKey[static_cast<size_t>(n > 0 ? n : 1)]();
        if (!keys) {
            ciLogLine(m_pLog, "%s chunk %x: cannot make %i keys", m_tag, id, n);
            track = nullptr;
        }
    } else {
        ciLogLine(m_pLog, "%s chunk %x: samples without a camera eye or target; dropped", m_tag, id);
    }
    // For n = 3 the slots are filled 2, 1, 0, so frames listed as 20, 10, 0 end up in rising order
    // 0, 10, 20.
    for (int i = 0; i < n; ++i) {
        int32_t frame;
        float f[3];
        if (!m_file.readInts(id, &frame, 1) || !m_file.readFloats(id, f, 3)) {
            // The array still belongs to this method here and must be freed; deleting null does
            // nothing.
            delete[] keys;
            return false;
        }
        // Camera paths count towards the divisor too, so a path reaching beyond the objects makes
        // the whole scene smaller.
        noteCoordinate(f[0]);
        noteCoordinate(f[1]);
        noteCoordinate(f[2]);
        // Files list the samples last frame first.
        const int slot = n - 1 - i;
        if (keys)
            keys[slot] = CiCameraKey{frame, f[0], f[1], f[2]};
        ciLogLine(m_pLog, " | possamples: %i %f,%f,%f", slot, f[0], f[1], f[2]);
    }
    // The track takes ownership of the new array. A second samples chunk for the same track
    // replaces the keys and does not append to them.
    if (track) {
        delete[] track->m_pKeys;
        track->m_pKeys = keys;
        track->m_keyCount = n;
    }
    ciLogLine(m_pLog, "pos_samples....ignored...");
    return true;
}

bool CpLoader_g3d::readMaterialChunk(uint32_t id)
{
    CiScene* scene = m_pScene;
    float f[3];
    switch (id) {
    // Starts from -1 like the camera index. The setMaterial calls take no index, so the scene has
    // to be told which material is current before they are used.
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
        if (!m_file.readName(id, name))
            return false;
        scene->setMaterialName(name);
        ciLogLine(m_pLog, "%s", name);
        return true;
    }
    case 0x3302:
        if (!m_file.skipBytes(id, 12))
            return false;
        ciLogLine(m_pLog, " | reading ambient color ... ignored");
        return true;
    case 0x3303:
        if (!m_file.readFloats(id, f, 3))
            return false;
        scene->setMaterialColour(f[0], f[1], f[2]);
        ciLogLine(m_pLog, " | diffuse color");
        return true;
    // The file stores opacity while the scene wants transparency: 0.75 becomes 0.25.
    case 0x3304:
        if (!m_file.readFloats(id, f, 1))
            return false;
        scene->setMaterialTransparency(1.0f - f[0]);
        ciLogLine(m_pLog, " | opacity");
        return true;
    case 0x3307:
        ciLogLine(m_pLog, "material wired chunk ignored...");
        return true;
    // The two map flags exclude each other, and the one set last decides how the following 0x34xx
    // chunks are read. It stays set until the other map chunk arrives; a new material chunk does
    // not clear it.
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
        if (!m_file.skipBytes(id, 12))
            return false;
        ciLogLine(m_pLog, " | speculatiry... ignored");
        return true;
    case 0x330E:
        ciLogLine(m_pLog, " ! faceted ignored");
        return true;
    case 0x330F:
        if (!m_file.skipBytes(id, 4))
            return false;
        ciLogLine(m_pLog, " ! shiny... ignored");
        return true;
    case 0x3310:
        if (!m_file.skipBytes(id, 4))
            return false;
        ciLogLine(m_pLog, " ! glossy... ignored");
        return true;
    default:
        return unknownChunk(id);
    }
}

// Called only while a map is active, so when the diffuse flag is off the map is a reflection map.
bool CpLoader_g3d::readMapFileName(uint32_t id)
{
    CiScene* scene = m_pScene;
    char name[256];
    if (!m_file.readName(id, name))
        return false;
    ciLogLine(m_pLog, " | reading mapfilename...");
    if (m_diffuseActive) {
        scene->setMaterialTexture(name);
        ciLogLine(m_pLog, " | diffuse...");
    } else {
        // A reflection map only switches the material's environment on; the file name goes no
        // further than the log.
        scene->setMaterialEnvironment();
        ciLogLine(m_pLog, " | reflection...");
    }
    // The current material can be -1 or beyond the announced count, so the index is checked before
    // the array is used.
    if (CiMaterial* m = (scene->m_currentMaterial >= 0 && scene->m_currentMaterial < scene->m_materialCount)
                            ? &scene->m_pMaterials[scene->m_currentMaterial]
                            : nullptr)
        ciLogLine(m_pLog, "%s", m->m_textureName);
    ciLogLine(m_pLog, "%s", name);
    return true;
}

bool CpLoader_g3d::readMapChunk(uint32_t id)
{
    // Map file name, tiling and offset carry a payload only while a map chunk
    // is active.
    const bool mapActive = m_diffuseActive || m_reflectionActive;
    switch (id) {
    // This name is read whether or not a map is active, and only to get past it.
    case 0x3400: {
        char name[256];
        if (!m_file.readName(id, name))
            return false;
        ciLogLine(m_pLog, " | readingmapname...");
        return true;
    }
    // Without an active map nothing is consumed, and the next bytes are taken as a chunk id.
    case 0x3401:
        return mapActive ? readMapFileName(id) : true;
    case 0x3402: {
        if (!mapActive)
            return true;
        float f[2];
        if (!m_file.readFloats(id, f, 2))
            return false;
        // The pair is passed on in swapped order: 2, 3 in the file calls setMaterialTiling with 3,
        // 2. For a reflection map it is read and dropped.
        if (m_diffuseActive)
            m_pScene->setMaterialTiling(f[1], f[0]);
        ciLogLine(m_pLog, "map uvtiling ignored....");
        return true;
    }
    case 0x3403:
        if (!mapActive)
            return true;
        if (!m_file.skipBytes(id, 8))
            return false;
        return true;
    default:
        return unknownChunk(id);
    }
}

bool CpLoader_g3d::readLightChunk(uint32_t id)
{
    // The lights of a G3D file are not used: their chunks are skipped.
    switch (id) {
    // Opens a light and has no payload.
    case 0x3700:
        return true;
    case 0x3701:
    case 0x3708:
        return m_file.skipBytes(id, 4);
    // Skipping the bytes, where readTransform would note a position, also keeps lights out of the
    // scene's divisor.
    case 0x3702:
        if (!m_file.skipBytes(id, 40))
            return false;
        ciLogLine(m_pLog, " | light eye chunk");
        return true;
    case 0x3703:
        return m_file.skipBytes(id, 40);
    case 0x3707:
        return m_file.skipBytes(id, 12);
    default:
        return unknownChunk(id);
    }
}

// Shifting out the low byte leaves the family: 0x3105 gives 0x31, an object chunk. An id above
// 0xFFFF, such as 0x13105, gives 0x131 and ends up as unknown.
bool CpLoader_g3d::readChunk(uint32_t id)
{
    switch (id) {
    // A zero id is passed over silently and has no payload.
    case 0:
        return true;
    // This id and 0x8000 are handled before the family switch, which has no case for 0x38 or 0x80
    // and would report them as unknown.
    case 0x3800:
        return readSamples(id);
    // The end marker is only logged. Returning true leaves it to readChunks to find the real end
    // of the file.
    case 0x8000:
        ciLogLine(m_pLog, "G3DLOAD: reached the end of the world! (which is very good)");
        return true;
    default:
        break;
    }
    // The high byte of an id names its family.
    switch (id >> 8) {
    case 0x10:
        return readSceneChunk(id);
    case 0x31:
        return readObjectChunk(id);
    case 0x32:
        return readCameraChunk(id);
    case 0x33:
        return readMaterialChunk(id);
    case 0x34:
        return readMapChunk(id);
    case 0x37:
        return readLightChunk(id);
    default:
        return unknownChunk(id);
    }
}
