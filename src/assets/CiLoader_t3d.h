// SPDX-License-Identifier: MIT
// Reads the program's own T3D scene format (16-byte signature, then id-tagged
// chunks) into a CiScene. The file is always taken out of the scene's archive
// first: data/<name>.t3d is unpacked from data/<name>.rar, read, and deleted
// again, also when it turns out to be no T3D file. When nothing could be
// unpacked and written, a plain data/<name>.t3d already there is read and
// left in place. T3D scenes are not scaled.
//
// Files are not trusted: a count that cannot fit in the rest of the file, or a
// file that ends inside a payload, stops the reading with a log line, and the
// scene keeps (and prepares) what was read before. Chunks that name a missing
// object, material, light slot or camera are read and dropped with a log line.
#pragma once

#include "assets/ChunkFile.h"

#include <cstdint>

class CiLog;
class CiObject;
class CiScene;

class CiLoader_t3d {
public:
    CiLoader_t3d();
    ~CiLoader_t3d();

    void init();
    // True when the file was read to its end.
    bool load(const char* name, CiScene* scene);
    bool writeFile(const char* path, const void* data, unsigned int count);

    int m_objectCount;
    int m_lightCount;
    CiLog* m_pLog;
    CiObject* m_pObject;
    CiScene* m_pScene;
    char m_tag[8];
    char m_dataDir[256];
    ChunkFile m_file;

private:
    // False when the reading has to stop (the fault is logged). readChunk
    // hands each chunk to the reader of its family; an id that no family
    // knows is logged and reading goes on.
    bool readChunk(uint32_t id);
    bool readSceneChunk(uint32_t id);     // 0x10xx: counts
    bool readObjectChunk(uint32_t id);    // 0x20xx: objects
    bool readVertices(uint32_t id);
    bool readFaces(uint32_t id);
    bool readTexCoords(uint32_t id);
    bool readPlacement(uint32_t id);      // position, rotation or scaling
    bool readMaterialChunk(uint32_t id);  // 0x30xx: materials
    bool readLight(uint32_t id);
    bool readCamera(uint32_t id);
    bool unknownChunk(uint32_t id);
    bool haveObject(uint32_t id);
    bool readKeys(uint32_t id, int kind);
    // Opens path, checks the signature and reads the chunks. False (logged)
    // when the file cannot be opened or is no T3D file; complete tells whether
    // it was read to its end.
    bool readFile(const char* path, bool& complete);
    void prepareObject(CiObject* object);
};
