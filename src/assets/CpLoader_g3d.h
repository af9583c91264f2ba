// SPDX-License-Identifier: MIT
// Reads a G3D scene file (24-byte header, then id-tagged chunks without length
// fields) into a CiScene, scales the scene so that its largest coordinate value
// becomes 1, and prepares it for drawing. The scene format of every scene of
// the presentation.
//
// Files are not trusted: a count that cannot fit in the rest of the file, or a
// file that ends inside a payload, stops the reading with a log line, and the
// scene keeps (and prepares) what was read before. Chunks that name a missing
// object, material or camera are read and dropped with a log line.
#pragma once

#include "assets/ChunkFile.h"

#include <cstdint>

class CiCameraTrack;
class CiLog;
class CiObject;
class CiScene;

class CpLoader_g3d {
public:
    CpLoader_g3d();
    ~CpLoader_g3d();

    void init();
    // True when the file was opened and read to its end.
    bool load(const char* path, CiScene* scene);

    CiLog* m_pLog;
    CiScene* m_pScene;
    CiCameraTrack* m_pTrack;
    CiObject* m_pObject;
    int m_materialIndex;
    float m_maxCoordinate;
    char m_tag[8];
    ChunkFile m_file;
    bool m_reflectionActive;
    bool m_diffuseActive;
    int m_cameraIndex;

private:
    // False when the reading has to stop (the fault is logged). readChunk
    // hands each chunk to the reader of its family; an id that no family
    // knows is logged and reading goes on.
    bool readChunk(uint32_t id);
    bool readSceneChunk(uint32_t id);     // 0x10xx: counts and animation info
    bool readObjectChunk(uint32_t id);    // 0x31xx: objects
    bool readVertices(uint32_t id);
    bool readFaces(uint32_t id);
    bool readTexCoords(uint32_t id);
    bool readTextureFaces(uint32_t id);
    bool readCameraChunk(uint32_t id);    // 0x32xx: cameras
    bool readSamples(uint32_t id);        // 0x3800: the key samples of a camera eye or target
    bool readMaterialChunk(uint32_t id);  // 0x33xx: materials
    bool readMapChunk(uint32_t id);       // 0x34xx: texture and reflection maps
    bool readMapFileName(uint32_t id);
    bool readLightChunk(uint32_t id);     // 0x37xx: lights, skipped
    bool unknownChunk(uint32_t id);
    void noteCoordinate(float v);
    bool readTransform(uint32_t id, float position[3]);
    bool haveObject(uint32_t id);
};
